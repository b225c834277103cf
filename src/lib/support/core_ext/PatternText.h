#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace qw::support {

// UTF-8 <-> ICU text, and the pattern services the core extensions share.
icu::UnicodeString toUnicode(std::string_view text);
std::string toUtf8(const icu::UnicodeString& text);

// Compiles an ICU pattern; throws std::invalid_argument when ICU refuses it.
std::unique_ptr<icu::RegexPattern> compilePattern(std::string_view pattern, uint32_t flags = 0);

// Replaces every match of the pattern in the text by what the function makes of the
// match. The replacement is taken literally (no group references are expanded).
std::string replaceAll(const icu::RegexPattern& pattern, std::string_view text,
                       const std::function<std::string(icu::RegexMatcher&)>& replacement);

// The text of group n of the current match, empty for a group that did not take part.
std::string groupText(icu::RegexMatcher& matcher, int32_t group);

// Whether the pattern was compiled with the multi-line option ("^" and "$" at every
// line), whatever other options it has.
bool multiline(const icu::RegexPattern& pattern);

} // namespace qw::support
