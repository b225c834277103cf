/*
 * Drives the text library through the runtime's by-name dispatch, after registerLibrary has
 * installed it once for the suite. String values answer inflector and access methods, the
 * CoreExt::Inflector module answers its functions, and its Inflections class exposes the shared
 * rule store. Several checks use identical rather than equality to show which methods answer their
 * receiver itself. Tests that change rules copy the native store first and assign it back
 * afterwards, so other tests keep the stock rules such as the ui acronym.
 */
#include <gtest/gtest.h>

#include "lib/support/inflection/Inflections.h"
#include "lib/support/Registration.h"
#include "runtime/ArgumentError.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

using namespace qw::runtime;

namespace {

// Fixture for every test here, all of which need the library's methods registered before they send
// them by name.
class TextByName : public ::testing::Test {
protected:
    // Runs once, before the suite's first test, rather than before each test.
    static void SetUpTestSuite()
    {
        qw::support::registerLibrary();
    }
};

} // namespace

TEST_F(TextByName, InflectorFrontEnds)
{
    EXPECT_EQ(Value("WorkSession").send("tableize"), Value("work_sessions"));
    EXPECT_EQ(Value("ModelLayer::DBHAdapter").send("underscore"), Value("model_layer/dbh_adapter"));
    EXPECT_EQ(Value("key_val").send("camelize"), Value("KeyVal"));
    // The symbol lower picks lower camel case. true, or the text lower, is not taken as a
    // first-letter choice, and the call answers nil instead of raising.
    EXPECT_EQ(Value("key_val").send("camelize", { Value::symbol("lower") }), Value("keyVal"));
    EXPECT_TRUE(Value("key_val").send("camelize", { Value(true) }).isNil());
    EXPECT_TRUE(Value("key_val").send("camelcase", { Value("lower") }).isNil());
    // Both false and nil leave out the underscore before id.
    EXPECT_EQ(Value("Admin::UserSession").send("foreign_key", { Value(false) }), Value("user_sessionid"));
    EXPECT_EQ(Value("Admin::UserSession").send("foreign_key", { Value() }), Value("user_sessionid"));
    // Integers answer ordinalize and ordinal too, and -11 follows the 11-to-13 rule.
    EXPECT_EQ(Value(21).send("ordinalize"), Value("21st"));
    EXPECT_EQ(Value(-11).send("ordinal"), Value("th"));
}

TEST_F(TextByName, PluralizeWithACountOfOneAnswersTheReceiver)
{
    const Value task("task");
    // A count of one, integer or floating, answers the very receiver object, not just an equal
    // text.
    EXPECT_TRUE(task.send("pluralize", { Value(1) }).identical(task));
    EXPECT_TRUE(task.send("pluralize", { Value(1.0) }).identical(task));
    // The text 1 is not a count and gives the plural.
    EXPECT_EQ(task.send("pluralize", { Value("1") }), Value("tasks"));
    EXPECT_EQ(task.send("pluralize", { Value(0) }), Value("tasks"));
    EXPECT_EQ(task.send("pluralize"), Value("tasks"));
}

TEST_F(TextByName, AccessAnswersTheReceiverOrNil)
{
    const Value hello("hello");
    // With a length at or past the text's size, first and last answer the receiver itself; a
    // length of zero answers some other value.
    EXPECT_TRUE(hello.send("first", { Value(10) }).identical(hello));
    EXPECT_TRUE(hello.send("last", { Value(5) }).identical(hello));
    EXPECT_FALSE(hello.send("first", { Value(0) }).identical(hello));
    // Index 5 equals the length of hello, so at answers nil, as from does for 6.
    EXPECT_EQ(hello.send("at", { Value(5) }), Value());
    EXPECT_EQ(hello.send("from", { Value(6) }), Value());
    // The inclusive range 1..3 takes ell. The exclusive range ending at -1 counts its end from the
    // back, stops before index 4 and gives the same. 2...0 ends before it starts and gives empty
    // text.
    EXPECT_EQ(hello.send("at", { Value::range(Value(1), Value(3)) }), Value("ell"));
    EXPECT_EQ(hello.send("at", { Value::range(Value(1), Value(-1), true) }), Value("ell"));
    EXPECT_EQ(hello.send("at", { Value::range(Value(2), Value(0), true) }), Value(""));
    // A range starting past the length, with no end given, answers nil.
    EXPECT_EQ(hello.send("at", { Value::range(Value(6), Value()) }), Value());
    // A text argument answers itself when it occurs in the receiver and nil otherwise.
    EXPECT_EQ(hello.send("at", { Value("ll") }), Value("ll"));
    EXPECT_EQ(hello.send("at", { Value("x") }), Value());
    // The Regexp class is fetched by name, and new builds the patterns; at answers the first
    // match.
    const Value regexp = Runtime::instance().classNamed("Regexp").self();
    EXPECT_EQ(hello.send("at", { regexp.send("new", { Value("l+o?") }) }), Value("llo"));
    EXPECT_EQ(hello.send("at", { regexp.send("new", { Value("H") }) }), Value());
    // A true second argument makes the pattern ignore case, so H matches h. Passing the IGNORECASE
    // constant gives a pattern that inspects with the i flag.
    EXPECT_EQ(hello.send("at", { regexp.send("new", { Value("H"), Value(true) }) }), Value("h"));
    EXPECT_EQ(regexp.send("new", { Value("H"), regexp.send("const_get", { Value::symbol("IGNORECASE") }) }).inspect(), "/H/i");
    EXPECT_EQ(hello.send("exclude?", { Value("x") }), Value(true));
    EXPECT_EQ(hello.send("acts_like_string?"), Value(true));
    // starts_with? answers true when any one of its arguments is a prefix.
    EXPECT_EQ(hello.send("starts_with?", { Value("x"), Value("he") }), Value(true));
    EXPECT_EQ(hello.send("ends_with?", { Value("he") }), Value(false));
}

TEST_F(TextByName, InPlaceFormsChangeTheReceiver)
{
    const Value text(" plan\n  the day ");
    // squish! folds each run of whitespace, newlines included, into one space, trims both ends and
    // answers the receiver it changed.
    EXPECT_TRUE(text.send("squish!").identical(text));
    EXPECT_EQ(text, Value("plan the day"));

    const Value empty("");
    // Empty text has no line to indent, and indent! answers nil.
    EXPECT_TRUE(empty.send("indent!", { Value(2) }).isNil());
    const Value lines("a\nb");
    // The second argument is the indent text, placed before each line once per level.
    EXPECT_TRUE(lines.send("indent!", { Value(1), Value("\t") }).identical(lines));
    EXPECT_EQ(lines, Value("\ta\n\tb"));
    try {
        // A negative amount raises ArgumentError with exactly this message.
        lines.send("indent", { Value(-1) });
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), "negative argument");
    }
}

TEST_F(TextByName, TruncateLeavesTheCallersOptionsAlone)
{
    // With length 20 and the three-character omission, 17 characters fit, giving "Plan the day
    // befo". The separator cuts that back to its last space, leaving "Plan the day".
    const Value options = Value::dictionary({ { Value::symbol("separator"), Value(" ") } });
    EXPECT_EQ(Value("Plan the day before it starts").send("truncate", { Value(20), options }), Value("Plan the day..."));
    // The caller's dictionary still holds one entry, so truncate did not write its defaults into
    // it.
    EXPECT_EQ(options.asDictionary().size(), 1u);
    // With an empty omission all 20 characters are text. With no separator the cut falls right
    // after "before ", keeping the trailing space.
    const Value empty = Value::dictionary({ { Value::symbol("omission"), Value("") } });
    EXPECT_EQ(Value("Plan the day before it starts").send("truncate", { Value(20), empty }),
              Value("Plan the day before "));
}

TEST_F(TextByName, TheRuleStoreByName)
{
    // The module and the store class are both looked up by their runtime names.
    const Value inflector = Runtime::instance().moduleNamed("CoreExt::Inflector").self();
    const Value store = inflector.send("inflections");
    // inflections answers the single store instance, and with a block it still answers that same
    // store.
    EXPECT_TRUE(store.identical(Runtime::instance().classNamed("CoreExt::Inflector::Inflections").self().send("instance")));
    EXPECT_TRUE(inflector.send("inflections", {}, Value::block([](Args args) { return args[0]; })).identical(store));
    // The stock rules hold one acronym, ui written as UI, and the acronym pattern inspects as
    // /UI/.
    EXPECT_EQ(store.send("acronym_regex").inspect(), "/UI/");
    EXPECT_EQ(store.send("acronyms"), Value::dictionary({ { Value("ui"), Value("UI") } }));

    // Rules added by name reach the inflector; the store is put back afterwards.
    const qw::support::Inflections saved = qw::support::Inflections::instance();
    // irregular takes the singular, then the plural.
    store.send("irregular", { Value("octopus"), Value("octopodes") });
    EXPECT_EQ(Value("octopus").send("pluralize"), Value("octopodes"));
    // The true flag makes the pattern ignore case, so Quiz matches and the capture keeps its
    // capital.
    const Value quiz = Runtime::instance().classNamed("Regexp").self().send("new", { Value("(quiz)$"), Value(true) });
    store.send("plural", { quiz, Value("\\1zes") });
    // The newest plural rule sits first in the list, as a two-element list of pattern and
    // replacement.
    EXPECT_EQ(store.send("plurals").asList().at(0), Value::list({ quiz, Value("\\1zes") }));
    EXPECT_EQ(Value("Quiz").send("pluralize"), Value("Quizzes"));
    // uncountable accepts single words and lists of words in one call.
    store.send("uncountable", { Value::list({ Value("kudos") }), Value("gear") });
    EXPECT_EQ(Value("kudos").send("pluralize"), Value("kudos"));
    // An integer is neither pattern nor text and raises TypeError. clear refuses a scope it does
    // not know with ArgumentError.
    EXPECT_THROW(store.send("plural", { Value(3), Value("x") }), TypeError);
    EXPECT_THROW(store.send("clear", { Value::symbol("acronym_regex") }), ArgumentError);
    // Clearing the plurals scope empties only that list.
    store.send("clear", { Value::symbol("plurals") });
    EXPECT_EQ(store.send("plurals"), Value::list());
    // Assigning the saved copy to the native instance also restores what the runtime store and
    // pluralize see.
    qw::support::Inflections::instance() = saved;
    EXPECT_EQ(Value("task").send("pluralize"), Value("tasks"));
}

// A duplicated store has lists of its own: rules added to it leave the process's store,
// and so the inflector, as they were.
TEST_F(TextByName, ADuplicatedStoreKeepsItsOwnRules)
{
    // dup answers a distinct store whose lists start equal to the original's.
    const Value store = Runtime::instance().classNamed("CoreExt::Inflector::Inflections").self().send("instance");
    const Value copy = store.send("dup");
    EXPECT_FALSE(copy.identical(store));
    EXPECT_EQ(copy.send("plurals"), store.send("plurals"));
    EXPECT_EQ(copy.send("acronyms"), store.send("acronyms"));
    // Three kinds of rule are added to the copy alone: a plural, an uncountable and an acronym.
    copy.send("plural", { Value("task"), Value("chores") });
    copy.send("uncountable", { Value("tasks") });
    copy.send("acronym", { Value("API") });
    EXPECT_EQ(copy.send("plurals").asList().at(0), Value::list({ Value("task"), Value("chores") }));
    // The original's first plural rule differs and its acronyms are still only ui, so no list is
    // shared between the two.
    EXPECT_NE(store.send("plurals").asList().at(0), copy.send("plurals").asList().at(0));
    EXPECT_EQ(store.send("acronyms"), Value::dictionary({ { Value("ui"), Value("UI") } }));
    EXPECT_EQ(Value("task").send("pluralize"), Value("tasks"));

    // Its copying step is private, and runs again on an existing duplicate.
    EXPECT_THROW(copy.publicSend("initialize_dup", { store }), NoMethodError);
    // Sent with private access, initialize_dup copies the given store's lists over the copy's own,
    // undoing the rules added above.
    copy.send("initialize_dup", { store });
    EXPECT_EQ(copy.send("plurals"), store.send("plurals"));
    EXPECT_EQ(copy.send("acronyms"), store.send("acronyms"));
}

TEST_F(TextByName, InflectorModuleFunctionsTakeTextForms)
{
    const Value inflector = Runtime::instance().moduleNamed("CoreExt::Inflector").self();
    // Module functions take a symbol as text, and false as the lower-case first-letter choice.
    EXPECT_EQ(inflector.send("pluralize", { Value::symbol("task") }), Value("tasks"));
    EXPECT_EQ(inflector.send("camelize", { Value("key_val"), Value(false) }), Value("keyVal"));
    // humanize of the integer 42 answers the text 42, and ordinalize accepts both floats and
    // numeric text.
    EXPECT_EQ(inflector.send("humanize", { Value(42) }), Value("42"));
    EXPECT_EQ(inflector.send("ordinalize", { Value(2.5) }), Value("2.5nd"));
    EXPECT_EQ(inflector.send("ordinalize", { Value("13") }), Value("13th"));
    EXPECT_EQ(inflector.send("foreign_key", { Value("Admin::UserSession") }), Value("user_session_id"));
    // pluralize asks its argument for empty?, which an integer lacks, so the error names that
    // method and the receiver with its class.
    try {
        inflector.send("pluralize", { Value(5) });
        FAIL();
    } catch (const NoMethodError& e) {
        EXPECT_EQ(e.message(), "undefined method `empty?' for 5:Integer");
    }
    // dasherize sends tr to its argument, and a symbol does not answer it, even though pluralize
    // took a symbol above.
    try {
        inflector.send("dasherize", { Value::symbol("a_b") });
        FAIL();
    } catch (const NoMethodError& e) {
        EXPECT_EQ(e.message(), "undefined method `tr' for :a_b:Symbol");
    }
}
