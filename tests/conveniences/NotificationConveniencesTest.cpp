/*
 * Tests the notification and user-defaults conveniences, both directly in C++ and by name through
 * the runtime. BlockObservers wraps a NotificationCenter and keeps the handles it hands out, so
 * they can be listed and removed one at a time. The by-name test drives the same behaviour on the
 * default centre. The Defaults fixture gives each test a fresh folder for its defaults file and
 * removes it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "lib/conveniences/Cushion.h"
#include "lib/conveniences/NotificationConveniences.h"
#include "lib/conveniences/Registration.h"
#include "platform/foundation/NotificationCenterObject.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/UserDefaultsObject.h"
#include "runtime/ArgumentError.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

using namespace qw::conveniences;
using qw::platform::Notification;
using qw::platform::NotificationCenter;
using qw::runtime::Symbol;
using qw::runtime::Value;
namespace fs = std::filesystem;

namespace {

// A folder of its own for the test's user defaults, gone afterwards.
class Defaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerLibrary();
        // The process id in the folder name keeps concurrent test processes apart.
        folder = fs::temp_directory_path() / ("qw-conveniences-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

} // namespace

TEST(NotificationConveniences, ObserveUnobserveAndPost)
{
    NotificationCenter center;
    BlockObservers list(center);
    std::vector<std::string> seen;
    auto first = list.observe("tick", {}, [&seen](const Notification& n) { seen.push_back("first " + n.name); });
    auto second = list.observe("tick", {}, [&seen](const Notification& n) { seen.push_back("second " + n.name); });
    // Each observe gets its own handle, even for the same notification name.
    EXPECT_NE(first, second);
    EXPECT_EQ(list.observers(), (std::vector {first, second}));
    list.post("tick");
    // Handlers run in the order they were added.
    EXPECT_EQ(seen, (std::vector<std::string> {"first tick", "second tick"}));

    EXPECT_EQ(list.unobserve(first), first);
    // Removing the same handle again answers nothing, and the centre is left with one observer.
    EXPECT_EQ(list.unobserve(first), std::nullopt);
    EXPECT_EQ(center.observer_count(), 1u);
    seen.clear();
    list.post("tick");
    EXPECT_EQ(seen, (std::vector<std::string> {"second tick"}));
    // A null handler is refused before anything is registered: both counts stay at 1.
    EXPECT_THROW(list.observe("tick", {}, nullptr), qw::runtime::ArgumentError);
    EXPECT_EQ(list.observers().size(), 1u);
    EXPECT_EQ(center.observer_count(), 1u);
}

TEST(NotificationConveniences, ByNameOnTheDefaultCentre)
{
    registerLibrary();
    Value center = qw::runtime::Runtime::instance().classNamed("NSNotificationCenter").self().send(Symbol("defaultCenter"));
    Value observers = center.send(Symbol("observers"));
    // observers answers the same list object on each call.
    EXPECT_TRUE(observers.identical(center.send(Symbol("observers"))));
    EXPECT_EQ(observers.asList().size(), 0u);

    std::vector<Value> got;
    // The block records the notification it is handed as its first argument.
    auto record = Value::block([&got](qw::runtime::Args a) { got.push_back(a[0]); return Value(); }, 1);
    Value one = center.send(Symbol("observe:"), {"ping"}, record);
    Value two = center.send(Symbol("observe:"), {"ping"}, record);
    EXPECT_EQ(center.send(Symbol("observers")), Value::list({one, two}));
    center.send(Symbol("post:"), {"ping"});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].send(Symbol("name")), Value("ping"));
    // Posted with only a name, the notification has a nil object and a nil userInfo.
    EXPECT_EQ(got[0].send(Symbol("object")), Value());
    EXPECT_EQ(got[0].send(Symbol("userInfo")), Value());

    EXPECT_TRUE(center.send(Symbol("unobserve:"), {one}).identical(one));
    // unobserve: answers the observer it removed, then nil once it is gone.
    EXPECT_EQ(center.send(Symbol("unobserve:"), {one}), Value());
    got.clear();
    center.send(Symbol("post:"), {"ping", Value(), Value::dictionary({{"a", 1}})});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].send(Symbol("userInfo")), Value::dictionary({{"a", 1}}));
    try {
        center.send(Symbol("observe:"), {"ping"});
        ADD_FAILURE();
    } catch (const qw::runtime::ArgumentError& e) {
        EXPECT_EQ(e.message(), "no block given");
    }
    // The observe without a block added nothing, so only the second observer remains.
    EXPECT_EQ(center.send(Symbol("observers")).asList().size(), 1u);
}

TEST_F(Defaults, KeysAreTextsAndUnstorableValuesAreRefused)
{
    qw::platform::UserDefaults defaults(folder / "defaults.json");
    // A symbol key is stored as its text, so the text "volume" reads it back.
    EXPECT_TRUE(defaults_set(defaults, Value::symbol("volume"), 3));
    EXPECT_EQ(defaults_get(defaults, "volume"), Value(3));
    EXPECT_EQ(defaults_get(defaults, "never"), Value());
    // NaN, a time, and a list holding a time are each refused, and the error message quotes the
    // key.
    for (Value bad : {Value(std::nan("")), Value(qw::runtime::Time::utc(2015, 1, 5)),
                      Value::list({1, Value(qw::runtime::Time())})}) {
        try {
            defaults_set(defaults, Value::symbol("volume"), bad);
            ADD_FAILURE() << bad.inspect();
        } catch (const qw::runtime::ArgumentError& e) {
            EXPECT_NE(e.message().find("\"volume\""), std::string::npos) << e.message();
        }
    }
    // A new UserDefaults on the same file still reads 3, so the refused writes never replaced the
    // stored value.
    EXPECT_EQ(qw::platform::UserDefaults(folder / "defaults.json").value("volume"), Value(3));

    // The standard defaults by name, under a configuration folder of this test.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    Value standard = qw::runtime::Runtime::instance().classNamed("NSUserDefaults").self().send(Symbol("standardUserDefaults"));
    // []= answers true when the write succeeds.
    EXPECT_EQ(standard.send(Symbol("[]="), {Value::symbol("answer"), 42}), Value(true));
    EXPECT_EQ(standard.send(Symbol("[]"), {"answer"}), Value(42));
    EXPECT_THROW(standard.send(Symbol("[]="), {"when", Value(qw::runtime::Time())}), qw::runtime::ArgumentError);
    EXPECT_TRUE(fs::exists(qw::platform::UserDefaults::standard().path()));
}
