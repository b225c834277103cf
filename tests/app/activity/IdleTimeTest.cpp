#include <gtest/gtest.h>

#include <memory>

#include "app/activity/ActivityState.h"
#include "app/activity/IdleTime.h"
#include "common/FakeIdleTimeReader.h"

using qw::app::ActivityState;
using qw::app::IdleTime;
using qw::platform::FakeIdleTimeReader;

TEST(IdleTimeTest, SecondsAreUnitsOfTwoToTheThirtiethNanoseconds)
{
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
    EXPECT_GE(idle.timeIdle(), first);
}

TEST(ActivityStateTest, TheDistractionFlagStartsClearAndKeepsTheLastWrite)
{
    ActivityState state(std::make_shared<FakeIdleTimeReader>(9ull << 30));
    EXPECT_FALSE(state.activateViaDistraction());
    state.setActivateViaDistraction(true);
    EXPECT_TRUE(state.activateViaDistraction());
    EXPECT_EQ(state.idler().secondsIdle(), 9u);
}
