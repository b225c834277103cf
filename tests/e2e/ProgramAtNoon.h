#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ProgramDriver.h"
#include "common/display/Processes.h"
#include "common/SqlColumn.h"
#include "model/TempFolder.h"
#include "platform/foundation/UserDefaults.h"
#include "runtime/Value.h"

// The real program on a private 1440 × 900 display with a compositor, in a home of its own
// whose settings say the walkthrough is finished, nothing brings the overlay back by idle
// time and the day ends at 11:59 pm. The program's clock reads about noon: its zone is the
// fixed offset that makes it so, and every day text is counted in that offset. The
// program's log is shown when a test fails.
class ProgramAtNoon : public ::testing::Test {
protected:
    static constexpr int screenWidth = 1440;
    static constexpr int screenHeight = 900;

    void SetUp() override
    {
        using qw::runtime::Value;
        ASSERT_TRUE(XSession::shared().start(true, { screenWidth, screenHeight })) << XSession::shared().failure();
        const std::time_t now = std::time(nullptr);
        std::tm utc {};
        gmtime_r(&now, &utc);
        offsetHours_ = 12 - utc.tm_hour;
        zone_ = offsetHours_ == 0 ? "Etc/GMT"
            : offsetHours_ > 0    ? "Etc/GMT-" + std::to_string(offsetHours_)
                                  : "Etc/GMT+" + std::to_string(-offsetHours_);
        today_ = dayText(now);
        yesterday_ = dayText(now - 86400);
        qw::platform::UserDefaults defaults(home_.path() / "config" / "Quindleway" / "defaults.json");
        defaults.set_value("op", Value::dictionary({ { Value("class"), Value("Op") },
            { Value("settings"), Value::dictionary({ { Value("idle"), Value(0) }, { Value("dayend_hour"), Value(11) },
                { Value("dayend_minute"), Value(59) }, { Value("dayend_ampm"), Value("pm") }, { Value("walkthrough"), Value(4) } }) } }));
        database_ = home_.path() / "data" / "Quindleway" / "quindle_way.db";
    }

    void TearDown() override
    {
        endProcess(pid_);
        releaseDatabase();
        if (HasFailure())
            std::cerr << "The program's log:\n" << programLog(home_.path());
    }

    // The day text of an instant in the program's zone.
    std::string dayText(std::time_t t) const
    {
        const std::time_t local = t + offsetHours_ * 3600;
        std::tm tm {};
        gmtime_r(&local, &tm);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
        return text;
    }

    void launch() { pid_ = launchProgram(home_.path(), zone_); }

    // The panel of height h has its middle 0.42 of the screen below its top, the white box
    // 4 points inside it: its first row from the top that is white, or the sidebar's fill.
    static int boxTopFor(double height) { return static_cast<int>(std::ceil(screenHeight * 0.42 - height / 2 + 4)); }
    static double panelTopFor(double height) { return screenHeight * 0.42 - height / 2; }
    static int boxTop(const ScreenCapture& shot)
    {
        for (int y = 40; y < shot.height - 3; ++y) {
            bool white = true;
            for (int dy = 0; dy < 3 && white; ++dy)
                white = shot.at(760, y + dy) == 0xffffff || shot.at(760, y + dy) == 0xf9f8f4;
            if (white)
                return y;
        }
        return -1;
    }
    // Waits until the panel is `height` high (its box top within a point of it).
    bool panelIs(double height, ScreenCapture* last = nullptr)
    {
        ScreenCapture shot;
        const bool ok = eventually([&] {
            shot = XSession::shared().capture();
            return std::abs(boxTop(shot) - boxTopFor(height)) <= 1;
        });
        if (last)
            *last = shot;
        if (!ok)
            ADD_FAILURE() << "the panel's box starts at " << boxTop(shot) << ", not " << boxTopFor(height) << " for a height of " << height;
        return ok;
    }

    std::vector<std::string> query(const std::string& sql) const { return qw::testing::first_column(database_, sql); }

    // Another program (the sqlite3 shell) holds a write transaction on the database
    // until it is released (at the latest when the test ends).
    void holdDatabase()
    {
        int in[2];
        ASSERT_EQ(pipe(in), 0);
        const pid_t self = getpid();
        holder_ = fork();
        if (holder_ == 0) {
            endWithParent(self);
            dup2(in[0], STDIN_FILENO);
            close(in[1]);
            execlp("sqlite3", "sqlite3", database_.c_str(), nullptr);
            _exit(127);
        }
        close(in[0]);
        // The shell waits out a write of the program that is under way instead of going on
        // without the lock.
        const std::string sql = ".timeout 5000\nBEGIN EXCLUSIVE; INSERT INTO tasks (task, day) VALUES ('held', '1999-01-01');\n";
        ASSERT_EQ(write(in[1], sql.data(), sql.size()), static_cast<ssize_t>(sql.size()));
        holderInput_ = in[1];
        // Held once a write of another connection meets the lock.
        ASSERT_TRUE(eventually([&] { return runCommand({ "sqlite3", database_.string(), "BEGIN IMMEDIATE; ROLLBACK;" }) != 0; }))
            << "the sqlite3 shell did not take the database";
    }
    void releaseDatabase()
    {
        if (holderInput_ >= 0) {
            const std::string sql = "ROLLBACK;\n";
            (void)!write(holderInput_, sql.data(), sql.size());
            close(holderInput_);
            holderInput_ = -1;
        }
        if (holder_ > 0)
            endProcess(holder_);
        holder_ = -1;
    }

    // Puts the data folder on a disk of 1 MiB of its own (a tmpfs in a mount namespace of
    // the test's own); false where no such namespace can be made.
    bool smallDiskForTheData()
    {
        const std::filesystem::path folder = database_.parent_path();
        std::filesystem::create_directories(folder);
        return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    // Fills that disk to its last byte.
    void fillTheDisk() const
    {
        const std::filesystem::path folder = database_.parent_path();
        runProcess({ "dd", "if=/dev/zero", "of=" + (folder / "fill").string(), "bs=4k" });
        runProcess({ "dd", "if=/dev/zero", "of=" + (folder / "fill-rest").string(), "bs=1" });
    }

    TempFolder home_;
    pid_t pid_ = -1;
    int offsetHours_ = 0;
    std::string zone_;
    std::string today_;
    std::string yesterday_;
    std::filesystem::path database_;
    pid_t holder_ = -1;
    int holderInput_ = -1;
};
