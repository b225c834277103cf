/*
 * Checks the navigation functions shared by dates and times with one table of cases, each run on
 * the Wednesday 2014-03-05 as a date and as a UTC time at 14:30. BOTH writes one call as two
 * lambdas, one over Date and one over Time, so each case states its call once. For every case, the
 * date result and its time conversion must match the expected day. The time result must land at
 * that day's start, at its last nanosecond or at 14:30, as its Finish says. Other tests cover
 * month-end clamping, a leap February, the thread's week start and a fixed clock for today, past
 * and future.
 */
#include <gtest/gtest.h>

#include <functional>

#include "lib/support/time/Date.h"
#include "lib/support/time/DateAndTimeCalculations.h"
#include "lib/support/time/TimeCalculations.h"

using namespace qw::support;
using qw::runtime::Time;

namespace {

// The same operation on a date and on a time, with the day it must land on and whether
// a time is finished at the start of that day, at its end, or keeps its clock.
enum class Finish { start, end, clock };
// One row: a trace label, the operation for each type, the day both must land on, and how the
// time's clock must read.
struct CalculationCase {
    const char* name;
    std::function<Date(const Date&)> on_date;
    std::function<Time(const Time&)> on_time;
    Date expected;
    Finish finish;
};

// The expression is compiled once per lambda, so overload resolution picks the Date or the Time
// function separately.
#define BOTH(expr) [](const Date& r) { return expr; }, [](const Time& r) { return expr; }

// Weeks start on Monday unless a Weekday is passed, so from Wednesday March 5 the week runs from
// March 3 to March 9. Quarters run from January to March.
const CalculationCase wednesday_cases[] = {
    {"beginning_of_week", BOTH(beginning_of_week(r)), Date(2014, 3, 3), Finish::start},
    {"monday", BOTH(monday(r)), Date(2014, 3, 3), Finish::start},
    {"end_of_week", BOTH(end_of_week(r)), Date(2014, 3, 9), Finish::end},
    {"sunday", BOTH(sunday(r)), Date(2014, 3, 9), Finish::end},
    {"beginning_of_week(sunday)", BOTH(beginning_of_week(r, Weekday::sunday)), Date(2014, 3, 2), Finish::start},
    {"end_of_week(sunday)", BOTH(end_of_week(r, Weekday::sunday)), Date(2014, 3, 8), Finish::end},
    {"next_week", BOTH(next_week(r)), Date(2014, 3, 10), Finish::start},
    {"next_week(friday)", BOTH(next_week(r, Weekday::friday)), Date(2014, 3, 14), Finish::start},
    {"prev_week", BOTH(prev_week(r)), Date(2014, 2, 24), Finish::start},
    {"last_week(friday)", BOTH(last_week(r, Weekday::friday)), Date(2014, 2, 28), Finish::start},
    {"beginning_of_month", BOTH(beginning_of_month(r)), Date(2014, 3, 1), Finish::start},
    {"end_of_month", BOTH(end_of_month(r)), Date(2014, 3, 31), Finish::end},
    {"beginning_of_quarter", BOTH(beginning_of_quarter(r)), Date(2014, 1, 1), Finish::start},
    {"end_of_quarter", BOTH(end_of_quarter(r)), Date(2014, 3, 31), Finish::end},
    {"beginning_of_year", BOTH(beginning_of_year(r)), Date(2014, 1, 1), Finish::start},
    {"end_of_year", BOTH(end_of_year(r)), Date(2014, 12, 31), Finish::end},
    {"next_month", BOTH(next_month(r)), Date(2014, 4, 5), Finish::clock},
    {"next_quarter", BOTH(next_quarter(r)), Date(2014, 6, 5), Finish::clock},
    {"next_year", BOTH(next_year(r)), Date(2015, 3, 5), Finish::clock},
    {"prev_month", BOTH(prev_month(r)), Date(2014, 2, 5), Finish::clock},
    {"prev_quarter", BOTH(last_quarter(r)), Date(2013, 12, 5), Finish::clock},
    {"prev_year", BOTH(last_year(r)), Date(2013, 3, 5), Finish::clock},
    {"yesterday", BOTH(yesterday(r)), Date(2014, 3, 4), Finish::clock},
    {"tomorrow", BOTH(tomorrow(r)), Date(2014, 3, 6), Finish::clock},
    {"days_ago(10)", BOTH(days_ago(r, 10)), Date(2014, 2, 23), Finish::clock},
    {"weeks_since(2)", BOTH(weeks_since(r, 2)), Date(2014, 3, 19), Finish::clock},
    {"years_ago(2)", BOTH(years_ago(r, 2)), Date(2012, 3, 5), Finish::clock},
};

} // namespace

TEST(DateAndTimeCalculations, NavigatesFromAWednesday)
{
    Date date(2014, 3, 5);
    Time time = Time::utc(2014, 3, 5, 14, 30);
    for (const CalculationCase& c : wednesday_cases) {
        // SCOPED_TRACE adds the case name to any failure in this iteration.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.on_date(date), c.expected);
        EXPECT_EQ(c.on_date(date).to_time(), c.expected.to_time());
        Time t = c.on_time(time);
        Time day = c.expected.to_time();
        switch (c.finish) {
        case Finish::start:
            EXPECT_EQ(t, day);
            break;
        case Finish::end:
            // The end of a day is 23:59:59 plus 999,999,999 nanoseconds, the last instant before
            // the next day.
            EXPECT_EQ(t, Time::utc(day.year(), day.month(), day.day(), 23, 59, 59, 999'999'999));
            break;
        case Finish::clock:
            // Moves by day, month, quarter or year keep 14:30, and the 5th exists in every target
            // month.
            EXPECT_EQ(t, Time::utc(day.year(), day.month(), day.day(), 14, 30));
            break;
        }
    }
    // Wednesday is two days after Monday and three after Sunday.
    EXPECT_EQ(days_to_week_start(date), 2);
    EXPECT_EQ(days_to_week_start(time, Weekday::sunday), 3);
}

TEST(DateAndTimeCalculations, SundayIsTheLastDayOfAMondayWeek)
{
    Date sunday9(2014, 3, 9);
    // In a Monday week Sunday is day six, so its week began on March 3 and ends on itself.
    EXPECT_EQ(days_to_week_start(sunday9), 6);
    EXPECT_EQ(beginning_of_week(sunday9), Date(2014, 3, 3));
    EXPECT_EQ(end_of_week(sunday9), sunday9);
}

TEST(DateAndTimeCalculations, NextWeekFollowsTheThreadsWeekStart)
{
    // The week start is set for this thread and put back to Monday at the end, so later tests see
    // the default.
    Date::set_beginning_of_week(Weekday::sunday);
    // A weekday passed in overrides the setting; without one, next_week lands on the next Sunday,
    // March 9.
    EXPECT_EQ(next_week(Date(2014, 3, 5), Weekday::monday), Date(2014, 3, 10));
    EXPECT_EQ(next_week(Date(2014, 3, 5)), Date(2014, 3, 9));
    EXPECT_EQ(beginning_of_week(Date(2014, 3, 5)), Date(2014, 3, 2));
    Date::set_beginning_of_week(Weekday::monday);
}

TEST(DateAndTimeCalculations, MonthAndQuarterEdges)
{
    // Going back a month from March 31 clamps to February 28 in 2014, and the end of February 2016
    // is the 29th.
    EXPECT_EQ(months_ago(Date(2014, 3, 31), 1), Date(2014, 2, 28));
    EXPECT_EQ(end_of_month(Date(2016, 2, 15)), Date(2016, 2, 29));
    // Quarters start in January, April, July and October, so December 31 belongs to the one
    // starting October 1.
    EXPECT_EQ(beginning_of_quarter(Date(2014, 12, 31)), Date(2014, 10, 1));
    EXPECT_EQ(end_of_quarter(Date(2014, 5, 31)), Date(2014, 6, 30));
    EXPECT_EQ(end_of_quarter(Time::utc(2014, 8, 31, 9)), Time::utc(2014, 9, 30, 23, 59, 59, 999'999'999));
    EXPECT_EQ(end_of_year(Time::utc(2014, 2, 28, 9)), Time::utc(2014, 12, 31, 23, 59, 59, 999'999'999));
}

TEST(DateAndTimeCalculations, TodayPastAndFuture)
{
    Time now = Time::utc(2026, 3, 1, 23, 30);
    // The clock is replaced with a function answering a fixed instant, 2026-03-01 23:30 UTC, and
    // reset with an empty function at the end.
    Time::set_clock([now] { return now.nanoseconds_since_epoch(); });
    EXPECT_TRUE(today(now));
    EXPECT_TRUE(today(Date(2026, 3, 1)));
    // Ten past midnight on the next day is not today.
    EXPECT_FALSE(today(Time::utc(2026, 3, 2, 0, 10)));
    // A time with its own offset is tested by its own calendar day.
    EXPECT_FALSE(today(now.getlocal(3600)));
    // A date equal to today counts as past and not future, and the next day is future.
    EXPECT_TRUE(past(Date(2026, 3, 1)));
    EXPECT_FALSE(future(Date(2026, 3, 1)));
    EXPECT_TRUE(future(Date(2026, 3, 2)));
    EXPECT_TRUE(past(now - 1.0));
    EXPECT_TRUE(future(now + 1.0));
    // A time exactly equal to now is not past; one second either side is past or future.
    EXPECT_FALSE(past(now));
    Time::set_clock({});
}
