/*
 * Checks that IdleTime passes a reader's nanosecond count through unchanged and reports seconds as
 * whole units of 2^30 nanoseconds, and that without a reader it counts time since it was made.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/activity/IdleTime.h"
#include "common/FakeIdleTimeReader.h"

using qw::app::IdleTime;
using qw::platform::FakeIdleTimeReader;

TEST(IdleTimeTest, SecondsAreUnitsOfTwoToTheThirtiethNanoseconds)
{
    // Each case pairs a raw count with its truncated quotient by 1,073,741,824: sixty billion
    // nanoseconds is about 55.9 units, so 55, and one nanosecond short of a unit gives 0.
    const struct {
        std::uint64_t nanoseconds;
        std::uint64_t seconds;
    } cases[] = { { 8'589'934'592u, 8 }, { 9'663'676'416u, 9 }, { 1'073'741'823u, 0 }, { 1'073'741'824u, 1 },
        { 60'000'000'000u, 55 } };
    auto reader = std::make_shared<FakeIdleTimeReader>();
    const IdleTime idle(reader);
    for (const auto& c : cases) {
        reader->set(c.nanoseconds);
        EXPECT_EQ(idle.timeIdle(), c.nanoseconds);
        EXPECT_EQ(idle.secondsIdle(), c.seconds) << c.nanoseconds;
    }
}

TEST(IdleTimeTest, WithoutAnInstalledReaderAllTimeSinceTheStartIsIdle)
{
    const IdleTime idle;
    const auto first = idle.timeIdle();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    const auto second = idle.timeIdle();
    // Read before and after the interval, the idle time grew by at least its length.
    EXPECT_GE(second - first, static_cast<std::uint64_t>(elapsed.count()));
}
