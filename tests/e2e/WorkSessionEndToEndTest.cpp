#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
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

std::size_t daytimeZone()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    for (std::size_t i = 0; i < std::size(zones); ++i) {
        const int hour = ((utc.tm_hour + zoneOffsets[i]) % 24 + 24) % 24;
        if (hour >= 8 && hour < 15)
            return i;
    }
    return 0;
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
        const std::size_t zone = daytimeZone();
        zone_ = zones[zone];
        zoneOffset_ = zoneOffsets[zone];
    }

    void TearDown() override
    {
        endProcess(pid_);
        if (HasFailure())
            std::cerr << "The program's log (TZ=" << zone_ << "):\n" << programLog(home_.path());
    }

    void launch() { pid_ = launchProgram(home_.path(), zone_); }

    // All the input goes to the overlay's one window, which takes it in order: a step
    // needs no wait for the one before it, only a look at the outcome does, and a click on
    // a place of a screen that an earlier step changed, which waits for that screen.
    static void clickAt(double x, double y)
    {
        moveMouse(x, y);
        click();
    }
    static void key(const std::string& keys) { pressKeys(keys); }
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
    // Whether the query answers the rows, once the program has stored them.
    bool stored(const std::string& sql, const std::vector<std::string>& expected)
    {
        const bool found = eventually([&] { return rows(sql) == expected; });
        EXPECT_EQ(rows(sql), expected) << sql;
        return found;
    }
    // The instant of a stored stamp ("2026-03-01 12:00:00.250" in the program's zone).
    std::chrono::system_clock::time_point instantOf(const std::string& stamp) const
    {
        std::tm local {};
        int millis = 0;
        if (std::sscanf(stamp.c_str(), "%d-%d-%d %d:%d:%d.%d", &local.tm_year, &local.tm_mon, &local.tm_mday, &local.tm_hour,
                &local.tm_min, &local.tm_sec, &millis) < 6)
            ADD_FAILURE() << "not a stamp: " << stamp;
        local.tm_year -= 1900;
        local.tm_mon -= 1;
        return std::chrono::system_clock::from_time_t(timegm(&local) - zoneOffset_ * 3600) + std::chrono::milliseconds(millis);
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

    // Home's row, once home shows, pointed at until its timer button shows; the button
    // then opens the start form.
    void startFromTheRow()
    {
        const PanelPlace home { 186 };  // one row: 50 + 136
        ASSERT_TRUE(panelBoxAt(home.top() + 4.4, 500, 2)) << "not home with one row";
        ASSERT_TRUE(pointAtRowForItsTimer(home.x(0), home.y(2 + 72)));
        clickAt(home.x(550 + 11), home.y(2 + 81 + 12.5));
        ASSERT_TRUE(panelBoxAt(form_.top() + 4.4, 500, 2)) << "not the start form";
    }
    // Whether the screen shows the finished screen (the rating bar's ground where the
    // running screen has the task box), once it does.
    bool finishedScreen() const
    {
        const int x = static_cast<int>(form_.x(34)), y = static_cast<int>(form_.y(70 + 125 + 10));
        return screenShowing("the finished screen", [&](const ScreenCapture& s) { return near(s, x, y, 253, 255, 250, 4); }).has_value();
    }

    // Chooses the item `steps` rows below (above, when negative) the selected one of a
    // pop-up: a click opens its list, the arrow keys move, Return chooses and closes it.
    static void choose(double x, double y, int steps)
    {
        clickAt(x, y);
        for (int i = 0; i < std::abs(steps); ++i)
            key(steps > 0 ? "Down" : "Up");
        key("Return");
    }
    // The screen once the panel `place` shows its box where it stands and `shows` holds,
    // the panel the same in two looks (on the pages and tabs driven here, which have neither
    // a caret nor a clock).
    static std::optional<ScreenCapture> panelShowing(const std::string& what, const PanelPlace& place,
        const std::function<bool(const ScreenCapture&)>& shows = [](const ScreenCapture&) { return true; })
    {
        const ScreenArea panel { 212, static_cast<int>(place.top()), 600, static_cast<int>(place.height) };
        return areaShowing(what, panel, [&](const ScreenCapture& s) { return std::abs(panelBoxTop(s, 500) - (place.top() + 4.4)) <= 2 && shows(s); });
    }
    // Keeps a picture as session-e2e-<name>.png, taken once the screen showed what the step expects.
    static void keepShot(const std::optional<ScreenCapture>& shown, const std::string& name)
    {
        if (shown)
            keepScreen(*shown, "session-e2e-" + name);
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
    // Whether the setting is stored with the value, once the program has stored it.
    bool settingIs(const char* key, const std::string& value)
    {
        const bool found = eventually([&] { return setting(key) == value; });
        EXPECT_EQ(setting(key), value) << key;
        return found;
    }
    void stop()
    {
        endProcess(pid_);
        pid_ = -1;
    }

    // The menu button of a panel, then "Settings" in the menu (320 high, or the screen's
    // height + 10 when that is more) once the menu shows.
    void openSettings(const PanelPlace& from)
    {
        ASSERT_TRUE(panelBoxAt(from.top() + 4.4, 500, 2));
        click(212 + 600 - 28 - 11, from.top() + 31 + 11);
        const PanelPlace menu { std::max(320.0, from.height - 8 + 10) };
        ASSERT_TRUE(sidebarShown(212)) << "no menu";
        clickAt(menu.x(592 - 140), menu.y(213 + 27.5));
    }
    // The middles of the three tab titles of the settings screen, once they are drawn.
    std::vector<int> tabTitles(const PanelPlace& settings)
    {
        std::vector<int> runs;
        eventually([&] {
            runs = textRuns(XSession::shared().capture(), static_cast<int>(settings.y(73 + 8)), static_cast<int>(settings.y(73 + 24)),
                static_cast<int>(settings.x(0)), static_cast<int>(settings.x(560)));
            return runs.size() == 3;
        });
        return runs;
    }

    TempFolder home_;
    std::string zone_;
    int zoneOffset_ = 0;
    pid_t pid_ = -1;
    const PanelPlace form_ { 360 };
};

} // namespace

TEST_F(WorkSessionEndToEnd, ANewUserSetsUpPlansTimesRatesAndChangesTheSettingsThatAreKept)
{
    launch();
    std::string id = overlayWindow(pid_);
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));

    // 1. The walkthrough: welcome (360), the hot key (635, centred), the day end (450),
    // the distraction delay (470), the end (415); each page's box waited for before a click
    // on it.
    ASSERT_TRUE(panelBoxAt(PanelPlace { 360 }.top() + 4.4, 500, 2)) << "not the welcome page";
    shot("1-welcome");
    clickAt(PanelPlace { 360 }.x(300), PanelPlace { 360 }.y(360 - 37.5));
    // Centred: its inner box's middle at half the screen's height.
    const double hotKeyTop = 768 - (384 - (635 - 8) / 2.0) - 635 + 4.4;
    EXPECT_TRUE(panelBoxAt(hotKeyTop, 500, 2)) << "the hot-key page is not centred";
    shot("1-hot-key");
    key("super+Escape");
    ASSERT_TRUE(eventually([&] { return !mapped(id); })) << "Super+Escape did not hide the overlay";
    key("super+Escape");
    ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "Super+Escape did not show the overlay";
    const PanelPlace dayEnd { 450 };
    ASSERT_TRUE(panelBoxAt(dayEnd.top() + 4.4, 500, 2)) << "not the day-end page";
    const double popUpY = dayEnd.y(450 - 95 - 17.5);
    choose(dayEnd.x(204 + 27.5), popUpY, -1);  // 11 → 10
    choose(dayEnd.x(257 + 27.5), popUpY, 2);  // 00 → 30
    choose(dayEnd.x(312 + 27.5), popUpY, 0);  // pm
    settingIs("dayend_hour", "10");
    settingIs("dayend_minute", "30");
    keepShot(panelShowing("the day-end page with the time chosen", dayEnd), "1-day-end");
    clickAt(dayEnd.x(300), dayEnd.y(450 - 37.5));
    const PanelPlace distractions { 470 };
    ASSERT_TRUE(panelBoxAt(distractions.top() + 4.4, 500, 2)) << "not the distraction page";
    choose(distractions.x(204 + 75), distractions.y(470 - 95 - 17.5), 1);  // 2 → 4 Minutes
    settingIs("distracted_appear", "4");
    keepShot(panelShowing("the distraction page with the delay chosen", distractions), "1-distractions");
    clickAt(distractions.x(300), distractions.y(470 - 37.5));
    const PanelPlace finish { 415 };
    ASSERT_TRUE(panelBoxAt(finish.top() + 4.4, 500, 2)) << "not the last page";
    shot("1-finish");
    clickAt(finish.x(300), finish.y(415 - 37.5));
    settingIs("dayend_hour", "10");
    settingIs("dayend_minute", "30");
    settingIs("dayend_ampm", "\"pm\"");
    settingIs("distracted_appear", "4");
    settingIs("walkthrough", "4");

    // 2. Plan a task (the plan form has the focus); Escape stores it and shows home; its
    // row's timer opens the form, one minute is typed and the session started.
    ASSERT_TRUE(panelBoxAt(PanelPlace { 290 }.top() + 4.4, 500, 2)) << "not the plan screen";
    typeText("Write the report", 30ms);
    key("Escape");
    ASSERT_TRUE(stored("SELECT task || ':' || status FROM tasks", { "Write the report:not-done" }));
    ASSERT_NO_FATAL_FAILURE(startFromTheRow());
    clickAt(form_.x(25 + 25), form_.y(144 + 35 + 13));
    key("ctrl+a");
    key("1");
    // The duration field (26 high at 25, 35 in its row at 144, "minutes" from 68 on) shows
    // the one figure: the dark ink inside its border, with the caret after it, spans less
    // than the two figures' it showed.
    keepShot(screenShowing("the duration 1", [&](const ScreenCapture& s) {
        int first = -1, last = -1;
        for (int x = static_cast<int>(form_.x(25 + 3)); x < static_cast<int>(form_.x(64)); ++x)
            for (int y = static_cast<int>(form_.y(144 + 35 + 3)); y < static_cast<int>(form_.y(144 + 61 - 3)); ++y)
                if (s.red(x, y) < 200 && s.green(x, y) < 200) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        return first >= 0 && last - first < 14;
    }),
        "2-start-form");
    clickAt(form_.x(300), form_.y(352 - 27.5));
    ASSERT_TRUE(stored("SELECT task || ':' || status || ':' || timer_duration FROM work_sessions", { "Write the report:active:1" }));
    // The duration that started the session is remembered.
    EXPECT_TRUE(stored("SELECT val FROM key_vals WHERE key = 'work_sesh_settings'",
        { R"({"notify":5,"block":1,"sound":"ding","duration":"1"})" }));

    // 3. The fill follows the time since the stored start (320 points for the minute):
    // never ahead of it, and longer with the time, as the time text changes.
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
    const auto firstStart = instantOf(rows("SELECT stamp FROM work_sessions")[0]);
    const auto sinceStart = [&] { return std::chrono::duration<double>(std::chrono::system_clock::now() - firstStart).count(); };
    ASSERT_TRUE(footerShows(3, form_.x(0), form_.y(352 - 55))) << "not the running screen";
    const ScreenCapture first = shot("3-running-a");
    EXPECT_LE(fill(first), 320 * sinceStart() / 60 + 2) << "the fill is ahead of the time";
    ScreenCapture second;
    EXPECT_TRUE(eventually([&] {
        second = XSession::shared().capture();
        return fill(second) >= fill(first) + 5 && timeText(second) != timeText(first);
    })) << "the fill stayed at " << fill(first) << " or the time did not change";
    keepScreen(second, "session-e2e-3-running-b");
    EXPECT_LE(fill(second), 320 * sinceStart() / 60 + 2) << "the fill is ahead of the time";

    // 4. Stop early, rate 385 points into the 510-point bar, back to the tasks.
    clickAt(form_.x(300), form_.y(352 - 27.5));
    ASSERT_TRUE(finishedScreen());
    // The rating bar (510 × 78, 30 into the task box at 70, 125 down in it): pointed at, it
    // shows its pale fill under the pointer; the click then picks.
    const ScreenArea ratingBar { static_cast<int>(form_.x(30)), static_cast<int>(form_.y(70 + 125)), 510, 78 };
    moveMouse(form_.x(30 + 385), form_.y(70 + 125 + 39));
    const auto pointed = screenShowing("the rating bar pointed at", [&](const ScreenCapture& s) {
        return near(s, static_cast<int>(form_.x(30 + 300)), static_cast<int>(form_.y(70 + 125 + 10)), 218, 229, 203, 2);
    });
    ASSERT_TRUE(pointed);
    click();
    keepShot(areaChanged("the rating picked", *pointed, ratingBar), "4-finished-rated");
    clickAt(form_.x(150), form_.y(352 - 27.5));
    EXPECT_TRUE(stored("SELECT status || ':' || rating FROM work_sessions", { "quit:75" }));

    // 5. Another session, then "Get to Work": hidden, the endpoint tells the extension,
    // and the overlay is back on the finished screen when the minute since the session's
    // stored start is up, never before (it looks every second: 60 to 62 s after it, later
    // only when a busy machine delays the look).
    ASSERT_NO_FATAL_FAILURE(startFromTheRow());
    clickAt(form_.x(300), form_.y(352 - 27.5));
    ASSERT_TRUE(stored("SELECT status FROM work_sessions ORDER BY id", { "quit", "active" }));
    const auto started = instantOf(rows("SELECT stamp FROM work_sessions WHERE status = 'active'")[0]);
    ASSERT_TRUE(footerShows(3, form_.x(0), form_.y(352 - 55))) << "not the running screen";
    moveMouse(form_.x(100), form_.y(352 - 27.5));
    click();
    EXPECT_TRUE(eventually([&] { return !mapped(id); })) << "the overlay stayed after Get to Work";
    nlohmann::json running;
    EXPECT_TRUE(eventually([&] { return (running = endpoint()).value("sessionIsActive", "") == "1"; })) << running.dump();
    EXPECT_EQ(running["activeSession"].value("task", ""), "Write the report") << running.dump();
    ASSERT_TRUE(within(60s + patience, [&] { return mapped(id); }, 10ms)) << "not back after the session's end";
    const auto back = std::chrono::duration<double>(std::chrono::system_clock::now() - started).count();
    EXPECT_GE(back, 60.0) << "back before the minute was up";
    EXPECT_LE(back, 70.0) << "back late";
    std::cout << "back " << back << " s after the stored start\n";
    EXPECT_TRUE(stored("SELECT status FROM work_sessions ORDER BY id", { "quit", "finished" }));
    EXPECT_GE(std::atoi(rows("SELECT completed_duration FROM work_sessions WHERE status = 'finished'")[0].c_str()), 60);
    // The rating bar's ground where the running screen had the task box.
    const int groundX = static_cast<int>(form_.x(34)), groundY = static_cast<int>(form_.y(70 + 125 + 10));
    EXPECT_TRUE(eventually([&] { return near(XSession::shared().capture(), groundX, groundY, 253, 255, 250, 4); }))
        << "not the finished screen";
    shot("5-finished-on-time");
    EXPECT_TRUE(eventually([&] { return endpoint().value("sessionIsActive", "") == "0"; }));

    // 6. The menu, "Settings": Auto-Start No, inactivity Never, a site added, reddit.com removed.
    openSettings(form_);
    const PanelPlace general { 440 };
    const double tabX = general.x(20), tabY = general.y(73 + 33);
    ASSERT_TRUE(panelBoxAt(general.top() + 4.4, 500, 2)) << "not the settings";
    shot("6-general");
    choose(tabX + 3 + 50, tabY + 120 + 17.5, 1);  // Yes → No
    settingIs("startup", "false");
    EXPECT_FALSE(std::filesystem::exists(home_.path() / "config" / "autostart" / "quindleway.desktop"));
    const std::vector<int> tabs = tabTitles(general);
    ASSERT_EQ(tabs.size(), 3u) << "the tab titles were not found";
    clickAt(tabs[1], general.y(73 + 3 + 12.5));
    choose(tabX + 3 + 75, tabY + 45 + 12.5, -3);  // 15 Minutes → Never
    settingIs("idle", "0");
    keepShot(panelShowing("the Auto-Appear tab", general), "6-auto-appear");
    clickAt(tabs[2], general.y(73 + 3 + 12.5));
    const PanelPlace sites { 428 };
    ASSERT_TRUE(panelBoxAt(sites.top() + 4.4, 500, 2)) << "not the Distractions tab";
    const double siteX = sites.x(20), siteY = sites.y(73 + 33);
    // The list's first two rows (340 × 50 from 45 in the tab) as they show at its top, once it shows its rows.
    const ScreenArea firstRows { static_cast<int>(siteX), static_cast<int>(siteY + 45), 340, 50 };
    const auto atTop = panelShowing("the list's rows", sites, [&](const ScreenCapture& s) {
        return !textRuns(s, firstRows.y, firstRows.y + firstRows.height, firstRows.x, firstRows.x + firstRows.width).empty();
    });
    ASSERT_TRUE(atTop);
    clickAt(siteX + 50, siteY + 207 + 13);  // "Add Site"
    // The box open: the tab's own "Add Site" covered, the box's field (at 20, 80 in the box,
    // which stands 65 in from the tab's left) in its paper fill.
    ASSERT_TRUE(screenShowing("the site box open", [&](const ScreenCapture& s) {
        return s.at(static_cast<int>(siteX + 50), static_cast<int>(siteY + 207 + 13)) != 0x869079
            && s.at(static_cast<int>(siteX + 65 + 20 + 3), static_cast<int>(siteY + 80 + 15)) == 0xfbfaf4;
    }));
    typeText("https://example.org/r?u=http://b", 20ms);
    key("Return");
    // The list shows the site added, selected at its bottom; the wheel takes it back to its top.
    moveMouse(siteX + 175, siteY + 45 + 80);
    runCommand({ "xdotool", "click", "--repeat", "12", "--delay", "20", "4" });
    ASSERT_TRUE(screenShowing("the list at its top", [&](const ScreenCapture& s) { return sameIn(*atTop, s, firstRows); }));
    clickAt(siteX + 100, siteY + 45 + 3 * 25 + 12.5);  // reddit.com, the fourth row
    const ScreenCapture selected = XSession::shared().capture();
    clickAt(siteX + 100 + 50, siteY + 207 + 13);  // "Remove Site"
    const std::string expected = "facebook.com,twitter.com,instagram.com,youtube.com,news.ycombinator.com,cnn.com,linkedin.com,"
                                 "amazon.com,example.org/r?u=http://b";
    EXPECT_TRUE(eventually([&] { return endpoint().value("sites", "") == expected; })) << endpoint().value("sites", "");
    keepShot(areaChanged("the list without reddit.com", selected, { static_cast<int>(siteX), static_cast<int>(siteY + 45), 340, 162 }),
        "6-distractions");

    // 7. A new start: no walkthrough, every value kept.
    stop();
    launch();
    id = overlayWindow(pid_);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
    EXPECT_TRUE(panelBoxAt(PanelPlace { 186 }.top() + 4.4, 500, 2)) << "not today's list of one task";
    shot("7-restarted");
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
    const auto generalAgain = panelShowing("the General tab", general);
    ASSERT_TRUE(generalAgain) << "not the settings";
    keepShot(generalAgain, "7-general");
    const std::vector<int> tabsAgain = tabTitles(general);
    ASSERT_EQ(tabsAgain.size(), 3u);
    clickAt(tabsAgain[1], general.y(73 + 3 + 12.5));
    keepShot(areaChanged("the Auto-Appear tab", *generalAgain, { 212, static_cast<int>(general.top()), 600, static_cast<int>(general.height) }),
        "7-auto-appear");
    clickAt(tabsAgain[2], general.y(73 + 3 + 12.5));
    keepShot(panelShowing("the Distractions tab with its rows", sites, [&](const ScreenCapture& s) {
        return !textRuns(s, firstRows.y, firstRows.y + firstRows.height, firstRows.x, firstRows.x + firstRows.width).empty();
    }),
        "7-distractions");
    key("Escape");
    ASSERT_NO_FATAL_FAILURE(startFromTheRow());
    shot("7-start-form");
}
