/*
 * Checks local-time arithmetic on a zone's clock-change days, using a fixture built on TwoZoneTest
 * whose zone gives the change dates and offsets. Calendar units such as days and months keep the
 * wall-clock reading across a change. Plain seconds (after, before, or adding a double) keep
 * elapsed time, so the wall clock shifts by the hour gained or lost. Further tests pin that a wall
 * time in the skipped hour moves forward and a repeated one takes the daylight offset. Tests that
 * set the clock clear it before returning.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "common/TwoZoneTest.h"
#include "lib/support/time/Date.h"
#include "lib/support/time/DateAndTimeCalculations.h"
#include "lib/support/time/Duration.h"
#include "lib/support/time/NumericTime.h"
#include "lib/support/time/TimeCalculations.h"

using namespace qw::support;
using qw::runtime::Time;

namespace {

class LocalTime : public qw::testing::TwoZoneTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first so that zone is ready. When zone is null the two dates
        // stay 1 January 2026.
        TwoZoneTest::SetUp();
        if (zone) {
            spring_forward = Date(2026, zone->spring_month, zone->spring_day);
            fall_back = Date(2026, zone->fall_month, zone->fall_day);
        }
    }

    static Time local(const Date& d, int hour, int min = 0)
    {
        // Builds a local wall time from the Date's calendar fields.
        return Time::local(d.year(), d.month(), d.day(), hour, min);
    }

    // The day the clocks go forward and the day they go back.
    Date spring_forward { 2026, 1, 1 };
    Date fall_back { 2026, 1, 1 };
};

} // namespace

TEST_F(LocalTime, ADayDurationKeepsTheWallClockWhilePlainSecondsDoNot)
{
    for (const Date& change_day : {spring_forward, fall_back}) {
        SCOPED_TRACE(change_day.to_s());
        const bool spring = change_day == spring_forward;
        Time before_change = local(change_day - 1, 10);
        Time after_change = local(change_day, 10);

        Time calendar = before_change + days(1);
        EXPECT_EQ(calendar, local(change_day, 10));
        // Between 10:00 and 10:00 on consecutive days, the spring day loses an hour (82800 s) and
        // the fall day gains one (90000 s).
        EXPECT_DOUBLE_EQ(calendar - before_change, spring ? 23 * 3600 : 25 * 3600);
        EXPECT_EQ(days(1).since(before_change), calendar);
        EXPECT_EQ(after_change - days(1), before_change);
        EXPECT_EQ(days(1).ago(after_change), before_change);
        EXPECT_EQ(yesterday(after_change), before_change);

        // 1.day.after and 1.days.before are 86,400 seconds: the wall clock moves an hour.
        Time plain = days(1).after(before_change);
        EXPECT_DOUBLE_EQ(plain - before_change, 86400);
        // Exactly 86400 s from 10:00 the day before reads 11:00 after clocks go forward and 09:00
        // after they go back.
        EXPECT_EQ(plain, local(change_day, spring ? 11 : 9));
        EXPECT_EQ(days(1).before(after_change), local(change_day - 1, spring ? 9 : 11));
        EXPECT_EQ(before(86400, after_change), days(1).before(after_change));
        EXPECT_EQ(after(86400, before_change), plain);
        EXPECT_EQ(before_change + 86400.0, plain);
    }
}

TEST_F(LocalTime, MonthsMoveTheCalendarAcrossAChange)
{
    EXPECT_EQ(Time::local(2026, 1, 15, 10) + months(1), Time::local(2026, 2, 15, 10));
    // Berlin moves forward and Sydney back between these two.
    Time march = Time::local(2026, 3, 15, 10);
    Time april = march + months(1);
    EXPECT_EQ(april, Time::local(2026, 4, 15, 10));
    EXPECT_EQ(april.hour(), 10);
    // The wall-clock hour is kept across the change, so the offset differs.
    EXPECT_NE(april.utc_offset(), march.utc_offset());
    EXPECT_EQ(april - months(1), march);
    EXPECT_EQ(advance(Time::local(2026, 9, 20, 10), {.weeks = 2}), Time::local(2026, 10, 4, 10));
    EXPECT_EQ(advance(Time::local(2026, 10, 20, 10), {.days = 7}), Time::local(2026, 10, 27, 10));
}

TEST_F(LocalTime, AWallTimeInTheGapMovesForward)
{
    Time before = local(spring_forward - 1, 2, 30);
    Time moved = before + days(1);
    // 02:30 does not exist on the spring day, so the result moves forward an hour to 03:30.
    EXPECT_EQ(moved.hour(), 3);
    EXPECT_EQ(moved.min(), 30);
    EXPECT_EQ(moved.day(), spring_forward.day());
    EXPECT_EQ(moved, local(spring_forward, 3, 30));
    EXPECT_EQ(change(local(spring_forward, 12), {.hour = 2, .min = 30}), local(spring_forward, 3, 30));
    // Building that missing wall time directly resolves the same way.
    EXPECT_EQ(local(spring_forward, 2, 30), local(spring_forward, 3, 30));
}

TEST_F(LocalTime, AnAmbiguousWallTimeTakesTheEarlierOffset)
{
    Time ambiguous = local(fall_back, 2, 30);
    // The repeated 02:30 resolves to the daylight offset, the earlier of the two instants.
    EXPECT_EQ(ambiguous.utc_offset(), zone->daylight_offset);
    EXPECT_EQ(local(fall_back - 1, 2, 30) + days(1), ambiguous);
    // The second 02:30 is an hour of seconds later and reads the same wall clock.
    Time second = ambiguous + 3600.0;
    EXPECT_EQ(second.hour(), 2);
    EXPECT_EQ(second.utc_offset(), zone->standard_offset);
    // Equality to the second reads wall-clock fields, so the two 02:30s are equal.
    EXPECT_TRUE(equal_to_second(second, ambiguous));
    EXPECT_NE(second, ambiguous);
    // change rebuilds from wall-clock fields, so it picks the daylight offset again.
    EXPECT_EQ(change(second, {.min = 45}), local(fall_back, 2, 45));
    EXPECT_EQ(change(second, {.min = 45}).utc_offset(), zone->daylight_offset);
}

TEST_F(LocalTime, DayBoundsOnChangeDays)
{
    Time spring_noon = local(spring_forward, 12);
    EXPECT_EQ(beginning_of_day(spring_noon), local(spring_forward, 0));
    // With an hour skipped, midnight to noon on the spring day is 11 hours, and on the fall day
    // 13.
    EXPECT_DOUBLE_EQ(seconds_since_midnight(spring_noon), 11 * 3600);
    // The spring day spans 23 hours less the final nanosecond that end_of_day stops at.
    EXPECT_DOUBLE_EQ(end_of_day(spring_noon) - beginning_of_day(spring_noon), 23 * 3600 - 1e-9);
    Time fall_noon = local(fall_back, 12);
    EXPECT_DOUBLE_EQ(seconds_since_midnight(fall_noon), 13 * 3600);
    EXPECT_EQ(end_of_day(fall_noon).hour(), 23);
    // From 23:59:00 to the end of the day counts as 59 whole seconds.
    EXPECT_EQ(seconds_until_end_of_day(local(fall_back, 23, 59)), 59);
    EXPECT_EQ(all_day(fall_noon).first, local(fall_back, 0));
    EXPECT_EQ(to_date(local(fall_back, 0, 30)), fall_back);
}

TEST_F(LocalTime, TodayIsTheLocalDay)
{
    // Late in the local evening: in Berlin still the same UTC day, in Sydney the UTC day before.
    Time evening = Time::local(2026, 3, 1, 23, 30);
    Time::set_clock([evening] { return evening.nanoseconds_since_epoch(); });
    EXPECT_EQ(Date::today(), Date(2026, 3, 1));
    EXPECT_TRUE(today(evening));
    EXPECT_TRUE(today(Date(2026, 3, 1)));
    // today() reads the Time's own fields, so the UTC copy counts as today only when its UTC day
    // is also 1 March.
    EXPECT_EQ(today(evening.utc()), evening.utc().day() == 1);
    EXPECT_EQ(days(1).ago(), Time::local(2026, 2, 28, 23, 30));
    EXPECT_EQ(Date::yesterday(), Date(2026, 2, 28));
    Time::set_clock({});
}

TEST_F(LocalTime, TodaysDateMovesByCalendarDaysAcrossAChange)
{
    // Half an hour after midnight and half an hour before it, on the days around each change.
    for (const Date& change_day : {spring_forward, fall_back}) {
        // Half an hour each side of midnight, on the days around each change.
        for (auto [day, hour, min] : {std::tuple{change_day - 1, 23, 30}, std::tuple{change_day, 0, 30},
                                      std::tuple{change_day, 23, 30}, std::tuple{change_day + 1, 0, 30}}) {
            Time now = local(day, hour, min);
            SCOPED_TRACE(to_s(now));
            Time::set_clock([now] { return now.nanoseconds_since_epoch(); });
            // today, tomorrow and yesterday follow calendar days, not 86400-second steps.
            EXPECT_EQ(Date::today(), day);
            EXPECT_EQ(Date::tomorrow(), day + 1);
            EXPECT_EQ(Date::yesterday(), day - 1);
            EXPECT_EQ(Date::today() + 2, day + 2);
            EXPECT_EQ(Date::today() - 1, day - 1);
        }
    }
    Time::set_clock({});
}
