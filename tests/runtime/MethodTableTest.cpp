/*
 * Tests the per-class method table: aliases, removal versus undefinition, define_method, attribute
 * generators and the listings of defined methods. Many checks go through dispatch by name
 * (alias_method, remove_method, undef_method, define_method) next to the C++ calls. The removal
 * test replays a sequence of changes on one child class and checks after each step that every
 * query agrees. The names and contains helpers turn a returned list of symbols into strings for
 * comparison.
 */
#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/NameError.h"
#include "runtime/NoMethodError.h"

using namespace qw::runtime;
using namespace qw::runtime::test;

namespace {

// Expects every element to be a symbol and keeps list order.
std::vector<std::string> names(const Value& list)
{
    std::vector<std::string> out;
    for (auto& v : list.asList())
        out.push_back(v.asSymbol().name());
    return out;
}

// Linear search over the converted names, used where only membership matters.
bool contains(const Value& list, const char* name)
{
    auto all = names(list);
    return std::find(all.begin(), all.end(), name) != all.end();
}

}

TEST(MethodTable, AnAliasKeepsTheBodyItWasGiven)
{
    Class& c = rt().defineClass("AliasTestKeep");
    c.define("greet", answer("hello"), Visibility::Protected);
    // alias_method returns the new name as a symbol and accepts the old name as a string.
    EXPECT_EQ(c.self().send("alias_method", { sym("old_greet"), Value("greet") }), sym("old_greet"));
    // Redefining greet leaves old_greet bound to the body and visibility that existed when the
    // alias was made.
    c.define("greet", answer("hi"));
    Value object = c.newInstance();
    EXPECT_EQ(object.send("greet"), Value("hi"));
    EXPECT_EQ(object.send("old_greet"), Value("hello"));
    EXPECT_EQ(c.methodVisibility("old_greet"), Visibility::Protected);  // visibility included
    // Aliasing a name with no definition raises NameError naming the class.
    EXPECT_EQ(messageOf<NameError>([&] { c.aliasMethod("x", "missing"); }), "undefined method `missing' for class `AliasTestKeep'");
}

TEST(MethodTable, SuperFromAnAliasGoesOnAsFromTheOriginal)
{
    // C < B < A; C aliases B's foo as bar: bar runs B's body, whose super reaches A's foo.
    Class& a = rt().defineClass("AliasTestA");
    Class& b = rt().defineClass("AliasTestB", &a);
    Class& c = rt().defineClass("AliasTestC", &b);
    a.define("foo", answer("A"));
    b.define("foo", [](const Call& call) { return Value("B" + call.super().asText()); });
    c.define("foo", answer("C"));
    // While C has its own foo, bar and baz both copy it.
    c.aliasMethod("bar", "foo");  // C's own foo
    c.aliasMethod("baz", "foo");
    c.removeMethod("foo");
    // Once C's foo is removed, re-aliasing bar finds B's foo through the superclass. Its super
    // then continues from B to A, giving BA, while baz still holds C's body.
    c.aliasMethod("bar", "foo");  // now B's, found along the chain
    Value object = c.newInstance();
    EXPECT_EQ(object.send("bar"), Value("BA"));
    EXPECT_EQ(object.send("baz"), Value("C"));

    // A visibility change below copies the entry; its super also goes on from B.
    Class& d = rt().defineClass("AliasTestD", &b);
    // setVisibility on an inherited method copies B's entry into D. send ignores the private flag,
    // and super from the copy still continues at A.
    d.setVisibility("foo", Visibility::Private);
    EXPECT_EQ(d.newInstance().send("foo"), Value("BA"));
}

TEST(MethodTable, RemoveUncoversUndefHides)
{
    Class& parent = rt().defineClass("RemoveTestParent");
    Class& child = rt().defineClass("RemoveTestChild", &parent);
    parent.define("name", answer("parent"));
    child.define("name", answer("child"));
    Value object = child.newInstance();

    struct Step {
        const char* what;
        std::function<void()> change;
        Value answer;  // nil: nothing answers
    };
    // Each step's change is applied in order to the same child, so later steps depend on the state
    // the earlier ones left.
    Step steps[] = {
        { "own definition", [] {}, Value("child") },
        { "remove_method", [&] { child.self().send("remove_method", { sym("name") }); }, Value("parent") },
        { "undef_method", [&] { child.self().send("undef_method", { sym("name") }); }, Value() },
        { "defined again", [&] { child.define("name", answer("again")); }, Value("again") },
        { "undef, then defined by define_method", [&] {
             // undefMethod blocks the name; define_method then puts a real entry back, which
             // answers again.
             child.undefMethod("name");
             child.self().send("define_method", { sym("name") }, Value::block([](Args) { return Value("block"); }, 1));
         }, Value("block") },
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // A nil expected answer stands for no method, so every query below must then report false.
        bool answers = !step.answer.isNil();
        if (answers)
            EXPECT_EQ(object.send("name"), step.answer);
        else
            EXPECT_THROW(object.send("name"), NoMethodError);
        EXPECT_EQ(object.respondsTo("name"), answers);
        EXPECT_EQ(object.send("respond_to?", { sym("name") }), Value(answers));
        // method_defined? and public_method_defined? are compared as inspected text against the
        // expected boolean.
        EXPECT_EQ(child.self().send("method_defined?", { sym("name") }).inspect(), Value(answers).inspect());
        EXPECT_EQ(child.self().send("public_method_defined?", { sym("name") }).inspect(), Value(answers).inspect());
        EXPECT_EQ(contains(child.self().send("instance_methods"), "name"), answers);
        // Both listings are checked: instance_methods is asked of the class and methods of the
        // instance.
        EXPECT_EQ(contains(object.send("methods"), "name"), answers);
    }
    // The parent still answers; super from below an undef marker finds nothing.
    EXPECT_EQ(parent.newInstance().send("name"), Value("parent"));

    // remove_method only removes the class's own entry; to_s is inherited, so it is not defined in
    // RemoveTestParent itself.
    EXPECT_EQ(messageOf<NameError>([&] { child.removeMethod("missing"); }), "method `missing' not defined in RemoveTestChild");
    EXPECT_EQ(messageOf<NameError>([&] { parent.removeMethod("to_s"); }), "method `to_s' not defined in RemoveTestParent");
    EXPECT_EQ(messageOf<NameError>([&] { child.undefMethod("missing"); }), "undefined method `missing' for class `RemoveTestChild'");
    // After undef, the name counts as undefined for undef, remove, alias and visibility changes
    // alike.
    child.undefMethod("name");
    EXPECT_EQ(messageOf<NameError>([&] { child.undefMethod("name"); }), "undefined method `name' for class `RemoveTestChild'");
    EXPECT_EQ(messageOf<NameError>([&] { child.removeMethod("name"); }), "method `name' not defined in RemoveTestChild");
    EXPECT_EQ(messageOf<NameError>([&] { child.aliasMethod("other", "name"); }), "undefined method `name' for class `RemoveTestChild'");
    EXPECT_EQ(messageOf<NameError>([&] { child.setVisibility("name", Visibility::Private); }),
        "undefined method `name' for class `RemoveTestChild'");
}

TEST(MethodTable, DefineMethodBodyGetsSelfArgumentsAndBlock)
{
    Class& c = rt().defineClass("DefineMethodTest");
    // The body's arity of 3 counts self. a[0] is the receiver, so the method takes two arguments,
    // and block is the block given at the call.
    Value body = blockWithBlock([](Args a, const Value& block) {
        return Value::list({ a[0].send("class"), a[1], block.call({ a[2] }) });
    }, 3);
    EXPECT_EQ(c.self().send("define_method", { Value("combine") }, body), sym("combine"));
    Value object = c.newInstance();
    // With arguments 1 and 2 and a block that multiplies by 10, the body answers [class, 1, 20].
    Value result = object.send("combine", { Value(1), Value(2) }, Value::block([](Args a) { return a[0] * Value(10); }, 1));
    EXPECT_EQ(result, Value::list({ c.self(), Value(1), Value(20) }));
    // One argument to the two-argument method raises ArgumentError.
    EXPECT_EQ(messageOf<ArgumentError>([&] { object.send("combine", { Value(1) }); }), "wrong number of arguments (given 1, expected 2)");

    // A block given as the second argument, taking any arguments.
    c.self().send("define_method", { sym("count"), Value::block([](Args a) { return Value(static_cast<std::int64_t>(a.size())); }) });
    // A block with no declared arity accepts any count; three arguments plus self make a.size() 4.
    EXPECT_EQ(object.send("count", { Value(1), Value(2), Value(3) }), Value(4));

    // define_method and define_singleton_method given only a name raise ArgumentError about the
    // missing block.
    EXPECT_EQ(messageOf<ArgumentError>([&] { c.self().send("define_method", { sym("x") }); }), "tried to create Proc object without a block");
    EXPECT_EQ(messageOf<ArgumentError>([&] { object.send("define_singleton_method", { sym("x") }); }), "tried to create Proc object without a block");
}

TEST(MethodTable, AttributeOperations)
{
    Class& c = rt().defineClass("AttrTest");
    // attr_accessor takes symbols or strings and answers the reader and then the writer for each
    // name, in argument order.
    EXPECT_EQ(c.self().send("attr_accessor", { sym("title"), Value("size") }),
        Value::list({ sym("title"), sym("title="), sym("size"), sym("size=") }));
    EXPECT_EQ(c.self().send("attr_reader", { sym("_hidden") }), Value::list({ sym("_hidden") }));
    EXPECT_EQ(c.self().send("attr_writer", { sym("only") }), Value::list({ sym("only=") }));
    Value object = c.newInstance();
    EXPECT_EQ(object.send("title"), Value());
    EXPECT_EQ(object.send("title=", { Value("Plan") }), Value("Plan"));
    EXPECT_EQ(object.send("title"), Value("Plan"));
    // Accessors read and write the instance variable named with a leading @.
    EXPECT_EQ(object.asObject().instanceVariable("@title"), Value("Plan"));
    object.send("only=", { Value(1) });
    EXPECT_EQ(object.asObject().instanceVariable("@only"), Value(1));
    // attr_writer defines only the writer.
    EXPECT_FALSE(object.respondsTo("only"));
    // A leading digit, a dash, a ? or = suffix and the empty string are each rejected as attribute
    // names.
    for (const char* bad : { "1x", "a-b", "x?", "x=", "" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(messageOf<NameError>([&] { c.self().send("attr_reader", { Value(bad) }); }), std::string("invalid attribute name `") + bad + "'");
    }

    // instance_methods: public and protected, each once; false leaves out inherited ones.
    Class& sub = rt().defineClass("AttrTestSub", &c);
    sub.define("title", answer("sub"));
    sub.define("secret", answer(1), Visibility::Private);
    sub.define("guarded", answer(1), Visibility::Protected);
    // With false, only the subclass's own public and protected methods appear, expected as guarded
    // then title rather than in definition order.
    EXPECT_EQ(names(sub.self().send("instance_methods", { Value(false) })), (std::vector<std::string> { "guarded", "title" }));
    auto all = names(sub.self().send("instance_methods"));
    // title, defined in both the subclass and its parent, is listed once.
    EXPECT_EQ(std::count(all.begin(), all.end(), "title"), 1);
    EXPECT_TRUE(contains(sub.self().send("instance_methods"), "size="));
    EXPECT_TRUE(contains(sub.self().send("instance_methods"), "inspect"));
    // Private methods, including initialize, are left out of the listing.
    EXPECT_FALSE(contains(sub.self().send("instance_methods"), "secret"));
    EXPECT_FALSE(contains(sub.self().send("instance_methods"), "initialize"));
}
