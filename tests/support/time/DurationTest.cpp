/*
 * Tests Duration, which pairs a total in seconds (value, a Number that may be integer or float)
 * with a list of calendar parts in seconds, days, months or years. Arithmetic, comparison and to_s
 * use only the value. since, ago and their aliases move a Time or Date through the parts in list
 * order, so month-end clamping depends on that order. after and before move by the raw seconds.
 * inspect merges and orders the parts into text.
 */
#include <gtest/gtest.h>

#include "lib/support/time/Date.h"
#include "lib/support/time/Duration.h"
#include "lib/support/time/TimeCalculations.h"

using namespace qw::support;
using qw::runtime::Time;
using Unit = Duration::Unit;
using Parts = std::vector<Duration::Part>;

TEST(Duration, UnitsKeepCalendarParts)
{
    struct Case {
        const char* name;
        Duration d;
        Number value;
        Parts parts;
    };
    // Minutes and hours store as seconds parts, and weeks and fortnights as days parts. A month is
    // valued at 30 days (2592000), and a year at 365.25 days (31557600.0), which makes the year's
    // value a float.
    const Case cases[] = {
        {"1.second", seconds(1), 1, {{Unit::seconds, 1}}},
        {"2.minutes", minutes(2), 120, {{Unit::seconds, 120}}},
        {"1.hour", hours(1), 3600, {{Unit::seconds, 3600}}},
        {"1.day", days(1), 86400, {{Unit::days, 1}}},
        {"1.5.days", days(1.5), 129600.0, {{Unit::days, 1.5}}},
        {"1.week", weeks(1), 604800, {{Unit::days, 7}}},
        {"2.fortnights", fortnights(2), 2419200, {{Unit::days, 28}}},
        {"1.month", months(1), 2592000, {{Unit::months, 1}}},
        {"1.year", years(1), 31557600.0, {{Unit::years, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.d.value(), c.value);
        EXPECT_EQ(c.d.value().is_integer(), c.value.is_integer());
        EXPECT_EQ(c.d.parts(), c.parts);
    }
    // to_s prints the value, so the float year shows a trailing ".0".
    EXPECT_EQ(years(1).to_s(), "31557600.0");
    EXPECT_EQ(days(1).to_s(), "86400");
}

TEST(Duration, SumsJoinPartsInOrder)
{
    // Parts keep their order of addition and are not merged. A plain number adds as a seconds
    // part, and subtraction negates the right-hand parts.
    Duration a = days(1) + hours(1);
    EXPECT_EQ(a.value(), 90000);
    EXPECT_EQ(a.parts(), (Parts{{Unit::days, 1}, {Unit::seconds, 3600}}));
    EXPECT_EQ((days(1) + 30).parts(), (Parts{{Unit::days, 1}, {Unit::seconds, 30}}));
    Duration b = days(1) - hours(1);
    EXPECT_EQ(b.value(), 82800);
    EXPECT_EQ(b.parts(), (Parts{{Unit::days, 1}, {Unit::seconds, -3600}}));
    EXPECT_EQ((-days(1)).parts(), (Parts{{Unit::days, -1}}));
    EXPECT_EQ((-days(1)).value(), -86400);
    EXPECT_EQ((days(1) - 30).parts(), (Parts{{Unit::days, 1}, {Unit::seconds, -30}}));
}

TEST(Duration, ArithmeticWithNumbersGivesPlainNumbers)
{
    // Multiplying or dividing by a number gives a bare Number. A number on the left of + also
    // gives a Number, while Duration + number keeps a Duration.
    Number twice = days(1) * 2;
    EXPECT_EQ(twice, 172800);
    EXPECT_EQ(2 * days(1), 172800);
    EXPECT_EQ(5 + days(1), 86405);
    Duration d = days(1) + 5;
    EXPECT_EQ(d.value(), 86405);
    EXPECT_EQ(days(1) / 2, 43200);
}

TEST(Duration, ComparesByValueOnly)
{
    EXPECT_TRUE(days(1) == 86400);
    EXPECT_TRUE(days(1) == hours(24));
    EXPECT_TRUE(days(1) < days(2));
    // Only values compare, so a month (2592000) exceeds four weeks (2419200).
    EXPECT_TRUE(months(1) > weeks(4));
    EXPECT_FALSE(days(1) == 86401);
    EXPECT_TRUE(days(1) != hours(23));
}

TEST(Duration, AsJsonIsWholeSeconds)
{
    // One and a half minutes is 90 whole seconds.
    EXPECT_EQ(minutes(1.5).as_json(), 90);
    EXPECT_EQ(years(1).as_json(), 31557600);
    EXPECT_EQ(days(1).to_i(), 86400);
}

TEST(Duration, PartsApplyInListOrderAtMonthEnds)
{
    Time jan30 = Time::utc(2014, 1, 30, 12);
    // Months first: 30 January plus a month clamps to 28 February, then a day gives 1 March. Days
    // first: 31 January plus a month clamps to 28 February.
    EXPECT_EQ((months(1) + days(1)).since(jan30), Time::utc(2014, 3, 1, 12));
    EXPECT_EQ((days(1) + months(1)).since(jan30), Time::utc(2014, 2, 28, 12));
}

TEST(Duration, AgoAndSinceMoveTheCalendar)
{
    Time t = Time::utc(2014, 3, 1, 10, 15, 30, 250'000'000);
    EXPECT_EQ(days(1).ago(t), Time::utc(2014, 2, 28, 10, 15, 30, 250'000'000));
    EXPECT_EQ(days(1).until(t), days(1).ago(t));
    // 1.5 days is 36 hours, so 1 March 10:15 becomes 2 March 22:15.
    EXPECT_EQ(days(1.5).since(t), Time::utc(2014, 3, 2, 22, 15, 30, 250'000'000));
    EXPECT_EQ(hours(2).since(t), t + 7200.0);
    EXPECT_EQ(Duration(0, {}).since(t), t);
    // From 29 April 2016, minus one year and two months reaches 28 February 2015 in either order,
    // because 29 February 2015 does not exist.
    EXPECT_EQ((years(1) + months(2)).ago(Time::utc(2016, 4, 29)), Time::utc(2015, 2, 28));
}

TEST(Duration, AgoWithoutArgumentStartsNow)
{
    // Called without an argument, ago and from_now start from the clock set here, which is read as
    // local time.
    Time::set_clock([] { return Time::local(2014, 3, 1, 10).nanoseconds_since_epoch(); });
    EXPECT_EQ(days(1).ago(), Time::local(2014, 2, 28, 10));
    EXPECT_EQ(hours(1).from_now(), Time::local(2014, 3, 1, 11));
    Time::set_clock({});
}

TEST(Duration, AfterAndBeforeMoveByTheValueInSeconds)
{
    Time t = Time::utc(2014, 3, 1, 10);
    // after and before use the value in seconds, never the calendar.
    EXPECT_EQ(days(1).after(t), t + 86400.0);
    EXPECT_EQ(days(1).before(t), t - 86400.0);
    EXPECT_EQ(days(1.5).after(t), t + 129600.0);
}

TEST(Duration, MovesADate)
{
    Date jan31(2014, 1, 31);
    // On a Date, since keeps a Date when the parts are calendar units, and gives a Time once a
    // seconds part is present.
    DateOrTime month_on = months(1).since(jan31);
    ASSERT_TRUE(std::holds_alternative<Date>(month_on));
    EXPECT_EQ(std::get<Date>(month_on), Date(2014, 2, 28));
    DateOrTime hour_on = hours(1).since(jan31);
    ASSERT_TRUE(std::holds_alternative<Time>(hour_on));
    EXPECT_EQ(std::get<Time>(hour_on), Time::utc(2014, 1, 31, 1));
    DateOrTime back = weeks(2).ago(Date(2014, 3, 5));
    EXPECT_EQ(std::get<Date>(back), Date(2014, 2, 19));
}

TEST(Duration, InspectNamesTheAmountsPerUnit)
{
    // Amounts are summed per unit and listed years, months, days, seconds, whatever the order of
    // addition. Two items are joined with "and", and three with commas and a final ", and". An
    // amount of one is singular, a float amount keeps "1.0", and a zero total reads "0 seconds".
    const std::pair<Duration, const char*> cases[] = {
        {hours(2), "7200 seconds"},
        {days(1) + hours(1), "1 day and 3600 seconds"},
        {weeks(1), "7 days"},
        {years(1) + months(2) + days(3), "1 year, 2 months, and 3 days"},
        {days(1.5), "1.5 days"},
        {days(1) - days(1), "0 seconds"},
        {seconds(0), "0 seconds"},
        {seconds(1), "1 second"},
        {days(1) + hours(2) + days(1), "2 days and 7200 seconds"},
        {Duration(0, {{Unit::days, 1.0}}), "1.0 day"},
        {months(1) + years(-2), "-2 years and 1 month"},
    };
    for (const auto& [d, text] : cases)
        EXPECT_EQ(d.inspect(), text);
}
