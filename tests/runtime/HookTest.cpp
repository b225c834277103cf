/*
 * Tests the class-side hooks the runtime runs during include and subclassing: append_features and
 * included around include, and inherited when a class is created. Hooks are defined with
 * defineClassMethod as private and usually call super so the default behaviour still runs. Tests
 * record calls in a log captured by reference and compare the order. Further tests check that
 * hooks may re-enter the runtime and that an exception from a hook reaches the caller without
 * undoing earlier steps.
 */
#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "runtime/Class.h"
#include "runtime/RuntimeError.h"

using namespace qw::runtime;
using namespace qw::runtime::test;

TEST(Hook, IncludeRunsAppendFeaturesThenIncludedEveryTime)
{
    Module& m = rt().defineModule("HookTestOrder");
    m.define("feature", answer("on"));
    std::vector<std::string> log;
    // The super call inside append_features is what adds the module; returning its result lets the
    // include go on.
    m.defineClassMethod("append_features", [&log](const Call& c) {
        log.push_back("append_features " + c.args[0].inspect());
        return c.super();
    }, Visibility::Private);
    m.defineClassMethod("included", [&log](const Call& c) {
        log.push_back("included " + c.args[0].inspect());
        return c.super();
    }, Visibility::Private);
    Class& k = rt().defineClass("HookTestOrderHost");
    k.include(m);
    // The second include, sent by name, runs both hooks again although the module is already
    // present, yet includedModules still holds it once.
    k.self().send("include", { m.self() });
    EXPECT_EQ(log, (std::vector<std::string> { "append_features HookTestOrderHost", "included HookTestOrderHost",
                       "append_features HookTestOrderHost", "included HookTestOrderHost" }));
    EXPECT_EQ(k.newInstance().send("feature"), Value("on"));
    EXPECT_EQ(k.includedModules().size(), 1u);
}

TEST(Hook, AppendFeaturesWithoutSuperIncludesNothing)
{
    Module& m = rt().defineModule("HookTestRefusing");
    m.define("feature", answer("on"));
    bool included = false;
    // Without super the module is never added, while included still runs afterwards.
    m.defineClassMethod("append_features", [](const Call&) { return Value(false); }, Visibility::Private);
    m.defineClassMethod("included", [&included](const Call&) {
        included = true;
        return Value();
    }, Visibility::Private);
    Class& k = rt().defineClass("HookTestRefusingHost");
    k.include(m);
    EXPECT_TRUE(included);
    EXPECT_FALSE(k.hasAncestor(m));
    EXPECT_FALSE(k.newInstance().respondsTo("feature"));
}

TEST(Hook, InheritedSeesTheNewClassNamedAndRunsBeforeClassNewsBlock)
{
    Class& base = rt().defineClass("HookTestBase");
    std::vector<std::string> log;
    base.defineClassMethod("inherited", [&log](const Call& c) {
        auto& sub = c.args[0].as<Class>();
        // The constant is already set when inherited runs, so a named class logs set. Anonymous
        // classes have no name, so their entries log an empty name and unset.
        log.push_back("inherited " + sub.name() + " " + (rt().constant(sub.name().empty() ? "Nope" : sub.name()) ? "set" : "unset"));
        return c.super();
    }, Visibility::Private);
    rt().defineClass("HookTestDerived", &base);
    // Reopening an existing class calls no hook, so the log has no second Derived entry.
    rt().defineClass("HookTestDerived", &base);  // reopening makes nothing
    Class& derived = rt().classNamed("HookTestDerived");
    // The hook is a class method of base, so the grandchild's creation finds it through Derived.
    rt().defineClass("HookTestGrandchild", &derived);  // the hook is inherited
    rt().anonymousClass(&base);
    // Class.new runs inherited first and then its block, which gets the new class as a[0]; the
    // block logs that class's superclass, HookTestBase.
    Value made = rt().classNamed("Class").self().send("new", { base.self() }, Value::block([&log](Args a) {
        log.push_back("block " + a[0].send("superclass").inspect());
        return Value();
    }, 1));
    EXPECT_EQ(log, (std::vector<std::string> { "inherited HookTestDerived set", "inherited HookTestGrandchild set", "inherited  unset",
                       "inherited  unset", "block HookTestBase" }));
    EXPECT_EQ(made.send("superclass"), base.self());
    // A class made by Class.new and never assigned to a constant answers nil for its name.
    EXPECT_EQ(made.send("name"), Value());
}

TEST(Hook, AHookMayDefineClassesAndInclude)
{
    Class& base = rt().defineClass("HookTestReentrant");
    Module& extra = rt().defineModule("HookTestReentrantExtra");
    extra.define("extra", answer("yes"));
    base.defineClassMethod("inherited", [](const Call& c) {
        auto& sub = c.args[0].as<Class>();
        if (sub.name() == "HookTestReentrantChild") {
            // Defining a class and including a module from inside the hook must work while the
            // outer defineClass is still in progress.
            rt().defineClass("HookTestReentrantMadeInHook");
            sub.include(rt().moduleNamed("HookTestReentrantExtra"));
        }
        return c.super();
    }, Visibility::Private);
    Class& child = rt().defineClass("HookTestReentrantChild", &base);
    EXPECT_EQ(child.newInstance().send("extra"), Value("yes"));
    EXPECT_TRUE(rt().constant("HookTestReentrantMadeInHook").has_value());
}

TEST(Hook, AnErrorInAHookReachesTheCallerAndKeepsWhatWasDone)
{
    Class& base = rt().defineClass("HookTestFailing");
    base.defineClassMethod("inherited", [](const Call&) -> Value { throw RuntimeError("refused"); }, Visibility::Private);
    // The class stays defined with its superclass even though inherited raised.
    EXPECT_EQ(messageOf<RuntimeError>([&] { rt().defineClass("HookTestFailingChild", &base); }), "refused");
    EXPECT_EQ(rt().classNamed("HookTestFailingChild").superclass(), &base);

    Module& m = rt().defineModule("HookTestFailingModule");
    m.defineClassMethod("included", [](const Call&) -> Value { throw RuntimeError("not here"); }, Visibility::Private);
    Class& k = rt().defineClass("HookTestFailingHost");
    EXPECT_EQ(messageOf<RuntimeError>([&] { k.include(m); }), "not here");
    // The module is already in the chain when included raises, because append_features ran first.
    EXPECT_TRUE(k.hasAncestor(m));
}

TEST(Hook, DefaultsArePrivate)
{
    Class& c = rt().defineClass("HookTestDefaults");
    Module& m = rt().defineModule("HookTestDefaultsModule");
    EXPECT_FALSE(c.self().respondsTo("inherited"));
    EXPECT_TRUE(c.self().respondsTo("inherited", true));
    for (const char* hook : { "append_features", "included", "extended" })
        EXPECT_TRUE(m.self().respondsTo(hook, true) && !m.self().respondsTo(hook)) << hook;
    // The default included accepts a class and answers nil.
    EXPECT_EQ(m.self().send("included", { c.self() }), Value());
}
