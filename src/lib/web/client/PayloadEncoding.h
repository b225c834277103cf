#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Value.h"

namespace qw::web::client {

// Form payloads as name and value pairs, and their query text.
class PayloadEncoding {
public:
    using Pairs = std::vector<std::pair<std::string, runtime::Value>>;

    // The pairs of a dictionary, or of a list of two-element lists, in order, nested
    // collections flattened into bracketed names: user[name], user[tags][], items[][id].
    // ArgumentError for any other payload, or a list element that is no pair.
    static Pairs flatten(const runtime::Value& payload, const std::optional<std::string>& prefix = std::nullopt);
    // The value's text form (nil gives "") percent-encoded as UTF-8; only ASCII letters,
    // digits and "-._~" stay as they are.
    static std::string escape(const runtime::Value& value);
    static std::string escape_text(std::string_view text);
    // "key=value&…" of the flattened, escaped pairs.
    static std::string query_text(const runtime::Value& payload);
    // The text form that goes into a body or a query: nil gives "".
    static std::string text_of(const runtime::Value& value);
};

} // namespace qw::web::client
