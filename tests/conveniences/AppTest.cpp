/*
 * Tests the App object both through its C++ static functions and through messages sent to the
 * runtime constant "App". The tests cover language preferences from the environment, the documents
 * path, environment flags, shared states, timers, deprecation warnings and errors, version
 * comparison, bundle facts and the persistence store. The fixture installs a ManualRunLoop as the
 * main loop, so timers fire only when a test advances its clock. It also saves the environment
 * variables the tests change and restores them afterwards, and it provides a temporary folder
 * named after this process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/LogCapture.h"
#include "lib/conveniences/App.h"
#include "lib/conveniences/Deprecated.h"
#include "lib/conveniences/DeprecatedError.h"
#include "lib/conveniences/Registration.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/RunLoop.h"
#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"

using namespace qw::conveniences;
using namespace std::chrono_literals;
using qw::runtime::Symbol;
using qw::runtime::Value;
namespace fs = std::filesystem;

namespace {

class AppFacts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library is registered before any test looks up its runtime constants.
        registerLibrary();
        // install_main returns the loop it replaces, and TearDown puts that loop back.
        previous = qw::platform::RunLoop::install_main(&loop);
        // Only variables that were set are saved, so absence shows up as no entry.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "HOME", "XDG_CONFIG_HOME"})
            if (const char* v = std::getenv(name))
                saved.emplace_back(name, v);
        folder = fs::temp_directory_path() / ("qw-app-" + std::to_string(getpid()));
        fs::create_directories(folder / "config");
    }
    void TearDown() override
    {
        qw::platform::RunLoop::install_main(previous);
        // The locale variables are cleared first, so the ones that were absent before the test are
        // absent again after the saved values are restored.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            unsetenv(name);
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
        fs::remove_all(folder);
    }

    // The constant is looked up again on every call and dereferenced without a check.
    static Value app() { return *qw::runtime::Runtime::instance().constant("App"); }

    qw::platform::ManualRunLoop loop;
    qw::platform::RunLoop* previous = nullptr;
    std::vector<std::pair<std::string, std::string>> saved;
    fs::path folder;
};

} // namespace

TEST_F(AppFacts, LanguagesAndTheirLocale)
{
    struct Case {
        const char* language;
        const char* lc_all;
        const char* lang;
        std::vector<std::string> expected;
    };
    // LANGUAGE entries come first, in order, then LANG with its encoding and modifier removed
    // ("de_DE.ISO-8859-1@euro" gives "de_DE"). An LC_ALL of C.UTF-8 or POSIX gives an empty list
    // even when LANG is set, and so does an empty environment.
    const Case cases[] = {
        {"fr_FR:en", nullptr, "de_DE.UTF-8", {"fr_FR", "en", "de_DE"}},
        {nullptr, "C.UTF-8", "de_DE.UTF-8", {}},
        {nullptr, nullptr, "de_DE.ISO-8859-1@euro", {"de_DE"}},
        {"", "POSIX", nullptr, {}},
        {nullptr, nullptr, nullptr, {}},
    };
    for (const auto& c : cases) {
        for (auto [name, value] : {std::pair {"LANGUAGE", c.language}, {"LC_ALL", c.lc_all}, {"LANG", c.lang}}) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        // Cleared on every case, so that a value from the outer environment cannot enter the
        // result.
        unsetenv("LC_MESSAGES");
        // The LANG value is streamed only to tell a failing case apart from the others.
        EXPECT_EQ(App::preferred_languages(), c.expected) << (c.lang ? c.lang : "");
    }
    setenv("LANGUAGE", "fr:en", 1);
    // The locale comes from the first entry of "fr:en".
    EXPECT_EQ(App::current_locale().identifier(), "fr");
    Value first = app().send(Symbol("current_locale")), second = app().send(Symbol("current_locale"));
    EXPECT_EQ(first.send(Symbol("localeIdentifier")), Value("fr"));
    // Each send creates a new locale object.
    EXPECT_FALSE(first.identical(second));
    unsetenv("LANGUAGE");
    // The last case left LC_ALL and LANG unset, so with LANGUAGE also gone the app falls back to
    // the platform's current locale.
    EXPECT_EQ(App::current_locale().identifier(), qw::platform::Locale::current().identifier());
}

TEST_F(AppFacts, DocumentsEnvironmentAndPlatform)
{
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    // With no user-dirs.dirs file present, the documents folder is Documents under HOME.
    EXPECT_EQ(App::documents_path(), (folder / "Documents").string());
    std::ofstream(folder / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    // The file under XDG_CONFIG_HOME takes over, and $HOME in it is expanded: folder/Papers.
    EXPECT_EQ(app().send(Symbol("documents_path")), Value((folder / "Papers").string()));

    EXPECT_EQ(app().send(Symbol("environment")), Value("release"));
    EXPECT_EQ(app().send(Symbol("release?")), Value(true));
    EXPECT_EQ(app().send(Symbol("development?")), Value(false));
    EXPECT_EQ(app().send(Symbol("test?")), Value(false));
    EXPECT_EQ(app().send(Symbol("osx?")), Value(true));
    EXPECT_EQ(app().send(Symbol("ios?")), Value(false));
    // states answers the same dictionary every time, so a change made through a send shows in
    // App::states().
    EXPECT_TRUE(app().send(Symbol("states")).identical(app().send(Symbol("states"))));
    app().send(Symbol("states")).asDictionary().set("seen", 1);
    EXPECT_EQ(App::states().get("seen"), Value(1));
    // The same object is also reachable under the constant's namespaced name.
    EXPECT_TRUE(app().identical(*qw::runtime::Runtime::instance().constant("Cushion::App")));
    EXPECT_TRUE(app().send(Symbol("notification_center"))
                    .identical(qw::runtime::Runtime::instance().classNamed("NSNotificationCenter").self().send(Symbol("defaultCenter"))));
    EXPECT_TRUE(app().send(Symbol("shared"))
                    .identical(qw::runtime::Runtime::instance().classNamed("NSApplication").self().send(Symbol("sharedApplication"))));
}

TEST_F(AppFacts, RunAfterFiresOnceWithItsTimer)
{
    std::vector<Value> got;
    // The block is called with the timer itself as its only argument.
    Value timer = app().send(Symbol("run_after:"), {0.25}, Value::block([&got](qw::runtime::Args a) {
        got.push_back(a[0]);
        return Value();
    }));
    EXPECT_EQ(timer.send(Symbol("isValid")), Value(true));
    EXPECT_EQ(timer.send(Symbol("timeInterval")), Value(0.25));
    EXPECT_EQ(timer.send(Symbol("userInfo")), Value());
    // At 249 ms the timer is 1 ms short, and the next 1 ms reaches the 0.25 s interval exactly.
    loop.advance(249ms);
    EXPECT_TRUE(got.empty());
    loop.advance(1ms);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].identical(timer));
    EXPECT_EQ(timer.send(Symbol("isValid")), Value(false));
    // A one-shot timer: more time passes and nothing more is added.
    loop.advance(1s);
    EXPECT_EQ(got.size(), 1u);

    Value cancelled = app().send(Symbol("run_after:"), {1}, Value::block([&got](qw::runtime::Args a) {
        got.push_back(a[0]);
        return Value();
    }));
    // Invalidated before it is due, so its block never runs.
    cancelled.send(Symbol("invalidate"));
    loop.advance(2s);
    EXPECT_EQ(got.size(), 1u);
    try {
        // Without a block the send throws ArgumentError. ADD_FAILURE is reached only if nothing is
        // thrown.
        app().send(Symbol("run_after:"), {1});
        ADD_FAILURE();
    } catch (const qw::runtime::ArgumentError& e) {
        EXPECT_EQ(e.message(), "no block given");
    }
    // Fired, invalidated and refused timers all leave nothing scheduled.
    EXPECT_EQ(loop.scheduled_timer_count(), 0u);
}

TEST(Deprecation, VersionsCompareByNumericParts)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Versions are compared part by part as numbers: "1.4.2" is below "1.10" because 4 < 10,
    // missing parts count as zero so "1.4" equals "1.4.0", and a longer version ranks above its
    // prefix. The test also expects "1.4.2" below "1.4.beta".
    const Case cases[] = {
        {"1.4.2", "2.0.0", -1}, {"1.4.2", "1.4.2", 0}, {"1.4.2", "1.4.1", 1}, {"1.4.2", "1.10", -1},
        {"1.4", "1.4.0", 0},    {"1.4.2", "1.4.2.1", -1}, {"10.0", "9.9", 1}, {"1.4.2", "1.4.beta", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Deprecated::compare_versions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the operands must negate the result.
        EXPECT_EQ(Deprecated::compare_versions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST_F(AppFacts, UserCacheWarnsOnEveryCall)
{
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    // The capture collects every log entry made while it exists.
    qw::platform::LogCapture log;
    app().send(Symbol("user_cache"));
    Value defaults = app().send(Symbol("user_cache"));
    EXPECT_TRUE(defaults.identical(
        qw::runtime::Runtime::instance().classNamed("NSUserDefaults").self().send(Symbol("standardUserDefaults"))));
    auto warning = "user_cache is deprecated -- it will be removed in Cushion 2.0.0";
    // The warning is logged on every call, not just the first.
    EXPECT_EQ(log.entries(), (std::vector<std::string> {warning, warning}));

    // Removal versions "1.4.2" and below throw, while "1.10" below only warns, so the library's
    // own version lies at or above 1.4.2 and below 1.10.
    for (const char* removal : {"1.4.2", "1.4.1", "1.0"}) {
        try {
            Deprecated::check("old_thing", removal);
            ADD_FAILURE() << removal;
        } catch (const DeprecatedError& e) {
            EXPECT_EQ(e.message(), std::string("old_thing was deprecated and removed in Cushion ") + removal);
        }
    }
    // The earlier warnings are cleared so that only the next entry is compared.
    log.clear();
    Deprecated::check("old_thing", "1.10");
    EXPECT_EQ(log.entries(), (std::vector<std::string> {"old_thing is deprecated -- it will be removed in Cushion 1.10"}));
}

TEST_F(AppFacts, BundleFactsAndThePersistenceStoreByName)
{
    EXPECT_EQ(app().send(Symbol("name")), Value("Quindleway"));
    EXPECT_EQ(app().send(Symbol("identifier")), Value("quindleway.Quindleway"));
    EXPECT_EQ(app().send(Symbol("version")), App::info_plist().asDictionary().get("CFBundleVersion"));
    EXPECT_TRUE(app().send(Symbol("version")).isText());
    Value info = app().send(Symbol("info_plist"));
    // Each send returns a new copy of the property list.
    EXPECT_FALSE(info.identical(app().send(Symbol("info_plist"))));
    EXPECT_EQ(info.asDictionary().get("CFBundleIdentifier"), Value("quindleway.Quindleway"));
    EXPECT_TRUE(fs::path(app().send(Symbol("resources_path")).asText()).is_absolute());

    // The store, by name, in the standard defaults under a configuration folder of this test.
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    Value store = *qw::runtime::Runtime::instance().constant("Persistence");
    EXPECT_EQ(store.send(Symbol("app_key")), Value("quindleway.Quindleway"));
    // Set under a symbol and read back with a string, the key reaches the same entry. In the
    // defaults it is stored as app_key followed by "_volume".
    store.send(Symbol("[]="), {Value::symbol("volume"), 5});
    EXPECT_EQ(store.send(Symbol("[]"), {"volume"}), Value(5));
    Value defaults = store.send(Symbol("storage"));
    EXPECT_EQ(defaults.send(Symbol("objectForKey:"), {"quindleway.Quindleway_volume"}), Value(5));
    store.send(Symbol("merge:"), {Value::dictionary({{Value::symbol("a"), 1}, {"b", "two"}})});
    EXPECT_EQ(store.send(Symbol("all")), Value::dictionary({{"volume", 5}, {"a", 1}, {"b", "two"}}));
    // The merge is refused because of the Time value.
    EXPECT_THROW(store.send(Symbol("merge:"), {Value::dictionary({{"a", 2}, {"c", Value(qw::runtime::Time())}})}),
                 qw::runtime::ArgumentError);
    // The refused merge did not change "a", which is still 1.
    EXPECT_EQ(store.send(Symbol("[]"), {"a"}), Value(1));
    // delete: answers the value it removed.
    EXPECT_EQ(store.send(Symbol("delete:"), {"volume"}), Value(5));
    EXPECT_EQ(store.send(Symbol("[]"), {"volume"}), Value());
}
