/*
 * Checks how Time handles local time under two real zones, one in each hemisphere, chosen by the
 * TZ environment variable. zone() reads TZ and returns that zone's offsets, abbreviations and
 * transition nights. Every test takes its expectations from that table, so the same assertions
 * serve both zones. SetUp runs before each test and stops it unless TZ names one of the two zones
 * and the library's midyear offset agrees. The cases cover seasonal offsets and names, a skipped
 * hour, a repeated hour, and the local calendar day of a UTC instant.
 */
#include "runtime/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using qw::runtime::Time;

// Runs under TZ=Europe/Berlin and TZ=Australia/Sydney. Berlin moves its clocks forward on
// 2026-03-29 (02:00 → 03:00) and back on 2026-10-25 (03:00 → 02:00); Sydney moves them
// back on 2026-04-05 (03:00 → 02:00) and forward on 2026-10-04 (02:00 → 03:00).

namespace {

// One row of expected facts per zone; months and days are one-based, in the form passed to
// Time::local.
struct Zone {
    std::string name;
    int standard;      // offset in seconds
    int daylight;      // offset in seconds
    const char* standard_abbreviation;
    const char* daylight_abbreviation;
    int gap_month, gap_day;     // night on which 02:00-03:00 is skipped
    // The day after the repeat day must fall in the same month, because the 25-hour check adds one
    // to the day number.
    int repeat_month, repeat_day; // night on which 02:00-03:00 happens twice
};

const Zone& zone()
{
    // Function-local statics are built once on first use and returned by reference, so callers may
    // keep the reference for the whole test.
    static const Zone berlin{"Europe/Berlin", 3600, 7200, "CET", "CEST", 3, 29, 10, 25};
    static const Zone sydney{"Australia/Sydney", 36000, 39600, "AEST", "AEDT", 10, 4, 4, 5};
    const char* tz = std::getenv("TZ");
    const std::string name = tz ? tz : "";
    // Any TZ other than the Berlin name, including an unset TZ, selects Sydney; SetUp is what
    // rejects other values.
    return name == "Europe/Berlin" ? berlin : sydney;
}

class TimeInZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // An ASSERT in SetUp skips the test body. A run under the wrong TZ therefore fails with
        // this message instead of with a chain of offset mismatches.
        ASSERT_TRUE(tz && (std::string(tz) == "Europe/Berlin" || std::string(tz) == "Australia/Sydney"))
            << "TZ must be Europe/Berlin or Australia/Sydney";
        // Midsummer in Berlin is midwinter in Sydney.
        const Time july = Time::utc(2026, 7, 1, 12).localtime();
        const bool berlin = zone().name == "Europe/Berlin";
        // Confirms the zone rules are in effect: midday UTC at midyear must carry the summer
        // offset of 7200 in Berlin and the winter offset of 36000 in Sydney.
        ASSERT_EQ(july.utc_offset(), berlin ? 7200 : 36000);
    }
};

} // namespace

TEST_F(TimeInZone, OffsetsAndNamesFollowTheSeason)
{
    const Zone& z = zone();
    const bool berlin = z.name == "Europe/Berlin";
    const Time january = Time::local(2026, 1, 15, 12);
    const Time july = Time::local(2026, 7, 15, 12);
    // The seasons are swapped by hemisphere, so the same two instants play summer and winter in
    // opposite roles.
    const Time& summer = berlin ? july : january;
    const Time& winter = berlin ? january : july;
    EXPECT_EQ(summer.utc_offset(), z.daylight);
    EXPECT_TRUE(summer.isdst());
    EXPECT_EQ(summer.zone(), z.daylight_abbreviation);
    EXPECT_EQ(winter.utc_offset(), z.standard);
    EXPECT_FALSE(winter.isdst());
    EXPECT_EQ(winter.zone(), z.standard_abbreviation);
    EXPECT_EQ(winter.hour(), 12);
    // Local noon minus the standard offset, with 24 added first to keep the value non-negative:
    // Berlin gives 36 - 1 = 35, and 35 % 24 = 11; Sydney gives 36 - 10 = 26, and 26 % 24 = 2.
    EXPECT_EQ(winter.utc().hour(), (36 - z.standard / 3600) % 24);
    // %z prints the offset as +hhmm and %:z as +hh:mm. The summer offset is two hours east of UTC
    // in Berlin and eleven in Sydney.
    EXPECT_EQ(summer.strftime("%H:%M %Z %z %:z"),
              std::string("12:00 ") + z.daylight_abbreviation + (berlin ? " +0200 +02:00" : " +1100 +11:00"));
}

TEST_F(TimeInZone, SkippedWallTimeMovesForwardByTheGap)
{
    const Zone& z = zone();
    // The last argument is nanoseconds, as %N shows. 02:30:15 does not exist on this night, so the
    // wall time is pushed forward by the one-hour gap to 03:30:15 in daylight time.
    const Time t = Time::local(2026, z.gap_month, z.gap_day, 2, 30, 15, 5);
    EXPECT_EQ(t.strftime("%Y-%m-%d %H:%M:%S.%N %Z"),
              "2026-" + std::string(z.gap_month < 10 ? "0" : "") + std::to_string(z.gap_month) + "-"
                  + (z.gap_day < 10 ? "0" : "") + std::to_string(z.gap_day) + " 03:30:15.000000005 "
                  + z.daylight_abbreviation);
    EXPECT_EQ(t.utc_offset(), z.daylight);
    // Just before the gap the clock reads 01:59:59; one second later it reads 03:00:00.
    const Time before = Time::local(2026, z.gap_month, z.gap_day, 1, 59, 59);
    // Adding seconds moves along real time, so one second after the last reading before the gap
    // lands on the first reading after it.
    EXPECT_EQ((before + 1.0).strftime("%H:%M:%S"), "03:00:00");
    EXPECT_EQ(Time::local(2026, z.gap_month, z.gap_day, 3) - before, 1.0);
    // From 01:59:59, one real second reaches 03:00:00. Another 30 min 15 s (1815 s) and 5 ns then
    // reach the adjusted time: 1 + 1815 + 0.000000005 = 1816.000000005.
    EXPECT_EQ(t - before, 1816.000000005);
}

TEST_F(TimeInZone, RepeatedWallTimeTakesTheFirstOccurrence)
{
    const Zone& z = zone();
    // 02:30 happens twice on this night; local() picks the earlier instant, which is still in
    // daylight time.
    const Time first = Time::local(2026, z.repeat_month, z.repeat_day, 2, 30);
    EXPECT_EQ(first.utc_offset(), z.daylight);
    EXPECT_TRUE(first.isdst());
    // One real hour later the clock has fallen back, so it reads 02:30 again, now with the
    // standard offset.
    const Time second = first + 3600.0;
    EXPECT_EQ(second.strftime("%H:%M"), "02:30");
    EXPECT_EQ(second.utc_offset(), z.standard);
    EXPECT_EQ(second.zone(), z.standard_abbreviation);
    // A day of 25 hours.
    EXPECT_EQ(Time::local(2026, z.repeat_month, z.repeat_day + 1) - Time::local(2026, z.repeat_month, z.repeat_day),
              25 * 3600.0);
}

TEST_F(TimeInZone, DayTextDependsOnTheZone)
{
    // 2026-01-05 23:30 UTC is already the 6th in both zones; 2026-01-05 22:30 UTC is the 5th
    // only in Berlin.
    const bool berlin = zone().name == "Europe/Berlin";
    // In this month Berlin is one hour ahead of UTC and Sydney eleven hours ahead. 23:30 UTC is
    // therefore 00:30 of the next day in Berlin and 10:30 of the next day in Sydney.
    EXPECT_EQ(Time::utc(2026, 1, 5, 23, 30).localtime().strftime("%F"), "2026-01-06");
    // 22:30 UTC is 23:30 of the same day in Berlin, but 09:30 of the next day in Sydney.
    EXPECT_EQ(Time::utc(2026, 1, 5, 22, 30).localtime().strftime("%F"), berlin ? "2026-01-05" : "2026-01-06");
    // Without localtime() the value stays in UTC, so both zones print the UTC day.
    EXPECT_EQ(Time::utc(2026, 1, 5, 22, 30).strftime("%F"), "2026-01-05");
    // to_f gives epoch seconds and Time::at turns them back into a local time, so a local midnight
    // survives the round trip.
    EXPECT_EQ(Time::at(Time::local(2026, 1, 5).to_f()).strftime("%F %T"), "2026-01-05 00:00:00");
}
