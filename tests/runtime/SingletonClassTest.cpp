/*
 * Tests per-object singleton classes. A method defined on one instance answers only on that
 * instance. Its singleton class is made once, on demand, and sits between the object and its real
 * class. dup does not carry it over, and it is released along with its object. Values that are not
 * objects (nil, numbers, texts, containers, ranges, times, blocks) are refused with TypeError. The
 * extend tests show a module's methods landing on a single object or class, the module's private
 * extended hook receiving that object, and non-module arguments being rejected.
 */
#include <memory>

#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/NoMethodError.h"
#include "runtime/TypeError.h"

using namespace qw::runtime;
using namespace qw::runtime::test;

TEST(SingletonClass, AMethodOfOneObjectOnly)
{
    Class& c = rt().defineClass("SingletonTestPoint");
    Value one = c.newInstance();
    Value sibling = c.newInstance();
    one.asObject().setInstanceVariable("@x", Value(3));

    // The block's first argument is the receiver, so a[0] reads the object's @x of 3 and the
    // method returns 6. The block arity of 1 counts only that receiver, which leaves double taking
    // no arguments.
    Value defined = one.send("define_singleton_method", { sym("double") }, Value::block([](Args a) { return a[0].send("instance_variable_get", { sym("@x") }) * Value(2); }, 1));
    EXPECT_EQ(defined, sym("double"));
    EXPECT_EQ(one.send("double"), Value(6));
    EXPECT_TRUE(one.respondsTo("double"));
    EXPECT_FALSE(sibling.respondsTo("double"));
    // The sibling shares the real class but not the singleton class, so dispatch finds no double
    // and raises.
    EXPECT_THROW(sibling.send("double"), NoMethodError);

    // The object still answers its real class; its singleton class sits below it.
    EXPECT_EQ(one.send("class"), c.self());
    Class& singleton = rt().singletonClassOf(one);
    EXPECT_TRUE(singleton.isSingleton());
    EXPECT_EQ(singleton.attached(), &one.asObject());
    EXPECT_EQ(singleton.superclass(), &c);
    EXPECT_EQ(one.send("singleton_class"), singleton.self());
    // A second request returns the very same Class, so the singleton class is created on the first
    // call and then kept with the object.
    EXPECT_EQ(&rt().singletonClassOf(one), &singleton);  // made once
    EXPECT_EQ(one.send("is_a?", { c.self() }), Value(true));

    // A copy keeps the fields, not the singleton class.
    Value copy = one.dup();
    EXPECT_EQ(copy.send("instance_variable_get", { sym("@x") }), Value(3));
    EXPECT_FALSE(copy.respondsTo("double"));
    // singletonClassIfAny answers null when none has been made, which shows that dup neither
    // shared nor created one for the copy.
    EXPECT_EQ(copy.asObject().singletonClassIfAny(), nullptr);

    // An arity is a method's: one argument for a block of (self, x).
    one.send("define_singleton_method", { sym("plus") }, Value::block([](Args a) { return a[1] + Value(1); }, 2));
    // A block arity of 2 includes the receiver, so plus takes one argument: plus(4) binds a[1] to
    // 4 and returns 5. plus with no arguments is rejected and the message counts the expected 1,
    // not 2.
    EXPECT_EQ(one.send("plus", { Value(4) }), Value(5));
    EXPECT_EQ(messageOf<ArgumentError>([&] { one.send("plus"); }), "wrong number of arguments (given 0, expected 1)");
}

TEST(SingletonClass, OnlyObjectsHaveOne)
{
    // One value of every non-object kind, each refused both through the runtime call and through
    // the singleton_class message.
    Value values[] = { Value(), Value(true), Value(false), Value(5), Value(1.5), Value("text"), sym("s"), Value::list(),
        Value::dictionary(), Value::range(Value(1), Value(2)), Value(Time()), Value::block([](Args) { return Value(); }) };
    for (auto& v : values) {
        // Labels any failure in this iteration with the value's inspect text.
        SCOPED_TRACE(v.inspect());
        EXPECT_EQ(messageOf<TypeError>([&] { rt().singletonClassOf(v); }), "can't define singleton");
        EXPECT_EQ(messageOf<TypeError>([&] { v.send("singleton_class"); }), "can't define singleton");
    }
}

TEST(SingletonClass, ClassLevelOperationsReachAnObjectsSingletonClass)
{
    // An operation defined for a class's class level answers on the singleton class of
    // one of its instances too: that class is a subclass.
    Class& base = rt().defineClass("SingletonTestBase");
    // c.self is the receiver, here the singleton class. Its inspect text is expected to begin with
    // "#<Class:", and cutting it to eight characters keeps the check independent of what follows.
    base.defineClassMethod("kind", [](const Call& c) { return Value("kind of " + c.self.inspect().substr(0, 8)); });
    Value object = base.newInstance();
    Value singleton = object.send("singleton_class");
    EXPECT_EQ(singleton.send("kind"), Value("kind of #<Class:"));
    EXPECT_EQ(singleton.send("superclass"), base.self());
    // And the singleton class of a class is a singleton class too.
    EXPECT_TRUE(rt().singletonClassOf(base.self()).isSingleton());
    // The singleton class of a class is attached to that class itself.
    EXPECT_EQ(rt().singletonClassOf(base.self()).attached(), &base);
}

TEST(SingletonClass, GoesWithItsObject)
{
    Class& c = rt().defineClass("SingletonTestReleased");
    // Weak pointers watch the object and its singleton class without keeping either alive.
    std::weak_ptr<Object> watched;
    std::weak_ptr<Object> watchedClass;
    {
        Value object = c.newInstance();
        object.send("define_singleton_method", { sym("hello") }, Value::block([](Args) { return Value("hi"); }, 1));
        EXPECT_EQ(object.send("hello"), Value("hi"));
        watched = object.objectPointer();
        watchedClass = rt().singletonClassOf(object).self().objectPointer();
    }
    // Both must expire once the only Value leaves scope, so neither the object nor its singleton
    // class may keep the other alive.
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(watchedClass.expired());
    // Lookups made before it was released find nothing for new objects.
    Value fresh = c.newInstance();
    EXPECT_FALSE(fresh.respondsTo("hello"));
}

TEST(SingletonClass, ExtendAddsAModulesMethodsToOneObject)
{
    Module& greeting = rt().defineModule("SingletonTestGreeting");
    greeting.define("greet", answer("hello"));
    Value seen;
    // Private class-level hook. It records its first argument (the object being extended) and then
    // calls super so the default hook still runs.
    greeting.defineClassMethod("extended", [&seen](const Call& c) {
        seen = c.args[0];
        return c.super();
    }, Visibility::Private);
    Class& c = rt().defineClass("SingletonTestExtended");
    Value one = c.newInstance();
    Value other = c.newInstance();
    // extend answers its receiver. is_a? below holds because the module now sits in the object's
    // lookup chain.
    EXPECT_EQ(one.send("extend", { greeting.self() }), one);
    EXPECT_EQ(one.send("greet"), Value("hello"));
    EXPECT_FALSE(other.respondsTo("greet"));
    EXPECT_EQ(seen, one);
    EXPECT_EQ(one.send("is_a?", { greeting.self() }), Value(true));

    // A class extends with its class-level operations.
    c.self().send("extend", { greeting.self() });
    // Extending a class object makes the module's methods callable on the class itself.
    EXPECT_EQ(c.self().send("greet"), Value("hello"));
    // Both the extend message and the runtime's extend refuse a class where a module is expected,
    // and the message names the class of the rejected argument.
    EXPECT_EQ(messageOf<TypeError>([&] { one.send("extend", { c.self() }); }), "wrong argument type Class (expected Module)");
    EXPECT_EQ(messageOf<TypeError>([&] { rt().extend(one, c); }), "wrong argument type Class (expected Module)");
    EXPECT_EQ(messageOf<TypeError>([&] { one.send("extend", { Value(3) }); }), "wrong argument type Integer (expected Module)");
}
