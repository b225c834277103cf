#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ProgramDriver.h"
#include "common/display/Processes.h"
#include "common/SqlColumn.h"
#include "model/TempFolder.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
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
    // Waits until the panel is `height` high (its box top within a point of it, in two looks).
    static bool panelIs(double height) { return panelBoxAt(boxTopFor(height), 760); }

    // The sidebar, once the screen shows it (sidebarShown): answers the panel's top; nothing,
    // and the test fails, when it did not come.
    static std::optional<int> sidebarTop() { return sidebarShown((screenWidth - 600) / 2); }

    // The middle of the plan screen's form field `n` (0 task, 1 actions, 2 why): 40 high at
    // tops 70, 117, 164 of the screen's view, 4 inside the panel (290 high).
    static double planField(int n) { return panelTopFor(290) + 4 + 70 + 47 * n + 20; }
    // The last column of the typed text's ink in the plan screen's form field `n` (its text
    // colour, 134, 144, 121, which the placeholder's paler grey never is), from the field's
    // left edge; -1 when it shows no typed text. The field is 550 wide, 20 into the view. The
    // caret, in the same colour, is left out, whether it shows or not: a column of it runs
    // the line's whole height (19 points or more), which no letter's stroke does.
    static int fieldInkEnd(const ScreenCapture& shot, int n)
    {
        const int left = static_cast<int>((screenWidth - 600) / 2.0 + 4 + 20), top = static_cast<int>(planField(n)) - 20;
        auto ink = [&](int x, int y) {
            return std::abs(shot.red(x, y) - 134) <= 6 && std::abs(shot.green(x, y) - 144) <= 6 && std::abs(shot.blue(x, y) - 121) <= 6;
        };
        for (int x = left + 549; x >= left; --x) {
            int inked = 0, run = 0, longest = 0;
            for (int y = top + 2; y < top + 38; ++y) {
                run = ink(x, y) ? run + 1 : 0;
                inked += run > 0;
                longest = std::max(longest, run);
            }
            if (inked > 0 && longest < 19)
                return x - left;
        }
        return -1;
    }
    // Whether the form field `n` shows the text (none: ""): its ink ends where the text, in
    // the field's type 10 inside it, does, or a caret's width after; a text longer than the
    // field runs to its right edge.
    static bool fieldShows(const ScreenCapture& shot, int n, const std::string& text)
    {
        const int end = fieldInkEnd(shot, n);
        if (text.empty())
            return end < 0;
        const auto font = qw::platform::Font::named("Avenir Next", 19).value_or(qw::platform::Font::system(19));
        const double width
            = qw::platform::TextLayout(text.substr(0, 200), font, 0, 0, qw::platform::TextAlignment::Left).width();
        if (width > 530)
            return end > 500;
        return end >= 10 + width - 4 && end <= 10 + width + 4;
    }
    // The screen once the form field `n` shows the text; nothing, and the test fails, when it did not come.
    static std::optional<ScreenCapture> fieldShown(int n, const std::string& text)
    {
        return screenShowing("the form's field " + std::to_string(n) + " showing \"" + text.substr(0, 40) + "\"",
            [&](const ScreenCapture& shot) { return fieldShows(shot, n, text); });
    }
    // What the rows of the plan screen's list (in the box under the panel) have on them.
    enum class RowButtons {
        EditAndDelete,  // the rows of the day planned: "Edit" and "Delete", 60 wide each
        AddAgain,  // another day's: "Add Again", 90 wide
    };
    // A row of that list as the screen shows it: its buttons (first and last column of each,
    // from the left; their fill (134, 144, 121), or the lighter shade of a highlighted one,
    // is on nothing else that wide) and the last column of its name's ink.
    struct ListRowShown {
        int top = 0;  // the buttons' first line
        std::vector<std::pair<int, int>> buttons;
        int nameRight = -1;

        // The middle of the `n`th button from the left.
        std::pair<int, int> button(int n) const { return { (buttons[n].first + buttons[n].second) / 2, top + 13 }; }
        bool operator==(const ListRowShown&) const = default;
    };
    // The rows of the list from the screen's line `from` down: each row's buttons are 28
    // high, 1 below its top, the last one's right edge 20 inside the row (590 wide); its
    // name is written from 27 into the row in 16-point type, in the buttons' fill.
    static std::vector<ListRowShown> listRowsShown(const ScreenCapture& shot, int from)
    {
        auto runsOn = [&](int y) {
            std::vector<std::pair<int, int>> runs;
            for (int x = 0; x < shot.width; ++x) {
                if (shot.at(x, y) != 0x869079 && shot.at(x, y) != 0x8c967f)
                    continue;
                if (runs.empty() || x > runs.back().second + 3)
                    runs.push_back({ x, x });
                else
                    runs.back().second = x;
            }
            std::erase_if(runs, [](const auto& r) { return r.second - r.first < 40; });
            return runs;
        };
        std::vector<ListRowShown> rows;
        for (int y = std::max(from, 0); y < shot.height - 30; ++y) {
            if (!rows.empty() && y < rows.back().top + 30)
                continue;
            if (runsOn(y).empty())
                continue;
            ListRowShown row;
            row.top = y;
            // Clear of the rounded corners and of the title written in the middle.
            row.buttons = runsOn(y + 4);
            if (row.buttons.empty())
                continue;
            const int rowLeft = row.buttons.back().second + 1 - 570;
            const std::uint32_t fill = shot.at(rowLeft + 443, y + 13);
            auto ink = [&](std::uint32_t p) {
                for (int shift : { 0, 8, 16 })
                    if (std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((fill >> shift) & 0xff)) > 40)
                        return true;
                return false;
            };
            for (int x = rowLeft + 440; x > rowLeft + 27 && row.nameRight < 0; --x)
                for (int dy = 2; dy < 32 && row.nameRight < 0; ++dy)
                    if (ink(shot.at(x, y + dy)))
                        row.nameRight = x;
            row.nameRight = row.nameRight < 0 ? -1 : row.nameRight - rowLeft;
            rows.push_back(std::move(row));
        }
        return rows;
    }
    // Whether a row shows the task with the buttons: its name's ink ends where the task's
    // text, as the program sets it on one line, ends. An empty task stands for any name
    // (one too long for a line, which the row wraps).
    static bool rowShows(const ListRowShown& row, const std::string& task, RowButtons buttons)
    {
        const bool kind = buttons == RowButtons::EditAndDelete
            ? row.buttons.size() == 2 && std::abs(row.buttons[0].second - row.buttons[0].first - 59) <= 3
                && std::abs(row.buttons[1].second - row.buttons[1].first - 59) <= 3
            : row.buttons.size() == 1 && std::abs(row.buttons[0].second - row.buttons[0].first - 89) <= 3;
        if (!kind || task.empty())
            return kind && row.nameRight > 0;
        const qw::platform::TextLayout text(task, qw::platform::Font::system(16), 0, 0, qw::platform::TextAlignment::Left);
        // The ink ends a column or two short of the text's advance.
        return std::abs(row.nameRight - (27 + text.width() - 2)) <= 3;
    }
    // The row of the plan screen's list (below the screen's line `from`) that shows the task
    // with the buttons, the `index`th of the list when one is given, once the screen shows
    // it; nothing, and the test fails saying so, when it did not come.
    static std::optional<ListRowShown> listRow(int from, const std::string& task, RowButtons buttons, std::optional<int> index = std::nullopt)
    {
        const std::string what = "the row \"" + task + "\" with " + (buttons == RowButtons::EditAndDelete ? "Edit and Delete" : "Add Again")
            + (index ? " as the list's row " + std::to_string(*index) : std::string()) + " under the panel";
        return foundOnScreen(what, [&](const ScreenCapture& shot) -> std::optional<ListRowShown> {
            const std::vector<ListRowShown> rows = listRowsShown(shot, from);
            for (std::size_t i = 0; i < rows.size(); ++i)
                if ((!index || static_cast<int>(i) == *index) && rowShows(rows[i], task, buttons))
                    return rows[i];
            return std::nullopt;
        });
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
