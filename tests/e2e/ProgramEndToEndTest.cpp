#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "ProgramDriver.h"
#include "common/display/Processes.h"
#include "runtime/Value.h"
#include "app/day/Op.h"
#include "app/day/Task.h"
#include "lib/model/DBHAdapter.h"
#include "model/ScopedEnvironment.h"
#include "model/TempFolder.h"
#include "platform/foundation/UserDefaults.h"

using namespace std::chrono_literals;

namespace {

// The real program on a private X display with a compositor, in a home of its own.
class ProgramEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XSession::shared().start(true)) << XSession::shared().failure();
        // The settings as a user who wants the overlay after 6 idle seconds left them, past the
        // walkthrough.
        qw::platform::UserDefaults defaults(home_.path() / "config" / "Quindleway" / "defaults.json");
        using qw::runtime::Value;
        defaults.set_value("op", Value::dictionary({ { Value("class"), Value("Op") },
            { Value("settings"), Value::dictionary({ { Value("idle"), Value(0.1) }, { Value("dayend_hour"), Value(11) },
                { Value("dayend_minute"), Value(59) }, { Value("dayend_ampm"), Value("pm") }, { Value("walkthrough"), Value(4) } }) } }));
    }

    void TearDown() override
    {
        for (pid_t pid : pids_)
            endProcess(pid);
        if (HasFailure())
            std::cerr << "The program's log:\n" << programLog(home_.path());
    }

    // Stores one task for today in the program's database, as the program would.
    void seedTaskOfToday()
    {
        using qw::runtime::Value;
        ScopedEnvironment data("XDG_DATA_HOME", (home_.path() / "data").string());
        auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        qw::app::Task::model().create_table();
        auto task = qw::app::Task::make(
            Value::dictionary({ { Value::symbol("task"), Value("Seeded") }, { Value::symbol("day"), Value(qw::app::Op::today()) } }));
        ASSERT_TRUE(task.saveAfterOpenTasks());
    }

    // Starts the program in the home, in the test's own zone.
    pid_t launch()
    {
        const pid_t pid = launchProgram(home_.path());
        pids_.push_back(pid);
        return pid;
    }

    // Ctrl+Q to the overlay, which has the keyboard: the question's dialog (its title is
    // its message), or "" when none came.
    static std::string askToQuit()
    {
        pressKeys("ctrl+q");
        return quitQuestionShown();
    }

    TempFolder home_;
    std::vector<pid_t> pids_;
};

} // namespace

TEST_F(ProgramEndToEnd, TheOverlayCoversThePrimaryScreenAboveEverythingWithThePanel)
{
    // One task of today, so that the program opens on home, whose list of one row
    // makes the panel 50 + 136 = 186 high.
    seedTaskOfToday();
    const ScreenCapture before = XSession::shared().capture();
    const pid_t pid = launch();
    const std::string id = overlayWindow(pid);
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    ASSERT_TRUE(eventually([&] { return mapped(id); }));
    const std::string info = commandOutput({ "xwininfo", "-id", id });
    EXPECT_NE(info.find("Absolute upper-left X:  0"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left Y:  0"), std::string::npos) << info;
    EXPECT_NE(info.find("Depth: 32"), std::string::npos) << info;
    const std::string state = commandOutput({ "xprop", "-id", id, "_NET_WM_STATE" });
    EXPECT_NE(state.find("_NET_WM_STATE_FULLSCREEN"), std::string::npos) << state;
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;

    // Once faded in, the overlay is 90 % white over what was there; the picture looked at
    // shows that, and home's panel with its box where the list of one row puts it.
    auto overlaid = [&](const ScreenCapture& shot) { return std::abs(shot.red(50, 50) - (0.9 * 255 + 0.1 * before.red(50, 50))) <= 3; };
    EXPECT_TRUE(eventually([&] { return overlaid(XSession::shared().capture()); })) << "the overlay did not fade in";
    EXPECT_TRUE(panelBoxAt(234, 500, 2));
    const auto shown
        = screenShowing("the overlay faded in over home", [&](const ScreenCapture& s) { return overlaid(s) && std::abs(panelBoxTop(s, 500) - 234) <= 2; });
    ASSERT_TRUE(shown);
    const ScreenCapture& shot = *shown;
    EXPECT_TRUE(shot.writePng(artefactFolder() / "overlay-at-launch.png"));
    // Off the panel: 90 % white over what was there.
    for (auto [x, y] : { std::pair { 50, 50 }, std::pair { 1000, 700 }, std::pair { 100, 600 } }) {
        const double expected = 0.9 * 255 + 0.1 * before.red(x, y);
        EXPECT_NEAR(shot.red(x, y), expected, 3) << x << "," << y;
        EXPECT_NEAR(shot.blue(x, y), 0.9 * 255 + 0.1 * before.blue(x, y), 3) << x << "," << y;
    }
    // The panel at the height of 186: its frame 600 wide from x 212, its top 768 - (768 ×
    // 0.58 + 93) = 229.56 below the screen's top; the white box 4 points inside it.
    auto whiteFrom = [&](int y) {
        for (int x = 150; x < 300; ++x)
            if (shot.red(x, y) == 255 && shot.green(x, y) == 255 && shot.blue(x, y) == 255)
                return x;
        return -1;
    };
    EXPECT_NEAR(whiteFrom(300), 216, 2);
    EXPECT_NEAR(panelBoxTop(shot, 500), 234, 2);
    // The menu button, 22 × 22, 31 below the panel's top and 28 inside its right edge:
    // x 762 to 784, y 260.56 to 282.56. Its ink stays inside that square.
    int left = 1024, right = -1, top = 768, bottom = -1;
    for (int y = 240; y < 300; ++y)
        for (int x = 720; x < 808; ++x)
            if (shot.red(x, y) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no menu button";
    EXPECT_GE(left, 762 - 2);
    EXPECT_LE(right, 784 + 2);
    EXPECT_GE(top, 260 - 2);
    EXPECT_LE(bottom, 283 + 2);
}

TEST_F(ProgramEndToEnd, SuperEscapeHidesAndShowsAndTheIdleTimeBringsItBack)
{
    const pid_t pid = launch();
    const std::string id = overlayWindow(pid);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));

    ASSERT_TRUE(pressKeys("super+Escape"));
    EXPECT_TRUE(eventually([&] { return !mapped(id); })) << "still mapped after Super+Escape";
    ASSERT_TRUE(pressKeys("super+Escape"));
    EXPECT_TRUE(eventually([&] { return mapped(id) && active(id); })) << "not shown again by Super+Escape";

    // Hidden and left alone: "idle" 0.1 is 6 s, more than 6 units of 2^30 ns since the
    // last key, whose press is after this moment.
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(pressKeys("super+Escape"));
    ASSERT_TRUE(eventually([&] { return !mapped(id); }));
    ASSERT_TRUE(eventually([&] { return mapped(id); })) << "not back after the idle time";
    EXPECT_GE(std::chrono::steady_clock::now() - pressed, 7000ms) << "back too soon";
}

TEST_F(ProgramEndToEnd, AnotherWindowTakesTheFocusAndItsFullScreenHoldsTheOverlayBack)
{
    // An earlier run ended while its overlay was active: the new run's windows may get the
    // ids of the old one's, which the window manager still names as active for a moment.
    const pid_t earlier = launch();
    const std::string earlierId = overlayWindow(earlier);
    ASSERT_FALSE(earlierId.empty());
    ASSERT_TRUE(eventually([&] { return mapped(earlierId) && active(earlierId); }));
    kill(earlier, SIGTERM);
    ASSERT_EQ(exitStatus(earlier, patience), std::optional<int>(0));

    const pid_t pid = launch();
    const std::string id = overlayWindow(pid);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));

    const pid_t other = startProcess({ "xmessage", "-name", "another", "Another Program" });
    ASSERT_GT(other, 0);
    pids_.push_back(other);
    // The idle rule (6 s) may show the overlay over a window that is not full screen: the
    // pointer moves just before each step, as a person's would, so that it is the full
    // screen that holds the overlay back once the idle time has passed, also where the
    // steps before took longer than 6 s.
    auto nudge = [] { runCommand({ "xdotool", "mousemove_relative", "--", "1", "1" }); };
    // xmessage takes its -name as its title.
    ASSERT_TRUE(eventually([&] {
        nudge();
        runCommand({ "wmctrl", "-a", "another" });
        return !mapped(id);
    })) << "the overlay stayed over the other program";
    nudge();
    ASSERT_EQ(runCommand({ "wmctrl", "-r", "another", "-b", "add,fullscreen" }), 0);
    // Watched for 15 s, well past the idle setting's time.
    EXPECT_FALSE(within(15s, [&] { return mapped(id); })) << "shown over a full-screen window";
}

TEST_F(ProgramEndToEnd, ASecondLaunchShowsTheRunningOneAndEnds)
{
    const pid_t first = launch();
    const std::string id = overlayWindow(first);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
    ASSERT_TRUE(pressKeys("super+Escape"));
    ASSERT_TRUE(eventually([&] { return !mapped(id); }));

    const pid_t second = launch();
    EXPECT_EQ(exitStatus(second, patience), std::optional<int>(0));
    EXPECT_TRUE(eventually([&] { return mapped(id); })) << "the running one did not show itself";
    EXPECT_FALSE(exitStatus(first, 0ms)) << "the first one ended";
}

TEST_F(ProgramEndToEnd, QuittingAsksFirst)
{
    // The question's dialog gets the focus before a key answers it.
    auto askAndAnswer = [this](const std::string& keys) {
        const std::string question = askToQuit();
        if (question.empty())
            return false;
        eventually([&] {
            runCommand({ "xdotool", "windowactivate", question });
            return takesKeys(question);
        });
        return pressKeys(keys);
    };
    const pid_t pid = launch();
    const std::string id = overlayWindow(pid);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));

    ASSERT_TRUE(askAndAnswer("Escape")) << "no question";
    EXPECT_FALSE(exitStatus(pid, 1500ms)) << "Escape in the question quit";
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
    ASSERT_TRUE(askAndAnswer("Return")) << "no question";
    EXPECT_EQ(exitStatus(pid, patience), std::optional<int>(0));
}

// SIGTERM (a logout, say) ends the program also while the quit question waits.
TEST_F(ProgramEndToEnd, ATermSignalEndsTheProgramWhileTheQuitQuestionWaits)
{
    const pid_t pid = launch();
    const std::string id = overlayWindow(pid);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
    ASSERT_FALSE(askToQuit().empty()) << "no question";
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(exitStatus(pid, patience), std::optional<int>(0));
}

