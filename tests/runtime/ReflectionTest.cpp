/*
 * Tests reflective operations reached through dispatch. These are running blocks with another
 * self, refusing code given as text, and naming modules through constants and removing constants.
 * They also include comparing modules by ancestry, the checks Class.new makes on its superclass,
 * and instance variables on lists and dictionaries surviving dup. Blocks used as bodies receive
 * self as their first argument, so a block's declared arity counts self.
 */
#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/NameError.h"
#include "runtime/TypeError.h"

using namespace qw::runtime;
using namespace qw::runtime::test;

TEST(Reflection, BlocksRunWithAnotherSelf)
{
    Class& c = rt().defineClass("ReflectionTestSelf");
    Value object = c.newInstance();
    // report answers self followed by any extra arguments, which shows what each exec form passes.
    auto report = Value::block([](Args a) {
        Value out = Value::list({ a[0] });
        for (std::size_t i = 1; i < a.size(); ++i)
            out.asList().push(a[i]);
        return out;
    });
    // instance_exec passes self and then its arguments; instance_eval passes only self.
    EXPECT_EQ(object.send("instance_exec", { Value(1), Value(2) }, report), Value::list({ object, Value(1), Value(2) }));
    EXPECT_EQ(object.send("instance_eval", {}, report), Value::list({ object }));
    // The class-side forms pass the class as self in the same way.
    EXPECT_EQ(c.self().send("class_exec", { Value(3) }, report), Value::list({ c.self(), Value(3) }));
    EXPECT_EQ(c.self().send("module_exec", {}, report), Value::list({ c.self() }));
    EXPECT_EQ(c.self().send("class_eval", {}, report), Value::list({ c.self() }));
    EXPECT_EQ(c.self().send("module_eval", {}, report), Value::list({ c.self() }));

    // A list self is handed over whole, whatever the block's arity.
    Value list = Value::list({ Value(7), Value(8) });
    // With arity 2, the list receiver is not spread across the parameters: a[0] is the whole list
    // and a[1] is nil.
    EXPECT_EQ(list.send("instance_exec", {}, Value::block([](Args a) { return Value::list({ a[0], a[1] }); }, 2)), Value::list({ list, Value() }));

    // A definition made in a class_eval block lands on that class.
    c.self().send("class_eval", {}, Value::block([](Args a) {
        // a[0] is c's self inside class_eval, so define_method sent to it defines the method on c.
        return a[0].send("define_method", { sym("made") }, Value::block([](Args) { return Value("in block"); }, 1));
    }, 1));
    EXPECT_EQ(object.send("made"), Value("in block"));

    // Module.new and Class.new run their blocks with the new module or class.
    Value module = rt().classNamed("Module").self().send("new", {}, Value::block([](Args a) {
        // Module.new hands the new module to its block, so the method defined there reaches c's
        // instances after include.
        return a[0].send("define_method", { sym("from_module") }, Value::block([](Args) { return Value(1); }, 1));
    }, 1));
    c.include(module.as<Module>());
    EXPECT_EQ(object.send("from_module"), Value(1));
    // A module made by Module.new and never assigned to a constant has no name.
    EXPECT_EQ(module.send("name"), Value());
}

TEST(Reflection, CodeGivenAsTextIsRefused)
{
    Class& c = rt().defineClass("ReflectionTestText");
    Value object = c.newInstance();
    struct Case {
        Value receiver;
        const char* name;
    };
    // Each of the three eval forms raises ArgumentError when given a string, with the method name
    // in the message.
    for (auto& [receiver, name] : { Case { c.self(), "class_eval" }, Case { c.self(), "module_eval" }, Case { object, "instance_eval" } }) {
        EXPECT_EQ(messageOf<ArgumentError>([&] { receiver.send(name, { Value("def x; end") }); }),
            std::string(name) + ": code given as text cannot be run; pass a block");
    }
    // instance_exec without a block raises ArgumentError.
    EXPECT_EQ(messageOf<ArgumentError>([&] { object.send("instance_exec"); }), "no block given (yield)");
}

TEST(Reflection, ConstantsNameModulesAndCanBeRemoved)
{
    Module& outer = rt().defineModule("ReflectionTestOuter");
    Value anonymous = rt().classNamed("Module").self().send("new");
    EXPECT_EQ(anonymous.send("name"), Value());
    // Assigning an anonymous module to a constant names it after the constant's full path.
    outer.setConstant("Inner", anonymous);
    EXPECT_EQ(anonymous.send("name"), Value("ReflectionTestOuter::Inner"));
    outer.setConstant("Again", anonymous);  // the first constant named it
    EXPECT_EQ(anonymous.send("name"), Value("ReflectionTestOuter::Inner"));
    Value made = rt().classNamed("Class").self().send("new");
    rt().setConstant("ReflectionTestMade", made);
    EXPECT_EQ(made.send("name"), Value("ReflectionTestMade"));

    // remove_const answers the removed value, and the module keeps the name it got even though the
    // constant is gone.
    EXPECT_EQ(outer.self().send("remove_const", { sym("Inner") }), anonymous);
    EXPECT_FALSE(rt().constant("ReflectionTestOuter::Inner").has_value());
    EXPECT_EQ(anonymous.send("name"), Value("ReflectionTestOuter::Inner"));  // keeps its name
    EXPECT_EQ(outer.constantNames(), std::vector<Symbol> { "Again" });
    // remove_const is private, so respondsTo answers false while send still reaches it.
    EXPECT_FALSE(outer.self().respondsTo("remove_const"));
    // Removing an absent constant or using a lowercase name raises NameError.
    EXPECT_EQ(messageOf<NameError>([&] { outer.self().send("remove_const", { sym("Inner") }); }), "constant ReflectionTestOuter::Inner not defined");
    EXPECT_EQ(messageOf<NameError>([&] { outer.self().send("remove_const", { sym("lower") }); }), "wrong constant name lower");
}

TEST(Reflection, ModulesCompareByAncestry)
{
    Class& a = rt().defineClass("ReflectionTestA");
    Class& b = rt().defineClass("ReflectionTestB", &a);
    Module& m = rt().defineModule("ReflectionTestM");
    Class& other = rt().defineClass("ReflectionTestOther");
    b.include(m);
    struct Case {
        Module& left;
        const char* op;
        Module& right;
        Value expected;
    };
    // < is true only for a strict descendant, and <= is also true for the module itself; unrelated
    // pairs answer nil. Since b includes m, b < m holds but m < b is false.
    Case cases[] = {
        { b, "<", a, Value(true) }, { a, "<", b, Value(false) }, { a, "<", a, Value(false) }, { a, "<=", a, Value(true) },
        { b, "<", m, Value(true) }, { m, "<", b, Value(false) }, { a, "<", other, Value() }, { m, "<=", other, Value() },
        { b, "<=", a, Value(true) },
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.left.name() + " " + k.op + " " + k.right.name());
        EXPECT_EQ(k.left.self().send(k.op, { k.right.self() }), k.expected);
    }
    // A non-module operand raises TypeError.
    EXPECT_EQ(messageOf<TypeError>([&] { a.self().send("<", { Value(3) }); }), "compared with non class/module");
}

TEST(Reflection, ClassNewChecksItsSuperclass)
{
    Value classClass = rt().classNamed("Class").self();
    Class& base = rt().defineClass("ReflectionTestNewBase");
    Value made = classClass.send("new", { base.self() });
    EXPECT_EQ(made.send("superclass"), base.self());
    // Class.new without an argument uses Object as the superclass.
    EXPECT_EQ(classClass.send("new").send("superclass"), rt().objectClass().self());
    // Instances of the made class report it as their class.
    EXPECT_EQ(made.send("new").send("class"), made);

    // Class.new rejects a non-class superclass, Class itself and singleton classes, and
    // defineClass rejects Class as well.
    EXPECT_EQ(messageOf<TypeError>([&] { classClass.send("new", { Value(5) }); }), "superclass must be a Class (Integer given)");
    EXPECT_EQ(messageOf<TypeError>([&] { classClass.send("new", { classClass }); }), "can't make subclass of Class");
    EXPECT_EQ(messageOf<TypeError>([&] { classClass.send("new", { base.self().send("singleton_class") }); }), "can't make subclass of singleton class");
    EXPECT_EQ(messageOf<TypeError>([&] { rt().defineClass("ReflectionTestSubOfClass", &rt().classNamed("Class")); }), "can't make subclass of Class");
}

TEST(Reflection, ListsAndDictionariesHaveFieldsKeptByDup)
{
    // Array subclass with an accessor, so its instances are lists that also carry instance
    // variables.
    Class& chain = rt().defineClass("ReflectionTestChain", &rt().classNamed("Array"));
    chain.self().send("attr_accessor", { sym("name") });
    Value list = chain.self().send("new");
    list.send("name=", { sym("save") });
    list.asList().push(Value(1));
    // dup keeps the class and instance variables but copies the elements, so pushing onto copy and
    // renaming it leave list unchanged.
    Value copy = list.dup();
    EXPECT_EQ(copy.send("class"), chain.self());
    EXPECT_EQ(copy.send("name"), sym("save"));
    copy.asList().push(Value(2));
    copy.send("name=", { sym("copy") });
    EXPECT_EQ(list.asList().size(), 1u);
    EXPECT_EQ(list.send("name"), sym("save"));
    // deepCopy keeps the instance variables as well.
    EXPECT_EQ(list.deepCopy().send("name"), sym("save"));

    Value dict = Value::dictionary();
    // Dictionaries answer the instance-variable messages too, and dup copies the variable along.
    EXPECT_EQ(dict.send("instance_variable_defined?", { sym("@config") }), Value(false));
    dict.send("instance_variable_set", { sym("@config"), Value(1) });
    EXPECT_EQ(dict.dup().send("instance_variable_get", { sym("@config") }), Value(1));
    EXPECT_EQ(dict.send("instance_variables"), Value::list({ sym("@config") }));
    // Names without the leading @ are refused with NameError.
    EXPECT_EQ(messageOf<NameError>([&] { dict.send("instance_variable_set", { sym("config"), Value(1) }); }),
        "'config' is not allowed as an instance variable name");
}
