/*
 * Tests Calendar's reading of components from a Time, its forming of a Time from components,
 * setting components by name, adding calendar units, and day and month queries. A default Calendar
 * uses the process zone and locale. A zone and a locale can be passed to the constructor, and both
 * change results, as the Sydney and de_DE cases show. Components left unset in DateComponents are
 * nullopt, and date_from fills them with their lowest values.
 */
#include "platform/dates/Calendar.h"

#include <gtest/gtest.h>

#include <stdexcept>

using qw::platform::Calendar;
using qw::platform::DateComponents;
using qw::platform::Locale;
using qw::platform::TimeZone;
using qw::runtime::Time;

// These tests run under TZ=UTC with ICU's default locale en_US.

TEST(Calendar, ReadsComponents)
{
    const DateComponents c = Calendar().components(Time::utc(2015, 12, 28, 13, 45, 7, 123456789));
    EXPECT_EQ(c.era, 1);
    EXPECT_EQ(c.year, 2015);
    EXPECT_EQ(c.month, 12);
    EXPECT_EQ(c.day, 28);
    EXPECT_EQ(c.hour, 13);
    EXPECT_EQ(c.minute, 45);
    EXPECT_EQ(c.second, 7);
    EXPECT_EQ(c.nanosecond, 123456789);
    EXPECT_EQ(c.weekday, 2); // Monday
    // 28 December 2015 is the fourth Monday of the month, after the 7th, 14th and 21st.
    EXPECT_EQ(c.weekday_ordinal, 4);
    EXPECT_EQ(c.quarter, 4);
    EXPECT_EQ(c.week_of_year, 1); // en_US weeks start on Sunday; the week of 1 January is the first
    EXPECT_EQ(c.year_for_week_of_year, 2016);
    EXPECT_EQ(c.week_of_month, 5);

    const Calendar sydney(*TimeZone::named("Australia/Sydney"));
    // 13:00 UTC on 31 December is midnight of 1 January in Sydney, eleven hours ahead in summer,
    // so the year is 2016.
    EXPECT_EQ(sydney.components(Time::utc(2015, 12, 31, 13)).year, 2016);
    // Weeks start on Monday (2) in de_DE and on Sunday (1) by default.
    EXPECT_EQ(Calendar(TimeZone::utc(), *Locale::named("de_DE")).first_weekday(), 2);
    EXPECT_EQ(Calendar().first_weekday(), 1);
}

TEST(Calendar, FormsDatesFromComponents)
{
    const Calendar calendar;
    DateComponents c;
    c.year = 2015;
    c.month = 1;
    c.day = 5;
    c.hour = 23;
    c.minute = 30;
    EXPECT_EQ(calendar.date_from(c), Time::utc(2015, 1, 5, 23, 30));

    DateComponents carried = c;
    carried.month = 13;
    carried.day = 32;
    // Month 13 carries into January 2016, and day 32 of that January carries into 1 February.
    EXPECT_EQ(calendar.date_from(carried), Time::utc(2016, 2, 1, 23, 30));

    // With nothing set, every field takes its lowest value, giving the Unix epoch.
    EXPECT_EQ(calendar.date_from({}), Time::utc(1970));

    DateComponents second_tuesday;
    second_tuesday.year = 2026;
    second_tuesday.month = 3;
    second_tuesday.weekday = 3;
    second_tuesday.weekday_ordinal = 2;
    // Weekday 3 is Tuesday; the Tuesdays of March 2026 fall on the 3rd and the 10th, so the second
    // one is the 10th.
    EXPECT_EQ(calendar.date_from(second_tuesday), Time::utc(2026, 3, 10));

    DateComponents precise;
    precise.year = 2026;
    precise.nanosecond = 1'500'000'250;
    // 1,500,000,250 nanoseconds carry one whole second and leave 500,000,250.
    EXPECT_EQ(calendar.date_from(precise), Time::utc(2026, 1, 1, 0, 0, 1, 500'000'250));

    DateComponents far;
    far.year = 9000;
    // A year outside the supported range gives nullopt rather than a Time.
    EXPECT_EQ(calendar.date_from(far), std::nullopt);
}

TEST(Calendar, SetsComponentsByName)
{
    DateComponents c;
    EXPECT_TRUE(c.set("year", 2015));
    EXPECT_TRUE(c.set("weekOfYear", 2));
    // Values beyond a 32-bit int are accepted and kept whole, as the check on nanosecond below
    // shows.
    EXPECT_TRUE(c.set("nanosecond", 5'000'000'000));
    EXPECT_FALSE(c.set("fortnight", 1));
    // A value of 2^40 is refused for month, and the field stays unset.
    EXPECT_FALSE(c.set("month", 1LL << 40));
    EXPECT_EQ(c.year, 2015);
    EXPECT_EQ(c.week_of_year, 2);
    EXPECT_EQ(c.nanosecond, 5'000'000'000);
    EXPECT_EQ(c.month, std::nullopt);
}

TEST(Calendar, AddsCalendarUnits)
{
    using Unit = Calendar::Unit;
    const Calendar calendar;
    struct Case {
        Time from;
        Unit unit;
        int amount;
        Time expected;
    };
    // When the target month is shorter, the day clamps to its last day; adding two months at once
    // from 31 January reaches 31 March, not 28 March.
    const Case cases[] = {
        {Time::utc(2015, 1, 31, 10), Unit::Month, 1, Time::utc(2015, 2, 28, 10)},
        {Time::utc(2016, 1, 30, 10), Unit::Month, 1, Time::utc(2016, 2, 29, 10)},
        {Time::utc(2015, 1, 31, 10), Unit::Month, 2, Time::utc(2015, 3, 31, 10)},
        {Time::utc(2015, 3, 31, 10), Unit::Month, -1, Time::utc(2015, 2, 28, 10)},
        {Time::utc(2015, 1, 28, 10), Unit::Month, 1, Time::utc(2015, 2, 28, 10)},
        {Time::utc(2016, 2, 29), Unit::Year, 1, Time::utc(2017, 2, 28)},
        {Time::utc(2016, 2, 29), Unit::Year, 4, Time::utc(2020, 2, 29)},
        {Time::utc(2015, 12, 31), Unit::Day, 1, Time::utc(2016, 1, 1)},
        {Time::utc(2015, 12, 31), Unit::Week, -2, Time::utc(2015, 12, 17)},
        {Time::utc(2015, 12, 31, 23), Unit::Hour, 2, Time::utc(2016, 1, 1, 1)},
        {Time::utc(2015, 12, 31, 23), Unit::Minute, -90, Time::utc(2015, 12, 31, 21, 30)},
        {Time::utc(2015, 12, 31, 23), Unit::Second, 0, Time::utc(2015, 12, 31, 23)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calendar.add(c.from, c.unit, c.amount), c.expected)
            << c.from.strftime("%F %T") << " + " << c.amount << " of unit " << static_cast<int>(c.unit);

    // The fraction of the second and the zone kind survive.
    const Time precise = Time::utc(2015, 1, 31, 10, 0, 0, 123456789).getlocal(3600);
    const Time moved = calendar.add(precise, Unit::Day, 1);
    EXPECT_EQ(moved.nsec(), 123456789);
    EXPECT_EQ(moved.utc_offset(), 3600);

    DateComponents amounts;
    amounts.month = 1;
    amounts.day = 1;
    amounts.hour = 1;
    // For example, 31 January plus one month clamps to 28 February, one more day is 1 March, and
    // the hour makes 11:00.
    EXPECT_EQ(calendar.add(Time::utc(2015, 1, 31, 10), amounts), Time::utc(2015, 3, 1, 11));
    // Amounts whose result cannot be represented throw; 1000 years from 2015 already passes the
    // range, whereas date_from returns nullopt.
    EXPECT_THROW(calendar.add(Time::utc(2015), Unit::Day, 1LL << 40), std::out_of_range);
    EXPECT_THROW(calendar.add(Time::utc(2015), Unit::Year, 1000), std::out_of_range);
}

TEST(Calendar, StartOfDayAndMonthLengths)
{
    const Calendar calendar;
    EXPECT_EQ(calendar.start_of_day(Time::utc(2015, 1, 5, 13, 45, 7, 5)), Time::utc(2015, 1, 5));
    const Calendar sydney(*TimeZone::named("Australia/Sydney"));
    // 13:45 UTC on 5 January is 00:45 on 6 January in Sydney, and that day's midnight is 13:00 UTC
    // on the 5th.
    EXPECT_EQ(sydney.start_of_day(Time::utc(2015, 1, 5, 13, 45)), Time::utc(2015, 1, 5, 13));
    EXPECT_EQ(calendar.days_in_month(Time::utc(2016, 2, 10)), 29);
    EXPECT_EQ(calendar.days_in_month(Time::utc(2015, 2, 10)), 28);
    EXPECT_EQ(calendar.days_in_month(Time::utc(2015, 4, 30)), 30);
    // 23:00 on 31 December is still in December.
    EXPECT_EQ(calendar.days_in_month(Time::utc(2015, 12, 31, 23)), 31);
}
