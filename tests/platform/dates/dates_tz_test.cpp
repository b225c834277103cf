/*
 * Checks that dates follow the local wall clock under TZ set to Europe/Berlin or Australia/Sydney,
 * with each test taking its expected offsets and change days from the Zone that zone() picks by
 * the TZ variable. The fixture's SetUp stops a test before its body when TZ is anything else, or
 * when the local zone's July offset disagrees with that pick, so a wrong environment fails there
 * instead of as many mismatches. The tests compare the zone's offsets with the runtime's
 * localtime, step the Calendar across the two clock changes of 2026, and resolve skipped and
 * repeated wall times.
 */
#include "platform/dates/Calendar.h"
#include "platform/dates/DateFormatter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using qw::platform::Calendar;
using qw::platform::DateComponents;
using qw::platform::DateFormatter;
using qw::platform::TimeZone;
using qw::runtime::Time;

// Runs under TZ=Europe/Berlin and TZ=Australia/Sydney. Berlin moves its clocks forward on
// 2026-03-29 (02:00 → 03:00) and back on 2026-10-25 (03:00 → 02:00); Sydney moves them
// back on 2026-04-05 (03:00 → 02:00) and forward on 2026-10-04 (02:00 → 03:00).

namespace {

// Offsets are seconds east of UTC; gap_* is the day the clocks move forward and repeat_* the day
// they move back, so Berlin's gap comes in March and Sydney's in October.
struct Zone {
    std::string name;
    int standard;
    int daylight;
    int gap_month, gap_day;
    int repeat_month, repeat_day;
};

const Zone& zone()
{
    static const Zone berlin{"Europe/Berlin", 3600, 7200, 3, 29, 10, 25};
    static const Zone sydney{"Australia/Sydney", 36000, 39600, 10, 4, 4, 5};
    // Any TZ other than exactly Europe/Berlin, unset included, picks Sydney; SetUp is what rejects
    // other values.
    const char* tz = std::getenv("TZ");
    return tz && std::string(tz) == "Europe/Berlin" ? berlin : sydney;
}

// Pads to two digits: 3 gives "03", 29 gives "29".
std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// day_text(3, 29) gives "2026-03-29", the same text as strftime's %F.
std::string day_text(int month, int day) { return "2026-" + two(month) + "-" + two(day); }

class DatesInZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        ASSERT_TRUE(tz && (std::string(tz) == "Europe/Berlin" || std::string(tz) == "Australia/Sydney"))
            << "TZ must be Europe/Berlin or Australia/Sydney";
        const bool berlin = zone().name == "Europe/Berlin";
        // July 1 is summer in Berlin (7200) and winter in Sydney (36000), so this one offset tells
        // the two zones apart.
        ASSERT_EQ(TimeZone::local().offset_at(Time::utc(2026, 7, 1, 12)), berlin ? 7200 : 36000);
    }
};

} // namespace

TEST_F(DatesInZone, IcuAndTheRuntimeShareTheLocalZone)
{
    EXPECT_EQ(TimeZone::local().identifier(), zone().name);
    // Every hour across both changes of the year reads the same offset on both sides.
    for (const auto& [month, day] : {std::pair{zone().gap_month, zone().gap_day}, {zone().repeat_month, zone().repeat_day}}) {
        for (int hour = -12; hour < 36; ++hour) {
            // Hours -12 to 35 plus half an hour run from 12:30 UTC the day before to 11:30 UTC the
            // day after, which holds the change in both zones, and the extra half hour keeps every
            // sample off the instant of a change.
            const Time t = Time::utc(2026, month, day).plus_seconds(hour * 3600.0 + 1800);
            EXPECT_EQ(TimeZone::local().offset_at(t), t.localtime().utc_offset()) << t.utc().strftime("%F %T");
        }
    }
}

TEST_F(DatesInZone, CalendarDaysKeepTheWallClockAcrossChanges)
{
    using Unit = Calendar::Unit;
    const Zone& z = zone();
    const Calendar calendar;
    for (const auto& [month, day] : {std::pair{z.gap_month, z.gap_day}, {z.repeat_month, z.repeat_day}}) {
        // 10:00 on the day before the change; day - 1 stays valid because neither change falls on
        // the 1st.
        const Time before = Time::local(2026, month, day - 1, 10);
        const Time next = calendar.add(before, Unit::Day, 1);
        EXPECT_EQ(next.strftime("%F %T"), day_text(month, day) + " 10:00:00");
        const bool gap = month == z.gap_month;
        // The day with the gap lasts 23 hours and the day with the repeat 25.
        EXPECT_EQ(next - before, gap ? 23 * 3600.0 : 25 * 3600.0);
        // Elapsed hours do not keep the wall clock.
        EXPECT_EQ(calendar.add(before, Unit::Hour, 24).strftime("%H:%M"), gap ? "11:00" : "09:00");
        // Stepping back one day lands exactly on the starting instant again.
        EXPECT_EQ(calendar.add(next, Unit::Day, -1), before);
    }
    // A month step keeps the wall clock too, into the other season.
    EXPECT_EQ(calendar.add(Time::local(2026, 1, 15, 10), Unit::Month, 6).strftime("%F %T"), "2026-07-15 10:00:00");
}

TEST_F(DatesInZone, WallTimesInGapsAndOverlapsFollowOneRule)
{
    using Unit = Calendar::Unit;
    const Zone& z = zone();
    const Calendar calendar;

    // Skipped: 02:30 moves forward by the gap to 03:30, the same in every road there.
    const Time skipped = Time::local(2026, z.gap_month, z.gap_day, 2, 30);
    // 02:30 on the gap day does not exist, and Time::local resolves it one hour forward.
    EXPECT_EQ(skipped.strftime("%F %T"), day_text(z.gap_month, z.gap_day) + " 03:30:00");
    DateComponents c;
    c.year = 2026;
    c.month = z.gap_month;
    c.day = z.gap_day;
    c.hour = 2;
    c.minute = 30;
    EXPECT_EQ(calendar.date_from(c), skipped);
    EXPECT_EQ(calendar.add(Time::local(2026, z.gap_month, z.gap_day - 1, 2, 30), Unit::Day, 1), skipped);
    // The quoted space is literal text in the pattern.
    const DateFormatter stamp = DateFormatter::with_pattern("yyyy-MM-dd' 'HH:mm:ss.SSS");
    EXPECT_EQ(stamp.parse(day_text(z.gap_month, z.gap_day) + " 02:30:00.000"), skipped);

    // Repeated: 02:30 takes its first occurrence, still in daylight-saving time.
    const Time repeated = Time::local(2026, z.repeat_month, z.repeat_day, 2, 30);
    // The first 02:30 still carries the daylight offset: 7200 in Berlin, 39600 in Sydney.
    EXPECT_EQ(repeated.utc_offset(), z.daylight);
    // c keeps the year, hour and minute from the gap case, so only the month and day change.
    c.month = z.repeat_month;
    c.day = z.repeat_day;
    EXPECT_EQ(calendar.date_from(c), repeated);
    EXPECT_EQ(calendar.add(Time::local(2026, z.repeat_month, z.repeat_day + 1, 2, 30), Unit::Day, -1), repeated);
    EXPECT_EQ(stamp.parse(day_text(z.repeat_month, z.repeat_day) + " 02:30:00.000"), repeated);
    // The second 02:30 reads the same and is one hour later.
    EXPECT_EQ(stamp.format(repeated + 3600.0), day_text(z.repeat_month, z.repeat_day) + " 02:30:00.000");
    EXPECT_EQ(calendar.components(repeated + 3600.0).hour, 2);
}

TEST_F(DatesInZone, StartOfDayIsLocalMidnight)
{
    const Zone& z = zone();
    const Calendar calendar;
    for (const auto& [month, day] : {std::pair{z.gap_month, z.gap_day}, {z.repeat_month, z.repeat_day}}) {
        const Time evening = Time::local(2026, month, day, 20, 15);
        const Time midnight = calendar.start_of_day(evening);
        // Neither change happens at midnight, so 00:00 exists on both days.
        EXPECT_EQ(midnight.strftime("%F %T"), day_text(month, day) + " 00:00:00");
        EXPECT_EQ(midnight, Time::local(2026, month, day));
        EXPECT_TRUE(midnight.is_local());
    }
}

TEST_F(DatesInZone, DayTextsAreLocal)
{
    // 2026-01-05 22:30 UTC is the 5th in Berlin and already the 6th in Sydney.
    const bool berlin = zone().name == "Europe/Berlin";
    // 22:30 UTC is 23:30 on the 5th in Berlin (+1) and 09:30 on the 6th in Sydney (+11).
    const Time t = Time::utc(2026, 1, 5, 22, 30);
    EXPECT_EQ(DateFormatter::with_pattern("yyyy-MM-dd").format(t), berlin ? "2026-01-05" : "2026-01-06");
    // An explicit UTC zone gives the 5th whatever TZ is.
    EXPECT_EQ(DateFormatter::with_pattern("yyyy-MM-dd", qw::platform::Locale::current(), TimeZone::utc()).format(t),
              "2026-01-05");
    EXPECT_EQ(DateFormatter::with_template("d").format(t), berlin ? "5" : "6");
    const auto day = DateFormatter::with_pattern("yyyy-MM-dd").parse("2026-01-06");
    // parse returns an optional, which must hold a value before it is dereferenced.
    ASSERT_TRUE(day);
    EXPECT_EQ(*day, Time::local(2026, 1, 6));
    // Local midnight on January 6 is winter time in Berlin (3600) and summer time in Sydney
    // (39600).
    EXPECT_EQ(day->utc_offset(), berlin ? 3600 : 39600);
}
