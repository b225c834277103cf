#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProgramDriver.h"
#include "common/LocalHttp.h"
#include "common/SqlColumn.h"
#include "model/TempFolder.h"
#include "platform/foundation/UserDefaults.h"
#include "runtime/Value.h"

using namespace std::chrono_literals;

namespace {

// Zones whose offsets are four hours apart: whatever the hour, one of them puts the local
// time between 08:00 and 16:00, before the day's end and far from midnight.
const char* const zones[] = { "UTC", "Etc/GMT-4", "Etc/GMT-8", "Etc/GMT-12", "Etc/GMT+4", "Etc/GMT+8" };
const int zoneOffsets[] = { 0, 4, 8, 12, -4, -8 };

std::string daytimeZone()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    for (std::size_t i = 0; i < std::size(zones); ++i) {
        const int hour = ((utc.tm_hour + zoneOffsets[i]) % 24 + 24) % 24;
        if (hour >= 8 && hour < 15)
            return zones[i];
    }
    return "UTC";
}

// The panel on the 1024 × 768 screen, in pixels from the screen's top-left: 600 wide from
// x 212, its middle 0.42 of the height below the top; a screen's view starts 4 inside it.
struct PanelPlace {
    double height;
    double top() const { return 768 - (768 * 0.58 - std::floor(height / 2) + height); }
    double x(double inScreen) const { return 212 + 4 + inScreen; }
    double y(double inScreen) const { return top() + 4 + inScreen; }
};

// The real program on a private X display, driven as a person would through a session:
// its clicks come from the screens' geometry and the panel's position.
class WorkSessionEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XSession::shared().start(true)) << XSession::shared().failure();
        zone_ = daytimeZone();
    }

    void TearDown() override
    {
        endProcess(pid_);
        if (HasFailure())
            std::cerr << "The program's log (TZ=" << zone_ << "):\n" << programLog(home_.path());
    }

    void launch() { pid_ = launchProgram(home_.path(), zone_); }

    // Each step waits a moment for the program to follow.
    static void moveTo(double x, double y)
    {
        moveMouse(x, y);
        std::this_thread::sleep_for(150ms);
    }
    static void clickAt(double x, double y)
    {
        moveTo(x, y);
        click();
        std::this_thread::sleep_for(400ms);
    }
    static void key(const std::string& keys)
    {
        pressKeys(keys);
        std::this_thread::sleep_for(300ms);
    }
    // The screen now, kept as session-e2e-<name>.png.
    static ScreenCapture shot(const std::string& name) { return screenshot("session-e2e-" + name); }
    static bool near(const ScreenCapture& s, int x, int y, int r, int g, int b, int tolerance = 8)
    {
        return std::abs(s.red(x, y) - r) <= tolerance && std::abs(s.green(x, y) - g) <= tolerance && std::abs(s.blue(x, y) - b) <= tolerance;
    }

    std::vector<std::string> rows(const std::string& sql)
    {
        return qw::testing::first_column(home_.path() / "data" / "Quindleway" / "quindle_way.db", sql);
    }
    static nlohmann::json endpoint()
    {
        const std::string reply = local_http::raw_request(41213, "GET", "/distracting-sites");
        try {
            return nlohmann::json::parse(local_http::body_of(reply));
        } catch (const std::exception&) {
            return nlohmann::json();
        }
    }

    // The hovered home row's timer button, then the form's "Start Work Session".
    void startFromTheRow()
    {
        const PanelPlace home { 186 };  // one row: 50 + 136
        moveTo(home.x(300), home.y(2 + 72 + 25));
        clickAt(home.x(550 + 11), home.y(2 + 81 + 12.5));
    }

    // Chooses the item `steps` rows below (above, when negative) the selected one of a
    // pop-up: a click opens its list, the arrow keys move, Return chooses.
    static void choose(double x, double y, int steps)
    {
        clickAt(x, y);
        for (int i = 0; i < std::abs(steps); ++i)
            key(steps > 0 ? "Down" : "Up");
        key("Return");
    }
    // The first row, from the top, where the panel's white box starts at x.
    static int whiteFrom(const ScreenCapture& s, int x)
    {
        for (int y = 20; y < 400; ++y)
            if (s.red(x, y) == 255 && s.green(x, y) == 255 && s.blue(x, y) == 255)
                return y;
        return -1;
    }
    // The middles of the runs of dark text along a row, between two x.
    static std::vector<int> textRuns(const ScreenCapture& s, int y0, int y1, int x0, int x1)
    {
        std::vector<int> middles;
        int start = -1, last = -100;
        for (int x = x0; x < x1; ++x) {
            bool ink = false;
            for (int y = y0; y < y1 && !ink; ++y)
                ink = s.red(x, y) < 200;
            if (!ink)
                continue;
            if (x - last > 15) {
                if (start >= 0)
                    middles.push_back((start + last) / 2);
                start = x;
            }
            last = x;
        }
        if (start >= 0)
            middles.push_back((start + last) / 2);
        return middles;
    }
    qw::runtime::Value settings()
    {
        qw::platform::UserDefaults defaults(home_.path() / "config" / "Quindleway" / "defaults.json");
        const qw::runtime::Value op = defaults.value("op");
        return op.isDictionary() ? op.asDictionary().get(qw::runtime::Value("settings")) : qw::runtime::Value();
    }
    std::string setting(const char* key)
    {
        const qw::runtime::Value all = settings();
        return all.isDictionary() ? all.asDictionary().get(qw::runtime::Value(key)).inspect() : "none";
    }
    void stop()
    {
        endProcess(pid_);
        pid_ = -1;
    }

    // The menu button of a panel, then "Settings" in the menu (320 high, or the screen's
    // height + 10 when that is more).
    void openSettings(const PanelPlace& from)
    {
        clickAt(212 + 600 - 28 - 11, from.top() + 31 + 11);
        const PanelPlace menu { std::max(320.0, from.height - 8 + 10) };
        clickAt(menu.x(592 - 140), menu.y(213 + 27.5));
        std::this_thread::sleep_for(300ms);
    }
    // The middles of the three tab titles of the settings screen.
    std::vector<int> tabTitles(const PanelPlace& settings)
    {
        const ScreenCapture s = XSession::shared().capture();
        return textRuns(s, static_cast<int>(settings.y(73 + 8)), static_cast<int>(settings.y(73 + 24)),
            static_cast<int>(settings.x(0)), static_cast<int>(settings.x(560)));
    }

    TempFolder home_;
    std::string zone_;
    pid_t pid_ = -1;
    const PanelPlace form_ { 360 };
};

} // namespace

TEST_F(WorkSessionEndToEnd, ANewUserSetsUpPlansTimesRatesAndChangesTheSettingsThatAreKept)
{
    launch();
    std::string id = overlayWindow(pid_);
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    ASSERT_TRUE(within(5s, [&] { return mapped(id); }));
    std::this_thread::sleep_for(800ms);

    // 1. The walkthrough: welcome (360), the hot key (635, centred), the day end (450),
    // the distraction delay (470), the end (415).
    shot("1-welcome");
    clickAt(PanelPlace { 360 }.x(300), PanelPlace { 360 }.y(360 - 37.5));
    std::this_thread::sleep_for(400ms);
    const ScreenCapture hotKey = shot("1-hot-key");
    // Centred: its inner box's middle at half the screen's height.
    EXPECT_NEAR(whiteFrom(hotKey, 500), 768 - (384 - (635 - 8) / 2.0) - 635 + 4.4, 2) << "the hot-key page is not centred";
    key("super+Escape");
    ASSERT_TRUE(within(2s, [&] { return !mapped(id); })) << "Super+Escape did not hide the overlay";
    key("super+Escape");
    ASSERT_TRUE(within(2s, [&] { return mapped(id); })) << "Super+Escape did not show the overlay";
    std::this_thread::sleep_for(500ms);
    const PanelPlace dayEnd { 450 };
    const double popUpY = dayEnd.y(450 - 95 - 17.5);
    choose(dayEnd.x(204 + 27.5), popUpY, -1);  // 11 → 10
    choose(dayEnd.x(257 + 27.5), popUpY, 2);  // 00 → 30
    choose(dayEnd.x(312 + 27.5), popUpY, 0);  // pm
    shot("1-day-end");
    clickAt(dayEnd.x(300), dayEnd.y(450 - 37.5));
    const PanelPlace distractions { 470 };
    choose(distractions.x(204 + 75), distractions.y(470 - 95 - 17.5), 1);  // 2 → 4 Minutes
    shot("1-distractions");
    clickAt(distractions.x(300), distractions.y(470 - 37.5));
    const PanelPlace finish { 415 };
    shot("1-finish");
    clickAt(finish.x(300), finish.y(415 - 37.5));
    EXPECT_EQ(setting("dayend_hour"), "10");
    EXPECT_EQ(setting("dayend_minute"), "30");
    EXPECT_EQ(setting("dayend_ampm"), "\"pm\"");
    EXPECT_EQ(setting("distracted_appear"), "4");
    EXPECT_EQ(setting("walkthrough"), "4");

    // 2. Plan a task (the plan form has the focus); Escape stores it and shows home; its
    // row's timer opens the form, one minute is typed and the session started.
    typeText("Write the report", 30ms);
    std::this_thread::sleep_for(300ms);
    key("Escape");
    ASSERT_EQ(rows("SELECT task || ':' || status FROM tasks"), (std::vector<std::string> { "Write the report:not-done" }));
    startFromTheRow();
    clickAt(form_.x(25 + 25), form_.y(144 + 35 + 13));
    key("ctrl+a");
    key("1");
    shot("2-start-form");
    EXPECT_EQ(rows("SELECT val FROM key_vals WHERE key = 'work_sesh_settings'"),
        (std::vector<std::string> { R"({"notify":5,"block":1,"sound":"ding","duration":"1"})" }));
    clickAt(form_.x(300), form_.y(352 - 27.5));
    ASSERT_EQ(rows("SELECT task || ':' || status || ':' || timer_duration FROM work_sessions"),
        (std::vector<std::string> { "Write the report:active:1" }));

    // 3. Two shots 2 s apart: the fill about 320 × 2 / 60 points longer, the time changed.
    const int barLeft = static_cast<int>(std::lround(form_.x(125))), barTop = static_cast<int>(std::ceil(form_.y(165)));
    auto fill = [&](const ScreenCapture& s) {
        int n = 0;
        for (int x = barLeft; x < barLeft + 320; ++x)
            n += near(s, x, barTop + 4, 115, 126, 102);
        return n;
    };
    auto timeText = [&](const ScreenCapture& s) {
        std::vector<std::uint32_t> px;
        for (int y = barTop + 12; y < barTop + 70; ++y)
            for (int x = barLeft; x < barLeft + 320; ++x)
                px.push_back(s.at(x, y));
        return px;
    };
    const ScreenCapture first = shot("3-running-a");
    std::this_thread::sleep_for(2s);
    const ScreenCapture second = shot("3-running-b");
    EXPECT_GT(fill(second), 0);
    EXPECT_NEAR(fill(second) - fill(first), 11, 3) << fill(first) << " then " << fill(second);
    EXPECT_NE(timeText(first), timeText(second)) << "the time did not change";

    // 4. Stop early, rate 385 points into the 510-point bar, back to the tasks.
    clickAt(form_.x(300), form_.y(352 - 27.5));
    clickAt(form_.x(30 + 385), form_.y(70 + 125 + 39));
    shot("4-finished-rated");
    clickAt(form_.x(150), form_.y(352 - 27.5));
    EXPECT_EQ(rows("SELECT status || ':' || rating FROM work_sessions"), (std::vector<std::string> { "quit:75" }));

    // 5. Another session, then "Get to Work": hidden, the endpoint tells the extension,
    // and the overlay is back on the finished screen when the minute is up.
    startFromTheRow();
    clickAt(form_.x(300), form_.y(352 - 27.5));
    const auto started = std::chrono::steady_clock::now();
    clickAt(form_.x(100), form_.y(352 - 27.5));
    EXPECT_TRUE(within(2s, [&] { return !mapped(id); })) << "the overlay stayed after Get to Work";
    const nlohmann::json running = endpoint();
    EXPECT_EQ(running.value("sessionIsActive", ""), "1") << running.dump();
    EXPECT_EQ(running["activeSession"].value("task", ""), "Write the report") << running.dump();
    ASSERT_TRUE(within(75s, [&] { return mapped(id); })) << "not back after the session's end";
    const auto back = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    EXPECT_GE(back.count(), 59);
    EXPECT_LE(back.count(), 70);
    std::this_thread::sleep_for(800ms);
    const ScreenCapture finished = shot("5-finished-on-time");
    // The rating bar's ground where the running screen had the task box.
    EXPECT_TRUE(near(finished, static_cast<int>(form_.x(34)), static_cast<int>(form_.y(70 + 125 + 10)), 253, 255, 250, 4));
    EXPECT_EQ(rows("SELECT status FROM work_sessions ORDER BY id"), (std::vector<std::string> { "quit", "finished" }));
    EXPECT_EQ(endpoint().value("sessionIsActive", ""), "0");

    // 6. The menu, "Settings": Auto-Start No, inactivity Never, a site added, reddit.com removed.
    openSettings(form_);
    const PanelPlace general { 440 };
    const double tabX = general.x(20), tabY = general.y(73 + 33);
    std::this_thread::sleep_for(300ms);
    shot("6-general");
    choose(tabX + 3 + 50, tabY + 120 + 17.5, 1);  // Yes → No
    EXPECT_EQ(setting("startup"), "false");
    EXPECT_FALSE(std::filesystem::exists(home_.path() / "config" / "autostart" / "quindleway.desktop"));
    const std::vector<int> tabs = tabTitles(general);
    ASSERT_EQ(tabs.size(), 3u) << "the tab titles were not found";
    clickAt(tabs[1], general.y(73 + 3 + 12.5));
    choose(tabX + 3 + 75, tabY + 45 + 12.5, -3);  // 15 Minutes → Never
    shot("6-auto-appear");
    EXPECT_EQ(setting("idle"), "0");
    clickAt(tabs[2], general.y(73 + 3 + 12.5));
    const PanelPlace sites { 428 };
    const double siteX = sites.x(20), siteY = sites.y(73 + 33);
    clickAt(siteX + 50, siteY + 207 + 13);  // "Add Site"
    typeText("https://example.org/r?u=http://b", 20ms);
    key("Return");
    clickAt(siteX + 100, siteY + 45 + 3 * 25 + 12.5);  // reddit.com, the fourth row
    clickAt(siteX + 100 + 50, siteY + 207 + 13);  // "Remove Site"
    shot("6-distractions");
    const std::string expected = "facebook.com,twitter.com,instagram.com,youtube.com,news.ycombinator.com,cnn.com,linkedin.com,"
                                 "amazon.com,example.org/r?u=http://b";
    EXPECT_EQ(endpoint().value("sites", ""), expected);

    // 7. A new start: no walkthrough, every value kept.
    stop();
    launch();
    id = overlayWindow(pid_);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(within(5s, [&] { return mapped(id); }));
    std::this_thread::sleep_for(800ms);
    const ScreenCapture again = shot("7-restarted");
    EXPECT_NEAR(whiteFrom(again, 500), PanelPlace { 186 }.top() + 4.4, 2) << "not today's list of one task";
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>> { { "dayend_hour", "10" },
             { "dayend_minute", "30" }, { "dayend_ampm", "\"pm\"" }, { "distracted_appear", "4" }, { "walkthrough", "4" },
             { "startup", "false" }, { "idle", "0" } })
        EXPECT_EQ(setting(key), value) << key;
    EXPECT_EQ(rows("SELECT val FROM key_vals WHERE key = 'work_sesh_settings'"),
        (std::vector<std::string> { R"({"notify":5,"block":1,"sound":"ding","duration":"1"})" }));
    const nlohmann::json kept = endpoint();
    EXPECT_EQ(kept.value("sites", ""), expected);
    EXPECT_EQ(kept.value("sessionIsActive", ""), "0");
    openSettings(PanelPlace { 186 });
    shot("7-general");
    const std::vector<int> tabsAgain = tabTitles(general);
    ASSERT_EQ(tabsAgain.size(), 3u);
    clickAt(tabsAgain[1], general.y(73 + 3 + 12.5));
    shot("7-auto-appear");
    clickAt(tabsAgain[2], general.y(73 + 3 + 12.5));
    shot("7-distractions");
    key("Escape");
    startFromTheRow();
    shot("7-start-form");
}
