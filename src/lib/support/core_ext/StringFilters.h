#pragma once

#include <concepts>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Small text operations: access by position, white-space filters, truncation, indentation.
// Positions, lengths and limits count characters, not bytes; a negative position counts
// from the end.
namespace qw::support {

// The one-character text at the position; nullopt beyond either end.
std::optional<std::string> at(std::string_view text, long long position);
// The characters from `first` to `last`, both included. A start equal to the length gives
// the empty text, a start beyond it (or before the beginning) nullopt; an end beyond the
// last character is cut to it, an end before the start gives the empty text.
std::optional<std::string> at(std::string_view text, long long first, long long last);
// From the position to the end, and from the start to the position (included).
std::optional<std::string> from(std::string_view text, long long position);
std::optional<std::string> to(std::string_view text, long long position);
// The first or last `limit` characters. There is no guard against a negative limit: -n
// gives all but the last (first) n characters.
std::string first(std::string_view text, long long limit = 1);
std::optional<std::string> last(std::string_view text, long long limit = 1);

// Whether the text does not contain the other. A template, so that texts match it exactly
// and never meet the collection form over object-model values as an equal candidate.
template<std::convertible_to<std::string_view> Text, std::convertible_to<std::string_view> Other>
bool exclude(const Text& text, const Other& other)
{
    return std::string_view(text).find(std::string_view(other)) == std::string_view::npos;
}

// White space (Unicode, line breaks included) removed at both ends and every inner run
// made one blank.
std::string squish(std::string_view text);
std::string& squish_bang(std::string& text);

struct TruncateOptions {
    // The mark that ends a shortened text; "..." when not given.
    std::optional<std::string> omission = std::nullopt;
    // When given, the text is cut at the last occurrence of the separator that fits.
    std::optional<std::string> separator = std::nullopt;
};

// The text itself when it has at most `length` characters; else the text cut and ended by
// the omission mark, at most `length` characters in all when the length is at least the
// mark's. A cut position that comes out negative counts from the end of the text.
std::string truncate(std::string_view text, long long length, const TruncateOptions& options = {});

// Indents every line (every non-empty line unless `indent_empty_lines`) by `amount` times
// the indent text: the given one, else the blank or tab that starts the first line that
// starts with one, else a blank. The in-place form answers whether any line was indented.
// A negative amount raises ArgumentError "negative argument".
bool indent_bang(std::string& text, long long amount, const std::optional<std::string>& indent_string = std::nullopt,
                     bool indent_empty_lines = false);
std::string indent(std::string_view text, long long amount, const std::optional<std::string>& indent_string = std::nullopt,
                   bool indent_empty_lines = false);

// Removes from every line the leading blanks and tabs of the least indented non-blank line
// (the least indentation in text order).
std::string strip_heredoc(std::string_view text);

bool starts_with(std::string_view text, std::initializer_list<std::string_view> prefixes);
bool ends_with(std::string_view text, std::initializer_list<std::string_view> suffixes);

} // namespace qw::support
