#pragma once

#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

using runtime::Value;

// A value's path-segment form: its `to_s`; nil, true and false stay themselves; a list
// joins its elements' forms with "/"; a dictionary gives its query text.
Value to_param(const Value& value);
// The query text of a value under a key: "key=value" form-escaped; a list gives
// "key[]=…" pairs joined with "&"; a dictionary its sorted pairs, under "key[…]" when a
// key (namespace) is given. Elements answer `to_param` and `to_query` by name.
std::string to_query(const Value& value, const Value& key);

// Form escaping: every byte outside blank, letters, digits, "_", "." and "-" as "%XX",
// then blanks as "+".
std::string cgi_escape(std::string_view text);
// "+" as blank and "%XX" runs as their bytes (malformed escapes stay), read in the named
// encoding and answered in UTF-8, the encoding of all our texts. ArgumentError
// "unknown encoding name - X" for a name ICU does not know and "invalid byte sequence in
// X" when the bytes are not valid in that encoding.
std::string cgi_unescape(std::string_view text, std::string_view encoding = "UTF-8");

void registerUrlParameters(runtime::Runtime& runtime);

} // namespace qw::support
