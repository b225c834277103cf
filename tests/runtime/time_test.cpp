/*
 * Tests Time. It covers building a time from UTC, local or fixed-offset fields, accessors down to
 * nanoseconds, and how out-of-range fields carry over or are rejected. It also covers strftime
 * directives and week numbers, zone conversions, floating-second timestamps, arithmetic, comparing
 * and hashing by instant, and the replaceable clock behind now. Invalid fields, offsets and
 * instants raise std::out_of_range. Results in local time assume TZ=UTC.
 */
#include "runtime/Time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_set>

using qw::runtime::Time;

// These tests run under TZ=UTC.

TEST(Time, UtcFieldsKeepNanoseconds)
{
    const Time t = Time::utc(2015, 1, 5, 13, 45, 7, 123456789);
    EXPECT_EQ(t.year(), 2015);
    EXPECT_EQ(t.month(), 1);
    EXPECT_EQ(t.day(), 5);
    EXPECT_EQ(t.hour(), 13);
    EXPECT_EQ(t.min(), 45);
    EXPECT_EQ(t.sec(), 7);
    // usec truncates 123456789 ns to 123456. wday counts from Sunday as 0, so Monday is 1, and
    // yday counts from 1.
    EXPECT_EQ(t.usec(), 123456);
    EXPECT_EQ(t.nsec(), 123456789);
    EXPECT_EQ(t.wday(), 1);
    EXPECT_EQ(t.yday(), 5);
    EXPECT_EQ(t.utc_offset(), 0);
    EXPECT_EQ(t.zone(), "UTC");
    EXPECT_TRUE(t.is_utc());
    EXPECT_FALSE(t.isdst());
    EXPECT_EQ(t.to_i(), 1420465507);
    EXPECT_EQ(t.nanoseconds_since_epoch(), 1420465507123456789);
}

TEST(Time, FieldsBefore1970RoundDown)
{
    const Time t = Time::utc(1969, 12, 31, 23, 59, 59, 500000000);
    // Half a second before the epoch: to_i floors -0.5 to -1 while nsec stays positive at
    // 500000000, so the instant is -1 s + 0.5 s.
    EXPECT_EQ(t.to_i(), -1);
    EXPECT_EQ(t.nsec(), 500000000);
    EXPECT_DOUBLE_EQ(t.to_f(), -0.5);
    EXPECT_EQ(t.strftime("%Y-%m-%d %H:%M:%S.%3N %s"), "1969-12-31 23:59:59.500 -1");
    EXPECT_EQ(t.wday(), 3);
    // The last day of 1969 is a Wednesday (3) and day 365 of a year that is not a leap year.
    EXPECT_EQ(t.yday(), 365);
}

TEST(Time, FieldsCarryOverAndRejectOutOfRange)
{
    // February 30, 2015 carries into March 2, hour 24 into the next day, and second 60 into the
    // next minute. February 29 is kept in the leap year 2016.
    EXPECT_EQ(Time::utc(2015, 2, 30), Time::utc(2015, 3, 2));
    EXPECT_EQ(Time::utc(2016, 2, 29).month(), 2);
    EXPECT_EQ(Time::utc(2015, 12, 31, 24), Time::utc(2016, 1, 1));
    EXPECT_EQ(Time::utc(2015, 6, 30, 23, 59, 60), Time::utc(2015, 7, 1));

    struct Bad {
        int month, day, hour, minute, second;
        std::int64_t nanosecond;
    };
    // Rejected cases: month 0 or 13, day 0 or 32, hours 25 and -1, hour 24 with a nonzero minute,
    // minute 60, second 61, and a nanosecond outside 0 to 999999999.
    const Bad cases[] = {{0, 1, 0, 0, 0, 0},  {13, 1, 0, 0, 0, 0},  {1, 0, 0, 0, 0, 0},
                         {1, 32, 0, 0, 0, 0}, {1, 1, 25, 0, 0, 0},  {1, 1, 24, 1, 0, 0},
                         {1, 1, -1, 0, 0, 0}, {1, 1, 0, 60, 0, 0},  {1, 1, 0, 0, 61, 0},
                         {1, 1, 0, 0, 0, -1}, {1, 1, 0, 0, 0, 1000000000}};
    for (const Bad& b : cases) {
        EXPECT_THROW(Time::utc(2015, b.month, b.day, b.hour, b.minute, b.second, b.nanosecond),
                     std::out_of_range)
            << b.month << "-" << b.day << " " << b.hour << ":" << b.minute << ":" << b.second;
    }
    // Years outside the supported span raise for both UTC and local construction.
    EXPECT_THROW(Time::utc(2300), std::out_of_range);
    EXPECT_THROW(Time::local(1600), std::out_of_range);
}

TEST(Time, StrftimeDirectives)
{
    const Time t = Time::utc(2015, 1, 5, 13, 45, 7, 123456789);
    const Time morning = Time::utc(2014, 3, 9, 0, 5, 3, 4000);
    struct Case {
        const Time& time;
        const char* format;
        const char* expected;
    };
    // %L gives milliseconds. %N defaults to 9 digits, and %12N pads past nanoseconds with zeros.
    // %l and %k pad with spaces. Flag ^ upcases, # swaps case, - drops padding, _ pads with
    // spaces, and a width such as 3 or 10 pads (zero-padded with 0). Unknown directives and a
    // trailing % stay as written. For morning, 4000 ns gives %N 000004000, %6N 000004, and %L 000.
    const Case cases[] = {
        {t, "%Y-%m-%d %H:%M:%S.%L", "2015-01-05 13:45:07.123"},
        {t, "%N", "123456789"},
        {t, "%3N|%6N|%9N|%12N", "123|123456|123456789|123456789000"},
        {morning, "%N|%6N|%L", "000004000|000004|000"},
        {t, "%z|%:z|%::z|%Z", "+0000|+00:00|+00:00:00|UTC"},
        {t, "%s", "1420465507"},
        {t, "%I %l %p %P", "01  1 PM pm"},
        {morning, "%I %l %p %P %k", "12 12 AM am  0"},
        {t, "%A %a %B %b %h", "Monday Mon January Jan Jan"},
        {t, "%^A %^b %#p %#B", "MONDAY JAN pm JANUARY"},
        {morning, "%e|%-d|%_m|%-m/%-d|%3d|%-H", " 9|9| 3|3/9|009|0"},
        {t, "%j %u %w %y %C", "005 1 1 15 20"},
        {t, "%F %T %R %D", "2015-01-05 13:45:07 13:45 01/05/15"},
        {t, "%c", "Mon Jan  5 13:45:07 2015"},
        {t, "%10A|%-10A|%010Y", "    Monday|Monday|0000002015"},
        {t, "100%% %n%t", "100% \n\t"},
        {t, "%Q %5 %:y %", "%Q %5 %:y %"},
        {t, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.time.strftime(c.format), c.expected) << c.format;
}

TEST(Time, StrftimeWeekNumbers)
{
    struct Case {
        int year, month, day;
        const char* expected; // %G-W%V %U %W
    };
    // 2014-12-29 falls in ISO week 1 of 2015, and 2016-01-01 in week 53 of 2015. %U counts weeks
    // starting on Sunday and %W weeks starting on Monday, with days before the first such day in
    // week 00.
    const Case cases[] = {
        {2014, 12, 29, "2015-W01 52 52"}, {2016, 1, 1, "2015-W53 00 00"}, {2021, 1, 3, "2020-W53 01 00"},
        {2026, 1, 1, "2026-W01 00 00"},   {2026, 12, 31, "2026-W53 52 52"}, {2027, 1, 1, "2026-W53 00 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Time::utc(c.year, c.month, c.day).strftime("%G-W%V %U %W"), c.expected)
            << c.year << "-" << c.month << "-" << c.day;
}

TEST(Time, FixedOffsetReadsItsOwnFields)
{
    // 19800 s is +5:30. Fields read in that offset, there is no zone name (so %Z is empty), and
    // 13:45 converted to UTC is 08:15.
    const Time t = Time::with_offset(19800, 2015, 1, 5, 13, 45);
    EXPECT_EQ(t.kind(), Time::Kind::Offset);
    EXPECT_EQ(t.utc_offset(), 19800);
    EXPECT_EQ(t.hour(), 13);
    EXPECT_EQ(t.zone(), std::nullopt);
    EXPECT_EQ(t.strftime("%z %:z [%Z]"), "+0530 +05:30 []");
    EXPECT_EQ(t.utc().strftime("%H:%M"), "08:15");

    const Time west = Time::utc(2015, 1, 5, 2).getlocal(-(3 * 3600 + 30 * 60));
    // 02:00 UTC at -3:30 is 22:30 on the previous day, and it is still the same instant.
    EXPECT_EQ(west.strftime("%Y-%m-%d %H:%M %z %:z"), "2015-01-04 22:30 -0330 -03:30");
    EXPECT_EQ(west, Time::utc(2015, 1, 5, 2));

    // An offset of a full day, either sign, is rejected.
    EXPECT_THROW(Time::with_offset(86400, 2015), std::out_of_range);
    EXPECT_THROW(Time::utc(2015).getlocal(-86400), std::out_of_range);
}

TEST(Time, ConversionsKeepTheInstant)
{
    const Time t = Time::utc(2015, 1, 5, 13, 45, 7, 5);
    const Time local = t.localtime();
    EXPECT_TRUE(local.is_local());
    // localtime keeps the instant. Under TZ=UTC the local zone is named UTC.
    EXPECT_EQ(local, t);
    EXPECT_EQ(local.zone(), "UTC"); // TZ=UTC
    EXPECT_EQ(local.utc().kind(), Time::Kind::Utc);
    EXPECT_EQ(t.getlocal(3600).hour(), 14);
    // getlocal shifts the hour to 14 but keeps the 5 ns.
    EXPECT_EQ(t.getlocal(3600).nsec(), 5);
    EXPECT_EQ(Time::local(2015, 1, 5, 13, 45, 7, 5), t);
}

TEST(Time, FloatingSecondsReadToTheMicrosecond)
{
    // Float seconds are read to the microsecond: 0.3 becomes 300000000 ns and -0.25 becomes
    // -250000000 ns. A to_f of 7.9999996 s rounds up to the next whole second. Infinity and 1e30
    // are rejected, and results are local.
    EXPECT_EQ(Time::at(0.3).nsec(), 300000000);
    EXPECT_EQ(Time::at(-0.25).nanoseconds_since_epoch(), -250000000);
    const Time stamp = Time::at(1420465507.123);
    EXPECT_EQ(stamp.to_i(), 1420465507);
    EXPECT_EQ(stamp.nsec(), 123000000);
    EXPECT_EQ(stamp.strftime("%L"), "123");
    EXPECT_TRUE(stamp.is_local());
    const Time t = Time::utc(2015, 1, 5, 13, 45, 7, 250000000);
    EXPECT_EQ(Time::at(t.to_f()), t);
    EXPECT_EQ(Time::at(Time::utc(2015, 1, 5, 13, 45, 7, 999999600).to_f()), Time::utc(2015, 1, 5, 13, 45, 8));
    EXPECT_THROW(Time::at(1.0 / 0.0), std::out_of_range);
    EXPECT_THROW(Time::at(1e30), std::out_of_range);
}

TEST(Time, ArithmeticAndDifference)
{
    const Time t = Time::utc(2015, 1, 5, 13, 45, 7);
    // Adding 1.5 s carries into nanoseconds. Subtracting one nanosecond borrows from the second.
    // The result keeps the receiver's kind or offset.
    EXPECT_EQ(t + 1.5, Time::utc(2015, 1, 5, 13, 45, 8, 500000000));
    EXPECT_EQ(t - 86400.0, Time::utc(2015, 1, 4, 13, 45, 7));
    EXPECT_EQ(t.plus_nanoseconds(-1), Time::utc(2015, 1, 5, 13, 45, 6, 999999999));
    EXPECT_TRUE((t + 1.0).is_utc());
    EXPECT_EQ(t.getlocal(-7200).plus_seconds(60).utc_offset(), -7200);
    // Subtracting two times gives signed seconds as a double.
    EXPECT_DOUBLE_EQ((t + 0.25) - t, 0.25);
    EXPECT_DOUBLE_EQ(t - (t + 0.25), -0.25);
    // A small fraction survives a difference across centuries.
    const Time far = Time::utc(2200, 1, 1, 0, 0, 0, 500000000);
    // Four centuries are 12622780800 s, and the extra 0.5 s must survive within the tolerance of
    // EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(far - Time::utc(1800), 12622780800.5);
    // A result past the supported span raises.
    EXPECT_THROW(Time::utc(2262).plus_seconds(1e9), std::out_of_range);
}

TEST(Time, ComparesAndHashesByInstant)
{
    const Time a = Time::utc(2015, 1, 5, 12);
    const Time same = a.getlocal(3600);
    const Time later = a.plus_nanoseconds(1);
    EXPECT_EQ(a, same);
    EXPECT_EQ(a.hash(), same.hash());
    EXPECT_LT(a, later);
    EXPECT_GT(later, same);
    std::unordered_set<Time> set{a, same, later};
    // std::unordered_set uses Time's hash and equality, so a and same collapse into one element
    // next to later.
    EXPECT_EQ(set.size(), 2u);
}

TEST(Time, NowComesFromTheClockHook)
{
    // The clock hook answers nanoseconds since the epoch. Passing nullptr restores the real clock,
    // as the following now shows.
    Time::set_clock([] { return std::int64_t{1420465507123456789}; });
    const Time now = Time::now();
    Time::set_clock(nullptr);
    EXPECT_EQ(now, Time::utc(2015, 1, 5, 13, 45, 7, 123456789));
    EXPECT_TRUE(now.is_local());
    EXPECT_GT(Time::now().year(), 2020);
}
