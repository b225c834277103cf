#include <string>
#include <vector>

#include "app/day/DayModelFixture.h"
#include "app/day/Op.h"
#include "app/screens/tasklist/QWTaskListDatePicker.h"
#include "common/TwoZoneTest.h"
#include "runtime/Time.h"

using namespace qw::testing;
using qw::app::Op;
using qw::app::QWTaskListDatePicker;
using qw::runtime::Time;

namespace {

class PickerTitlesTest : public TwoZoneTestOf<DayModelFixture> { };

std::string shortDate(int month, int day) { return std::to_string(month) + "/" + std::to_string(day) + "/26"; }

} // namespace

TEST_F(PickerTitlesTest, TitlesNameCalendarDaysOnBothClockChangeDays)
{
    struct Case {
        const char* what;
        Time date;
        bool past;
        std::string title;
    };
    // Half an hour into the day after the 23-hour day: 86,400 seconds back is two days
    // back; the calendar day before is yesterday.
    set_local_time(2026, zone->spring_month, zone->spring_day + 1, 0, 30);
    std::vector<Case> cases {
        { "a day back by the clock", Time::now() - 86400, false, "What You Did on " + shortDate(zone->spring_month, zone->spring_day - 1) },
        { "the calendar day before", Op::previousDay(Time::now()), true, "What You Did Yesterday" },
        { "now", Time::now(), false, "What You're Doing Today" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QWTaskListDatePicker::titleFor(c.date, c.past), c.title);
    }
    // Half an hour into the 25-hour day: 86,400 seconds on is still today; tomorrow is the
    // next calendar day, 25 hours on.
    set_local_time(2026, zone->fall_month, zone->fall_day, 0, 30);
    cases = {
        { "a day on by the clock", Time::now() + 86400, false, "What You're Doing Today" },
        { "a day on by the clock, done", Time::now() + 86400, true, "What You've Done Today" },
        { "the calendar day after", Op::nextDay(Time::now()), false, "What You'll Do Tomorrow" },
        { "two calendar days on", Op::nextDay(Op::nextDay(Time::now())), false,
            "What You Did on " + shortDate(zone->fall_month, zone->fall_day + 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QWTaskListDatePicker::titleFor(c.date, c.past), c.title);
    }
}
