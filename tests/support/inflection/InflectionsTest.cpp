/*
 * Checks the inflection functions and the Inflections store behind them: plurals, singulars,
 * uncountables, human rules and acronyms. The shared instance holds the default rules, which are
 * tried in list order. Fresh stores show how irregular, uncountable, plural and acronym add to the
 * lists. sources turns a rule list into text that can be compared.
 */
#include <gtest/gtest.h>

#include "lib/support/inflection/Inflections.h"
#include "lib/support/inflection/Inflector.h"
#include "runtime/ArgumentError.h"

using namespace qw::support;

namespace {

struct InflectionCase {
    const char* in;
    const char* out;
};

// Each rule becomes "source -> replacement". A pattern rule that ignores case gets " (i)"
// appended; text rules never get it.
std::vector<std::string> sources(const Inflections::Rules& rules)
{
    std::vector<std::string> out;
    for (const auto& rule : rules)
        out.push_back(rule.source() + " -> " + rule.replacement + (rule.isText() || !std::get<0>(rule.pattern)->ignoresCase() ? "" : " (i)"));
    return out;
}

} // namespace

TEST(Inflections, TableNamesOfTheRecordClasses)
{
    const InflectionCase cases[] = {
        { "Task", "tasks" },
        { "KeyVal", "key_vals" },
        { "WorkSession", "work_sessions" },
        { "PlanningStat", "planning_stats" },
    };
    // Each table name must come both from tableize and from pluralizing the demodulized class
    // name, and must lead back to the class name through singularize and classify.
    for (const auto& c : cases) {
        EXPECT_EQ(tableize(c.in), c.out) << c.in;
        EXPECT_EQ(underscore(pluralize(demodulize(c.in))), c.out) << c.in;
        EXPECT_EQ(singularize(c.out), underscore(c.in)) << c.out;
        EXPECT_EQ(classify(c.out), c.in) << c.out;
    }
    // Pluralizing alone keeps the CamelCase; only tableize adds the underscores.
    EXPECT_EQ(pluralize("KeyVal"), "KeyVals");
    EXPECT_EQ(pluralize("WorkSession"), "WorkSessions");
}

TEST(Inflections, DefaultPlurals)
{
    const InflectionCase cases[] = {
        // A rule that matches ends the search even when it changes nothing.
        { "data", "data" }, { "octopi", "octopi" }, { "oxen", "oxen" }, { "people", "people" },
        // Irregular pairs keep the initial's case and have no start anchor.
        { "person", "people" }, { "Person", "People" }, { "salesperson", "salespeople" }, { "woman", "women" },
        { "human", "humen" }, { "child", "children" }, { "move", "moves" }, { "zombie", "zombies" },
        { "cow", "kine" }, { "Cow", "Kine" }, { "COW", "Kine" }, { "kine", "kine" },
        // Uncountables: the last word, lower-cased; an underscore joins two words into one.
        { "sheep", "sheep" }, { "Sheep", "Sheep" }, { "black sheep", "black sheep" }, { "black_sheep", "black_sheeps" },
        { "Fish", "Fish" }, { "police", "police" },
        { "wife", "wives" }, { "half", "halves" }, { "query", "queries" }, { "day", "days" }, { "bus", "buses" },
        { "status", "statuses" }, { "matrix", "matrices" }, { "vertex", "vertices" }, { "axis", "axes" },
        { "mouse", "mice" }, { "buffalo", "buffaloes" }, { "potato", "potatos" }, { "octopus", "octopi" },
        { "ox", "oxen" }, { "quiz", "quizzes" }, { "box", "boxes" }, { "hive", "hives" }, { "medium", "media" },
        { "analysis", "analyses" }, { "tasks", "tasks" }, { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pluralize(c.in), c.out) << c.in;
}

TEST(Inflections, DefaultSingulars)
{
    const InflectionCase cases[] = {
        { "tasks", "task" }, { "key_vals", "key_val" }, { "work_sessions", "work_session" },
        { "planning_stats", "planning_stat" }, { "news", "news" }, { "analyses", "analysis" },
        { "Analyses", "Analysis" }, { "diagnoses", "diagnosis" }, { "movies", "movie" }, { "series", "series" },
        { "species", "species" }, { "databases", "database" }, { "statuses", "status" }, { "mice", "mouse" },
        { "kine", "cow" }, { "Kine", "Cow" }, { "people", "person" }, { "Men", "Man" }, { "wives", "wife" },
        { "halves", "half" }, { "queries", "query" }, { "buses", "bus" }, { "matrices", "matrix" },
        { "vertices", "vertex" }, { "oxen", "ox" }, { "quizzes", "quiz" }, { "shoes", "shoe" }, { "heroes", "hero" },
        { "axes", "axis" }, { "octopi", "octopus" }, { "data", "datum" }, { "objectives", "objective" },
        { "address", "address" }, { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(singularize(c.in), c.out) << c.in;
}

TEST(Inflections, DefaultTableSizeAndOrderOfTrial)
{
    const auto& store = Inflections::instance();
    // These counts pin down the default rule set; adding a default rule changes them and the order
    // checks below.
    EXPECT_EQ(store.plurals().size(), 37u);
    EXPECT_EQ(store.singulars().size(), 43u);
    // The last irregular pair is tried first, its last-added rule first; the catch-all last.
    EXPECT_EQ(store.plurals().front().source(), "(z)ombies$");
    EXPECT_EQ(store.plurals().back().source(), "$");
    // The catch-all $ rule is case-sensitive, unlike the irregular rules.
    EXPECT_FALSE(std::get<0>(store.plurals().back().pattern)->ignoresCase());
    EXPECT_EQ(store.singulars().back().source(), "s$");
    EXPECT_EQ(store.uncountables(),
              (std::vector<std::string> { "equipment", "information", "rice", "money", "species", "series", "fish",
                                          "sheep", "jeans", "police" }));
    ASSERT_EQ(store.acronyms().size(), 1u);
    EXPECT_EQ(store.acronyms()[0], (std::pair<std::string, std::string>("ui", "UI")));
    // The acronym pattern is built from the stored display forms, here the single "UI".
    EXPECT_EQ(store.acronym_regex().source(), "UI");
    EXPECT_FALSE(store.acronym_regex().ignoresCase());
    EXPECT_EQ(&inflections(), &store);
    // Given a callback, inflections hands it the shared store and returns the callback's result.
    EXPECT_EQ(inflections([](Inflections& s) { return s.plurals().size(); }), 37u);
}

TEST(Inflections, IrregularPairWithTheSameInitial)
{
    Inflections store;
    // irregular removes both of its words from the uncountables, leaving only "rice".
    store.uncountable({ "person", "people", "rice" });
    store.irregular("person", "people");
    EXPECT_EQ(store.uncountables(), std::vector<std::string> { "rice" });
    // When both words share an initial, irregular adds one case-insensitive rule per word that
    // captures the initial and keeps it, so "Person" pluralizes to "People".
    EXPECT_EQ(sources(store.plurals()),
              (std::vector<std::string> { "(p)eople$ -> \\1eople (i)", "(p)erson$ -> \\1eople (i)" }));
    EXPECT_EQ(sources(store.singulars()),
              (std::vector<std::string> { "(p)eople$ -> \\1erson (i)", "(p)erson$ -> \\1erson (i)" }));
}

TEST(Inflections, IrregularPairWithDifferentInitials)
{
    Inflections store;
    store.irregular("cow", "kine");
    // When the initials differ, each word gets one rule per case of its initial, with (?i) after
    // the first character. The initial therefore stays case-sensitive while the replacement sets
    // the case, so "COW" gives "Kine".
    EXPECT_EQ(sources(store.plurals()), (std::vector<std::string> {
                                            "k(?i)ine$ -> kine", "K(?i)ine$ -> Kine", "c(?i)ow$ -> kine",
                                            "C(?i)ow$ -> Kine" }));
    EXPECT_EQ(sources(store.singulars()), (std::vector<std::string> {
                                              "k(?i)ine$ -> cow", "K(?i)ine$ -> Cow", "c(?i)ow$ -> cow",
                                              "C(?i)ow$ -> Cow" }));
    // An empty word is refused with ArgumentError.
    EXPECT_THROW(store.irregular("", "kine"), qw::runtime::ArgumentError);
}

TEST(Inflections, RulesGoToTheFrontAndTextRulesLeaveTheUncountables)
{
    Inflections store;
    store.uncountable({ "fish", "fishes", "geese" });
    store.uncountable({ "goose" });
    // A pattern rule removes only its replacement, "geese", from the uncountables; "goose" stays.
    store.plural(rx("(?i)goose$"), "geese");
    EXPECT_EQ(store.uncountables(), (std::vector<std::string> { "fish", "fishes", "goose" }));
    // A text rule removes both its text and its replacement from the uncountables.
    store.plural(std::string("fish"), "fishes");
    EXPECT_EQ(store.uncountables(), std::vector<std::string> { "goose" });
    ASSERT_EQ(store.plurals().size(), 2u);
    EXPECT_TRUE(store.plurals().front().isText());
    // A text rule replaces only the first occurrence and gives no result when the text is absent.
    EXPECT_EQ(store.plurals().front().apply("a fish and a fish"), "a fishes and a fish");
    EXPECT_EQ(store.plurals().front().apply("cat"), std::nullopt);
    store.human(rx("_cnt$"), "_count");
    EXPECT_EQ(store.humans().size(), 1u);
}

TEST(Inflections, AcronymsReplaceInPlaceAndRebuildThePattern)
{
    Inflections store;
    // An empty store uses a pattern that can never match, because a position followed by "a"
    // cannot also hold "b".
    EXPECT_EQ(store.acronym_regex().source(), "(?=a)b");
    EXPECT_FALSE(store.acronym_regex().search("ab b a"));
    store.acronym("UI");
    store.acronym("HTML");
    // Acronyms are keyed by their lower-case form, so "Ui" replaces "UI" in place, ahead of HTML.
    // The rebuilt pattern is case-sensitive, so "MyUI" no longer matches.
    store.acronym("Ui");
    EXPECT_EQ(store.acronyms(), (Inflections::Acronyms { { "ui", "Ui" }, { "html", "HTML" } }));
    EXPECT_EQ(store.acronym_regex().source(), "Ui|HTML");
    EXPECT_TRUE(store.acronym_regex().search("MyHTML"));
    EXPECT_FALSE(store.acronym_regex().search("MyUI"));
}

TEST(Inflections, ClearAllKeepsAcronymsAndAScopeClearsOneField)
{
    Inflections store;
    loadDefaultInflections(store);
    store.human(rx("x"), "y");

    Inflections copy = store;
    // clear with no scope empties every list except the acronyms, which keep the pattern built
    // from them.
    copy.clear();
    EXPECT_TRUE(copy.plurals().empty());
    EXPECT_TRUE(copy.singulars().empty());
    EXPECT_TRUE(copy.uncountables().empty());
    EXPECT_TRUE(copy.humans().empty());
    EXPECT_EQ(copy.acronyms().size(), 1u);
    EXPECT_EQ(copy.acronym_regex().source(), "UI");
    // The copy has lists of its own.
    EXPECT_EQ(store.plurals().size(), 37u);

    store.clear(Inflections::Scope::singulars);
    EXPECT_TRUE(store.singulars().empty());
    EXPECT_EQ(store.plurals().size(), 37u);
    // Clearing the acronyms also resets the pattern to the one that never matches.
    store.clear(Inflections::Scope::acronyms);
    EXPECT_TRUE(store.acronyms().empty());
    EXPECT_EQ(store.acronym_regex().source(), "(?=a)b");
}
