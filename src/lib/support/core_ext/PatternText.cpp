/*
 * Converts between UTF-8 and ICU's UTF-16 strings and wraps ICU pattern compilation, group lookup
 * and match-by-match replacement. Every function takes or returns UTF-8 and converts at the
 * boundary, so callers handle no ICU strings beyond the matcher passed to a replacement function.
 */
#include "lib/support/core_ext/PatternText.h"

#include <stdexcept>

namespace qw::support {

icu::UnicodeString toUnicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::unique_ptr<icu::RegexPattern> compilePattern(std::string_view pattern, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(toUnicode(pattern), flags, parseError, status));
    // The exception message carries the pattern text and ICU's error name.
    if (U_FAILURE(status))
        throw std::invalid_argument("invalid pattern " + std::string(pattern) + ": " + u_errorName(status));
    return compiled;
}

std::string groupText(icu::RegexMatcher& matcher, int32_t group)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = matcher.group(group, status);
    // Any ICU error while reading the group gives the empty text instead of an exception.
    if (U_FAILURE(status))
        return {};
    return toUtf8(text);
}

std::string replaceAll(const icu::RegexPattern& pattern, std::string_view text,
                       const std::function<std::string(icu::RegexMatcher&)>& replacement)
{
    icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("pattern matcher: ") + u_errorName(status));
    icu::UnicodeString out;
    int32_t last = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        int32_t start = matcher->start(status);
        int32_t end = matcher->end(status);
        // Copies the unmatched stretch from the previous match's end to this match's start, then
        // the replacement, so text outside matches passes through unchanged.
        out.append(input, last, start - last);
        out.append(toUnicode(replacement(*matcher)));
        last = end;
    }
    // The tail after the last match, or the whole input when nothing matched.
    out.append(input, last, input.length() - last);
    return toUtf8(out);
}

bool multiline(const icu::RegexPattern& pattern)
{
    // Masks out the other flags, so options such as ignore-case do not change the answer.
    return (pattern.flags() & UREGEX_MULTILINE) == UREGEX_MULTILINE;
}

} // namespace qw::support
