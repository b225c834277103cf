/*
 * Checks two kinds of per-class storage. Class variables are looked up along a class's ancestors,
 * included modules among them. Class slots are read through the superclass chain and through an
 * object's singleton class. Each test defines its own distinctly named classes in the shared
 * runtime, using the test-support helpers, so no test sees another's definitions.
 */
#include <memory>

#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "runtime/Class.h"
#include "runtime/NameError.h"

using namespace qw::runtime;
using namespace qw::runtime::test;

TEST(ClassVariable, SharedWithSubclassesAndIncluders)
{
    Class& base = rt().defineClass("ClassVarTestBase");
    Class& sub = rt().defineClass("ClassVarTestSub", &base);
    Module& settings = rt().defineModule("ClassVarTestSettings");
    Class& includer = rt().defineClass("ClassVarTestIncluder");
    includer.include(settings);

    base.setClassVariable("@@count", Value(1));
    EXPECT_EQ(sub.classVariable("@@count"), Value(1));
    // A write through the subclass goes to the first definer along the chain.
    sub.setClassVariable("@@count", Value(2));
    EXPECT_EQ(base.classVariable("@@count"), Value(2));

    // The module is written by selector with a symbol name and read through the class that
    // includes it. This shows that included modules take part in the lookup.
    // class_variable_defined? also accepts a plain string.
    settings.self().send("class_variable_set", { sym("@@level"), Value("debug") });
    EXPECT_EQ(includer.self().send("class_variable_get", { sym("@@level") }), Value("debug"));
    EXPECT_EQ(includer.self().send("class_variable_defined?", { Value("@@level") }), Value(true));
    // A write through the includer lands in the module that defines the variable.
    includer.setClassVariable("@@level", Value("info"));
    EXPECT_EQ(settings.classVariable("@@level"), Value("info"));

    // Nobody above defines it: the receiver gets its own, which its superclass does not see.
    sub.setClassVariable("@@own", Value(3));
    EXPECT_TRUE(sub.hasClassVariable("@@own"));
    EXPECT_FALSE(base.hasClassVariable("@@own"));
    // The first definer along the ancestors wins: the class itself before its superclass.
    base.setClassVariable("@@own", Value(4));
    EXPECT_EQ(sub.classVariable("@@own"), Value(3));
    EXPECT_EQ(base.classVariable("@@own"), Value(4));
}

TEST(ClassVariable, Errors)
{
    Class& c = rt().defineClass("ClassVarTestErrors");
    // Reading an undefined variable raises NameError naming both the variable and the class. This
    // holds for direct access and by selector.
    EXPECT_EQ(messageOf<NameError>([&] { c.classVariable("@@x"); }), "uninitialized class variable @@x in ClassVarTestErrors");
    EXPECT_EQ(messageOf<NameError>([&] { c.self().send("class_variable_get", { sym("@@x") }); }),
        "uninitialized class variable @@x in ClassVarTestErrors");
    // The part after "@@" must be present, must not start with a digit and must not contain '-'.
    // The setter and the query both reject such names.
    for (const char* bad : { "x", "@x", "@@", "@@1a", "@@a-b" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(messageOf<NameError>([&] { c.setClassVariable(bad, Value(1)); }), std::string("'") + bad + "' is not allowed as a class variable name");
        EXPECT_EQ(messageOf<NameError>([&] { c.hasClassVariable(bad); }), std::string("'") + bad + "' is not allowed as a class variable name");
    }
    // A valid name that was never set answers false rather than raising.
    EXPECT_FALSE(c.hasClassVariable("@@_ok9"));
}

TEST(ClassSlot, ReadThroughSubclassesAndAnObjectsSingletonClass)
{
    Class& base = rt().defineClass("SlotTestBase");
    Class& sub = rt().defineClass("SlotTestSub", &base);
    // findSlot searches the class and then its superclasses, while slot looks only at the class
    // itself. So sub reads 1 through findSlot but nullopt through slot.
    EXPECT_EQ(base.findSlot("setting"), std::nullopt);
    base.setSlot("setting", Value(1));
    EXPECT_EQ(sub.findSlot("setting"), Value(1));
    EXPECT_EQ(sub.slot("setting"), std::nullopt);
    // Setting the slot on sub shadows base's value without changing it.
    sub.setSlot("setting", Value(2));
    EXPECT_EQ(sub.findSlot("setting"), Value(2));
    EXPECT_EQ(base.findSlot("setting"), Value(1));

    Value object = sub.newInstance();
    // The singleton class reads up through sub. A value set on the singleton stays with it and
    // does not reach sub.
    Class& singleton = rt().singletonClassOf(object);
    EXPECT_EQ(singleton.findSlot("setting"), Value(2));
    singleton.setSlot("setting", Value(3));
    EXPECT_EQ(singleton.findSlot("setting"), Value(3));
    EXPECT_EQ(sub.findSlot("setting"), Value(2));
    // A slot is not an instance variable.
    EXPECT_FALSE(sub.hasInstanceVariable("@setting"));
    EXPECT_FALSE(sub.hasInstanceVariable("setting"));
}

TEST(ClassSlot, AReplacedValueIsReleasedAndCachesStay)
{
    Class& c = rt().defineClass("SlotTestReleased");
    c.define("ping", answer("pong"));
    Value object = c.newInstance();
    EXPECT_EQ(object.send("ping"), Value("pong"));
    // Records the runtime generation before the slot writes.
    auto generation = rt().generation();

    std::weak_ptr<Object> first;
    {
        Value value = rt().objectClass().newInstance();
        first = value.objectPointer();
        // Once the block ends, the slot holds the only reference, so the object lives until its
        // value is replaced.
        c.setSlot("value", value);
    }
    EXPECT_FALSE(first.expired());
    c.setSlot("value", Value(2));
    // Replacing the value drops the slot's reference, which releases the object.
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(rt().generation(), generation);  // no method table changed
}
