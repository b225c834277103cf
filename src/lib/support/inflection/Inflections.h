#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/support/core_ext/Regex.h"
#include "lib/support/inflection/InflectionRule.h"

namespace qw::support {

// The inflector's rule store: plural and singular rules, uncountable words, humanizing
// rules and acronyms. Rule lists hold the newest rule first; a lookup tries them in list
// order. The process has one store, `instance()`, which holds the default English table
// from its first use on. Copying a store copies its lists; the rules' patterns are shared.
class Inflections {
public:
    using Rules = std::vector<InflectionRule>;
    // Lower-case form to the acronym as it was added ("ui" to "UI"), in order of first
    // insertion.
    using Acronyms = std::vector<std::pair<std::string, std::string>>;

    enum class Scope { all, plurals, singulars, uncountables, humans, acronyms };

    Inflections();

    // The process-wide store, created with the default English table on first use.
    static Inflections& instance();

    const Rules& plurals() const { return m_plurals; }
    const Rules& singulars() const { return m_singulars; }
    const std::vector<std::string>& uncountables() const { return m_uncountables; }
    const Rules& humans() const { return m_humans; }
    const Acronyms& acronyms() const { return m_acronyms; }
    const Regex& acronym_regex() const { return *m_acronymRegex; }
    // The acronym for a lower-case key, matched exactly; nullptr when there is none.
    const std::string* acronym_for(std::string_view key) const;

    // A text rule also leaves the uncountable words, as does the replacement.
    const Rules& plural(InflectionRule::Pattern rule, std::string_view replacement);
    const Rules& singular(InflectionRule::Pattern rule, std::string_view replacement);
    // Adds the plural and singular rules of an irregular pair; both words need at least one
    // character (ArgumentError otherwise).
    void irregular(std::string_view singular, std::string_view plural);
    // Appends the words as they are given (no case folding).
    const std::vector<std::string>& uncountable(const std::vector<std::string>& words);
    const Rules& human(InflectionRule::Pattern rule, std::string_view replacement);
    // Stores the word under its lower-case form (replacing an earlier one in its place) and
    // rebuilds the acronym pattern: every acronym as an alternative, unescaped, in table
    // order, case-sensitive.
    const Regex& acronym(std::string_view word);
    // `all` empties the four rule and word lists and keeps the acronyms; any other scope
    // empties that one field. Emptying the acronyms also resets their pattern.
    void clear(Scope scope = Scope::all);

private:
    void removeUncountable(std::string_view word);

    Rules m_plurals;
    Rules m_singulars;
    std::vector<std::string> m_uncountables;
    Rules m_humans;
    Acronyms m_acronyms;
    std::shared_ptr<const Regex> m_acronymRegex;
};

// Loads the default English table into a store.
void loadDefaultInflections(Inflections& store);

} // namespace qw::support
