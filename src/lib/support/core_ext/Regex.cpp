/*
 * Compiles ICU patterns from UTF-8 sources and runs searches, matches, scans and replacements on
 * UTF-8 text. Each operation converts the text to UTF-16, makes a fresh matcher from the shared
 * compiled pattern, and checks ICU's status after each step, raising with the pattern's source.
 * makeMatch copies the groups of the matcher's current match into a Match, and ByteOffsets turns
 * ICU's UTF-16 positions back into UTF-8 byte offsets. replace drives both sub and gsub, and
 * expand fills group references into replacement texts.
 */
#include "lib/support/core_ext/Regex.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include <unicode/regex.h>
#include <unicode/utf16.h>
#include <unicode/utypes.h>

#include "lib/support/core_ext/Utf8.h"
#include "runtime/ArgumentError.h"

namespace qw::support {

namespace {

void check(UErrorCode status, const std::string& source)
{
    if (U_FAILURE(status))
        throw std::runtime_error("regular expression /" + source + "/ failed: " + u_errorName(status));
}

// Turns UTF-16 indexes of one input into byte offsets of its UTF-8 form. Indexes asked
// in rising order (as matches come) cost only the distance from the last one.
class ByteOffsets {
public:
    explicit ByteOffsets(const icu::UnicodeString& input) : m_input(input) { }

    std::size_t at(int32_t index)
    {
        // An index below the last one restarts the count from the beginning, so any order gives
        // the right offset, only more slowly.
        if (index < m_index) {
            m_index = 0;
            m_bytes = 0;
        }
        while (m_index < index) {
            const char16_t unit = m_input.charAt(m_index);
            // A valid surrogate pair is two UTF-16 units for one code point above U+FFFF, which
            // takes four bytes in UTF-8.
            if (U16_IS_LEAD(unit) && m_index + 1 < m_input.length() && U16_IS_TRAIL(m_input.charAt(m_index + 1))) {
                m_bytes += 4;
                m_index += 2;
                continue;
            }
            // An unpaired surrogate is written as U+FFFD, three bytes.
            m_bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
            ++m_index;
        }
        return m_bytes;
    }

private:
    const icu::UnicodeString& m_input;
    int32_t m_index = 0;
    std::size_t m_bytes = 0;
};

Regex::Match makeMatch(const icu::RegexMatcher& matcher, const std::string& source, ByteOffsets* offsets = nullptr)
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t count = matcher.groupCount();
    std::vector<std::optional<std::string>> groups;
    std::vector<std::size_t> starts;
    groups.reserve(static_cast<std::size_t>(count) + 1);
    if (offsets)
        starts.reserve(static_cast<std::size_t>(count) + 1);
    for (int32_t i = 0; i <= count; ++i) {
        const int32_t start = matcher.start(i, status);
        // A negative start marks a group that took no part; it is stored as nullopt with an npos
        // position.
        if (start < 0) {
            groups.emplace_back(std::nullopt);
            if (offsets)
                starts.push_back(std::string::npos);
            continue;
        }
        groups.emplace_back(utf8::fromUnicode(matcher.group(i, status)));
        if (offsets)
            starts.push_back(offsets->at(start));
    }
    // ICU errors from any group call build up in status and are checked once after the loop.
    check(status, source);
    return Regex::Match(std::move(groups), std::move(starts));
}

} // namespace

std::string Regex::Match::operator[](std::size_t i) const
{
    if (i >= m_groups.size() || !m_groups[i])
        return {};
    return *m_groups[i];
}

std::size_t Regex::Match::begin(std::size_t i) const
{
    // Matches built without offsets have no starts, so every position they report is npos.
    return i < m_starts.size() && matched(i) ? m_starts[i] : std::string::npos;
}

std::size_t Regex::Match::end(std::size_t i) const
{
    const std::size_t start = begin(i);
    // The end adds the group's UTF-8 byte length to its start: start 3 with a two-byte group gives
    // 5.
    return start == std::string::npos ? start : start + m_groups[i]->size();
}

Regex::Regex(std::string_view source, unsigned options)
    : m_source(source)
    , m_options(options)
{
    uint32_t flags = UREGEX_MULTILINE;
    if (options & ignore_case)
        flags |= UREGEX_CASE_INSENSITIVE;
    UParseError parseError {};
    UErrorCode status = U_ZERO_ERROR;
    m_pattern.reset(icu::RegexPattern::compile(utf8::toUnicode(source), flags, parseError, status));
    if (U_FAILURE(status)) {
        // The message also gives ICU's parse offset in the source.
        throw runtime::ArgumentError("invalid regular expression /" + m_source + "/: " + u_errorName(status)
                                    + " at offset " + std::to_string(parseError.offset));
    }
}

Regex::~Regex() = default;

std::shared_ptr<const Regex> Regex::cached(std::string_view source, unsigned options)
{
    static std::mutex mutex;
    static std::map<std::pair<std::string, unsigned>, std::shared_ptr<const Regex>> patterns;
    std::lock_guard lock(mutex);
    // Keyed by source and options, so the same text with and without ignore_case gives two
    // patterns. operator[] inserts an empty entry on a first lookup; if compiling throws, the
    // entry stays empty and the next call compiles again.
    auto& entry = patterns[{ std::string(source), options }];
    if (!entry)
        entry = std::make_shared<const Regex>(source, options);
    return entry;
}

bool Regex::search(std::string_view text) const
{
    const auto input = utf8::toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    check(status, m_source);
    const bool found = matcher->find(status);
    check(status, m_source);
    return found;
}

std::optional<Regex::Match> Regex::match(std::string_view text) const
{
    const auto input = utf8::toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    check(status, m_source);
    // When nothing matches, the status is still checked, so an ICU failure during the search
    // raises instead of answering nullopt.
    if (!matcher->find(status)) {
        check(status, m_source);
        return std::nullopt;
    }
    ByteOffsets offsets(input);
    return makeMatch(*matcher, m_source, &offsets);
}

std::vector<Regex::Match> Regex::scan(std::string_view text) const
{
    const auto input = utf8::toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    check(status, m_source);
    std::vector<Match> matches;
    ByteOffsets offsets(input);
    // Each find resumes after the previous match, so positions rise and ByteOffsets keeps counting
    // forward.
    while (matcher->find(status))
        matches.push_back(makeMatch(*matcher, m_source, &offsets));
    check(status, m_source);
    return matches;
}

std::string Regex::replace(std::string_view text, const Replacer& replacer, bool global, bool* matched) const
{
    const auto input = utf8::toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    check(status, m_source);
    icu::UnicodeString out;
    int32_t last = 0;
    bool any = false;
    // ICU steps past an empty match by itself, so an empty pattern cannot loop forever.
    while (matcher->find(status)) {
        any = true;
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        out.append(input, last, start - last);
        // Matches made for replacement get no offsets, so the replacer sees npos positions.
        out.append(utf8::toUnicode(replacer(makeMatch(*matcher, m_source))));
        last = end;
        if (!global)
            break;
    }
    check(status, m_source);
    if (matched)
        *matched = any;
    // With no match the original text is returned as it came, without a trip through UTF-16.
    if (!any)
        return std::string(text);
    out.append(input, last, input.length() - last);
    return utf8::fromUnicode(out);
}

std::string Regex::sub(std::string_view text, std::string_view replacement) const
{
    return replace(text, [&](const Match& m) { return expand(replacement, m); }, false, nullptr);
}

std::string Regex::gsub(std::string_view text, std::string_view replacement) const
{
    return replace(text, [&](const Match& m) { return expand(replacement, m); }, true, nullptr);
}

std::string Regex::sub(std::string_view text, const Replacer& replacer) const
{
    return replace(text, replacer, false, nullptr);
}

std::string Regex::gsub(std::string_view text, const Replacer& replacer) const
{
    return replace(text, replacer, true, nullptr);
}

std::optional<std::string> Regex::trySub(std::string_view text, std::string_view replacement) const
{
    bool matched = false;
    auto out = replace(text, [&](const Match& m) { return expand(replacement, m); }, false, &matched);
    if (!matched)
        return std::nullopt;
    return out;
}

std::string Regex::expand(std::string_view replacement, const Match& match)
{
    std::string out;
    out.reserve(replacement.size());
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        // A character that is not a backslash, or a backslash at the very end, is copied as it is.
        if (c != '\\' || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        const char next = replacement[i + 1];
        if (next >= '0' && next <= '9') {
            // A single digit names group 0 to 9; a group that took no part or does not exist adds
            // nothing. With group 1 being x, a\1b gives axb.
            out += match[static_cast<std::size_t>(next - '0')];
            ++i;
        } else if (next == '&') {
            out += match.text();
            ++i;
        } else if (next == '\\') {
            out += '\\';
            ++i;
        } else {
            // Any other escaped character keeps the backslash, and the next loop step copies the
            // character after it.
            out += c;
        }
    }
    return out;
}

} // namespace qw::support
