/*
 * Tests the object helpers on runtime Values: nil-safe sending through try_ and try_bang, blank,
 * present and presence, deep_dup and duplicable, in, acts_like, and the instance-variable readers.
 * A TryProbe class, defined on first use, has one public and one private operation so that
 * visibility can be checked. doubling supplies a block for try_ to yield to when no name is given.
 */
#include <gtest/gtest.h>

#include "lib/support/core_ext/ObjectPredicates.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/NoMethodError.h"
#include "runtime/Object.h"
#include "runtime/TypeError.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;
using qw::runtime::Call;
using qw::runtime::Runtime;
using qw::runtime::Visibility;

namespace {

// A class with a public and a private operation.
Value probe()
{
    // The function-local static defines TryProbe only once, on the first call; each later call
    // just makes a new instance.
    static qw::runtime::Class& c = [] () -> qw::runtime::Class& {
        auto& k = Runtime::instance().defineClass("TryProbe");
        // With no argument, shout answers "HI"; otherwise it appends "!" to the first argument's
        // text, so "a" gives "a!".
        k.define("shout", [](const Call& call) { return Value(call.args.empty() ? "HI" : call.args[0].toText() + "!"); });
        k.define("secret", [](const Call&) { return Value(1); }, Visibility::Private);
        return k;
    }();
    return c.newInstance();
}

Value doubling()
{
    return Value::block([](qw::runtime::Args a) { return a[0] + a[0]; });
}

} // namespace

TEST(NilSafeCalls, NilNeverYieldsNorSends)
{
    bool ran = false;
    Value block = Value::block([&](qw::runtime::Args) { ran = true; return Value(1); });
    const Value length[] = {sym("length")};
    EXPECT_TRUE(try_(Value(), length).isNil());
    EXPECT_TRUE(try_(Value(), {}, block).isNil());
    EXPECT_TRUE(try_bang(Value(), length).isNil());
    EXPECT_TRUE(try_bang(Value(), {}).isNil());
    EXPECT_FALSE(ran);
}

TEST(NilSafeCalls, TrySendsOnlyWhatTheReceiverAnswersPublicly)
{
    Value p = probe();
    const Value shout[] = {sym("shout"), "a"};
    const Value missing[] = {sym("no_such_operation")};
    const Value secret[] = {"secret"};
    // The name may be a symbol or a string. try_ answers nil for a missing or private operation,
    // while try_bang raises NoMethodError for both.
    EXPECT_EQ(try_(p, shout), Value("a!"));
    EXPECT_TRUE(try_(p, missing).isNil());
    EXPECT_TRUE(try_(p, secret).isNil());
    EXPECT_THROW(try_bang(p, missing), qw::runtime::NoMethodError);
    EXPECT_THROW(try_bang(p, secret), qw::runtime::NoMethodError);
    EXPECT_EQ(try_(Value(5), {}, doubling()), Value(10));
    // With neither a name nor a block, try_ raises TypeError and try_bang raises ArgumentError.
    EXPECT_THROW(try_(p, {}), qw::runtime::TypeError);
    try {
        try_bang(p, {});
        ADD_FAILURE();
    } catch (const qw::runtime::ArgumentError& e) {
        EXPECT_EQ(e.message(), "no method name given");
    }
}

TEST(ObjectPredicates, BlankPresentAndPresence)
{
    // These are blank: whitespace-only text (including a no-break space), empty containers, false
    // and nil. These are present: zero, a list holding nil, and a plain object.
    struct Case {
        Value value;
        bool blank;
    } cases[] = {
        {Value(""), true}, {Value(" \t\r\n"), true}, {Value("\u00a0"), true}, {Value(" a "), false},
        {Value(0), false}, {Value(0.0), false}, {list(), true}, {dict(), true}, {list({Value()}), false},
        {Value(false), true}, {Value(), true}, {Value(true), false}, {probe(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blank(c.value), c.blank) << c.value.inspect();
        EXPECT_EQ(present(c.value), !c.blank) << c.value.inspect();
    }
    // presence returns the value itself when it is present and nil otherwise, so 0 comes back but
    // false does not.
    EXPECT_TRUE(presence(Value("")).isNil());
    EXPECT_EQ(presence(Value("x")), Value("x"));
    EXPECT_TRUE(presence(Value(false)).isNil());
    EXPECT_EQ(presence(Value(0)), Value(0));
}

TEST(ObjectPredicates, DeepDupCopiesContainersAndTexts)
{
    Value text("x");
    Value inner = dict({{sym("b"), text}});
    Value items = list({1, inner});
    Value h = dict({{sym("a"), items}});
    h.asDictionary().setDefaultValue(Value(3));
    Value copy = deep_dup(h);
    EXPECT_EQ(copy, h);
    EXPECT_EQ(copy.asDictionary().defaultValue(), Value(3));
    Value copiedItems = copy.asDictionary().get(sym("a"));
    // Each level is equal but not identical: the list, the inner dictionary and the text are all
    // new objects, and the default value is carried over.
    EXPECT_FALSE(copiedItems.identical(items));
    EXPECT_FALSE(copiedItems.asList()[1].identical(inner));
    EXPECT_FALSE(copiedItems.asList()[1].asDictionary().get(sym("b")).identical(text));

    // Nil, booleans, symbols and numbers are not duplicable; texts and lists are, even when empty.
    for (const Value& v : {Value(), Value(true), Value(false), sym("a"), Value(1), Value(1.5)})
        EXPECT_FALSE(duplicable(v)) << v.inspect();
    EXPECT_TRUE(duplicable(Value("")));
    EXPECT_TRUE(duplicable(list()));
}

TEST(ObjectPredicates, InAsksTheCollection)
{
    EXPECT_TRUE(in(Value(1), list({1, 2})));
    EXPECT_TRUE(in(Value(1), Value::range(1, 3)));
    EXPECT_TRUE(in(Value("a"), Value("cat")));
    EXPECT_FALSE(in(Value(3), list({1, 2})));
    // A collection that cannot answer include?, such as an integer, makes in raise ArgumentError.
    try {
        in(Value(1), Value(5));
        ADD_FAILURE();
    } catch (const qw::runtime::ArgumentError& e) {
        EXPECT_EQ(e.message(), "The parameter passed to #in? must respond to #include?");
    }
}

TEST(ObjectPredicates, ActsLikeAsksForTheDuckTypePredicate)
{
    auto& c = Runtime::instance().defineClass("DuckProbe");
    c.define("acts_like_time?", [](const Call&) { return Value(true); });
    Value duck = c.newInstance();
    // Both a symbol and text select the receiver's acts_like_time? method. A receiver without the
    // method answers false.
    EXPECT_TRUE(acts_like(duck, sym("time")));
    EXPECT_TRUE(acts_like(duck, Value("time")));
    EXPECT_FALSE(acts_like(duck, sym("date")));
    EXPECT_FALSE(acts_like(Value(1), sym("time")));
}

TEST(ObjectPredicates, InstanceValuesAndNames)
{
    Value p = probe();
    p.asObject().setInstanceVariable("@a", Value(1));
    p.asObject().setInstanceVariable("@b", Value());
    // instance_values drops the leading @ from each key and keeps nil values;
    // instance_variable_names keeps the @.
    EXPECT_EQ(instance_values(p), dict({{"a", 1}, {"b", Value()}}));
    EXPECT_EQ(instance_variable_names(p), list({"@a", "@b"}));
}
