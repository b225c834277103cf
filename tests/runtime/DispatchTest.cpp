/*
 * Exercises name-based message dispatch in the runtime. It covers a C++ object type registered
 * under a class, method replacement, and the ancestor chain built from superclasses and included
 * modules. It also checks visibility, error messages, the method_missing hook, instance variables,
 * qualified constants, class-side methods with initialize, the classes of built-in values, and
 * sending from a second thread. Class and module names carry a per-test prefix, because
 * defineClass on an existing name reopens that class rather than making a new one.
 */
#include <thread>

#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"
#include "runtime/TypeError.h"

using namespace qw::runtime;
using namespace qw::runtime::test;

namespace {

// A C++ type exposed to name-based callers.
class Label : public Object {
public:
    // Builds the runtime class on the first call and hands back the same Class on every later
    // call. Because it is a function-local static, the lambda runs once, and the language
    // serializes that initialization even across threads.
    static Class& classObject()
    {
        static Class& c = []() -> Class& {
            Class& c = rt().defineClass("DispatchTestLabel");
            // Each handler recovers the C++ object through selfAs<Label>, so these bodies assume
            // the receiver was built as a Label.
            c.define("title", [](const Call& c) { return Value(c.selfAs<Label>().title()); });
            c.define("setTitle:", [](const Call& c) {
                // With no arguments, expectArguments(1) raises ArgumentError ("given 0, expected
                // 1") before args[0] is read, as the first test checks.
                c.expectArguments(1);
                c.selfAs<Label>().setTitle(c.args[0].asText());
                return Value();
            });
            // The writer answers its argument rather than nil, so title= returns the assigned
            // text.
            c.define("title=", [](const Call& c) {
                c.selfAs<Label>().setTitle(c.arg(0).asText());
                return c.args[0];
            });
            c.define("empty?", [](const Call& c) { return Value(c.selfAs<Label>().title().empty()); });
            return c;
        }();
        return c;
    }

    // Passing classObject() binds each instance to the registered class, which is where send finds
    // the handlers above.
    Label() : Object(classObject()) { }
    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }

private:
    // Backing store for the title; the runtime handlers reach it only through title() and
    // setTitle().
    std::string title_;
};

}

// Trailing punctuation is part of a name: setTitle: and setTitle are different methods, so
// respondsTo answers false for the bare form.
TEST(Dispatch, NamesKeepTheirPunctuation)
{
    auto label = std::make_shared<Label>();
    Value v(label);
    v.send("setTitle:", { "Plan" });
    EXPECT_EQ(label->title(), "Plan");
    EXPECT_EQ(v.send("title"), Value("Plan"));
    v.send("title=", { "Work" });
    EXPECT_EQ(v.send("title"), Value("Work"));
    EXPECT_EQ(v.send("empty?"), Value(false));
    EXPECT_TRUE(v.respondsTo("setTitle:"));
    EXPECT_FALSE(v.respondsTo("setTitle"));
    // as<Label> gives back the very object held by the Value, so the addresses match; on an
    // Integer it raises TypeError.
    EXPECT_EQ(&v.as<Label>(), label.get());
    EXPECT_EQ(messageOf<TypeError>([] { Value(1).as<Label>(); }), "wrong argument type Integer (expected Label)");
    EXPECT_EQ(messageOf<ArgumentError>([&] { v.send("setTitle:"); }), "wrong number of arguments (given 0, expected 1)");
}

// Lookup happens at each send, so redefining kind changes the answer even for an instance created
// before the redefinition.
TEST(Dispatch, LaterRegistrationReplacesEarlier)
{
    Class& c = rt().defineClass("DispatchTestReplace");
    c.define("kind", answer("first"));
    Value obj = c.newInstance();
    EXPECT_EQ(obj.send("kind"), Value("first"));
    c.define("kind", answer("second"));
    EXPECT_EQ(obj.send("kind"), Value("second"));
    EXPECT_EQ(&rt().defineClass("DispatchTestReplace"), &c);  // reopening answers the same class
}

TEST(Dispatch, IncludedModulesLaterWinsAndSuperWalksTheChain)
{
    Module& a = rt().defineModule("DispatchTestA");
    Module& b = rt().defineModule("DispatchTestB");
    Class& base = rt().defineClass("DispatchTestBase");
    Class& sub = rt().defineClass("DispatchTestSub", &base);
    // tag builds a handler that answers its name, optionally followed by > and whatever super
    // answers, so the final string records the order in which the chain was walked.
    auto tag = [](const char* name, bool callSuper) {
        return [name, callSuper](const Call& c) {
            std::string s = name;
            if (callSuper)
                s += ">" + c.super().asText();
            return Value(s);
        };
    };
    base.define("who", tag("Base", false));
    a.define("who", tag("A", true));
    b.define("who", tag("B", true));
    sub.define("who", tag("Sub", true));
    // Each include places the module just above the class, so B, included last, sits before A; the
    // trace Sub>B>A>Base follows from that order.
    sub.include(a);
    sub.include(b);
    sub.include(a);  // already in the chain: nothing changes
    Value obj = sub.newInstance();
    EXPECT_EQ(obj.send("who"), Value("Sub>B>A>Base"));
    std::vector<std::string> names;
    for (Module* m : sub.ancestors())
        names.push_back(m->name());
    EXPECT_EQ(names, (std::vector<std::string> { "DispatchTestSub", "DispatchTestB", "DispatchTestA", "DispatchTestBase", "Object", "BasicObject" }));

    base.define("only", tag("Base", true));
    // Base's only calls super, but nothing above Base defines only, so super raises NoMethodError.
    // The 39 characters compared are the literal prefix, leaving the receiver's description
    // unchecked.
    EXPECT_EQ(messageOf<NoMethodError>([&] { obj.send("only"); }).substr(0, 39), "super: no superclass method `only' for ");
    // Reopening DispatchTestSub with a superclass other than Base raises TypeError instead of
    // reparenting it.
    EXPECT_THROW(rt().defineClass("DispatchTestSub", &rt().objectClass()), TypeError);
}

TEST(Dispatch, PrivateMethodsDoNotAnswerButCanBeSent)
{
    Class& c = rt().defineClass("DispatchTestPrivate");
    // respondsTo hides private methods unless its second argument is true, while publicSend
    // refuses both private and protected ones.
    c.define("secret", answer(7), Visibility::Private);
    c.define("guarded", answer(8), Visibility::Protected);
    Value obj = c.newInstance();
    EXPECT_FALSE(obj.respondsTo("secret"));
    EXPECT_TRUE(obj.respondsTo("secret", true));
    EXPECT_TRUE(obj.respondsTo("guarded"));
    // send ignores visibility, so the private method still runs.
    EXPECT_EQ(obj.send("secret"), Value(7));
    EXPECT_EQ(messageOf<NoMethodError>([&] { obj.publicSend("secret"); }).substr(0, 35), "private method `secret' called for ");
    EXPECT_THROW(obj.publicSend("guarded"), NoMethodError);
    // respond_to? sent as a message follows the same rule as respondsTo.
    EXPECT_EQ(obj.send("respond_to?", { Value::symbol("secret") }), Value(false));

    // After the entry is made public, publicSend succeeds and methodVisibility reports the change.
    c.setVisibility("secret", Visibility::Public);
    EXPECT_EQ(obj.publicSend("secret"), Value(7));
    EXPECT_EQ(c.methodVisibility("secret"), Visibility::Public);
}

// Each message joins the receiver's inspected form and its class name with a colon, for example
// 5:Integer or "abc":String.
TEST(Dispatch, NoMethodErrorDescribesTheReceiver)
{
    struct Case {
        Value receiver;
        const char* message;
    };
    const Case cases[] = {
        { Value(), "undefined method `foo' for nil:NilClass" },
        { Value(5), "undefined method `foo' for 5:Integer" },
        { Value("abc"), "undefined method `foo' for \"abc\":String" },
        { Value::symbol("a"), "undefined method `foo' for :a:Symbol" },
        { Value::list({ 1 }), "undefined method `foo' for [1]:Array" },
        { rt().objectClass().self(), "undefined method `foo' for Object:Class" },
    };
    for (const auto& c : cases) {
        try {
            c.receiver.send("foo");
            ADD_FAILURE() << "nothing raised";
        } catch (const NoMethodError& e) {
            EXPECT_EQ(e.message(), c.message);
            // name() carries the missing method as a symbol, separately from the message text.
            EXPECT_EQ(e.name(), Value::symbol("foo"));
        }
    }
    // An 80-character string is not shown inline; the message switches to the #<String form, and
    // only the first 32 characters are compared.
    Value longText(std::string(80, 'x'));
    EXPECT_EQ(messageOf<NoMethodError>([&] { longText.send("foo"); }).substr(0, 32), "undefined method `foo' for #<Str");
}

TEST(Dispatch, UnknownNamesReachTheMissingHook)
{
    Class& c = rt().defineClass("DispatchTestForwarder");
    // method_missing receives the missing name as a symbol in args[0], followed by the original
    // arguments. For get_x with 1 and 2, args holds three values, so the answer is [:get_x, 2].
    c.define("method_missing", [](const Call& c) {
        if (c.args[0].asSymbol().name().starts_with("get_"))
            return Value::list({ c.args[0], Value(static_cast<std::int64_t>(c.args.size() - 1)) });
        // Other names go to super, which raises NoMethodError for the original name, as the last
        // check shows.
        return c.super();
    }, Visibility::Private);
    // respond_to_missing? is what makes respondsTo true for get_ names that have no method of
    // their own.
    c.define("respond_to_missing?", [](const Call& c) { return Value(c.args[0].asSymbol().name().starts_with("get_")); },
        Visibility::Private);
    Value obj = c.newInstance();
    EXPECT_EQ(obj.send("get_x", { 1, 2 }), Value::list({ Value::symbol("get_x"), 2 }));
    EXPECT_TRUE(obj.respondsTo("get_y"));
    EXPECT_FALSE(obj.respondsTo("other"));
    EXPECT_EQ(messageOf<NoMethodError>([&] { obj.send("other"); }).substr(0, 43), "undefined method `other' for #<DispatchTest");
}

TEST(Dispatch, InstanceVariablesKeepTheOrderOfFirstAssignment)
{
    Value obj = rt().defineClass("DispatchTestIvars").newInstance();
    auto& o = obj.asObject();
    o.setInstanceVariable("@b", 1);
    o.setInstanceVariable("@a", 2);
    // Reassigning @b changes its value but not its position, so the list stays @b, @a.
    o.setInstanceVariable("@b", 3);
    EXPECT_EQ(obj.send("instance_variables"), Value::list({ Value::symbol("@b"), Value::symbol("@a") }));
    EXPECT_EQ(o.instanceVariable("@b"), Value(3));
    EXPECT_EQ(o.instanceVariable("@none"), Value());
    // A name without the leading @ is rejected with NameError.
    EXPECT_THROW(o.setInstanceVariable("b", 1), NameError);
    EXPECT_EQ(obj.inspect().substr(0, 20), "#<DispatchTestIvars:");
    // inspect lists the variables after the object header in the same first-assignment order.
    EXPECT_TRUE(obj.inspect().ends_with(" @b=3, @a=2>"));
}

TEST(Dispatch, ConstantsByQualifiedName)
{
    Module& outer = rt().defineModule("DispatchTestOuter");
    // A qualified name places the class under DispatchTestOuter, and the class's name is the full
    // path.
    Class& inner = rt().defineClass("DispatchTestOuter::Inner");
    EXPECT_EQ(inner.name(), "DispatchTestOuter::Inner");
    rt().setConstant("DispatchTestOuter::LIMIT", 10);
    EXPECT_EQ(rt().resolveConstant("DispatchTestOuter::LIMIT"), Value(10));
    // A leading :: starts the lookup at the top level and yields the same class object.
    EXPECT_EQ(rt().resolveConstant("::DispatchTestOuter::Inner"), inner.self());
    EXPECT_EQ(&rt().classNamed("DispatchTestOuter::Inner"), &inner);
    EXPECT_EQ(outer.constantNames(), (std::vector<Symbol> { "Inner", "LIMIT" }));
    // constant() reports absence with an empty optional. resolveConstant instead raises NameError,
    // whose name() holds only the last segment.
    EXPECT_EQ(rt().constant("DispatchTestOuter::Missing"), std::nullopt);
    try {
        rt().resolveConstant("DispatchTestOuter::Missing");
        ADD_FAILURE();
    } catch (const NameError& e) {
        EXPECT_EQ(e.message(), "uninitialized constant DispatchTestOuter::Missing");
        EXPECT_EQ(e.name(), Value::symbol("Missing"));
    }
    EXPECT_EQ(messageOf<NameError>([] { rt().resolveConstant("NoSuchThing"); }), "uninitialized constant NoSuchThing");
    // A lowercase name is reported as a wrong constant name rather than as uninitialized.
    EXPECT_EQ(messageOf<NameError>([] { rt().resolveConstant("lower"); }), "wrong constant name lower");
    // classNamed raises TypeError when the constant names a module rather than a class.
    EXPECT_THROW(rt().classNamed("DispatchTestOuter"), TypeError);
}

TEST(Dispatch, ClassLevelOperationsAndInitialize)
{
    Class& base = rt().defineClass("DispatchTestCounter");
    // Class methods are found through the subclass too. make sent to sub has sub as self, so
    // newInstance creates a sub instance and passes 5 to initialize.
    base.defineClassMethod("make", [](const Call& c) { return c.selfAs<Class>().newInstance({ 5 }); });
    base.define("initialize", [](const Call& c) {
        c.expectArguments(1);
        // initialize stores its argument in @count, which instance_variable_get reads back below.
        c.self.asObject().setInstanceVariable("@count", c.args[0]);
        return Value();
    }, Visibility::Private);
    Class& sub = rt().defineClass("DispatchTestCounterSub", &base);
    Value made = sub.self().send("make");
    EXPECT_EQ(&made.classOf(), &sub);
    EXPECT_EQ(made.send("instance_variable_get", { "@count" }), Value(5));
    EXPECT_EQ(made.send("is_a?", { base.self() }), Value(true));
    EXPECT_EQ(base.self().send("===", { made }), Value(true));
    EXPECT_EQ(sub.self().send("superclass"), base.self());
    EXPECT_EQ(sub.self().send("name"), Value("DispatchTestCounterSub"));
    // new without arguments reaches the inherited initialize, whose expectArguments(1) raises
    // ArgumentError.
    EXPECT_THROW(sub.self().send("new"), ArgumentError);
}

TEST(Dispatch, BuiltInValuesHaveTheirClasses)
{
    struct Case {
        Value v;
        const char* className;
    };
    const Case cases[] = {
        { Value(), "NilClass" }, { true, "TrueClass" }, { false, "FalseClass" }, { 1, "Integer" }, { 1.5, "Float" },
        { "a", "String" }, { Value::symbol("a"), "Symbol" }, { Value::list(), "Array" }, { Value::dictionary(), "Hash" },
        { Value::range(1, 2), "Range" }, { Value::block([](Args) { return Value(); }), "Proc" },
        { rt().objectClass().self(), "Class" }, { rt().defineModule("DispatchTestMod").self(), "Module" },
    };
    for (const auto& c : cases) {
        // Each value is checked two ways: classOf() from C++ and class.name through dispatch.
        EXPECT_EQ(c.v.classOf().name(), c.className);
        EXPECT_EQ(c.v.send("class").send("name"), Value(c.className));
    }
    EXPECT_EQ(Value(3).send("is_a?", { rt().classNamed("Numeric").self() }), Value(true));
    EXPECT_EQ(Value(3).send("to_s"), Value("3"));
    EXPECT_EQ(Value::symbol("a").send("inspect"), Value(":a"));

    // Hash.new with an argument sets the value answered for absent keys, so get("x") yields 0.
    Value withDefault = rt().classNamed("Hash").self().send("new", { 0 });
    EXPECT_EQ(withDefault.asDictionary().get("x"), Value(0));
    // A Hash subclass still makes dictionaries, but they report the subclass as their class.
    Class& indifferent = rt().defineClass("DispatchTestHashSub", &rt().classNamed("Hash"));
    Value sub = indifferent.self().send("new");
    EXPECT_TRUE(sub.isDictionary());
    EXPECT_EQ(&sub.classOf(), &indifferent);
    // Integer has no new, so the send raises NoMethodError.
    EXPECT_THROW(rt().classNamed("Integer").self().send("new"), NoMethodError);
}

TEST(Dispatch, WorksFromAnotherThread)
{
    Class& c = rt().defineClass("DispatchTestThreads");
    c.define("n", answer(1));
    Value obj = c.newInstance();
    Value result;
    // The lambda writes result by reference; join completes before the read, so the assignment is
    // visible when it is checked.
    std::thread t([&] { result = obj.send("n"); });
    t.join();
    EXPECT_EQ(result, Value(1));
}
