/*
 * Implements the character-based text operations by decoding the UTF-8 text into code points,
 * working on positions there and encoding the result back, so a multi-byte character counts as
 * one. All the range forms lead to one inclusive slice, and from, to, first and last are built on
 * at with fixed ends. The white-space filters and indentation are regular-expression
 * substitutions, and the copying forms call the in-place ones on a copy. truncate and the heredoc
 * filter first work out a cut position or an indentation width, then cut.
 */
#include "lib/support/core_ext/StringFilters.h"

#include <algorithm>
#include <vector>

#include "lib/support/core_ext/Regex.h"
#include "lib/support/core_ext/Utf8.h"
#include "runtime/ArgumentError.h"

namespace qw::support {

namespace {

using Chars = std::u32string;

// Indexing by an inclusive range, with the string type's rules for negative and
// out-of-range ends.
std::optional<Chars> slice(const Chars& chars, long long first, long long last)
{
    // Worked example: for "hello" (size 5), first -3 becomes 2 and last -1 becomes 4, so count is
    // 3 and the slice is "llo"; first 5 gives the empty text and first 6 gives nullopt.
    const auto size = static_cast<long long>(chars.size());
    if (first < 0)
        first += size;
    if (first < 0 || first > size)
        return std::nullopt;
    if (last < 0)
        last += size;
    // Only the end is clamped, not the start, so a range that runs past the text still answers its
    // tail.
    if (last >= size)
        last = size - 1;
    // An end before the start gives a count of zero or less, which is answered as the empty text
    // rather than nullopt.
    const long long count = last - first + 1;
    if (count <= 0)
        return Chars();
    return chars.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
}

// Passes nullopt through, so callers can tell an out-of-range start from an empty result.
std::optional<std::string> text(const std::optional<Chars>& chars)
{
    if (!chars)
        return std::nullopt;
    return utf8::fromCodePoints(*chars);
}

} // namespace

std::optional<std::string> at(std::string_view text, long long position)
{
    const auto chars = utf8::toCodePoints(text);
    const auto size = static_cast<long long>(chars.size());
    if (position < 0)
        position += size;
    // Unlike the range form, a position equal to the size is out of range here.
    if (position < 0 || position >= size)
        return std::nullopt;
    return utf8::fromCodePoints(Chars(1, chars[static_cast<std::size_t>(position)]));
}

std::optional<std::string> at(std::string_view text, long long first, long long last)
{
    return support::text(slice(utf8::toCodePoints(text), first, last));
}

std::optional<std::string> from(std::string_view text, long long position)
{
    return at(text, position, -1);
}

std::optional<std::string> to(std::string_view text, long long position)
{
    return at(text, 0, position);
}

std::string first(std::string_view text, long long limit)
{
    if (limit == 0)
        return {};
    // A limit at or above the character count answers the whole text without slicing; first("abc",
    // 2) takes to(…, 1) and gives "ab".
    if (limit >= static_cast<long long>(utf8::length(text)))
        return std::string(text);
    // A range that starts at 0 always gives a text.
    return *to(text, limit - 1);
}

std::optional<std::string> last(std::string_view text, long long limit)
{
    if (limit == 0)
        return std::string();
    if (limit >= static_cast<long long>(utf8::length(text)))
        return std::string(text);
    // The negated limit counts from the end: last("hello", 2) is from(…, -2), the slice 3..4,
    // which is "lo".
    return from(text, -limit);
}

std::string squish(std::string_view text)
{
    std::string copy(text);
    squish_bang(copy);
    return copy;
}

std::string& squish_bang(std::string& text)
{
    static const Regex leading(R"(\A[[:space:]]+)");
    static const Regex trailing(R"([[:space:]]+\z)");
    static const Regex inner(R"([[:space:]]+)");
    // The ends are stripped before the inner runs are joined, so no blank is left at either end; "
    // a \n b " becomes "a b".
    text = leading.sub(text, "");
    text = trailing.sub(text, "");
    text = inner.gsub(text, " ");
    return text;
}

std::string truncate(std::string_view text, long long length, const TruncateOptions& options)
{
    const auto chars = utf8::toCodePoints(text);
    const auto size = static_cast<long long>(chars.size());
    if (size <= length)
        return std::string(text);

    const std::string omission = options.omission.value_or("...");
    // Worked example: "Hello World" (11 characters) with length 8 and omission "..." gives stop 5
    // and "Hello...". With separator " ", rfind from 5 finds the blank at 5, so the cut stays
    // there.
    long long stop = length - static_cast<long long>(utf8::length(omission));
    if (options.separator) {
        // The last occurrence that starts at or before the cut position; a negative
        // position counts from the end.
        const auto separator = utf8::toCodePoints(*options.separator);
        const long long from = stop < 0 ? stop + size : stop;
        if (from >= 0) {
            // rfind with a start position only finds occurrences that begin at or before it, so
            // the kept part never runs past stop.
            const auto found = chars.rfind(separator, static_cast<std::size_t>(from));
            if (found != Chars::npos)
                stop = static_cast<long long>(found);
        }
    }
    // The characters before the cut position (exclusive range from 0).
    long long end = stop < 0 ? stop + size : std::min(stop, size);
    // An end at zero or below, from a negative stop larger than the text, keeps nothing and leaves
    // only the omission.
    std::string out = end > 0 ? utf8::fromCodePoints(chars.substr(0, static_cast<std::size_t>(end))) : std::string();
    return out + omission;
}

bool indent_bang(std::string& text, long long amount, const std::optional<std::string>& indent_string,
                     bool indent_empty_lines)
{
    // This is checked before the unit is chosen, so a negative amount raises even for an empty
    // text.
    if (amount < 0)
        throw runtime::ArgumentError("negative argument");
    std::string unit;
    if (indent_string) {
        unit = *indent_string;
    } else {
        static const Regex firstIndent(R"(^[ \t])");
        const auto match = firstIndent.match(text);
        // Without an indent text, the first line start that holds a blank or tab supplies that one
        // character; otherwise a single blank is used.
        unit = match ? match->text() : " ";
    }
    std::string indentation;
    indentation.reserve(unit.size() * static_cast<std::size_t>(amount));
    for (long long i = 0; i < amount; ++i)
        indentation += unit;

    static const Regex everyLine("^");
    static const Regex nonEmptyLine("^(?!$)");
    const Regex& lineStart = indent_empty_lines ? everyLine : nonEmptyLine;
    // Set inside the replacement callback, so it records whether any line start matched at all. An
    // empty text with empty lines skipped answers false, while amount 0 still answers true when a
    // line exists.
    bool matched = false;
    text = lineStart.gsub(
        text,
        [&](const Regex::Match&) {
            matched = true;
            return indentation;
        });
    return matched;
}

std::string indent(std::string_view text, long long amount, const std::optional<std::string>& indent_string,
                   bool indent_empty_lines)
{
    std::string copy(text);
    indent_bang(copy, amount, indent_string, indent_empty_lines);
    return copy;
}

std::string strip_heredoc(std::string_view text)
{
    static const Regex indentation(R"(^[ \t]*(?=\S))");
    // Only line starts followed by a non-space character match, so lines of white space alone
    // never set the width.
    const auto runs = indentation.scan(text);
    std::size_t width = 0;
    if (!runs.empty()) {
        // Runs are compared as texts, not by length; among runs made only of blanks, the shorter
        // is the lesser.
        const auto least = std::min_element(runs.begin(), runs.end(), [](const auto& a, const auto& b) {
            return a.text() < b.text();
        });
        width = least->text().size();
    }
    // Exactly `width` blanks or tabs go from each line start that has that many.
    static const Regex lineIndentation(R"(^[ \t]*)");
    return lineIndentation.gsub(text, [&](const Regex::Match& m) {
        const auto& run = m.text();
        // Worked example: the lines "    a" and "  b" give width 2 and become "  a" and "b"; a
        // line with a shorter run keeps it whole.
        return run.size() >= width ? run.substr(width) : run;
    });
}

bool starts_with(std::string_view text, std::initializer_list<std::string_view> prefixes)
{
    // True when any prefix matches; an empty list answers false.
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return text.starts_with(p); });
}

bool ends_with(std::string_view text, std::initializer_list<std::string_view> suffixes)
{
    return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view s) { return text.ends_with(s); });
}

} // namespace qw::support
