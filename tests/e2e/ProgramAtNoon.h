#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ProgramDriver.h"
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

    TempFolder home_;
    pid_t pid_ = -1;
    int offsetHours_ = 0;
    std::string zone_;
    std::string today_;
    std::string yesterday_;
    std::filesystem::path database_;
};
