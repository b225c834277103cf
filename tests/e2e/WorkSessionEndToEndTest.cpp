#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "XSession.h"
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
        // Past the walkthrough, the day ending at 11:59 pm, nothing shown by itself.
        qw::platform::UserDefaults defaults(home_.path() / "config" / "Quindleway" / "defaults.json");
        using qw::runtime::Value;
        defaults.set_value("op", Value::dictionary({ { Value("class"), Value("Op") },
            { Value("settings"), Value::dictionary({ { Value("idle"), Value(0) }, { Value("auto"), Value(0) },
                { Value("distracted_appear"), Value(0) }, { Value("dayend_hour"), Value(11) }, { Value("dayend_minute"), Value(59) },
                { Value("dayend_ampm"), Value("pm") }, { Value("walkthrough"), Value(4) } }) } }));
    }

    void TearDown() override
    {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (HasFailure()) {
            std::ifstream log(home_.path() / "program.log");
            std::stringstream text;
            text << log.rdbuf();
            std::cerr << "The program's log (TZ=" << zone_ << "):\n" << text.str();
        }
    }

    void launch()
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0 && entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0
                && entry.rfind("TZ=", 0) != 0)
                env.push_back(entry);
        }
        const auto home = home_.path().string();
        for (const std::string& e : { "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data",
                 "XDG_CACHE_HOME=" + home + "/cache", "XDG_RUNTIME_DIR=" + home + "/runtime", "TZ=" + zone_ })
            env.push_back(e);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string logFile = home + "/program.log";
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(fd, STDERR_FILENO);
            dup2(fd, STDOUT_FILENO);
            char* argv[] = { const_cast<char*>(QW_PROGRAM), nullptr };
            execve(QW_PROGRAM, argv, envp.data());
            _exit(127);
        }
    }

    static std::string output(const std::vector<std::string>& argv)
    {
        std::string out;
        runCommand(argv, &out);
        return out;
    }
    std::string overlayWindow()
    {
        for (int i = 0; i < 200; ++i) {
            std::istringstream ids(output({ "xdotool", "search", "--pid", std::to_string(pid_) }));
            for (std::string id; ids >> id;) {
                const std::string info = output({ "xwininfo", "-id", id });
                if (info.find("Width: 1024") != std::string::npos && info.find("Height: 768") != std::string::npos)
                    return id;
            }
            std::this_thread::sleep_for(50ms);
        }
        return "";
    }
    static bool mapped(const std::string& id) { return output({ "xwininfo", "-id", id }).find("Map State: IsViewable") != std::string::npos; }
    static std::optional<std::chrono::milliseconds> within(std::chrono::milliseconds limit, const std::function<bool()>& done)
    {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > limit)
                return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }

    static void moveTo(double x, double y)
    {
        runCommand({ "xdotool", "mousemove", std::to_string(std::lround(x)), std::to_string(std::lround(y)) });
        std::this_thread::sleep_for(150ms);
    }
    static void clickAt(double x, double y)
    {
        moveTo(x, y);
        runCommand({ "xdotool", "click", "1" });
        std::this_thread::sleep_for(400ms);
    }
    static void key(const std::string& keys)
    {
        runCommand({ "xdotool", "key", keys });
        std::this_thread::sleep_for(300ms);
    }
    // The screen now, kept as session-<name>.png.
    static ScreenCapture shot(const std::string& name)
    {
        ScreenCapture capture = XSession::shared().capture();
        EXPECT_FALSE(capture.empty());
        EXPECT_TRUE(capture.writePng(artefactFolder() / ("session-e2e-" + name + ".png")));
        return capture;
    }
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

    TempFolder home_;
    std::string zone_;
    pid_t pid_ = -1;
    const PanelPlace form_ { 360 };
};

} // namespace

TEST_F(WorkSessionEndToEnd, ATaskIsPlannedTimedStoppedRatedAndTimedAgainUntilItsEnd)
{
    launch();
    const std::string id = overlayWindow();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    ASSERT_TRUE(within(5s, [&] { return mapped(id); }));
    std::this_thread::sleep_for(800ms);

    // Plan a task (the plan form has the focus), Escape stores it and shows home.
    runCommand({ "xdotool", "type", "--delay", "30", "Write the report" });
    std::this_thread::sleep_for(300ms);
    key("Escape");
    ASSERT_EQ(rows("SELECT task || ':' || status FROM tasks"), (std::vector<std::string> { "Write the report:not-done" }));
    startFromTheRow();
    // One minute: the field selected whole and retyped.
    clickAt(form_.x(25 + 25), form_.y(144 + 35 + 13));
    key("ctrl+a");
    key("1");
    shot("2-start-form");
    EXPECT_EQ(rows("SELECT val FROM key_vals WHERE key = 'work_sesh_settings'"),
        (std::vector<std::string> { R"({"notify":5,"block":1,"sound":"ding","duration":"1"})" }));
    clickAt(form_.x(300), form_.y(352 - 27.5));
    ASSERT_EQ(rows("SELECT task || ':' || status || ':' || timer_duration FROM work_sessions"),
        (std::vector<std::string> { "Write the report:active:1" }));

    // The bar: two shots 2 s apart, the fill about 320 × 2 / 60 points longer.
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

    // Stop early, rate 385 points into the 510-point bar, back to the tasks.
    clickAt(form_.x(300), form_.y(352 - 27.5));
    clickAt(form_.x(30 + 385), form_.y(70 + 125 + 39));
    shot("4-finished-rated");
    clickAt(form_.x(150), form_.y(352 - 27.5));
    EXPECT_EQ(rows("SELECT status || ':' || rating FROM work_sessions"), (std::vector<std::string> { "quit:75" }));

    // Another session, then "Get to Work": hidden, the endpoint tells the extension.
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
}
