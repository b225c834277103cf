/*
 * Tests Number, which holds either a 64-bit integer or a double. Arithmetic stays integral while
 * both sides are integers and switches to double on overflow. Integer division floors, and
 * division by zero throws std::domain_error. The NumericTime free functions take plain seconds and
 * a Time, or the clock's current time when the Time is left out.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "lib/support/time/Number.h"
#include "lib/support/time/NumericTime.h"

using namespace qw::support;
using qw::runtime::Time;

TEST(Number, TextShowsIntegerOrFloat)
{
    // Floats always show a decimal point. Magnitudes of 1e16 or more and below 1e-4 use an
    // exponent with at least two digits, and otherwise the shortest digits that read back the same
    // double are printed.
    const std::pair<Number, const char*> cases[] = {
        {86400, "86400"},         {-3, "-3"},          {1.5, "1.5"},       {31557600.0, "31557600.0"},
        {0.0, "0.0"},             {1e16, "1.0e+16"},   {1e15, "1000000000000000.0"},
        {0.0001, "0.0001"},       {0.00001, "1.0e-05"}, {-2.5e-7, "-2.5e-07"}, {0.1 + 0.2, "0.30000000000000004"},
    };
    for (auto [n, text] : cases)
        EXPECT_EQ(n.to_s(), text);
}

TEST(Number, MixedArithmeticAndComparison)
{
    EXPECT_TRUE((Number(2) * Number(3)).is_integer());
    EXPECT_TRUE((Number(2) * Number(1.5)).is_float());
    EXPECT_EQ(Number(7) / Number(2), 3);
    // Integer division floors, so -7 / 2 gives -4 rather than -3.
    EXPECT_EQ(Number(-7) / Number(2), -4);
    EXPECT_EQ(Number(7) / Number(2.0), 3.5);
    EXPECT_THROW(Number(1) / Number(0), std::domain_error);
    EXPECT_EQ(Number(1), Number(1.0));
    EXPECT_LT(Number(1), Number(1.5));
    EXPECT_GT(Number(2), Number(1.5));
    // Mixed comparison orders INT64_MAX below 1e19 correctly.
    EXPECT_LT(Number(INT64_MAX), Number(1e19));
    // Integer overflow falls over to floating point instead of wrapping.
    Number big = Number(INT64_MAX) + Number(1);
    EXPECT_TRUE(big.is_float());
    EXPECT_GT(big, Number(INT64_MAX - 1));
    // to_i truncates toward zero.
    EXPECT_EQ(Number(-2.7).to_i(), -2);
}

TEST(NumericTime, PlainSecondsOnATime)
{
    Time d = Time::utc(2026, 3, 1, 12);
    EXPECT_EQ(after(86400, d), Time::utc(2026, 3, 2, 12));
    EXPECT_EQ(before(86400, d), Time::utc(2026, 2, 28, 12));
    EXPECT_EQ(after(-60, d), Time::utc(2026, 3, 1, 11, 59));
    // A quarter second lands as 250,000,000 nanoseconds.
    EXPECT_EQ(after(0.25, d), Time::utc(2026, 3, 1, 12, 0, 0, 250'000'000));
    EXPECT_EQ(ago(30, d), Time::utc(2026, 3, 1, 11, 59, 30));
    EXPECT_EQ(until(30, d), ago(30, d));
    EXPECT_EQ(since(30, d), Time::utc(2026, 3, 1, 12, 0, 30));
    EXPECT_EQ(nsdate(0).nanoseconds_since_epoch(), 0);
    // nsdate reads seconds since the epoch: 1.5 becomes 1,500,000,000 nanoseconds.
    EXPECT_EQ(nsdate(1.5).nanoseconds_since_epoch(), 1'500'000'000);

    Time::set_clock([d] { return d.nanoseconds_since_epoch(); });
    // hence with a negative count moves back from now.
    EXPECT_EQ(hence(-1), d - 1.0);
    EXPECT_EQ(ago(60), d - 60.0);
    EXPECT_EQ(from_now(60), d + 60.0);
    Time::set_clock({});
}
