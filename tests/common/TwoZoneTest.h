#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "runtime/Time.h"

namespace qw::testing {

// The two zones the *_tz_test executables run under. They change their clocks on
// opposite dates of 2026: forward (02:00 → 03:00) on the spring day, back (03:00 → 02:00)
// on the fall day.
struct TestZone {
    std::string name;
    int standard_offset;
    int daylight_offset;
    int spring_month, spring_day;
    int fall_month, fall_day;
};

inline const TestZone berlin { "Europe/Berlin", 3600, 7200, 3, 29, 10, 25 };
inline const TestZone sydney { "Australia/Sydney", 36000, 39600, 10, 4, 4, 5 };

// A fixture that first checks that TZ names one of the two zones and that the zone is
// really in force: its winter and summer offsets show. TwoZoneTestOf adds the check to
// another fixture.
template <typename Fixture>
class TwoZoneTestOf : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        const char* tz = std::getenv("TZ");
        ASSERT_NE(tz, nullptr);
        zone = std::string(tz) == berlin.name ? &berlin : std::string(tz) == sydney.name ? &sydney : nullptr;
        ASSERT_NE(zone, nullptr) << "TZ must be Europe/Berlin or Australia/Sydney, is " << tz;
        int january = runtime::Time::local(2026, 1, 15, 12).utc_offset();
        int july = runtime::Time::local(2026, 7, 15, 12).utc_offset();
        ASSERT_EQ(zone == &berlin ? january : july, zone->standard_offset);
        ASSERT_EQ(zone == &berlin ? july : january, zone->daylight_offset);
    }

    const TestZone* zone = nullptr;
};

class TwoZoneTest : public TwoZoneTestOf<::testing::Test> { };

} // namespace qw::testing
