#include <chrono>
#include <string>
#include <vector>

#include "app/activity/WorkSessionController.h"
#include "app/day/DayModelFixture.h"
#include "app/day/Task.h"
#include "common/TwoZoneTest.h"
#include "lib/model/Record.h"
#include "runtime/Time.h"

using namespace qw::testing;
using namespace std::chrono_literals;
using qw::app::WorkSessionController;
using qw::runtime::Time;

namespace {

class WorkSessionClockTest : public TwoZoneTestOf<DayModelFixture> {
protected:
    WorkSessionClockTest() { open_database(); }
};

} // namespace

// The stamp text has no offset, so in the repeated hour of the autumn change it reads as
// the first of the two; the session's timing must not depend on it.
TEST_F(WorkSessionClockTest, ASessionStartedInTheRepeatedHourCountsDownFromItsFullLength)
{
    // 02:30 on the autumn day, the second time: standard time is in force again.
    const Time second_half_past_two
        = Time::utc(2026, zone->fall_month, zone->fall_day, 2, 30) - static_cast<double>(zone->standard_offset);
    clock_->set(std::chrono::nanoseconds(second_half_past_two.nanoseconds_since_epoch()));
    ASSERT_EQ(Time::now().localtime().utc_offset(), zone->standard_offset);
    ASSERT_EQ(Time::now().localtime().strftime("%H:%M"), "02:30");

    WorkSessionController sessions;
    std::vector<std::string> titles;
    sessions.setMenuBar([&](const std::string& title) { titles.push_back(title); });
    qw::app::Task task = qw::app::Task::make(Value::dictionary({ { sym("task"), "Late" } }));
    task.save();
    sessions.setTask(task.record());
    ASSERT_TRUE(sessions.start());
    EXPECT_EQ(sessions.activeSession().as<qw::model::Record>().get_attr("stamp").toText().substr(11, 5), "02:30");
    EXPECT_EQ(sessions.timerString(), "25m ");

    loop_.advance(1s);
    EXPECT_EQ(titles.back(), "Session: 25m");
    loop_.advance(10min);
    EXPECT_EQ(titles.back(), "Session: 15m");
    EXPECT_TRUE(sessions.end());
    EXPECT_EQ(column_of("SELECT status || ' ' || completed_duration FROM work_sessions"),
        (std::vector<std::string> { "quit 601" }));
}
