#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace qw::support {

// A regular expression in ICU's syntax, compiled once when it is made. "^" and "$" match at
// every line start and end; `ignore_case` is the only optional flag (inline "(?i)" works
// too). Replacement texts refer to groups as \1 ... \9, to the whole match as \0 or \&,
// and write a backslash as two; a group that took no part in the match gives the empty text.
// A Regex is immutable and may be shared between threads.
class Regex {
public:
    enum Options : unsigned { none = 0, ignore_case = 1 };

    // Raises ArgumentError naming the pattern when ICU refuses it.
    explicit Regex(std::string_view source, unsigned options = none);
    // A pattern built at run time, compiled on its first use and kept for the process.
    static std::shared_ptr<const Regex> cached(std::string_view source, unsigned options = none);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    const std::string& source() const { return m_source; }
    bool ignoresCase() const { return m_options & ignore_case; }

    // One match: group 0 is the whole match; a group that took no part is nullopt.
    // Positions are byte offsets into the UTF-8 text that was searched.
    class Match {
    public:
        explicit Match(std::vector<std::optional<std::string>> groups, std::vector<std::size_t> starts = {})
            : m_groups(std::move(groups))
            , m_starts(std::move(starts))
        {
        }
        const std::string& text() const { return *m_groups[0]; }
        // The text of group i, empty when the group took no part or does not exist.
        std::string operator[](std::size_t i) const;
        bool matched(std::size_t i) const { return i < m_groups.size() && m_groups[i].has_value(); }
        std::size_t groupCount() const { return m_groups.size() - 1; }
        // Where group i (the whole match by default) starts and ends; npos when the group
        // took no part or the match was made without positions.
        std::size_t begin(std::size_t i = 0) const;
        std::size_t end(std::size_t i = 0) const;

    private:
        std::vector<std::optional<std::string>> m_groups;
        std::vector<std::size_t> m_starts;
    };

    using Replacer = std::function<std::string(const Match&)>;

    bool search(std::string_view text) const;
    std::optional<Match> match(std::string_view text) const;
    std::vector<Match> scan(std::string_view text) const;

    // The first match (sub) or every match (gsub) replaced.
    std::string sub(std::string_view text, std::string_view replacement) const;
    std::string gsub(std::string_view text, std::string_view replacement) const;
    std::string sub(std::string_view text, const Replacer& replacer) const;
    std::string gsub(std::string_view text, const Replacer& replacer) const;
    // The first match replaced, or nullopt when nothing matched (a match whose
    // replacement changes nothing still answers the text).
    std::optional<std::string> trySub(std::string_view text, std::string_view replacement) const;

    // The replacement text with its group references filled in from the match.
    static std::string expand(std::string_view replacement, const Match& match);

private:
    std::string replace(std::string_view text, const Replacer& replacer, bool global, bool* matched) const;

    std::string m_source;
    unsigned m_options;
    std::unique_ptr<icu::RegexPattern> m_pattern;
};

} // namespace qw::support
