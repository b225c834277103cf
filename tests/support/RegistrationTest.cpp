/*
 * Checks that registerLibrary installs the core extensions on built-in values. These are number
 * and list text conversion by radix or format name, to_s and to_hash returning the receiver, range
 * containment of ranges, load directives that do nothing, and the version and hash-class
 * constants. Every case sends messages through the runtime, so it depends on the suite setup.
 */
#include <gtest/gtest.h>

#include "lib/support/core_ext/HashWithIndifferentAccess.h"
#include "lib/support/Registration.h"
#include "support/TestValues.h"

using namespace qw::support::test;
using qw::runtime::Runtime;

class SupportRegistration : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qw::support::registerLibrary(); }
};

TEST_F(SupportRegistration, NumberAndListTextsByName)
{
    // An integer argument is a radix: 255 in base 16 is ff.
    EXPECT_EQ(Value(255).send("to_s", {16}), Value("ff"));
    // The phone format splits seven digits into three and four.
    EXPECT_EQ(Value(5551234).send("to_s", {sym("phone")}), Value("555-1234"));
    EXPECT_EQ(Value(3.5).send("to_s"), Value("3.5"));
    EXPECT_EQ(Value(7).send("to_default_s"), Value("7"));
    // An empty list in db format gives null.
    EXPECT_EQ(list().send("to_s", {sym("db")}), Value("null"));
    Value l = list({1, 2});
    // Without a format, to_s matches to_default_s.
    EXPECT_EQ(l.send("to_s"), l.send("to_default_s"));
}

TEST_F(SupportRegistration, TextsAndHashesAnswerThemselves)
{
    Value text("a");
    // identical compares objects, not contents.
    EXPECT_TRUE(text.send("to_s").identical(text));
    Value hash = dict();
    EXPECT_TRUE(hash.send("to_hash").identical(hash));
}

TEST_F(SupportRegistration, RangesIncludeRangesAndCaseMatchThroughIt)
{
    Value outer = Value::range(1, 10);
    EXPECT_EQ(outer.send("include?", {Value::range(2, 5)}), Value(true));
    // === on a range goes through the range-aware include?.
    EXPECT_EQ(outer.send("===", {Value::range(2, 5)}), Value(true));
    EXPECT_EQ(outer.send("include_without_range?", {5}), Value(true));
}

TEST_F(SupportRegistration, LoadDirectiveDoesNothingAndVersionIsSet)
{
    Value anything = Value(1);
    // load_require accepts any arguments, or none, and does nothing; a missing path does not
    // raise.
    EXPECT_TRUE(anything.send("load_require", {"../no/such/file", "x"}).isNil());
    EXPECT_TRUE(anything.send("load_require").isNil());
    EXPECT_TRUE(anything.send("require_relative", {"x"}).isNil());
    EXPECT_EQ(Runtime::instance().constant("CoreExt::VERSION"), Value("0.1.4"));
    // Both constant names refer to the same class object.
    EXPECT_TRUE(Runtime::instance().constant("HashWithIndifferentAccess")->identical(
        *Runtime::instance().constant("CoreExt::HashWithIndifferentAccess")));
    Value h = Runtime::instance().classNamed("HashWithIndifferentAccess").self().send("new");
    EXPECT_TRUE(qw::support::HashWithIndifferentAccess::is(h));
}
