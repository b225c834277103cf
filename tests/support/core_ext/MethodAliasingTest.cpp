/*
 * Checks the method-aliasing helpers on runtime classes: alias_method_chain naming and visibility,
 * alias_attribute, remove_possible_method, redefine_method and the internal-attribute definers.
 * Each test defines its own classes under distinct names in the shared runtime. The `answer`
 * helper makes a method body that returns a fixed value, so each alias can be told apart by what
 * it answers.
 */
#include <gtest/gtest.h>

#include "lib/support/Registration.h"
#include "lib/support/core_ext/MethodAliasing.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/NameError.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;
using qw::runtime::Call;
using qw::runtime::Class;
using qw::runtime::Runtime;
using qw::runtime::Visibility;

namespace {

class MethodAliasing : public ::testing::Test {
protected:
    // Registering once per suite puts the helpers on classes as methods, such as
    // alias_method_chain and attr_internal.
    static void SetUpTestSuite() { registerLibrary(); }
};

qw::runtime::MethodFunction answer(Value v)
{
    // The value is captured by copy, so the method still holds it after the caller's Value is
    // gone.
    return [v](const Call&) { return v; };
}

} // namespace

TEST_F(MethodAliasing, ChainNamesFollowThePunctuation)
{
    struct Case {
        const char* target;
        const char* feature;
        const char* with;
        const char* without;
    };
    // A trailing ?, ! or = moves to the end, after the feature. Only the last character moves, so
    // "foo?!" gives "foo?_with_bar!".
    Case cases[] = {
        { "include?", "range", "include_with_range?", "include_without_range?" },
        { "save!", "validation", "save_with_validation!", "save_without_validation!" },
        { "name=", "x", "name_with_x=", "name_without_x=" },
        { "foo", "bar", "foo_with_bar", "foo_without_bar" },
        { "foo?!", "bar", "foo?_with_bar!", "foo?_without_bar!" },
    };
    Class& c = Runtime::instance().defineClass("AliasingTestChain");
    for (auto& k : cases) {
        SCOPED_TRACE(k.target);
        c.define(k.target, answer("old"));
        c.define(k.with, answer("new"));
        // After chaining, the target runs the with-method's body, and the without-name keeps the
        // old body.
        alias_method_chain(c, k.target, k.feature);
        Value object = c.newInstance();
        EXPECT_EQ(object.send(k.target), Value("new"));
        EXPECT_EQ(object.send(k.without), Value("old"));
    }
}

TEST_F(MethodAliasing, ChainKeepsVisibilityAndReportsMissingNames)
{
    Class& c = Runtime::instance().defineClass("AliasingTestVisibility");
    c.define("secret", answer("old"), Visibility::Private);
    c.define("secret_with_log", answer("new"));
    // Sent as a class method with symbols, it returns the class itself.
    EXPECT_EQ(c.self().send("alias_method_chain", { sym("secret"), sym("log") }), c.self());
    // The chained target keeps the private or protected visibility of the original.
    EXPECT_EQ(c.methodVisibility("secret"), Visibility::Private);
    EXPECT_EQ(c.newInstance().send("secret"), Value("new"));
    c.define("guarded", answer(1), Visibility::Protected);
    c.define("guarded_with_x", answer(2));
    alias_method_chain(c, "guarded", "x");
    EXPECT_EQ(c.methodVisibility("guarded"), Visibility::Protected);

    // A block receives the aliased target and the punctuation, and may rename.
    c.define("ping", answer("old"));
    c.define("pong_with_x", answer("renamed"));
    std::string seen;
    // The block receives the target "ping" and nil for the missing punctuation. Changing the text
    // in a[0] to "pong" makes the chain use pong_with_x and pong_without_x, while "ping" itself is
    // still the method replaced.
    alias_method_chain(c, "ping", "x", Value::block([&seen](qw::runtime::Args a) {
        seen = a[0].inspect() + " " + a[1].inspect();
        a[0].mutableText() = "pong";
        return Value();
    }, 2));
    EXPECT_EQ(seen, "\"ping\" nil");
    EXPECT_EQ(c.newInstance().send("ping"), Value("renamed"));
    EXPECT_EQ(c.newInstance().send("pong_without_x"), Value("old"));

    // A missing target raises NameError and makes no without-alias.
    EXPECT_EQ(messageOf<qw::runtime::NameError>([&] { alias_method_chain(c, "missing", "x"); }),
        "undefined method `missing' for class `AliasingTestVisibility'");
    EXPECT_FALSE(c.newInstance().respondsTo("missing_without_x"));
    // A missing with-method raises only after lonely_without_x was already made; lonely keeps its
    // body.
    c.define("lonely", answer(1));
    EXPECT_THROW(alias_method_chain(c, "lonely", "x"), qw::runtime::NameError);
    EXPECT_EQ(c.newInstance().send("lonely_without_x"), Value(1));  // the first alias stays
    EXPECT_EQ(c.newInstance().send("lonely"), Value(1));
}

TEST_F(MethodAliasing, AttributeAliasesAndRemoval)
{
    Class& base = Runtime::instance().defineClass("AliasingTestBase");
    Class& c = Runtime::instance().defineClass("AliasingTestAttr", &base);
    c.self().send("attr_accessor", { sym("title") });
    c.define("title?", [](const Call& call) { return Value(call.self.send("title").truthy()); }, Visibility::Private);
    // name, name= and name? forward to title, title= and title?. name? works even though title? is
    // private.
    alias_attribute(c, "name", "title");
    Value object = c.newInstance();
    object.send("name=", { Value("Plan") });
    EXPECT_EQ(object.send("title"), Value("Plan"));
    EXPECT_EQ(object.send("name"), Value("Plan"));
    EXPECT_EQ(object.send("name?"), Value(true));
    // The name reader takes no arguments, so one argument raises ArgumentError.
    EXPECT_THROW(object.send("name", { Value(1) }), qw::runtime::ArgumentError);

    base.define("inherited_one", answer(1));
    // A method that does not exist gives nil. For an inherited method, the class is returned and
    // it stops answering in this class and its subclasses, while the base class keeps it.
    EXPECT_EQ(remove_possible_method(c, "absent"), Value());
    EXPECT_EQ(remove_possible_method(c, "inherited_one"), c.self());
    EXPECT_FALSE(object.respondsTo("inherited_one"));
    EXPECT_TRUE(base.newInstance().respondsTo("inherited_one"));
    Class& sub = Runtime::instance().defineClass("AliasingTestAttrSub", &c);
    EXPECT_FALSE(sub.newInstance().respondsTo("inherited_one"));

    // The block becomes the new body. A nil block raises ArgumentError.
    redefine_method(c, "title", Value::block([](qw::runtime::Args) { return Value("redefined"); }, 1));
    EXPECT_EQ(object.send("title"), Value("redefined"));
    EXPECT_THROW(redefine_method(c, "title", Value()), qw::runtime::ArgumentError);
}

TEST_F(MethodAliasing, InternalAttributes)
{
    Class& c = Runtime::instance().defineClass("AliasingTestInternal");
    // %s in the format stands for the attribute name, so foo is stored in @_foo.
    EXPECT_EQ(Runtime::instance().classNamed("Module").self().send("attr_internal_naming_format"), Value("@_%s"));
    c.self().send("attr_internal", { sym("foo") });
    Value object = c.newInstance();
    object.send("foo=", { Value(3) });
    EXPECT_EQ(object.send("foo"), Value(3));
    EXPECT_EQ(object.asObject().instanceVariable("@_foo"), Value(3));
    // No _foo or _foo= methods are made, not even private ones, as the second argument to
    // respondsTo also counts private methods.
    EXPECT_FALSE(object.respondsTo("_foo", true));
    EXPECT_FALSE(object.respondsTo("_foo=", true));

    // The format is read when the attribute is defined. bar keeps @bar_internal after the format
    // changes back, and attr_internal_reader makes no writer.
    set_attr_internal_naming_format("@%s_internal");
    c.self().send("attr_internal_reader", { sym("bar") });
    set_attr_internal_naming_format("@_%s");  // later changes leave it alone
    object.send("instance_variable_set", { sym("@bar_internal"), Value(4) });
    EXPECT_EQ(object.send("bar"), Value(4));
    EXPECT_FALSE(object.respondsTo("bar="));
}
