/*
 * Tests the timer, notification and database helpers against the fixture's fake main loop, clock
 * and folder. One-shot callbacks run only when the test advances loop_ by hand, so each test can
 * check the exact millisecond a callback becomes due.
 */
#include <chrono>
#include <string>
#include <vector>

#include "app/activity/ProcessOperations.h"
#include "app/activity/SimpleTimer.h"
#include "app/day/DayModelFixture.h"
#include "app/day/Op.h"
#include "app/Globals.h"
#include "common/FakeUserNotificationCenter.h"
#include "common/LogCapture.h"
#include "lib/model/sqlite/Database.h"

using namespace qw::testing;
using namespace std::chrono_literals;
using qw::runtime::Value;

namespace {

class TimersTest : public DayModelFixture { };

} // namespace

// A zero delay still defers the callback to the loop and never runs it inside the call.
TEST_F(TimersTest, OneShotsRunOnceAfterTheirDelayNeverInsideTheCall)
{
    std::vector<std::string> ran;
    qw::app::waitSecondsAnd(0, [&] { ran.push_back("zero"); });
    EXPECT_TRUE(ran.empty());
    loop_.run_until_idle();
    EXPECT_EQ(ran, (std::vector<std::string> { "zero" }));

    ran.clear();
    qw::app::waitMSAnd(300, [&] { ran.push_back("300ms"); });
    qw::app::waitMSAnd(3500, [&] { ran.push_back("3500ms"); });
    qw::app::waitSecondsAnd(1, [&] { ran.push_back("first at 1s"); });
    qw::app::waitMSAnd(1000, [&] { ran.push_back("second at 1s"); });
    qw::app::waitMSAnd(5, [&] { ran.push_back("5ms"); });
    // Tracing the advances: at 4 ms nothing is due, and at 299 ms only the 5 ms shot has run. At
    // 3499 ms the 300 ms shot and both 1 s shots have run too, the two 1 s shots in the order they
    // were scheduled. The 3500 ms shot runs after the next millisecond.
    loop_.advance(4ms);
    EXPECT_TRUE(ran.empty());
    loop_.advance(295ms);
    EXPECT_EQ(ran, (std::vector<std::string> { "5ms" }));
    loop_.advance(1ms);
    loop_.advance(3199ms);
    EXPECT_EQ(ran, (std::vector<std::string> { "5ms", "300ms", "first at 1s", "second at 1s" }));
    loop_.advance(1ms);
    loop_.advance(10s);
    EXPECT_EQ(ran.back(), "3500ms");
    EXPECT_EQ(ran.size(), 5u);
    EXPECT_EQ(loop_.scheduled_timer_count(), 0u);
}

TEST_F(TimersTest, AChainKeepsOnePendingShotAndTheTimerKeepsItsBlockAlive)
{
    int ticks = 0;
    // Each tick first checks that the shot which called it is no longer counted as pending, then
    // schedules the next one. A chain therefore keeps at most one pending shot, and it stops after
    // five ticks.
    std::function<void()> tick = [&] {
        ++ticks;
        EXPECT_EQ(loop_.scheduled_timer_count(), 0u);
        if (ticks < 5)
            qw::app::waitSecondsAnd(1, tick);
    };
    qw::app::waitSecondsAnd(1, tick);
    EXPECT_EQ(loop_.scheduled_timer_count(), 1u);
    loop_.advance(10s);
    EXPECT_EQ(ticks, 5);

    // The callback owns held, and the test drops its only strong reference to the timer. The
    // pending shot keeps both alive until it fires at 500 ms, and then both are released.
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    auto shot = std::make_shared<qw::app::SimpleTimer>();
    std::weak_ptr<qw::app::SimpleTimer> watch_timer = shot;
    shot->startTimer(0.5, [held = std::move(held)] { });
    shot.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_FALSE(watch_timer.lock()->fired());
    loop_.advance(500ms);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(watch_timer.expired());
}

TEST_F(TimersTest, NotificationsCarryTheirTitleTextAndButtons)
{
    qw::platform::FakeUserNotificationCenter center;
    auto* previous = qw::platform::UserNotificationCenter::install(&center);
    // With text only, the title defaults to "Quindleway", the default sound is on and no action
    // button is set. Giving only an other button still sets has_action_button, but with no action
    // title.
    qw::app::noti("Five minutes left");
    qw::app::noti("Time is up", "Quindleway", std::string("Got it"));
    qw::app::noti("Other only", "Title", std::nullopt, std::string("Later"));
    qw::platform::UserNotificationCenter::install(previous);
    ASSERT_EQ(center.delivered.size(), 3u);
    EXPECT_EQ(center.delivered[0].title, "Quindleway");
    EXPECT_EQ(center.delivered[0].informative_text, "Five minutes left");
    EXPECT_FALSE(center.delivered[0].has_action_button);
    EXPECT_TRUE(center.delivered[0].default_sound);
    EXPECT_EQ(center.delivered[1].action_button_title, "Got it");
    EXPECT_TRUE(center.delivered[1].has_action_button);
    EXPECT_TRUE(center.delivered[2].has_action_button);
    EXPECT_EQ(center.delivered[2].action_button_title, std::nullopt);
    EXPECT_EQ(center.delivered[2].other_button_title, "Later");
    EXPECT_EQ(center.delivered[2].title, "Title");

    // With the previous centre back in place, the notification text still reaches the log.
    qw::platform::LogCapture log;
    qw::app::noti("Nobody listens");
    EXPECT_TRUE(log.contains("Nobody listens"));
}

TEST_F(TimersTest, TheDatabaseHandleOpensTheProgramsFile)
{
    open_database();
    // The handle's file lives under the fixture folder's data/Quindleway directory, at the same
    // path the adapter reports.
    auto handle = qw::app::dbh();
    EXPECT_EQ(handle->path(), adapter_->db_path());
    EXPECT_EQ(handle->path(), folder_.path() / "data" / "Quindleway" / "quindle_way.db");
}
