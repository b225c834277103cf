/*
 * Tests Date, a calendar-day value that normally holds midnight UTC of its day. The exception is
 * Date::today(), which keeps the clock's current instant. The tests cover naming and formatting
 * through a shared, run-time extensible format list, month shifts that clamp the day, and day and
 * Duration arithmetic. They also cover comparison against Time and a week start kept per thread
 * with a process default. Tests that change shared state (the format list, the clock, the week
 * start) restore it before returning, so the other tests see the defaults.
 */
#include <gtest/gtest.h>

#include <thread>

#include "lib/support/time/Date.h"
#include "lib/support/time/TimeCalculations.h"
#include "runtime/ArgumentError.h"

using namespace qw::support;
using qw::runtime::Time;

TEST(Date, GregorianLeapYears)
{
    // The Gregorian rule: a century year is a leap year only when divisible by 400, so 1900 and
    // 2100 are not and 2000 and 2400 are.
    const std::pair<int, bool> cases[] = {{1900, false}, {2100, false}, {2000, true},
                                          {2012, true},  {2400, true},  {2013, false}};
    for (auto [year, leap] : cases)
        EXPECT_EQ(Date::gregorian_leap(year), leap) << year;
}

TEST(Date, HoldsMidnightUtcOfItsDay)
{
    Date d(2014, 3, 5);
    EXPECT_EQ(d.to_time(), Time::utc(2014, 3, 5));
    EXPECT_TRUE(d.to_time().is_utc());
    EXPECT_EQ(d.year(), 2014);
    EXPECT_EQ(d.month(), 3);
    EXPECT_EQ(d.day(), 5);
    // 5 March 2014 is a Wednesday, which wday reports as 3.
    EXPECT_EQ(d.wday(), 3);
    EXPECT_EQ(d.beginning_of_day(), Time::utc(2014, 3, 5));
    // end_of_day is the last nanosecond of the day, not the following midnight.
    EXPECT_EQ(d.end_of_day(), Time::utc(2014, 3, 5, 23, 59, 59, 999'999'999));
}

TEST(Date, Texts)
{
    Date d(2014, 3, 5);
    // The "short", "long" and "rfc822" texts pad the day to two characters with a space. An
    // unknown name falls back to the default text.
    const std::pair<const char*, const char*> cases[] = {
        {"default", "2014-3-5"},       {"db", "2014-03-05"},     {"number", "20140305"},
        {"long_ordinal", "March 5th, 2014"}, {"short", " 5 Mar"},           {"long", "March  5, 2014"}, {"rfc822", " 5 Mar 2014"},
        {"not_a_format", "2014-3-5"},
    };
    for (auto [name, text] : cases)
        EXPECT_EQ(d.to_s(name), text) << name;
    EXPECT_EQ(d.to_s(), "2014-3-5");
    EXPECT_EQ(d.inspect(), "Wed, 05 Mar 2014");
}

TEST(Date, FormatsAddedAtRunTimeTakeEffect)
{
    // date_formats is one list shared by every Date. An entry may be a strftime pattern or a
    // callable given the Date. The two pop_back calls remove exactly these two entries so that
    // later tests see the stock list.
    Date::date_formats().emplace_back("slashes", std::string("%d/%m/%Y"));
    Date::date_formats().emplace_back("weekday", [](const Date& d) { return d.strftime("%A"); });
    EXPECT_EQ(Date(2014, 3, 5).to_s("slashes"), "05/03/2014");
    EXPECT_EQ(Date(2014, 3, 5).to_s("weekday"), "Wednesday");
    Date::date_formats().pop_back();
    Date::date_formats().pop_back();
}

TEST(Date, MonthsClampTheDay)
{
    struct Case {
        Date from;
        std::int64_t months;
        Date expected;
    };
    // Day 31 plus one month clamps to 28 February in 2014 and to 29 February in the leap year
    // 2016. Minus 13 months from January 2014 crosses the year boundary to December 2012.
    const Case cases[] = {
        {Date(2014, 1, 31), 1, Date(2014, 2, 28)},  {Date(2016, 1, 31), 1, Date(2016, 2, 29)},
        {Date(2014, 12, 10), 1, Date(2015, 1, 10)}, {Date(2014, 1, 15), -1, Date(2013, 12, 15)},
        {Date(2014, 3, 31), -1, Date(2014, 2, 28)}, {Date(2016, 2, 29), 12, Date(2017, 2, 28)},
        {Date(2014, 1, 15), -13, Date(2012, 12, 15)}, {Date(2014, 12, 15), 12, Date(2015, 12, 15)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from >> c.months, c.expected) << c.from.to_s() << " >> " << c.months;
    // << is the backward counterpart of >>.
    EXPECT_EQ(Date(2014, 1, 15) << 1, Date(2013, 12, 15));
}

TEST(Date, Days)
{
    Date mar1(2014, 3, 1);
    EXPECT_EQ(mar1 + 1, Date(2014, 3, 2));
    EXPECT_EQ(mar1 + -1, Date(2014, 2, 28));
    EXPECT_EQ(mar1 - 1, Date(2014, 2, 28));
    EXPECT_EQ(Date(2014, 2, 28).succ(), mar1);
    // Fractional days pick the day that holds the moved instant. 1 March 00:00 plus 36 hours is 2
    // March 12:00, and minus 12 hours is 28 February 12:00.
    EXPECT_EQ(mar1 + 1.5, Date(2014, 3, 2));
    EXPECT_EQ(mar1 + -0.5, Date(2014, 2, 28));
    EXPECT_DOUBLE_EQ(mar1 - Date(2014, 2, 1), 28.0);
    // Date minus Date gives days, but Date minus Time gives seconds. Midnight on 1 March minus
    // noon on 28 February is 12 hours, or 43200.
    EXPECT_DOUBLE_EQ(mar1 - Time::utc(2014, 2, 28, 12), 43200.0);
    EXPECT_TRUE((mar1 + 1).to_time().is_utc());
}

TEST(Date, Advance)
{
    // Months apply before days: 31 January plus a month clamps to 28 February, and one more day
    // gives 1 March.
    EXPECT_EQ(Date(2014, 1, 31).advance({.months = 1, .days = 1}), Date(2014, 3, 1));
    EXPECT_EQ(Date(2016, 2, 29).advance({.years = 1}), Date(2017, 2, 28));
    // Five hours from midnight stays inside 5 March, so the Date is unchanged.
    EXPECT_EQ(Date(2014, 3, 5).advance({.hours = 5}), Date(2014, 3, 5));
    EXPECT_EQ(Date(2014, 3, 5).advance({.weeks = 2}), Date(2014, 3, 19));
    EXPECT_EQ(Date(2014, 3, 5).change({.month = 4}), Date(2014, 4, 5));
}

TEST(Date, DurationsMoveTheCalendar)
{
    // Adding a Duration yields a variant: calendar-unit durations keep a Date, while a
    // seconds-based one such as hours gives a Time.
    EXPECT_EQ(std::get<Date>(Date(2014, 1, 31) + months(1)), Date(2014, 2, 28));
    EXPECT_EQ(std::get<Time>(Date(2014, 1, 31) + hours(1)), Time::utc(2014, 1, 31, 1));
    EXPECT_EQ(std::get<Date>(Date(2014, 3, 5) - weeks(2)), Date(2014, 2, 19));
    EXPECT_EQ(Date(2014, 3, 5).since(3600), Time::utc(2014, 3, 5, 1));
    // From midnight, an hour ago falls on the previous day.
    EXPECT_EQ(Date(2014, 3, 5).ago(3600), Time::utc(2014, 3, 4, 23));
}

TEST(Date, EqualityByCalendarFields)
{
    EXPECT_EQ(Date(2014, 3, 5), Date(2014, 3, 5));
    EXPECT_NE(Date(2014, 3, 5), Date(2014, 3, 6));
    // Equality with a Time holds for any instant on that day. Ordering compares against midnight,
    // so 00:00:01 is greater and midnight itself satisfies >=.
    EXPECT_TRUE(Date(2014, 3, 5) == Time::utc(2014, 3, 5, 18));
    EXPECT_TRUE(Time::utc(2014, 3, 5, 18) == Date(2014, 3, 5));
    EXPECT_FALSE(Date(2014, 3, 5) == Time::utc(2014, 3, 6));
    EXPECT_TRUE(Date(2014, 3, 5) < Date(2014, 3, 6));
    EXPECT_TRUE(Date(2014, 3, 5) < Time::utc(2014, 3, 5, 0, 0, 1));
    EXPECT_TRUE(Date(2014, 3, 5) >= Time::utc(2014, 3, 5));
}

TEST(Date, TodayHoldsTheCurrentInstant)
{
    Time now = Time::utc(2026, 3, 1, 9, 30);
    // set_clock takes a function returning nanoseconds since the epoch. An empty function at the
    // end puts back the real clock.
    Time::set_clock([now] { return now.nanoseconds_since_epoch(); });
    Date today = Date::today();
    EXPECT_EQ(today.to_time(), now);
    // beginning_of_day on today() returns the held instant, 09:30, while adding zero days resets
    // to midnight.
    EXPECT_EQ(today.beginning_of_day(), now);
    EXPECT_EQ((today + 0).to_time(), Time::utc(2026, 3, 1));
    // 9.5 hours past midnight is 9.5 / 24, or about 0.396, of a day.
    EXPECT_DOUBLE_EQ(today - Date(2026, 3, 1), 9.5 / 24);
    EXPECT_EQ(Date::yesterday(), Date(2026, 2, 28));
    EXPECT_EQ(Date::tomorrow(), Date(2026, 3, 2));
    // With the month absent, make returns the same value as today(), instant included.
    EXPECT_EQ(Date::make(2026, std::nullopt, 1).to_time(), now);
    EXPECT_EQ(Date::make(2026, 5, 1), Date(2026, 5, 1));
    Time::set_clock({});
}

TEST(Date, WeekStartPerThread)
{
    EXPECT_EQ(Date::beginning_of_week(), Weekday::monday);
    // A week start chosen in another thread does not reach this one.
    std::thread([] {
        EXPECT_EQ(Date::set_beginning_of_week("sunday"), Weekday::sunday);
        EXPECT_EQ(Date::beginning_of_week(), Weekday::sunday);
    }).join();
    EXPECT_EQ(Date::beginning_of_week(), Weekday::monday);

    // The process default shows in a thread that has chosen nothing itself.
    Date::set_beginning_of_week_default(Weekday::saturday);
    std::thread([] { EXPECT_EQ(Date::beginning_of_week(), Weekday::saturday); }).join();
    // Clearing the process default leaves Monday for later tests.
    Date::set_beginning_of_week_default(std::nullopt);

    try {
        // An unknown day name throws ArgumentError naming the bad input, and leaves the current
        // week start unchanged.
        Date::set_beginning_of_week("funday");
        FAIL() << "accepted an unknown day";
    } catch (const qw::runtime::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid beginning of week: funday");
    }
    EXPECT_EQ(Date::beginning_of_week(), Weekday::monday);
    // find_beginning_of_week only looks up a name; it sets nothing.
    EXPECT_EQ(Date::find_beginning_of_week("friday"), Weekday::friday);
}
