/*
 * Tests the numeric unit helpers that turn counts into seconds and seconds back into units, and
 * the Duration type beside them, including how durations move times. Months count as 30 days, so
 * 1.5 months is 3888000 seconds. years() multiplies by 365 days, so 1.5 years is 47304000 seconds.
 * in_years divides by 365.25 days, so 31557600 seconds is one year and 31536000 is a little under
 * one.
 */
#include <gtest/gtest.h>

#include "lib/conveniences/NumericUnits.h"
#include "lib/support/time/Duration.h"
#include "lib/support/time/NumericTime.h"

using namespace qw::conveniences;
using qw::runtime::Time;

TEST(NumericUnits, PlainNumbersOfSeconds)
{
    struct Case {
        const char* name;
        Number got;
        Number expected;
    };
    const Case cases[] = {
        {"10.milliseconds", milliseconds(10), 0.01},
        {"200.milliseconds", milliseconds(200), 0.2},
        {"1500.in_milliseconds", in_milliseconds(1500), 1500000},
        {"5.sec", sec(5), 5},
        {"5.mins", mins(5), 300},
        {"1.5.months", months(1.5), 3888000.0},
        {"1.5.years", years(1.5), 47304000.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.name;
        // Whether the result is whole must also match: 10 milliseconds gives a fraction, while 5
        // minutes stays whole.
        EXPECT_EQ(c.got.is_integer(), c.expected.is_integer()) << c.name;
    }
    EXPECT_EQ(milliseconds(10).to_s(), "0.01");
}

TEST(NumericUnits, ConversionsDivideByTheUnitInSeconds)
{
    EXPECT_DOUBLE_EQ(in_minutes(90), 1.5);
    EXPECT_DOUBLE_EQ(in_hours(5400), 1.5);
    EXPECT_DOUBLE_EQ(in_days(129600), 1.5);
    EXPECT_DOUBLE_EQ(in_weeks(907200), 1.5);
    EXPECT_DOUBLE_EQ(in_months(2592000), 1.0);
    EXPECT_DOUBLE_EQ(in_years(31557600), 1.0);
    EXPECT_LT(in_years(31536000), 1.0);
    // 31536000 / 31557600 is about 0.99932.
    EXPECT_NEAR(in_years(31536000), 0.9993, 0.0001);
    EXPECT_EQ(in_seconds(7), 7);
}

TEST(NumericUnits, IntegerMonthsAndYearsStayDurations)
{
    qw::support::Duration two_months = qw::support::months(2);
    // An integral month count stays a Duration counted in months rather than becoming seconds.
    EXPECT_EQ(two_months.parts().front().unit, qw::support::Duration::Unit::months);
    // A duration times a number, or after a number, is a plain number of seconds.
    EXPECT_EQ(qw::support::days(1) * 30, 2592000);
    EXPECT_EQ(0 + qw::support::days(2), 172800);
}

TEST(NumericUnits, OffsetsOnTimesAreElapsedSeconds)
{
    Time d = Time::utc(2026, 3, 1, 12);
    EXPECT_EQ(qw::support::days(1).after(d), d + 86400.0);
    EXPECT_EQ(qw::support::days(1).before(d), d - 86400.0);
    EXPECT_EQ(qw::support::nsdate(0), Time::from_nanoseconds(0));
    // The clock is pinned to d, so hence(-1) is exactly one second before it. Resetting it with an
    // empty function afterwards puts later tests back on the normal clock.
    Time::set_clock([d] { return d.nanoseconds_since_epoch(); });
    EXPECT_EQ(qw::support::hence(-1), d - 1.0);
    Time::set_clock({});
}
