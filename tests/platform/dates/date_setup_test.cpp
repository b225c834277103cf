#include "platform/dates/DateSetup.h"
#include "platform/dates/Locale.h"
#include "platform/dates/TimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>

using qw::platform::Locale;
using qw::platform::TimeZone;
using qw::runtime::Time;

// These tests run under TZ=UTC and put it back when they are done.

namespace {

class DateSetup : public ::testing::Test {
protected:
    void TearDown() override
    {
        setenv("TZ", "UTC", 1);
        qw::platform::setup_dates();
    }
};

} // namespace

TEST_F(DateSetup, OneZoneForIcuAndTheCLibrary)
{
    struct Case {
        const char* tz;
        const char* expected;
        int july_offset;
    };
    const Case cases[] = {
        {"Europe/Berlin", "Europe/Berlin", 7200},
        {":Australia/Sydney", "Australia/Sydney", 36000},
        {"/usr/share/zoneinfo/America/New_York", "America/New_York", -14400},
        // A rule text that ICU cannot read: both fall back to UTC.
        {"CET-1CEST,M3.5.0,M10.5.0/3", "UTC", 0},
    };
    const Time july = Time::utc(2026, 7, 1, 12);
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        EXPECT_EQ(qw::platform::setup_dates(), c.expected) << c.tz;
        EXPECT_EQ(TimeZone::local().identifier(), c.expected) << c.tz;
        EXPECT_EQ(TimeZone::local().offset_at(july), c.july_offset) << c.tz;
        EXPECT_EQ(july.localtime().utc_offset(), c.july_offset) << c.tz;
    }
    EXPECT_EQ(Locale::current().identifier(), "en_US");
}
