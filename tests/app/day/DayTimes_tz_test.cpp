#include <string>

#include "app/day/DayModelFixture.h"
#include "app/day/Op.h"
#include "common/TwoZoneTest.h"
#include "runtime/Time.h"

using namespace qw::testing;
using qw::app::Op;
using qw::runtime::Time;

namespace {

class DayTimesTest : public TwoZoneTestOf<DayModelFixture> {
protected:
    DayTimesTest() { open_database(); }
};

} // namespace

TEST_F(DayTimesTest, TomorrowIsTheNextCalendarDayAcrossBothClockChanges)
{
    // Half an hour into the day that has 25 hours: 86,400 seconds later is still that day.
    set_local_time(2026, zone->fall_month, zone->fall_day, 0, 30);
    const std::string fall_day = Op::today();
    EXPECT_EQ(Op::tomorrow(), Time::local(2026, zone->fall_month, zone->fall_day + 1, 12).strftime("%Y-%m-%d"));
    EXPECT_EQ(Time::at(Time::now().to_f() + 86400).strftime("%Y-%m-%d"), fall_day);

    // Late on the day that has 23 hours.
    set_local_time(2026, zone->spring_month, zone->spring_day, 23, 45);
    EXPECT_EQ(Op::tomorrow(), Time::local(2026, zone->spring_month, zone->spring_day + 1, 12).strftime("%Y-%m-%d"));
    set_local_time(2026, 12, 31, 23, 59, 59);
    EXPECT_EQ(Op::tomorrow(), "2027-01-01");
}

TEST_F(DayTimesTest, TheDayEndIsTheLocalWallTimeOnClockChangeDays)
{
    Op op(&defaults_);
    for (auto [month, day] : { std::pair { zone->spring_month, zone->spring_day }, std::pair { zone->fall_month, zone->fall_day } }) {
        set_local_time(2026, month, day, 1);
        EXPECT_EQ(Time::at(op.getDayEnd()).strftime("%Y-%m-%d %H:%M:%S"),
            Time::local(2026, month, day, 23).strftime("%Y-%m-%d %H:%M:%S"));
        EXPECT_FALSE(op.isAtEndOfDay());
        set_local_time(2026, month, day, 23, 0, 1);
        EXPECT_TRUE(op.isAtEndOfDay());
    }
    // A day end at 02:30 on the spring day, a wall time the change skips, moves forward
    // by the gap and stays on that day.
    op.saveSetting("dayend_hour", 2);
    op.saveSetting("dayend_minute", 30);
    op.saveSetting("dayend_ampm", "am");
    set_local_time(2026, zone->spring_month, zone->spring_day, 12);
    EXPECT_EQ(Time::at(op.getDayEnd()).strftime("%Y-%m-%d %H:%M"),
        Time::local(2026, zone->spring_month, zone->spring_day, 3, 30).strftime("%Y-%m-%d %H:%M"));
}

TEST_F(DayTimesTest, YesterdayAndTheNeighbouringDaysOfATimeAreCalendarDays)
{
    // Half an hour into the day after the 23-hour day: 86,400 seconds back lands two
    // days back; yesterday is the 23-hour day.
    set_local_time(2026, zone->spring_month, zone->spring_day + 1, 0, 30);
    EXPECT_EQ(Op::yesterday(), Time::local(2026, zone->spring_month, zone->spring_day, 12).strftime("%Y-%m-%d"));
    EXPECT_EQ(Op::dayText(Time::now() - 86400), Time::local(2026, zone->spring_month, zone->spring_day - 1, 12).strftime("%Y-%m-%d"));
    EXPECT_EQ(Op::dayText(Op::previousDay(Time::now())), Op::yesterday());
    // Half an hour into the 25-hour day, the next day keeps the wall-clock time.
    set_local_time(2026, zone->fall_month, zone->fall_day, 0, 30);
    const Time next = Op::nextDay(Time::now());
    EXPECT_EQ(next.strftime("%Y-%m-%d %H:%M"), Time::local(2026, zone->fall_month, zone->fall_day + 1, 0, 30).strftime("%Y-%m-%d %H:%M"));
    EXPECT_EQ(next - Time::now(), 25 * 3600.0);
    EXPECT_EQ(Op::dayText(Op::previousDay(next)), Op::today());
    // Early on the day after the 23-hour day, the day before is that day, 23 hours back.
    set_local_time(2026, zone->spring_month, zone->spring_day + 1, 1, 30);
    const Time before = Op::previousDay(Time::now());
    EXPECT_EQ(Op::dayText(before), Time::local(2026, zone->spring_month, zone->spring_day, 12).strftime("%Y-%m-%d"));
    EXPECT_EQ(Time::now() - before, 23 * 3600.0);
    set_local_time(2027, 1, 1, 0, 10);
    EXPECT_EQ(Op::yesterday(), "2026-12-31");
    EXPECT_EQ(Op::dayText(Op::previousDay(Time::now())), "2026-12-31");
}
