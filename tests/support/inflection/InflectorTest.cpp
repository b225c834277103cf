/*
 * Checks the free inflection functions against tables of inputs and expected outputs, with each
 * input streamed into the failure message so a failing row names itself. Two tests change the
 * shared rule store returned by inflections(). Each copies the store first and assigns the copy
 * back at the end, so later tests still see the stock rules. Those rules include the ui acronym,
 * and many expectations here depend on it: ui_view camelizes to UIView, but my_UI gives MyUi. The
 * last test clears the acronyms to show that without them each word is capitalized in the ordinary
 * way.
 */
#include <gtest/gtest.h>

#include <climits>

#include "lib/support/inflection/Inflector.h"
#include "runtime/RangeError.h"

using namespace qw::support;

namespace {

// One table row: the text given and the exact text the function must answer for it.
struct InflectorCase {
    const char* in;
    const char* out;
};

} // namespace

TEST(Inflector, EmptyTextStaysEmpty)
{
    // Empty input must stay empty through every function and in both camelize modes.
    EXPECT_EQ(pluralize(""), "");
    EXPECT_EQ(singularize(""), "");
    EXPECT_EQ(camelize(""), "");
    EXPECT_EQ(camelize("", false), "");
    EXPECT_EQ(underscore(""), "");
    EXPECT_EQ(humanize(""), "");
}

TEST(Inflector, Camelize)
{
    // Upper camelizing joins underscored words, turns a slash into :: and writes a word matching
    // the ui acronym as UI, so admin/user_ui gives Admin::UserUI. FOO_bar keeps FOO, while my_UI
    // becomes MyUi, and a leading digit stays as it is.
    const InflectorCase upper[] = {
        { "ui_view", "UIView" }, { "key_val", "KeyVal" }, { "admin/user_ui", "Admin::UserUI" },
        { "my_UI", "MyUi" }, { "FOO_bar", "FOOBar" }, { "work_session", "WorkSession" }, { "ui", "UI" },
        { "2nd_place", "2ndPlace" },
    };
    for (const auto& c : upper)
        EXPECT_EQ(camelize(c.in), c.out) << c.in;
    // With the first letter lowered, a leading acronym goes wholly lower case, so UIView gives
    // uiView. UIs_list gives uIsList, because UIs is not the acronym. A leading underscore is
    // dropped and the word after it is capitalized, so _foo gives Foo.
    const InflectorCase lower[] = {
        { "key_val", "keyVal" }, { "Key_val", "keyVal" }, { "UIView", "uiView" }, { "UI", "ui" }, { "_foo", "Foo" },
        { "UIs_list", "uIsList" }, { "background_color", "backgroundColor" },
    };
    for (const auto& c : lower)
        EXPECT_EQ(camelize(c.in, false), c.out) << c.in;
}

TEST(Inflector, Underscore)
{
    // Underscoring splits before a capital that follows a lower-case letter or a digit, and inside
    // a run of capitals before the last one when lower case follows, so HTMLParser gives
    // html_parser. :: becomes a slash and a hyphen becomes an underscore, and UIs gives u_is.
    const InflectorCase cases[] = {
        { "Tasks", "tasks" }, { "KeyVals", "key_vals" }, { "WorkSessions", "work_sessions" },
        { "PlanningStats", "planning_stats" }, { "UIView", "ui_view" }, { "MyUIView", "my_ui_view" },
        { "Admin::UserSession", "admin/user_session" }, { "HTMLParser", "html_parser" }, { "Foo-Bar", "foo_bar" },
        { "ModelLayer::DBHAdapter", "model_layer/dbh_adapter" }, { "UIs", "u_is" }, { "Version2Beta", "version2_beta" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(underscore(c.in), c.out) << c.in;
}

TEST(Inflector, HumanizeAndTitleize)
{
    // Humanizing drops a trailing _id, turns underscores into spaces and capitalizes the first
    // word, while the acronym still writes ui as UI. UI_element gives Ui element. In a text of
    // several lines, each line loses its _id and gets its capital.
    const InflectorCase humanized[] = {
        { "employee_salary", "Employee salary" }, { "author_id", "Author" }, { "key_val", "Key val" },
        { "ui_element", "UI element" }, { "UI_element", "Ui element" }, { "line_id\nother_id", "Line\nOther" },
    };
    for (const auto& c : humanized)
        EXPECT_EQ(humanize(c.in), c.out) << c.in;
    // Titleizing capitalizes every word and treats a hyphen as a space. A letter after an
    // apostrophe, plain or typographic, stays lower case, and camel case is split into words
    // first.
    const InflectorCase titles[] = {
        { "lady_of_the_lighthouse", "Lady Of The Lighthouse" }, { "x-ray: the first look", "X Ray: The First Look" },
        { "o'clock", "O'clock" }, { "rock\u2019n\u2019roll", "Rock\u2019n\u2019roll" }, { "UIView", "UI View" },
        { "WorkSession", "Work Session" },
    };
    for (const auto& c : titles)
        EXPECT_EQ(titleize(c.in), c.out) << c.in;
}

TEST(Inflector, HumanRulesComeFirst)
{
    // The store is one shared object, so a copy is kept here and assigned back below, and these
    // rules never reach other tests.
    auto& store = inflections();
    const auto saved = store;
    // Human rules are pattern replacements; the second one captures what follows legacy_ and
    // writes it back through \\1.
    store.human(rx("_cnt$"), "_count");
    store.human(rx("^legacy_(.*)$"), "\\1");
    // legacy_task_cnt matches both rules, yet cnt survives: only the legacy rule, added last, is
    // applied, so a later human rule wins and no further rule runs after it.
    EXPECT_EQ(humanize("legacy_task_cnt"), "Task cnt");
    EXPECT_EQ(humanize("task_cnt"), "Task count");
    store = saved;
    // With the saved store back, the _cnt rule is gone and the plain result returns.
    EXPECT_EQ(humanize("task_cnt"), "Task cnt");
}

TEST(Inflector, ClassifyAndPaths)
{
    // Classifying drops everything up to the last dot, singularizes and camelizes, so a.b.people
    // gives Person and ui_elements gives UIElement.
    const InflectorCase classes[] = {
        { "public.key_vals", "KeyVal" }, { "ui_elements", "UIElement" }, { "work_sessions", "WorkSession" },
        { "a.b.people", "Person" },
    };
    for (const auto& c : classes)
        EXPECT_EQ(classify(c.in), c.out) << c.in;

    EXPECT_EQ(demodulize("Admin::UserSession"), "UserSession");
    EXPECT_EQ(demodulize("Task"), "Task");
    EXPECT_EQ(deconstantize("Admin::UserSession"), "Admin");
    EXPECT_EQ(deconstantize("Task"), "");
    // deconstantize keeps a leading ::, while const_regexp skips it and nests each later part in
    // an optional group, so any leading prefix of the name also matches.
    EXPECT_EQ(deconstantize("::Admin::UserSession"), "::Admin");
    EXPECT_EQ(foreign_key("Admin::UserSession"), "user_session_id");
    // With false, the underscore before id is left out.
    EXPECT_EQ(foreign_key("Admin::UserSession", false), "user_sessionid");
    EXPECT_EQ(dasherize("work_session_id"), "work-session-id");
    EXPECT_EQ(const_regexp("Foo::Bar::Baz"), "Foo(::Bar(::Baz)?)?");
    EXPECT_EQ(const_regexp("Baz"), "Baz");
    EXPECT_EQ(const_regexp("::Foo::Bar"), "Foo(::Bar)?");
}

TEST(Inflector, Ordinals)
{
    // Numbers ending in 11, 12 or 13 take th, so 111 and 112 do too, while 21 and 101 take st.
    // Negatives use the suffix of their magnitude. LLONG_MIN, whose magnitude does not fit in a
    // long long, still ends in 08 and gives th.
    const std::pair<long long, const char*> cases[] = {
        { 1, "1st" }, { 2, "2nd" }, { 3, "3rd" }, { 4, "4th" }, { 11, "11th" }, { 12, "12th" }, { 13, "13th" },
        { 21, "21st" }, { 22, "22nd" }, { 23, "23rd" }, { 101, "101st" }, { 111, "111th" }, { 112, "112th" },
        { 1002, "1002nd" }, { 0, "0th" }, { -1, "-1st" }, { -11, "-11th" }, { -21, "-21st" },
        { LLONG_MIN, "-9223372036854775808th" },
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(ordinalize(n), text) << n;
    EXPECT_EQ(ordinal(22), "nd");
    // Floating values are judged by their whole part: 2.9 as 2 and -13.5 as -13.
    EXPECT_EQ(ordinal(2.9), "nd");
    EXPECT_EQ(ordinal(-13.5), "th");
    // Text is read by its leading integer, and text with none, such as May, gives th. A number
    // wider than any integer type is still judged by its last digits, so the one ending in 01
    // gives st.
    EXPECT_EQ(ordinal("23rd of May"), "rd");
    EXPECT_EQ(ordinal("-12"), "th");
    EXPECT_EQ(ordinal("May"), "th");
    EXPECT_EQ(ordinalize("102"), "102nd");
    // ordinalize keeps a floating value's own written form, 2.5 or -13.0, and appends the suffix
    // of its whole part.
    EXPECT_EQ(ordinalize(2.5), "2.5nd");
    EXPECT_EQ(ordinalize(-13.0), "-13.0th");
    EXPECT_EQ(ordinal("100000000000000000000001"), "st");
    // Infinity has no whole part to take a suffix from, so ordinal throws RangeError.
    EXPECT_THROW(ordinal(std::numeric_limits<double>::infinity()), qw::runtime::RangeError);
}

TEST(Inflector, WithoutAcronymsNothingIsKeptUpperCase)
{
    auto& store = inflections();
    const auto saved = store;
    // Only the acronyms scope is cleared; the plural and other rules stay.
    store.clear(Inflections::Scope::acronyms);
    EXPECT_EQ(camelize("ui_view"), "UiView");
    // Without the acronym, lowering touches only the first character, giving uIView.
    EXPECT_EQ(camelize("UIView", false), "uIView");
    // The split inside a run of capitals still gives my_ui_view, the same as with the acronym.
    EXPECT_EQ(underscore("MyUIView"), "my_ui_view");
    EXPECT_EQ(humanize("ui_element"), "Ui element");
    EXPECT_EQ(titleize("UIView"), "Ui View");
    store = saved;
    EXPECT_EQ(camelize("ui_view"), "UIView");
}
