/*
 * Runs the real program against a hand-written settings file that has no day end, and a task for
 * today that is one megabyte long. SetUp picks a fixed time zone in which the clock reads 13:00
 * and derives today's and tomorrow's day texts from it. It then stores the two tasks before the
 * test launches the program. The test checks that nothing is counted for tomorrow and that the log
 * reports the missing setting as read as 11. It then ends the program with SIGTERM and checks that
 * both tasks are still stored at full length.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramDriver.h"
#include "app/day/Task.h"
#include "common/SqlColumn.h"
#include "lib/model/DBHAdapter.h"
#include "model/ScopedEnvironment.h"
#include "model/TempFolder.h"
#include "runtime/Value.h"

using namespace std::chrono_literals;
using qw::runtime::Value;

namespace {

// The real program on a private 1440 × 900 display, started in a home whose settings file
// was written by hand and whose task of today is a megabyte long. Its clock reads about
// 13:00 in a fixed offset: a day end read as midnight would open the planning of tomorrow.
class LongTextEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XSession::shared().start(true, { 1440, 900 })) << XSession::shared().failure();
        const std::time_t now = std::time(nullptr);
        std::tm utc {};
        gmtime_r(&now, &utc);
        // Chooses the offset that makes the local hour 13. For example, at 02 UTC the offset is
        // 11, and at 23 UTC it is -10.
        int offset = 13 - utc.tm_hour;
        if (offset < -12)
            offset += 24;
        if (offset > 14)
            offset -= 24;
        // The Etc zone names invert the sign, so an offset of +11 is written "Etc/GMT-11".
        zone_ = offset == 0 ? "Etc/GMT" : offset > 0 ? "Etc/GMT-" + std::to_string(offset) : "Etc/GMT+" + std::to_string(-offset);
        auto day = [&](std::time_t t) {
            // Shifting the instant by the offset and formatting it as UTC gives the program's
            // local day without changing this process's TZ.
            const std::time_t local = t + offset * 3600;
            std::tm tm {};
            gmtime_r(&local, &tm);
            char text[16];
            std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
            return std::string(text);
        };
        today_ = day(now);
        // A fixed-offset zone has no daylight saving, so adding 86400 seconds always lands on the
        // next day.
        tomorrow_ = day(now + 86400);

        // Some settings, none of the day end.
        std::filesystem::create_directories(home_.path() / "config" / "Quindleway");
        std::ofstream(home_.path() / "config" / "Quindleway" / "defaults.json")
            << R"({"op":{"class":"Op","settings":{"idle":0,"canTrack":false,"walkthrough":4}}})";

        // XDG_DATA_HOME points into the temporary home only while this scope lasts. database_
        // keeps the path so queries still work after SetUp returns.
        ScopedEnvironment data("XDG_DATA_HOME", (home_.path() / "data").string());
        auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        database_ = adapter->db_path();
        qw::app::Task::model().create_table();
        std::string megabyte;
        while (megabyte.size() < (1u << 20))
            megabyte += "plan the day and write it down ";
        // Trims the text to exactly 1048576 characters, the length the final query expects.
        megabyte.resize(1u << 20);
        for (const std::string& text : { megabyte, std::string("Book the train") }) {
            auto task = qw::app::Task::make(
                Value::dictionary({ { Value::symbol("task"), Value(text) }, { Value::symbol("day"), Value(today_) } }));
            // Saved in this order, the megabyte task comes before "Book the train" (14 characters)
            // when ordered by ordr.
            ASSERT_TRUE(task.saveAfterOpenTasks());
        }
    }

    void TearDown() override
    {
        // endProcess also runs when the test has already reaped the program and reset pid_ to -1.
        endProcess(pid_);
        if (HasFailure())
            std::cerr << "The program's log:\n" << programLog(home_.path());
    }

    std::vector<std::string> query(const std::string& sql) const { return qw::testing::first_column(database_, sql); }

    TempFolder home_;
    pid_t pid_ = -1;
    std::string zone_;
    std::string today_;
    std::string tomorrow_;
    std::filesystem::path database_;
};

} // namespace

TEST_F(LongTextEndToEnd, AMegabyteTaskAndSettingsWithoutTheDayEndOpenTodayAndATermSignalEndsIt)
{
    pid_ = launchProgram(home_.path(), zone_);
    const std::string id = overlayWindow(pid_);
    ASSERT_FALSE(id.empty()) << "no overlay";
    ASSERT_TRUE(eventually([&] { return mapped(id); }));
    // The pointer moves, so that seconds spent planning would be counted; watched for 2.5 s,
    // in which none may be.
    moveMouse(700, 60);
    pumpFor(2500ms);
    // The picture kept shows the panel's box.
    const auto shown = screenShowing("the panel's box", [](const ScreenCapture& shot) { return panelBoxTop(shot, 760) >= 0; });
    EXPECT_TRUE(shown);
    if (shown)
        keepScreen(*shown, "long-text-home");
    // Counts planning_stats rows for tomorrow; any row would mean the missing day end was read as
    // midnight.
    EXPECT_EQ(query("SELECT count(*) FROM planning_stats WHERE day = '" + tomorrow_ + "'"), std::vector<std::string> { "0" })
        << "the program plans tomorrow at 13:00";
    EXPECT_NE(programLog(home_.path()).find("The stored setting \"dayend_hour\" is missing; it is read as 11"), std::string::npos);

    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    // The program must exit with status 0 within 3 seconds. Resetting pid_ afterwards keeps
    // TearDown from ending it a second time.
    EXPECT_EQ(exitStatus(pid_, 3s), std::optional<int>(0));
    pid_ = -1;
    EXPECT_EQ(query("SELECT length(task) FROM tasks WHERE day = '" + today_ + "' ORDER BY ordr"),
        (std::vector<std::string> { std::to_string(1u << 20), "14" }));
}
