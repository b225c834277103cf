/*
 * Tests the block timers (later, every and GarnishTimer) on a ManualRunLoop installed as the main
 * loop, so time moves only when a test advances it. The tests cover firing time, repetition and a
 * timer stopping itself, deferral during a modal session, how long a timer keeps its block, and
 * the need for a main loop.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "lib/conveniences/BlockTimer.h"
#include "lib/conveniences/GarnishTimer.h"
#include "lib/conveniences/NumericUnits.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/ModalSession.h"
#include "platform/foundation/RunLoop.h"

using namespace qw::conveniences;
using namespace std::chrono_literals;
using qw::platform::ManualRunLoop;
using qw::platform::RunLoop;

namespace {

class BlockTimers : public ::testing::Test {
protected:
    void SetUp() override { previous = RunLoop::install_main(&loop); }
    void TearDown() override { RunLoop::install_main(previous); }

    ManualRunLoop loop;
    RunLoop* previous = nullptr;
};

} // namespace

TEST_F(BlockTimers, LaterFiresOnceOnALaterTurn)
{
    int fired = 0;
    auto timer = later(milliseconds(10), [&](BlockTimer& t) {
        ++fired;
        EXPECT_TRUE(t.user_info().isNil());
    });
    EXPECT_EQ(fired, 0);
    // Running the loop until idle does not fire a timer whose time has not come.
    loop.run_until_idle();
    EXPECT_EQ(fired, 0);
    loop.advance(9ms);
    EXPECT_EQ(fired, 0);
    loop.advance(1ms);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->is_valid());
    loop.advance(1s);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(loop.scheduled_timer_count(), 0u);
}

TEST_F(BlockTimers, ARepeatingBlockCanStopItself)
{
    std::vector<std::string> seen;
    // Every 2 s, 10 s of time would fire it five times, but the block invalidates the timer on its
    // third call.
    auto timer = every(2, [&](BlockTimer& t) {
        seen.push_back(t.user_info().asText());
        if (seen.size() == 3)
            t.invalidate();
    }, qw::runtime::Value("tick"));
    EXPECT_TRUE(timer->repeats());
    EXPECT_DOUBLE_EQ(timer->interval(), 2.0);
    loop.advance(10s);
    EXPECT_EQ(seen, (std::vector<std::string>{"tick", "tick", "tick"}));
    EXPECT_FALSE(timer->is_valid());
}

TEST_F(BlockTimers, TimersWaitWhileTheLoopIsModal)
{
    int fired = 0;
    {
        // While the modal session lasts, a due timer does not fire. Once the session ends, the
        // next run of the loop fires it.
        qw::platform::ModalSession modal(loop);
        GarnishTimer::after(0.2, [&](BlockTimer&) { ++fired; });
        loop.advance(1s);
        EXPECT_EQ(fired, 0);
    }
    loop.run_until_idle();
    EXPECT_EQ(fired, 1);
}

TEST_F(BlockTimers, TheTimerKeepsItsBlockUntilItHasFired)
{
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    int value = 0;
    // The returned timer is dropped, yet the timer still fires. It holds the block, and with it
    // the shared int, until it has fired, and then releases it, so the weak pointer expires.
    later(1, [held = std::move(held), &value](BlockTimer&) { value = *held; });
    EXPECT_FALSE(watch.expired());
    loop.advance(1s);
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(watch.expired());

    auto stopped = GarnishTimer::every(1, [](BlockTimer&) {});
    stopped->invalidate();
    loop.advance(5s);
    EXPECT_FALSE(stopped->is_valid());
}

TEST(BlockTimer, NeedsAMainLoop)
{
    // With no main loop installed, creating a timer throws logic_error. The previous loop is then
    // put back.
    RunLoop* previous = RunLoop::install_main(nullptr);
    EXPECT_THROW(later(1, [](BlockTimer&) {}), std::logic_error);
    RunLoop::install_main(previous);
}
