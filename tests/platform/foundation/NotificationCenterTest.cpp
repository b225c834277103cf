/*
 * Checks NotificationCenter's matching, delivery order, removal and cross-thread posting.
 * Observers are matched by name, or by any name when the name is nullopt, and by posting object,
 * where a nil object matches any poster. They are called in registration order with a Notification
 * that carries the name, object and user info. add_observer returns an id for remove_observer,
 * while observe returns a NotificationObserver token that removes its observer when destroyed.
 * Posts made from a thread other than the main loop's are queued on the main loop and delivered
 * when it runs.
 */
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationObserver.h"

using namespace qw::platform;
using qw::runtime::Value;

TEST(NotificationCenter, DeliversByNameAndPostingObjectInRegistrationOrder)
{
    NotificationCenter center;
    const Value record = Value("record");
    const Value equal_but_other = Value("record");
    std::vector<std::string> seen;
    auto log = [&seen](std::string who) {
        return [&seen, who](const Notification& n) { seen.push_back(who + " " + n.name); };
    };
    // The first two observers accept any object, "record only" needs the record itself, and "any"
    // has no name and so hears every name.
    center.add_observer("Changed", Value(), log("first"));
    center.add_observer("Changed", Value(), log("second"));
    center.add_observer("Changed", record, log("record only"));
    center.add_observer(std::nullopt, Value(), log("any"));
    center.add_observer("Other", Value(), log("other"));

    center.post("Changed");
    EXPECT_EQ(seen, (std::vector<std::string>{"first Changed", "second Changed", "any Changed"}));
    seen.clear();
    // This value equals the record but is a different value, so only observers without an object
    // match.
    center.post("Changed", equal_but_other);
    EXPECT_EQ(seen.size(), 3u) << "posting objects match by identity, not equality";
    seen.clear();
    center.post("Changed", record);
    EXPECT_EQ(seen, (std::vector<std::string>{"first Changed", "second Changed", "record only Changed", "any Changed"}));
    seen.clear();
    center.post("Unobserved");
    EXPECT_EQ(seen, std::vector<std::string>{"any Unobserved"});
}

TEST(NotificationCenter, HandsOverObjectAndUserInfo)
{
    NotificationCenter center;
    std::vector<Notification> received;
    center.add_observer("ModelLayerDataDidChangeNotification", Value(),
                        [&](const Notification& n) { received.push_back(n); });
    const Value record = Value("task");
    const Value info = Value::dictionary({{Value::symbol("action"), Value("update")}});
    center.post("ModelLayerDataDidChangeNotification", record, info);
    center.post("ModelLayerDataDidChangeNotification");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[0].object.identical(record));
    EXPECT_TRUE(received[0].user_info.identical(info));
    EXPECT_TRUE(received[1].object.isNil());
    EXPECT_TRUE(received[1].user_info.isNil());
}

TEST(NotificationCenter, RemovingObservers)
{
    NotificationCenter center;
    int count = 0;
    // remove_observer reports true only the first time for a registered id; unknown ids give
    // false.
    const auto id = center.add_observer("N", Value(), [&](const Notification&) { ++count; });
    EXPECT_TRUE(center.remove_observer(id));
    EXPECT_FALSE(center.remove_observer(id));
    EXPECT_FALSE(center.remove_observer(12345));
    center.post("N");
    EXPECT_EQ(count, 0);

    {
        NotificationObserver token = center.observe("N", Value(), [&](const Notification&) { ++count; });
        // Moving the token leaves the source inactive, and only the moved-to token removes the
        // observer at the end of the scope.
        NotificationObserver moved = std::move(token);
        EXPECT_FALSE(token.is_active());
        center.post("N");
        EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(center.observer_count(), 0u);
    center.post("N");
    EXPECT_EQ(count, 1);
}

TEST(NotificationCenter, ObserversRemovedOrAddedDuringDeliveryAreSafe)
{
    NotificationCenter center;
    std::vector<std::string> seen;
    NotificationCenter::ObserverId first = 0, second = 0;
    auto alive = std::make_shared<std::string>("first");
    // During one delivery this observer removes itself and the second observer and adds a new one.
    // The removed second observer is not called, and the new one is called only from the next post
    // onward.
    first = center.add_observer("N", Value(), [&, alive](const Notification&) {
        center.remove_observer(first);
        center.remove_observer(second);
        center.add_observer("N", Value(), [&](const Notification&) { seen.push_back("added"); });
        seen.push_back(*alive);  // its own block is still alive after removing itself
    });
    // Only the block now holds the string, so reading it after the block removes itself shows that
    // the block is kept alive until it returns.
    alive.reset();
    second = center.add_observer("N", Value(), [&](const Notification&) { seen.push_back("second"); });
    center.post("N");
    EXPECT_EQ(seen, std::vector<std::string>{"first"});
    center.post("N");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "added"}));
}

TEST(NotificationCenter, PostsFromOtherThreadsAreDeliveredOnTheMainLoop)
{
    ManualRunLoop loop;
    RunLoop::install_main(&loop);
    NotificationCenter center;
    std::vector<std::thread::id> delivered_on;
    center.add_observer("Polled", Value(), [&](const Notification&) { delivered_on.push_back(std::this_thread::get_id()); });
    // The post from another thread is not delivered on that thread; it is queued and runs on the
    // test's thread when the loop runs.
    std::thread([&] { center.post("Polled"); }).join();
    EXPECT_TRUE(delivered_on.empty());
    loop.run_until_idle();
    EXPECT_EQ(delivered_on, std::vector<std::thread::id>{std::this_thread::get_id()});
    // The main loop is cleared before the stack loop is destroyed.
    RunLoop::install_main(nullptr);
}
