/*
 * Implements the rule store. Each adder inserts its rule at the front of its list, so the newest
 * rule is tried first. plural, singular and irregular also take the words they are given off the
 * uncountable list. The acronym list keeps insertion order, and its combined pattern is rebuilt
 * from all entries on every addition and reset when the acronyms are cleared. The process-wide
 * store is built once, filled with the default table, and handed out by reference.
 */
#include "lib/support/inflection/Inflections.h"

#include <algorithm>

#include "lib/support/core_ext/Utf8.h"
#include "runtime/ArgumentError.h"

namespace qw::support {

namespace {

// A pattern that can never match: the acronym pattern while there are no acronyms.
constexpr std::string_view kNoAcronyms = "(?=a)b";

} // namespace

// Starting with the never-matching pattern gives acronym_regex() a pattern to dereference before
// the first acronym is added.
Inflections::Inflections()
    : m_acronymRegex(rx(kNoAcronyms))
{
}

Inflections& Inflections::instance()
{
    // The lambda runs on the first call only. The default table is loaded into a local store that
    // then becomes the static one, so every caller sees it filled.
    static Inflections store = [] {
        Inflections s;
        loadDefaultInflections(s);
        return s;
    }();
    return store;
}

// A linear scan in table order. The key must already be lower case, since it is compared exactly.
const std::string* Inflections::acronym_for(std::string_view key) const
{
    for (const auto& [lower, acronym] : m_acronyms) {
        if (lower == key)
            return &acronym;
    }
    return nullptr;
}

void Inflections::removeUncountable(std::string_view word)
{
    // Removes every entry equal to the word, case included; a word not in the list is ignored.
    std::erase(m_uncountables, word);
}

const Inflections::Rules& Inflections::plural(InflectionRule::Pattern rule, std::string_view replacement)
{
    // Only a text pattern is taken off the uncountables, and a regular-expression pattern leaves
    // them alone, but the replacement is removed either way.
    if (const auto* text = std::get_if<std::string>(&rule))
        removeUncountable(*text);
    removeUncountable(replacement);
    m_plurals.insert(m_plurals.begin(), InflectionRule { std::move(rule), std::string(replacement) });
    return m_plurals;
}

const Inflections::Rules& Inflections::singular(InflectionRule::Pattern rule, std::string_view replacement)
{
    if (const auto* text = std::get_if<std::string>(&rule))
        removeUncountable(*text);
    removeUncountable(replacement);
    m_singulars.insert(m_singulars.begin(), InflectionRule { std::move(rule), std::string(replacement) });
    return m_singulars;
}

void Inflections::irregular(std::string_view singular, std::string_view plural)
{
    // Checked before any change, so a rejected pair leaves the store untouched.
    if (singular.empty() || plural.empty())
        throw runtime::ArgumentError("an irregular pair needs two words, got \"" + std::string(singular) + "\" and \""
                                    + std::string(plural) + "\"");
    removeUncountable(singular);
    removeUncountable(plural);

    // Split by code point so a multi-byte initial stays whole: "person" gives s0 "p" and srest
    // "erson".
    const auto s = utf8::toCodePoints(singular);
    const auto p = utf8::toCodePoints(plural);
    const std::string s0 = utf8::fromCodePoints(s.substr(0, 1));
    const std::string srest = utf8::fromCodePoints(s.substr(1));
    const std::string p0 = utf8::fromCodePoints(p.substr(0, 1));
    const std::string prest = utf8::fromCodePoints(p.substr(1));

    // Same initial ignoring case, as in "person"/"people": four case-insensitive rules whose group
    // keeps the initial as written, so "Person" pluralizes to "People". The pattern is anchored
    // only at the end, so "salesperson" becomes "salespeople".
    if (utf8::upcase(s0) == utf8::upcase(p0)) {
        // The first group keeps the initial letter in the case the word was written in.
        auto pattern = [](const std::string& initial, const std::string& rest) {
            return rx("(" + initial + ")" + rest + "$", Regex::ignore_case);
        };
        this->plural(pattern(s0, srest), "\\1" + prest);
        this->plural(pattern(p0, prest), "\\1" + prest);
        this->singular(pattern(s0, srest), "\\1" + srest);
        this->singular(pattern(p0, prest), "\\1" + srest);
        return;
    }

    // The initial letter matches only in one case, the rest in any case.
    auto pattern = [](const std::string& initial, const std::string& rest) { return rx(initial + "(?i)" + rest + "$"); };
    const auto up = [](const std::string& t) { return utf8::upcase(t); };
    const auto down = [](const std::string& t) { return utf8::downcase(t); };
    // Different initials, as in "cow"/"kine": each initial gets an upper-case and a lower-case
    // rule, so "Cow" matches "C(?i)ow$" and becomes "Kine" while "cow" becomes "kine". The rest of
    // the word matches in any case.
    this->plural(pattern(up(s0), srest), up(p0) + prest);
    this->plural(pattern(down(s0), srest), down(p0) + prest);
    this->plural(pattern(up(p0), prest), up(p0) + prest);
    this->plural(pattern(down(p0), prest), down(p0) + prest);
    // The singular rules mirror these and map either form back to the singular, with the initial
    // in the case of the matched rule.
    this->singular(pattern(up(s0), srest), up(s0) + srest);
    this->singular(pattern(down(s0), srest), down(s0) + srest);
    this->singular(pattern(up(p0), prest), up(s0) + srest);
    this->singular(pattern(down(p0), prest), down(s0) + srest);
}

const std::vector<std::string>& Inflections::uncountable(const std::vector<std::string>& words)
{
    // Appended without a duplicate check; a later removeUncountable removes every copy.
    m_uncountables.insert(m_uncountables.end(), words.begin(), words.end());
    return m_uncountables;
}

const Inflections::Rules& Inflections::human(InflectionRule::Pattern rule, std::string_view replacement)
{
    // Human rules do not touch the uncountable list.
    m_humans.insert(m_humans.begin(), InflectionRule { std::move(rule), std::string(replacement) });
    return m_humans;
}

const Regex& Inflections::acronym(std::string_view word)
{
    // Keyed by the lower-case form, so adding "api" after "API" replaces the stored spelling in
    // the same slot instead of adding a second entry.
    const std::string key = utf8::downcase(word);
    auto it = std::find_if(m_acronyms.begin(), m_acronyms.end(), [&](const auto& entry) { return entry.first == key; });
    if (it != m_acronyms.end())
        it->second = std::string(word);
    else
        m_acronyms.emplace_back(key, std::string(word));

    std::string source;
    // With "UI" and then "API" in the table, the pattern text becomes "UI|API", the words joined
    // as stored.
    for (std::size_t i = 0; i < m_acronyms.size(); ++i) {
        if (i > 0)
            source += '|';
        source += m_acronyms[i].second;
    }
    m_acronymRegex = rx(source);
    return *m_acronymRegex;
}

void Inflections::clear(Scope scope)
{
    switch (scope) {
    case Scope::all:
        m_plurals.clear();
        m_singulars.clear();
        m_uncountables.clear();
        m_humans.clear();
        break;
    case Scope::plurals:
        m_plurals.clear();
        break;
    case Scope::singulars:
        m_singulars.clear();
        break;
    case Scope::uncountables:
        m_uncountables.clear();
        break;
    case Scope::humans:
        m_humans.clear();
        break;
    case Scope::acronyms:
        m_acronyms.clear();
        // The pattern returns to the never-matching one, so patterns built from acronym_regex()
        // stop finding acronyms.
        m_acronymRegex = rx(kNoAcronyms);
        break;
    }
}

} // namespace qw::support
