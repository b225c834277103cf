/*
 * Checks the Cushion::Deprecated module: a class or module that includes or extends it gains a
 * deprecated operation that marks one of its instance or class-level operations. A marked name
 * warns through the log on every call and forwards arguments and block to the old body, which
 * stays reachable as name_without_deprecation. When the removal version is not later than the
 * library version, calls raise DeprecatedError without running the old body. Owner builds a fresh,
 * named class for each test with a call counter, so marks made in one test never reach another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lib/conveniences/App.h"
#include "lib/conveniences/Deprecated.h"
#include "lib/conveniences/DeprecatedError.h"
#include "lib/conveniences/Registration.h"
#include "platform/foundation/UserDefaults.h"
#include "runtime/ArgumentError.h"
#include "runtime/Block.h"
#include "runtime/Call.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

using namespace qw::conveniences;
using qw::runtime::Call;
using qw::runtime::Symbol;
using qw::runtime::Value;

namespace {

// Looked up by name, which works only after registerLibrary has run; Owner registers before any
// lookup.
Value deprecatedModule() { return *qw::runtime::Runtime::instance().constant("Cushion::Deprecated"); }

// A fresh class that includes Cushion::Deprecated by name, with an instance operation
// `area` and a class-level operation `build` that record their calls.
struct Owner {
    explicit Owner(const std::string& name)
    {
        registerLibrary();
        // Each test passes its own class name, so every Owner starts with operations that are not
        // yet marked.
        auto& cls = qw::runtime::Runtime::instance().defineClass(name);
        self = cls.self();
        // The counter is shared through a copied pointer, so the lambdas keep it alive and the
        // test reads the same count through calls.
        auto record = calls;
        cls.define("area", [record](const Call& c) {
            ++*record;
            // With a block, area yields the argument count to it; the answer pairs the first
            // argument (nil if none) with the block's result (nil if no block).
            Value given = c.block.isBlock() ? c.block.call({Value(static_cast<std::int64_t>(c.args.size()))}) : Value();
            return Value::list({c.args.empty() ? Value() : c.args[0], given});
        });
        cls.define("fail", [record](const Call&) -> Value {
            ++*record;
            throw qw::runtime::RuntimeError("the old way broke");
        });
        cls.defineClassMethod("build", [record](const Call& c) {
            ++*record;
            return c.args.empty() ? Value() : c.args[0];
        });
        self.send(Symbol("include"), {deprecatedModule()});
    }

    Value instance() const { return self.send(Symbol("new")); }
    bool answers(const Value& receiver, const char* name) const
    {
        return receiver.send(Symbol("respond_to?"), {Value::symbol(name)}).truthy();
    }

    Value self;
    std::shared_ptr<int> calls = std::make_shared<int>(0);
};

// Returns the ArgumentError message, or "(nothing raised)" when fn returns normally; any other
// exception reaches the test.
std::string argumentError(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const qw::runtime::ArgumentError& e) {
        return e.message();
    }
    return "(nothing raised)";
}

} // namespace

TEST(DeprecationMarks, IncludingTheModuleLetsTheIncluderMark)
{
    Owner owner("DeprecationIncluder");
    EXPECT_TRUE(owner.answers(owner.self, "deprecated"));
    // Including also puts the module into the singleton class, so the class itself answers
    // deprecated.
    EXPECT_TRUE(owner.self.send(Symbol("singleton_class")).send(Symbol("include?"), {deprecatedModule()}).truthy());
    // A module extended with it marks too.
    Value module = qw::runtime::Runtime::instance().anonymousModule().self();
    module.send(Symbol("extend"), {deprecatedModule()});
    EXPECT_TRUE(owner.answers(module, "deprecated"));
}

TEST(DeprecationMarks, AnInstanceOperationWarnsOnEveryCallAndForwardsArgumentsAndBlock)
{
    Owner owner("DeprecationInstanceOwner");
    owner.self.send(Symbol("deprecated"), {Value::symbol("area"), "2.0.0"});
    Value shape = owner.instance();
    // Marking keeps the old name and adds the two variants.
    for (const char* name : {"area", "area_with_deprecation", "area_without_deprecation"})
        EXPECT_TRUE(owner.answers(shape, name)) << name;

    qw::platform::LogCapture log;
    Value block(std::make_shared<qw::runtime::Block>([](qw::runtime::Args args) { return args[0] + Value(40); }));
    // Two arguments make the block receive 2, which it turns into 42; each call logs the same
    // warning and still runs the old body, so the count reaches 2.
    EXPECT_EQ(shape.send(Symbol("area"), {7, 8}, block), Value::list({7, 42}));
    EXPECT_EQ(shape.send(Symbol("area"), {9}), Value::list({9, Value()}));
    const char* warning = "area is deprecated -- it will be removed in Cushion 2.0.0";
    EXPECT_EQ(log.entries(), (std::vector<std::string> {warning, warning}));
    EXPECT_EQ(*owner.calls, 2);

    log.clear();
    // The without-deprecation variant runs the old body without a warning; one argument gives the
    // block 1, hence 41.
    EXPECT_EQ(shape.send(Symbol("area_without_deprecation"), {3}, block), Value::list({3, 41}));
    EXPECT_TRUE(log.entries().empty());
}

TEST(DeprecationMarks, TheRemovalVersionDecidesBetweenWarningAndRaising)
{
    // The library is at 1.4.2; versions compare by their numeric parts, so 1.10 is later.
    struct Case {
        const char* name;
        Value removal;
        bool raises;
    };
    // Against 1.4.2, removal at 2.0.0 or 1.10 only warns, while 1.4.2 itself and 1.4.1 raise;
    // non-text versions are accepted, with Integer 2 warning and Float 1.4 raising.
    const Case cases[] = {
        {"build_a", Value("2.0.0"), false}, {"build_b", Value("1.4.2"), true}, {"build_c", Value("1.4.1"), true},
        {"build_d", Value("1.10"), false},  {"build_e", Value(2), false},      {"build_f", Value(1.4), true},
    };
    for (const auto& c : cases) {
        Owner owner(std::string("DeprecationVersion_") + c.name);
        owner.self.send(Symbol("deprecated:"), {Value::symbol("build"), c.removal});
        qw::platform::LogCapture log;
        std::string version = c.removal.toText();
        if (c.raises) {
            try {
                owner.self.send(Symbol("build"), {5});
                ADD_FAILURE() << version;
            } catch (const DeprecatedError& e) {
                // The message carries the version's text form, so 2 and 1.4 appear as written.
                EXPECT_EQ(e.message(), "build was deprecated and removed in Cushion " + version);
            }
            // A removed operation raises before its body runs and logs no warning.
            EXPECT_EQ(*owner.calls, 0) << version;
            EXPECT_TRUE(log.entries().empty()) << version;
        } else {
            EXPECT_EQ(owner.self.send(Symbol("build"), {5}), Value(5)) << version;
            EXPECT_EQ(log.entries(), (std::vector<std::string> {"build is deprecated -- it will be removed in Cushion " + version}));
        }
    }
}

TEST(DeprecationMarks, RefusedMarksDefineNothing)
{
    Owner owner("DeprecationRefusals");
    auto mark = [&owner](Value name) {
        return argumentError([&] { owner.self.send(Symbol("deprecated"), {name, "2.0.0"}); });
    };
    // A string name is refused, as is a name the class does not define; a refused mark defines no
    // variants.
    EXPECT_EQ(mark("area"), "deprecated() requires symbols for its first argument.");
    EXPECT_EQ(mark(Value::symbol("perimeter")), "Method not found for deprecated() - perimeter");
    EXPECT_FALSE(owner.answers(owner.instance(), "area_with_deprecation"));
    EXPECT_FALSE(owner.answers(owner.instance(), "perimeter_with_deprecation"));
    // Both the name and the removal version are required.
    EXPECT_EQ(argumentError([&] { owner.self.send(Symbol("deprecated"), {Value::symbol("area")}); }),
              "wrong number of arguments (given 1, expected 2)");

    // A second mark, here or in a subclass, would forward to itself for ever.
    owner.self.send(Symbol("deprecated"), {Value::symbol("area"), "2.0.0"});
    owner.self.send(Symbol("deprecated"), {Value::symbol("build"), "2.0.0"});
    // Marking an already marked name is refused, for instance and class-level operations alike.
    EXPECT_EQ(mark(Value::symbol("area")), "Method already marked for deprecated() - area");
    EXPECT_EQ(mark(Value::symbol("build")), "Method already marked for deprecated() - build");
    // The subclass inherits the marked operation, so it cannot mark it again, and calling it
    // through the subclass still warns once.
    auto& sub = qw::runtime::Runtime::instance().defineClass("DeprecationRefusalsChild", &owner.self.as<qw::runtime::Class>());
    EXPECT_EQ(argumentError([&] { sub.self().send(Symbol("deprecated"), {Value::symbol("area"), "3.0"}); }),
              "Method already marked for deprecated() - area");
    qw::platform::LogCapture log;
    EXPECT_EQ(sub.self().send(Symbol("new")).send(Symbol("area"), {1}), Value::list({1, Value()}));
    EXPECT_EQ(log.entries().size(), 1u);
}

TEST(DeprecationMarks, WhatTheOldOperationRaisesPassesThrough)
{
    Owner owner("DeprecationRaising");
    owner.self.send(Symbol("deprecated"), {Value::symbol("fail"), "2.0.0"});
    qw::platform::LogCapture log;
    try {
        // The warning is still logged once, and the old body's own exception reaches the caller
        // unchanged.
        owner.instance().send(Symbol("fail"));
        ADD_FAILURE();
    } catch (const qw::runtime::RuntimeError& e) {
        EXPECT_EQ(e.message(), "the old way broke");
    }
    EXPECT_EQ(*owner.calls, 1);
    EXPECT_EQ(log.entries().size(), 1u);
}

TEST(DeprecationMarks, AppMarksUserCacheThroughTheModule)
{
    registerLibrary();
    // App is a module that includes Cushion::Deprecated and already has user_cache marked.
    Value app = App::moduleObject().self();
    EXPECT_TRUE(app.send(Symbol("include?"), {deprecatedModule()}).truthy());
    for (const char* name : {"user_cache_with_deprecation", "user_cache_without_deprecation", "deprecated"})
        EXPECT_TRUE(app.send(Symbol("respond_to?"), {Value::symbol(name)}).truthy()) << name;

    qw::platform::LogCapture log;
    // The C++ accessor warns as well and still returns the standard user defaults.
    qw::platform::UserDefaults& typed = App::user_cache();
    EXPECT_EQ(&typed, &qw::platform::UserDefaults::standard());
    EXPECT_EQ(log.entries(), (std::vector<std::string> {"user_cache is deprecated -- it will be removed in Cushion 2.0.0"}));
    log.clear();
    // Both calls return the same object; only the marked name logs, so there is one entry.
    EXPECT_TRUE(app.send(Symbol("user_cache_without_deprecation")).identical(app.send(Symbol("user_cache"))));
    EXPECT_EQ(log.entries().size(), 1u);
    // App's mark counts like any other, so marking user_cache again is refused.
    EXPECT_EQ(argumentError([&] { app.send(Symbol("deprecated"), {Value::symbol("user_cache"), "3.0.0"}); }),
              "Method already marked for deprecated() - user_cache");
}
