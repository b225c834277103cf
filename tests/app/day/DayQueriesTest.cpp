/*
 * Checks Op's day answers against a fake clock and a fresh database: where the day ends under the
 * twelve-hour settings, when the day counts as ended, how do-not-show holds of seconds combine
 * with a hold until the day end, which tasks fall on today and tomorrow, and the duration and
 * statistics texts. Each test builds Op over the fixture's user defaults and sets the local wall
 * time before it asks anything. Results are read through local_text or a separate database
 * connection, so every expectation is written in local wall time.
 */
#include <chrono>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/day/DayModelFixture.h"
#include "app/day/Op.h"
#include "app/day/PlanningStat.h"
#include "app/day/Task.h"
#include "app/day/WorkSession.h"
#include "runtime/Time.h"

using namespace qw::testing;
using qw::app::Op;
using qw::runtime::Time;
using qw::runtime::Value;

namespace {

// The constructor opens the database, so each test starts with the four tables empty.
class DayQueriesTest : public DayModelFixture {
protected:
    DayQueriesTest() { open_database(); }

    // Builds a record of the given class from a dictionary of attributes and asserts that it
    // saved, so a rejected row shows up at the save and not later as a missing query result.
    void save(qw::runtime::Class& records, Value attributes)
    {
        ASSERT_TRUE(qw::model::ModelClass::of(records).create_record(attributes).as<qw::model::Record>().save());
    }

    // Formats seconds since the epoch as local wall time to the second, the form every day-end
    // expectation uses.
    std::string local_text(double seconds) { return Time::at(seconds).strftime("%Y-%m-%d %H:%M:%S"); }
};

} // namespace

TEST_F(DayQueriesTest, TheDayEndFollowsTheTwelveHourSettings)
{
    // The settings are Values so that nil and text can be stored as well as numbers.
    struct Case {
        Value hour, minute, ampm;
        const char* end;
    };
    // 12 am is read as the last second of the day: both 12:00 am and 12:45 am give 23:59:59, while
    // 12 pm is noon. The texts "10" and "45" are read as the numbers 10 and 45.
    const std::vector<Case> cases {
        { 11, 0, "pm", "2024-05-06 23:00:00" },
        { 9, 30, "am", "2024-05-06 09:30:00" },
        { 1, 15, "pm", "2024-05-06 13:15:00" },
        { 12, 0, "pm", "2024-05-06 12:00:00" },  // noon
        { 12, 0, "am", "2024-05-06 23:59:59" },  // midnight at the day's end
        { 12, 45, "am", "2024-05-06 23:59:59" },
        { Value(), Value(), "pm", "2024-05-06 00:00:00" },  // missing settings read as 0
        { "10", "45", "am", "2024-05-06 10:45:00" },
    };
    // 08:00 on 2024-05-06. Every case's end falls on this date, and getDayEndText stays
    // "2024-05-06" even where the end is 00:00:00 or 23:59:59.
    set_local_time(2024, 5, 6, 8);
    Op op(&defaults_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        // Settings are not reset between cases, so each case saves all three.
        op.saveSetting("dayend_hour", c.hour);
        op.saveSetting("dayend_minute", c.minute);
        op.saveSetting("dayend_ampm", c.ampm);
        EXPECT_EQ(local_text(op.getDayEnd()), c.end);
        EXPECT_EQ(op.getDayEndText(), "2024-05-06");
    }
}

TEST_F(DayQueriesTest, SettingsRestoredWithoutTheDayEndEndTheDayAtElevenAtNight)
{
    // The archive holds only idle and canTrack. Restore fills the missing day-end settings with 11
    // pm, which gives 23:00 at every hour checked.
    defaults_.set_value("op",
        Value::dictionary({ { "class", "Op" }, { "settings", Value::dictionary({ { "idle", 30 }, { "canTrack", true } }) } }));
    auto op = Op::restore(&defaults_);
    for (const auto& [hour, minute] : std::vector<std::pair<int, int>> { { 13, 50 }, { 11, 11 }, { 1, 10 }, { 22, 59 } }) {
        set_local_time(2024, 5, 6, hour, minute);
        EXPECT_FALSE(op->isAtEndOfDay()) << hour << ":" << minute;
        EXPECT_EQ(local_text(op->getDayEnd()), "2024-05-06 23:00:00");
    }
    // One second past 23:00 is the first time checked that counts as the end; 22:59 does not.
    set_local_time(2024, 5, 6, 23, 0, 1);
    EXPECT_TRUE(op->isAtEndOfDay());
}

TEST_F(DayQueriesTest, TheDayHasEndedOnlyAfterItsEndAndSuppressionMovesWithIt)
{
    Op op(&defaults_);
    // At exactly 23:00:00 the day has not ended and one millisecond later it has, so the
    // comparison is strict.
    set_local_time(2024, 12, 31, 23, 0, 0);
    EXPECT_EQ(local_text(op.getDayEnd()), "2024-12-31 23:00:00");
    EXPECT_FALSE(op.isAtEndOfDay());
    clock_->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(op.isAtEndOfDay());
    // After midnight the day end moves to 23:00 of the new day, and the day no longer counts as
    // ended.
    set_local_time(2025, 1, 1, 0, 30);
    EXPECT_EQ(local_text(op.getDayEnd()), "2025-01-01 23:00:00");
    EXPECT_FALSE(op.isAtEndOfDay());

    // With 12 am the end is 23:59:59, and the day has ended half a second after it.
    op.saveSetting("dayend_ampm", "am");
    op.saveSetting("dayend_hour", 12);
    set_local_time(2025, 1, 1, 23, 59, 59);
    EXPECT_FALSE(op.isAtEndOfDay());
    clock_->advance(std::chrono::milliseconds(500));
    EXPECT_TRUE(op.isAtEndOfDay());

    set_local_time(2025, 1, 1, 10);
    const double now = Time::now().to_f();
    // dontShowFor returns the time it sets, now plus the seconds. dontShowUntilTomorrow returns
    // the day end, here 23:59:59 because of the 12 am setting.
    EXPECT_EQ(op.dontShowFor(90), now + 90);
    EXPECT_EQ(op.dontShowUntil(), now + 90);
    EXPECT_EQ(op.dontShowUntilTomorrow(), op.getDayEnd());
    EXPECT_EQ(local_text(op.dontShowUntil()), "2025-01-01 23:59:59");
}

// A duration is measured in elapsed time: setting the clock neither ends nor lengthens
// it. "Until tomorrow" is a time of day: setting the clock past the day end ends it.
TEST_F(DayQueriesTest, DoNotShowForADurationIgnoresASetClockAndUntilTheDayEndFollowsIt)
{
    Op op(&defaults_);
    const auto at_ten = [&] { set_local_time(2025, 1, 1, 10); };
    // Each jump starts from 10:00: forward an hour, back an hour, and forward a day. After the
    // jump the 100 s hold still runs, and dontShowUntil reports the current clock plus the full
    // 100 s, since no time has elapsed.
    for (const int jump : { 3600, -3600, 86400 }) {
        at_ten();
        op.dontShowFor(100);
        clock_->set(clock_->now() + std::chrono::seconds(jump));
        EXPECT_TRUE(op.dontShowNow()) << jump;
        EXPECT_EQ(op.dontShowUntil(), Time::now().to_f() + 100) << jump;
        // The hold includes its last instant: after 100 s it still holds, and one millisecond
        // later it does not.
        clock_->advance(std::chrono::seconds(100));
        EXPECT_TRUE(op.dontShowNow()) << jump;
        clock_->advance(std::chrono::milliseconds(1));
        EXPECT_FALSE(op.dontShowNow()) << jump;
    }

    at_ten();
    // This hold runs until the 23:00 day end. Setting the clock to 00:00:01 the next day ends it,
    // and setting it back to 09:00 on the first day brings it back, because this hold is a wall
    // time.
    op.dontShowUntilTomorrow();
    EXPECT_TRUE(op.dontShowNow());
    set_local_time(2025, 1, 2, 0, 0, 1);
    EXPECT_FALSE(op.dontShowNow()) << "the clock set past the day end";
    set_local_time(2025, 1, 1, 9);
    EXPECT_TRUE(op.dontShowNow()) << "and back before it";

    // A 100 s hold set during the day-end hold does not replace it. 101 s later the day end still
    // holds, and after the clock passes the day end a second 100 s hold still holds on its own.
    // Setting 0 clears both.
    op.dontShowFor(100);
    clock_->advance(std::chrono::seconds(101));
    EXPECT_TRUE(op.dontShowNow()) << "the day end's hold outlasts a duration set during it";
    op.dontShowFor(100);
    set_local_time(2025, 1, 2, 0, 0, 1);
    EXPECT_TRUE(op.dontShowNow()) << "a duration set during the day end's hold is kept beside it";
    op.setDontShowUntil(0);
    EXPECT_FALSE(op.dontShowNow());
}

// The do-not-show time a person chose ("I'm Done for the Day!", until the day end) is never
// shortened by the 90 s of a desktop switch or the 100 s of a distraction; a call that moves
// the time further still moves it, and a day end already passed keeps nothing back.
TEST_F(DayQueriesTest, AHoldOfSecondsNeverShortensALaterHold)
{
    // The day end is 18:00, so the 10:00 starts fall before it and the 19:00 start falls after it.
    Op op(&defaults_);
    op.saveSetting("dayend_hour", 6);
    op.saveSetting("dayend_minute", 0);
    op.saveSetting("dayend_ampm", "pm");
    struct Step {
        const char* call; // "day end" or a number of seconds
        std::chrono::seconds then; // elapsed after the call
        bool holds;
    };
    struct Case {
        const char* name;
        int hour; // the local time the case starts at, on 2025-01-01
        std::vector<Step> steps;
        std::optional<double> until; // the do-not-show time at the end, seconds after the start; none: the day end
    };
    // In "a desktop switch, then a distraction", 90 s is set at t=0, 80 s pass, then 100 s from
    // t=80 moves the time to 180, and it still holds at t=179. In "a distraction, then a desktop
    // switch", the 90 s call at t=0 does not shorten the 100 s, so the time stays at 100.
    const std::vector<Case> cases {
        { "the day end, then a desktop switch", 10, { { "day end", 0s, true }, { "90", 91s, true } }, std::nullopt },
        { "the day end, then a distraction", 10, { { "day end", 0s, true }, { "100", 101s, true } }, std::nullopt },
        { "a distraction, then a desktop switch", 10, { { "100", 0s, true }, { "90", 99s, true } }, 100 },
        { "a desktop switch, then a distraction", 10, { { "90", 80s, true }, { "100", 99s, true } }, 180 },
        { "a desktop switch, then the day end", 10, { { "90", 0s, true }, { "day end", 91s, true } }, std::nullopt },
        { "the day end passed, then a desktop switch", 19, { { "day end", 0s, false }, { "90", 91s, false } }, 90 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // op is shared across cases, so each case clears any earlier hold and sets its own start
        // time.
        op.setDontShowUntil(0);
        set_local_time(2025, 1, 1, c.hour);
        const double start = Time::now().to_f();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.call);
            const std::string call = step.call;
            // A call's return value always equals the resulting do-not-show time, even when it
            // asked for less and left the time unchanged.
            const double answered = call == "day end" ? op.dontShowUntilTomorrow() : op.dontShowFor(std::stod(call));
            EXPECT_DOUBLE_EQ(answered, op.dontShowUntil());
            clock_->advance(step.then);
            EXPECT_EQ(op.dontShowNow(), step.holds);
        }
        // At 19:00 the day end is still 18:00 of the same day, which is why the last case's
        // day-end call keeps nothing back and its time ends at start plus 90.
        EXPECT_EQ(local_text(op.getDayEnd()), "2025-01-01 18:00:00");
        EXPECT_DOUBLE_EQ(op.dontShowUntil(), c.until ? start + *c.until : op.getDayEnd());
    }
}

TEST_F(DayQueriesTest, TaskQueriesOfTodayAndTomorrowPlanningSeconds)
{
    set_local_time(2024, 2, 28, 9);
    // Tasks are saved out of order: for 2024-02-28 the done task with ordr 1 comes before the
    // not-done task with ordr 0. One task is on the day before and one on the day after.
    for (auto [day, ordr, status] : { std::tuple { "2024-02-28", 1, "done" }, std::tuple { "2024-02-28", 0, "not-done" },
             std::tuple { "2024-02-29", 0, "not-done" }, std::tuple { "2024-02-27", 0, "not-done" } })
        save(qw::app::Task::record_class(),
            Value::dictionary({ { sym("task"), std::string(day) + ":" + std::to_string(ordr) }, { sym("day"), day },
                { sym("ordr"), ordr }, { sym("status"), status } }));
    Op op(&defaults_);
    auto names = [](qw::model::SQLScope scope) {
        std::vector<std::string> result;
        scope.each([&](const Value& task) { result.push_back(task.send("task").asText()); });
        return result;
    };
    // Results come back ordered by ordr, so "2024-02-28:0" comes first though it was saved second.
    // The status filter keeps only the not-done task.
    EXPECT_EQ(names(op.getTasksForDay()), (std::vector<std::string> { "2024-02-28:0", "2024-02-28:1" }));
    EXPECT_EQ(names(op.getTasksForDay(std::nullopt, "not-done")), (std::vector<std::string> { "2024-02-28:0" }));
    EXPECT_EQ(names(op.getTasksForDay("2024-02-27")), (std::vector<std::string> { "2024-02-27:0" }));
    EXPECT_EQ(names(op.getTasksForTomorrow()), (std::vector<std::string> { "2024-02-29:0" }));
    EXPECT_EQ(Op::today(), "2024-02-28");
    // At the last second of a leap day, tomorrow is 1 March.
    set_local_time(2024, 2, 29, 23, 59, 59);
    EXPECT_EQ(Op::tomorrow(), "2024-03-01");

    // The first call creates the day's row with 1 and the second adds one. The unfiltered query
    // returns a single "2", so no second row was made.
    EXPECT_TRUE(op.trackAnotherSecondPlanning("2024-02-29"));
    EXPECT_EQ(column_of("SELECT time_planning FROM planning_stats WHERE day = '2024-02-29'"), (std::vector<std::string> { "1" }));
    EXPECT_TRUE(op.trackAnotherSecondPlanning("2024-02-29"));
    EXPECT_EQ(column_of("SELECT time_planning FROM planning_stats"), (std::vector<std::string> { "2" }));
}

TEST_F(DayQueriesTest, DurationTexts)
{
    // Up to 60 the text is in seconds, singular only for 1. Above 60 it is whole minutes rounded
    // down, so 119 gives 1 minute and 2100 gives 35.
    const std::vector<std::pair<std::int64_t, const char*>> cases { { 0, "0 seconds" }, { 1, "1 second" }, { 2, "2 seconds" },
        { 60, "60 seconds" }, { 61, "1 minute" }, { 119, "1 minute" }, { 120, "2 minutes" }, { 2100, "35 minutes" } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Op::durationText(seconds), text) << seconds;
}

TEST_F(DayQueriesTest, StatisticsTexts)
{
    struct Session {
        const char* stamp;
        Value completed, rating;
    };
    struct Case {
        const char* name;
        Value planning;
        std::vector<Session> sessions;
        const char* text;
    };
    // In "two rated sessions", 150 planning seconds read as 2 minutes, 1500 + 600 = 2100 worked
    // seconds read as 35 minutes, and ratings 80 and 60 average to 70%. Missing or "0" planning
    // gives the not-planned text even with sessions. A session without a rating adds no
    // effectiveness line, and a session stamped the day before is not counted.
    const std::vector<Case> cases {
        { "not planned, two sessions", Value(), { { "2024-05-06 09:00:00.000", 600, 50 }, { "2024-05-06 10:00:00.000", 60, 50 } },
            "You haven't planned today yet." },
        { "no planning seconds", "0", {}, "You haven't planned today yet." },
        { "planned, no session", "45", {}, "You've invested 45 seconds planning.\n\nYou haven't done a work session yet." },
        { "one planning second", "1", {}, "You've invested 1 second planning.\n\nYou haven't done a work session yet." },
        { "two rated sessions", "150", { { "2024-05-06 09:00:00.000", 1500, 80 }, { "2024-05-06 11:00:00.000", 600, 60 } },
            "You've invested 2 minutes planning.\n\nYou've worked for 35 minutes over 2 sessions.\n\n"
            "Your effectiveness is at 70% today\n\n" },
        { "one session, nothing worked, no rating", "60", { { "2024-05-06 09:00:00.000", Value(), Value() } },
            "You've invested 60 seconds planning.\n\nYou've worked for 0 seconds over 1 session.\n\n" },
        { "yesterday's running session", "61", { { "2024-05-05 23:50:00.000", 900, Value() } },
            "You've invested 1 minute planning.\n\nYou haven't done a work session yet." },
    };
    set_local_time(2024, 5, 6, 18);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are cleared through a separate connection, so each case sees only its own planning
        // row and sessions.
        column_of("DELETE FROM planning_stats");
        column_of("DELETE FROM work_sessions");
        if (!c.planning.isNil())
            save(qw::app::PlanningStat::record_class(), Value::dictionary({ { sym("day"), "2024-05-06" }, { sym("time_planning"), c.planning } }));
        for (const auto& session : c.sessions)
            save(qw::app::WorkSession::record_class(),
                Value::dictionary({ { sym("task"), "write" }, { sym("stamp"), session.stamp }, { sym("status"), "finished" },
                    { sym("completed_duration"), session.completed }, { sym("rating"), session.rating } }));
        // Each case uses a new Op, read at 18:00 on 2024-05-06.
        EXPECT_EQ(Op(&defaults_).dailyStatsString(), c.text);
    }
}
