/*
 * Tests the date text functions on local times in the fixture's zone, around its spring and fall
 * changes. Stamps are written with the time's local offset and read back as local times. A wall
 * time in the spring gap moves forward, and one in the repeated fall hour resolves to its first
 * occurrence with the daylight offset. Building times from components follows the same rules.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/TwoZoneTest.h"
#include "lib/conveniences/DateText.h"

using namespace qw::conveniences;
using qw::runtime::Symbol;
using qw::runtime::Time;

namespace {

using LocalDateText = qw::testing::TwoZoneTest;

// Pads to two digits to build expected stamps: 5 gives "05".
std::string two(int v)
{
    return (v < 10 ? "0" : "") + std::to_string(v);
}

} // namespace

TEST_F(LocalDateText, DayTextAndStampAreLocal)
{
    Time evening = Time::local(2026, 1, 5, 23, 30, 15, 250'000'000);
    EXPECT_EQ(string_with_format(evening, Symbol("ymd")), "2026-01-05");
    EXPECT_EQ(string_with_format(evening, Symbol("iso8601")), "2026-01-05 23:30:15.250");
    // The UTC copy of the evening still formats as Jan 5.
    EXPECT_EQ(string_with_format(evening.utc(), Symbol("ymd")), "2026-01-05");
    // Just after local midnight it is still the day before in UTC, in both zones.
    Time early = Time::local(2026, 1, 6, 0, 30);
    EXPECT_EQ(string_with_format(early, Symbol("ymd")), "2026-01-06");
    // A UTC zone option formats the same instant as the previous day.
    EXPECT_EQ(string_with_format(early, Symbol("ymd"), {std::nullopt, qw::platform::TimeZone::utc()}), "2026-01-05");
    EXPECT_EQ(string_with_format(early, "d"), "6");
    // Parsing a date gives local midnight, not UTC midnight.
    EXPECT_EQ(date_with_format("2026-01-06", Symbol("ymd")), Time::local(2026, 1, 6));
}

TEST_F(LocalDateText, StampsRoundTripThroughChangeNights)
{
    for (bool spring : {true, false}) {
        int month = spring ? zone->spring_month : zone->fall_month;
        int day = spring ? zone->spring_day : zone->fall_day;
        SCOPED_TRACE(std::string(spring ? "spring " : "fall ") + std::to_string(month) + "/" + std::to_string(day));
        Time start = Time::local(2026, month, day, 0, 0);
        // Every quarter of an hour of elapsed time through the night.
        for (int i = 0; i < 6 * 4; ++i) {
            // 24 steps of 900 s cover six hours from midnight. The extra 0.125 s shows as .125,
            // and the seconds field stays 00.
            Time t = start + (i * 900.0 + 0.125);
            std::string stamp = string_with_format(t, Symbol("iso8601"));
            // Hour and minute come from the time itself, so skipped or repeated wall hours are
            // expected exactly as the clock shows them.
            std::string expected = "2026-" + two(month) + "-" + two(day) + " " + two(t.hour()) + ":" + two(t.min())
                + ":00.125";
            EXPECT_EQ(stamp, expected);
            auto back = date_with_format(stamp, Symbol("iso8601"));
            ASSERT_TRUE(back.has_value()) << stamp;
            // The repeated hour reads back at its first occurrence, an hour earlier.
            bool second_occurrence = !spring && t.utc_offset() == zone->standard_offset && t.hour() == 2;
            EXPECT_EQ(*back, second_occurrence ? t - 3600.0 : t) << stamp;
            EXPECT_EQ(back->utc_offset(), second_occurrence ? zone->daylight_offset : t.utc_offset()) << stamp;
        }
    }
}

TEST_F(LocalDateText, AStampInTheGapMovesForward)
{
    std::string day = "2026-" + two(zone->spring_month) + "-" + two(zone->spring_day);
    auto read = date_with_format(day + " 02:30:00.000", Symbol("iso8601"));
    ASSERT_TRUE(read.has_value());
    // 02:30 does not exist on the spring change day, so reading it gives 03:30 with the daylight
    // offset.
    EXPECT_EQ(string_with_format(*read, Symbol("iso8601")), day + " 03:30:00.000");
    EXPECT_EQ(read->utc_offset(), zone->daylight_offset);
}

TEST_F(LocalDateText, ComponentsFormLocalDates)
{
    EXPECT_EQ(from_components({{"year", 2015}, {"month", 1}, {"day", 5}, {"hour", 23}, {"minute", 30}}),
              Time::local(2015, 1, 5, 23, 30));
    auto gap = from_components(
        {{"year", 2026}, {"month", zone->spring_month}, {"day", zone->spring_day}, {"hour", 2}, {"minute", 30}});
    ASSERT_TRUE(gap.has_value());
    // Components in the spring gap move forward to 03:30 as well.
    EXPECT_EQ(gap->hour(), 3);
    EXPECT_EQ(gap->min(), 30);
    auto repeated = from_components(
        {{"year", 2026}, {"month", zone->fall_month}, {"day", zone->fall_day}, {"hour", 2}, {"minute", 30}});
    ASSERT_TRUE(repeated.has_value());
    // The repeated 02:30 resolves to its first occurrence, which still has the daylight offset.
    EXPECT_EQ(repeated->utc_offset(), zone->daylight_offset);
}
