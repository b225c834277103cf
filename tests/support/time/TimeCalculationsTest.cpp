/*
 * Tests the free functions on Time. days_in_month reads the current year from the clock when no
 * year is given. change rebuilds a Time from replaced fields in its own kind of zone. Further
 * tests cover the bounds of a day, hour and minute, and advance by mixed units. They also cover
 * plus and minus with seconds or Durations, second-level equality, named text formats,
 * whole-period ranges, and to_date.
 */
#include <gtest/gtest.h>

#include "lib/support/time/Date.h"
#include "lib/support/time/DateAndTimeCalculations.h"
#include "lib/support/time/TimeCalculations.h"

using namespace qw::support;
using qw::runtime::Time;

TEST(TimeCalculations, DaysInMonth)
{
    struct Case {
        int month;
        int year;
        std::optional<int> days;
    };
    const Case cases[] = {
        {2, 2024, 29}, {2, 2000, 29}, {2, 1900, 28}, {2, 2026, 28}, {4, 2026, 30},
        {1, 2026, 31}, {0, 2026, std::nullopt}, {13, 2026, std::nullopt}, {-1, 2026, 31}, {-14, 2026, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(days_in_month(c.month, c.year), c.days) << c.month << "/" << c.year;

    Time::set_clock([] { return Time::utc(2024, 6, 1).nanoseconds_since_epoch(); });
    // With no year, the clock's year 2024 is used, and it is a leap year.
    EXPECT_EQ(days_in_month(2), 29);
    Time::set_clock({});
}

TEST(TimeCalculations, ChangeResetsTheSmallerFields)
{
    Time t = Time::utc(2026, 3, 1, 9, 45, 30, 500'000'000);
    // Setting hour, min or sec zeroes every field below it down to the nanoseconds. Setting day,
    // month or year keeps the time of day, and nsec replaces only the nanoseconds.
    EXPECT_EQ(change(t, {.hour = 10}), Time::utc(2026, 3, 1, 10));
    EXPECT_EQ(change(t, {.min = 5}), Time::utc(2026, 3, 1, 9, 5));
    EXPECT_EQ(change(t, {.sec = 7}), Time::utc(2026, 3, 1, 9, 45, 7));
    EXPECT_EQ(change(t, {.day = 3}), Time::utc(2026, 3, 3, 9, 45, 30, 500'000'000));
    EXPECT_EQ(change(t, {.nsec = 1}), Time::utc(2026, 3, 1, 9, 45, 30, 1));
    EXPECT_EQ(change(t, {.year = 2027, .month = 1}), Time::utc(2027, 1, 1, 9, 45, 30, 500'000'000));
    // An out-of-range month throws std::out_of_range.
    EXPECT_THROW(change(t, {.month = 13}), std::out_of_range);
}

TEST(TimeCalculations, ChangeKeepsTheKindOfZone)
{
    // -5400 s is an offset of minus one and a half hours. change keeps both the Offset kind and
    // that offset.
    Time offset = Time::with_offset(-5400, 2026, 3, 1, 9, 45);
    Time changed = change(offset, {.hour = 20});
    EXPECT_EQ(changed.kind(), Time::Kind::Offset);
    EXPECT_EQ(changed.utc_offset(), -5400);
    EXPECT_EQ(changed, Time::with_offset(-5400, 2026, 3, 1, 20));
    EXPECT_EQ(change(Time::utc(2026, 3, 1), {.hour = 1}).kind(), Time::Kind::Utc);
}

TEST(TimeCalculations, DayHourAndMinuteBounds)
{
    Time t = Time::utc(2026, 3, 1, 9, 45, 30, 500'000'000);
    EXPECT_EQ(beginning_of_day(t), Time::utc(2026, 3, 1));
    EXPECT_EQ(midnight(t), Time::utc(2026, 3, 1));
    EXPECT_EQ(end_of_day(t), Time::utc(2026, 3, 1, 23, 59, 59, 999'999'999));
    EXPECT_EQ(beginning_of_hour(t), Time::utc(2026, 3, 1, 9));
    EXPECT_EQ(end_of_hour(t), Time::utc(2026, 3, 1, 9, 59, 59, 999'999'999));
    EXPECT_EQ(beginning_of_minute(t), Time::utc(2026, 3, 1, 9, 45));
    EXPECT_EQ(end_of_minute(t), Time::utc(2026, 3, 1, 9, 45, 59, 999'999'999));
    // 1 s and 500,000,000 ns past midnight is 1.5 s.
    EXPECT_DOUBLE_EQ(seconds_since_midnight(Time::utc(2026, 3, 1, 0, 0, 1, 500'000'000)), 1.5);
    EXPECT_EQ(seconds_until_end_of_day(Time::utc(2026, 3, 1, 23, 59)), 59);
}

TEST(TimeCalculations, Advance)
{
    struct Case {
        const char* name;
        Time from;
        AdvanceOptions options;
        Time expected;
    };
    // 1.5 weeks is 10.5 days, so 5 March 12:00 becomes 16 March 00:00. -1.5 days reaches 4 March
    // 00:00, and 25 hours rolls over to 13:00 the next day. Nanoseconds survive whole-day moves
    // and empty options.
    const Case cases[] = {
        {"month, common year", Time::utc(2014, 1, 31, 12), {.months = 1}, Time::utc(2014, 2, 28, 12)},
        {"month, leap year", Time::utc(2016, 1, 31, 12), {.months = 1}, Time::utc(2016, 2, 29, 12)},
        {"year from 29 Feb", Time::utc(2016, 2, 29, 12), {.years = 1}, Time::utc(2017, 2, 28, 12)},
        {"1.5 weeks", Time::utc(2014, 3, 5, 12), {.weeks = 1.5}, Time::utc(2014, 3, 16)},
        {"-1.5 days", Time::utc(2014, 3, 5, 12), {.days = -1.5}, Time::utc(2014, 3, 4)},
        {"25 hours", Time::utc(2014, 3, 5, 12), {.hours = 25}, Time::utc(2014, 3, 6, 13)},
        {"minutes and seconds", Time::utc(2014, 3, 5, 12), {.minutes = 2, .seconds = 3}, Time::utc(2014, 3, 5, 12, 2, 3)},
        {"empty", Time::utc(2014, 3, 5, 12, 0, 0, 7), {}, Time::utc(2014, 3, 5, 12, 0, 0, 7)},
        {"fraction survives", Time::utc(2014, 3, 5, 12, 0, 0, 7), {.days = -1}, Time::utc(2014, 3, 4, 12, 0, 0, 7)},
        {"across the year", Time::utc(2014, 12, 10, 8), {.months = 1}, Time::utc(2015, 1, 10, 8)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(advance(c.from, c.options), c.expected) << c.name;
}

TEST(TimeCalculations, PlusAndMinus)
{
    Time t = Time::utc(2026, 3, 1, 9);
    EXPECT_EQ(t + days(1), Time::utc(2026, 3, 2, 9));
    EXPECT_EQ(t - months(1), Time::utc(2026, 2, 1, 9));
    // Here the Time comes first and the seconds second.
    EXPECT_EQ(since(t, 86400), Time::utc(2026, 3, 2, 9));
    EXPECT_EQ(ago(t, 86400), Time::utc(2026, 2, 28, 9));
    EXPECT_EQ(ago(t, days(1)), Time::utc(2026, 2, 28, 9));
    EXPECT_EQ(since(t, 0.5), t + 0.5);
    EXPECT_DOUBLE_EQ(Time::utc(2026, 3, 2, 9) - t, 86400.0);
}

TEST(TimeCalculations, EqualToTheSecond)
{
    Time a = Time::utc(2026, 3, 1, 10, 0, 0, 100'000'000);
    // Sub-second parts are ignored, so 10:00:00.1 matches 10:00:00.9.
    EXPECT_TRUE(equal_to_second(a, Time::utc(2026, 3, 1, 10, 0, 0, 900'000'000)));
    EXPECT_FALSE(equal_to_second(a, Time::utc(2026, 3, 1, 10, 0, 1)));
    EXPECT_FALSE(equal_to_second(a, Time::utc(2026, 3, 2, 10)));
    // Each side reads its own fields: the same instant in another zone is not equal.
    EXPECT_FALSE(equal_to_second(a, a.getlocal(3600)));
}

TEST(TimeCalculations, NamedFormats)
{
    struct Case {
        Time t;
        const char* name;
        const char* text;
    };
    // "nsec" appends nine nanosecond digits. rfc822 writes the offset as signed hours and minutes:
    // -5400 becomes -0130 and 19800 becomes +0530. The default text shows "UTC" for UTC and the
    // numeric offset otherwise.
    const Case cases[] = {
        {Time::utc(2026, 3, 1, 9, 5, 7), "db", "2026-03-01 09:05:07"},
        {Time::utc(2026, 3, 1, 9, 5, 7), "number", "20260301090507"},
        {Time::utc(2026, 3, 1, 9, 5, 7, 12), "nsec", "20260301090507000000012"},
        {Time::utc(2026, 3, 1, 9, 5), "time", "09:05"},
        {Time::utc(2026, 3, 1, 9, 5), "short", "01 Mar 09:05"},
        {Time::utc(2026, 3, 1, 9, 5), "long", "March 01, 2026 09:05"},
        {Time::utc(2026, 3, 22, 9, 5), "long_ordinal", "March 22nd, 2026 09:05"},
        {Time::utc(2026, 3, 1, 9, 5), "long_ordinal", "March 1st, 2026 09:05"},
        {Time::utc(2026, 3, 1, 9, 5, 7), "rfc822", "Sun, 01 Mar 2026 09:05:07 +0000"},
        {Time::with_offset(-5400, 2026, 3, 1, 9, 5, 7), "rfc822", "Sun, 01 Mar 2026 09:05:07 -0130"},
        {Time::with_offset(19800, 2026, 3, 1, 9, 5, 7), "rfc822", "Sun, 01 Mar 2026 09:05:07 +0530"},
        {Time::utc(2026, 3, 1, 9, 5, 7), "iso", "2026-03-01 09:05:07 UTC"},
        {Time::utc(2026, 3, 1, 9, 5, 7), "default", "2026-03-01 09:05:07 UTC"},
        {Time::with_offset(3600, 2026, 3, 1, 9, 5, 7), "default", "2026-03-01 09:05:07 +0100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(to_s(c.t, c.name), c.text) << c.name;
    EXPECT_EQ(to_s(Time::utc(2026, 3, 1, 9, 5, 7)), to_default_s(Time::utc(2026, 3, 1, 9, 5, 7)));
}

TEST(TimeCalculations, Ranges)
{
    Time t = Time::utc(2014, 3, 5, 14, 30);
    EXPECT_EQ(all_day(t), (TimeRange{Time::utc(2014, 3, 5), Time::utc(2014, 3, 5, 23, 59, 59, 999'999'999)}));
    // 5 March 2014 is a Wednesday, so a Monday-start week runs from 3 to 9 March and a
    // Sunday-start week from 2 to 8 March.
    EXPECT_EQ(all_week(t), (TimeRange{Time::utc(2014, 3, 3), Time::utc(2014, 3, 9, 23, 59, 59, 999'999'999)}));
    EXPECT_EQ(all_week(t, Weekday::sunday),
              (TimeRange{Time::utc(2014, 3, 2), Time::utc(2014, 3, 8, 23, 59, 59, 999'999'999)}));
    EXPECT_EQ(all_month(t), (TimeRange{Time::utc(2014, 3, 1), Time::utc(2014, 3, 31, 23, 59, 59, 999'999'999)}));
    // March lies in the first quarter, January through March.
    EXPECT_EQ(all_quarter(t), (TimeRange{Time::utc(2014, 1, 1), Time::utc(2014, 3, 31, 23, 59, 59, 999'999'999)}));
    EXPECT_EQ(all_year(t), (TimeRange{Time::utc(2014, 1, 1), Time::utc(2014, 12, 31, 23, 59, 59, 999'999'999)}));
    EXPECT_TRUE(all_day(t).includes(t));
    EXPECT_FALSE(all_day(t).includes(Time::utc(2014, 3, 6)));
}

TEST(TimeCalculations, ToDateReadsTheTimesOwnZone)
{
    Time late = Time::with_offset(3600, 2026, 3, 1, 0, 30);
    EXPECT_EQ(to_date(late), Date(2026, 3, 1));
    // 00:30 at +01:00 is 23:30 UTC on the previous day, so the UTC copy gives 28 February.
    EXPECT_EQ(to_date(late.utc()), Date(2026, 2, 28));
}
