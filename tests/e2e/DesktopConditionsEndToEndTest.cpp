#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramDriver.h"
#include "TypingWindow.h"
#include "UnframedWindow.h"
#include "app/day/KeyVal.h"
#include "app/day/Op.h"
#include "app/day/Task.h"
#include "common/SqlColumn.h"
#include "common/display/Processes.h"
#include "lib/model/DBHAdapter.h"
#include "model/ScopedEnvironment.h"
#include "model/TempFolder.h"
#include "platform/foundation/UserDefaults.h"
#include "runtime/Value.h"

using namespace std::chrono_literals;
using qw::runtime::Value;

namespace {

// The panel on the 1024 × 768 screen, in pixels from the screen's top-left: 600 wide from
// x 212, its middle 0.42 of the height below the top; a screen's view starts 4 inside it.
struct PanelPlace {
    double height;
    double top() const { return 768 - (768 * 0.58 - std::floor(height / 2) + height); }
    double x(double inScreen) const { return 212 + 4 + inScreen; }
    double y(double inScreen) const { return top() + 4 + inScreen; }
};

// The last column of the text's ink (134, 144, 121) in the plan screen's task field (550 × 40
// at 20, 70 in the view); -1 when it shows no text typed.
int taskFieldInkEnd(const PanelPlace& plan, const ScreenCapture& s)
{
    for (int x = static_cast<int>(plan.x(20 + 549)); x >= static_cast<int>(plan.x(20)); --x)
        for (int y = static_cast<int>(plan.y(70 + 4)); y < static_cast<int>(plan.y(70 + 36)); ++y)
            if (std::abs(s.red(x, y) - 134) <= 6 && std::abs(s.green(x, y) - 144) <= 6 && std::abs(s.blue(x, y) - 121) <= 6)
                return x;
    return -1;
}

// The multithreaded libfaketime, which the tests preload to set the program's wall clock.
std::filesystem::path fakeTimeLibrary()
{
    for (const char* path : { "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1", "/usr/lib/aarch64-linux-gnu/faketime/libfaketimeMT.so.1",
             "/usr/lib/faketime/libfaketimeMT.so.1" })
        if (std::filesystem::exists(path))
            return path;
    return {};
}

// The desktop the window manager keeps the window on, as _NET_WM_DESKTOP says; -1 when the
// window has none (the window manager does not manage it: its program withdrew it).
int desktopOf(const std::string& id)
{
    const std::string out = commandOutput({ "xprop", "-id", id, "_NET_WM_DESKTOP" });
    const auto equals = out.find(" = ");
    return equals == std::string::npos ? -1 : std::stoi(out.substr(equals + 3));
}

// Whether the overlay covers the screen: its white, 90 % over the dark desktop, at a corner
// and in the middle of the left edge, where the panel is not.
bool overlayShown(const ScreenCapture& shot)
{
    for (const auto& [x, y] : { std::pair { 20, 20 }, std::pair { 20, shot.height / 2 } })
        if (shot.red(x, y) < 200 || shot.green(x, y) < 200 || shot.blue(x, y) < 200)
            return false;
    return true;
}

// Lets go of keys a test holds down, when it ends, whatever happened in it.
struct KeysLetGoAfter {
    std::vector<std::string> keys;
    ~KeysLetGoAfter()
    {
        std::vector<std::string> xdotool { "xdotool" };
        for (const std::string& key : keys)
            xdotool.insert(xdotool.end(), { "keyup", key });
        runCommand(xdotool);
    }
};

// The real program under conditions that real desktops have and the usual test display
// lacks: a wall clock that is set while it runs, an X server without an idle source, a
// keyboard with Caps Lock on. Past the walkthrough, in a home of its own.
class DesktopConditionsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { writeSettings(0.1); }

    // The settings, with the overlay back after so many minutes without input.
    void writeSettings(double idleMinutes)
    {
        qw::platform::UserDefaults defaults(home_.path() / "config" / "Quindleway" / "defaults.json");
        defaults.set_value("op", Value::dictionary({ { Value("class"), Value("Op") },
            { Value("settings"), Value::dictionary({ { Value("idle"), Value(idleMinutes) }, { Value("auto"), Value(0) },
                { Value("dayend_hour"), Value(11) }, { Value("dayend_minute"), Value(59) }, { Value("dayend_ampm"), Value("pm") },
                { Value("walkthrough"), Value(4) } }) } }));
    }

    void TearDown() override
    {
        endProcess(pid_);
        if (HasFailure())
            std::cerr << "The program's log:\n" << programLog(home_.path());
    }

    // Stores today's tasks, each with its actions, in the program's database.
    void seedTasks(int count)
    {
        ScopedEnvironment data("XDG_DATA_HOME", (home_.path() / "data").string());
        auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        qw::app::Task::model().create_table();
        for (int i = 0; i < count; ++i) {
            auto saved = qw::app::Task::make(Value::dictionary({ { Value::symbol("task"), Value("Task " + std::to_string(i)) },
                { Value::symbol("detail"), Value("Step number " + std::to_string(i)) },
                { Value::symbol("day"), Value(qw::app::Op::today()) } }));
            ASSERT_TRUE(saved.saveAfterOpenTasks());
        }
    }

    // Stores today's task and the work-session settings in the program's database.
    void seed(const char* task, int minutes)
    {
        ScopedEnvironment data("XDG_DATA_HOME", (home_.path() / "data").string());
        auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        qw::app::Task::model().create_table();
        qw::app::KeyVal::model().create_table();
        auto saved = qw::app::Task::make(
            Value::dictionary({ { Value::symbol("task"), Value(task) }, { Value::symbol("day"), Value(qw::app::Op::today()) } }));
        ASSERT_TRUE(saved.saveAfterOpenTasks());
        Value row = qw::app::KeyVal::model().create_record(Value::dictionary({ { Value::symbol("key"), Value("work_sesh_settings") },
            { Value::symbol("val"), Value(R"({"notify":0,"block":1,"sound":"ding","duration":)" + std::to_string(minutes) + "}") } }));
        ASSERT_TRUE(row.as<qw::model::Record>().save());
    }

    std::vector<std::string> rows(const std::string& sql)
    {
        return qw::testing::first_column(home_.path() / "data" / "Quindleway" / "quindle_way.db", sql);
    }

    // Launches the program and waits until its overlay takes keys; answers the window. A
    // step that looks at the screen then waits for what it expects there.
    std::string launchAndWait()
    {
        pid_ = launchProgram(home_.path(), std::nullopt, group_);
        const std::string id = overlayWindow(pid_);
        if (!id.empty()) {
            EXPECT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay does not take the keys";
        }
        return id;
    }

    // The program past the walkthrough with a task today, started on a display already
    // up: answers the overlay's window once today's list is up and takes the keys ("" when
    // no overlay came). Only the hot key shows the overlay again, not the idle time.
    std::string launchOnTodaysList()
    {
        writeSettings(15);
        if (!std::filesystem::exists(home_.path() / "data" / "Quindleway" / "quindle_way.db"))
            seedTasks(1);
        const std::string id = launchAndWait();
        if (id.empty())
            return id;
        EXPECT_TRUE(panelBoxAt(home_list.top() + 4, 500, 2)) << "not today's list";
        // Today's list drawn is not yet the keyboard there: asked again.
        EXPECT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay does not have the keyboard on today's list";
        return id;
    }

    static bool noteShown() { return std::abs(panelBoxTop(XSession::shared().capture(), 500) - (note_panel.top() + 4)) <= 2; }

    // The note's whole text, copied as a person would, once it is `expected` or the patience
    // has run out.
    static std::string noteText(const std::string& expected)
    {
        std::string text;
        eventually([&] {
            pressKeys("ctrl+a");
            pressKeys("ctrl+c");
            return (text = clipboardText()) == expected;
        });
        return text;
    }

    // Escape on the note: today's list again.
    static void backToTodaysList()
    {
        ASSERT_TRUE(pressKeys("Escape"));
        ASSERT_TRUE(panelBoxAt(home_list.top() + 4, 500, 2)) << "not today's list after the note";
    }

    // Super+Escape hides the overlay that has the keyboard.
    static void hideByTheHotKey(const std::string& id)
    {
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay does not have the keyboard";
        ASSERT_TRUE(pressKeys("super+Escape"));
        ASSERT_TRUE(eventually([&] { return !mapped(id); })) << "the hot key did not hide the overlay";
    }

    // The panel of today's list with one task, and of the Future Note.
    static constexpr PanelPlace home_list { 186 };
    static constexpr PanelPlace note_panel { 400 };

    TempFolder home_;
    pid_t pid_ = -1;
    // The process group the program is started in.
    ProcessGroup group_ = ProcessGroup::Shared;
};

// An X server of its own, started without the screen-saver extension, with openbox; gone
// with the object. DISPLAY points to it meanwhile.
class BareXServer {
public:
    BareXServer()
    {
        if (display_.start({ .screenSaver = false }, patience, pumpingWait))
            environment_.emplace("DISPLAY", display_.name());
    }
    bool running() const { return environment_.has_value(); }
    const std::string& failure() const { return display_.failure(); }

private:
    PrivateDisplay display_;
    std::optional<ScopedEnvironment> environment_;
};

// The ways of leaving the overlay and coming back whose outcome depends on the window
// manager, tried under each of two that follow the desktop conventions.
class LeavingEndToEnd : public DesktopConditionsEndToEnd, public ::testing::WithParamInterface<WindowManager> {
protected:
    bool startDisplay(ScreenSize size = {}) { return XSession::shared().start(true, size, GetParam()); }

    // Ctrl+Q's question (its dialog's title is its message): its window, or "" when none
    // came.
    static std::string askToQuit()
    {
        pressKeys("ctrl+q");
        return quitQuestionShown();
    }

    // Activates a window of ours (a question) until it has the keyboard; answers whether it
    // got it.
    static bool giveTheKeyboardTo(const std::string& window)
    {
        return eventually([&] {
            runCommand({ "xdotool", "windowactivate", window });
            return takesKeys(window);
        });
    }

    // Gives another program's window the keyboard, as a click on it would.
    static void giveTheKeyboardTo(TypingWindow& editor)
    {
        ASSERT_TRUE(eventually([&] {
            runCommand({ "xdotool", "windowactivate", editor.id() });
            return editor.hasTheKeyboard();
        })) << "the editor does not get the keyboard";
    }

    // Hides the overlay by the hot key, gives the editor the keyboard, and shows the overlay
    // over it again, with `screen` up and the keyboard.
    static void showOverTheEditor(const std::string& id, TypingWindow& editor, const PanelPlace& screen)
    {
        hideByTheHotKey(id);
        ASSERT_NO_FATAL_FAILURE(giveTheKeyboardTo(editor));
        ASSERT_TRUE(pressKeys("super+Escape"));
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the hot key did not show the overlay";
        ASSERT_TRUE(panelBoxAt(screen.top() + 4, 500, 2)) << "not the screen it had";
    }

    // Four desktops, the first one shown, once the window manager has made them.
    static bool fourDesktops()
    {
        if (runCommand({ "wmctrl", "-n", "4" }) != 0 || runCommand({ "wmctrl", "-s", "0" }) != 0)
            return false;
        return eventually([] {
            const std::string desktops = commandOutput({ "wmctrl", "-d" });
            return std::count(desktops.begin(), desktops.end(), '\n') == 4 && desktops.rfind("0  *", 0) == 0;
        });
    }
};

INSTANTIATE_TEST_SUITE_P(WindowManagers, LeavingEndToEnd, ::testing::Values(WindowManager::Openbox, WindowManager::Fluxbox),
    [](const ::testing::TestParamInfo<WindowManager>& info) { return std::string(nameOf(info.param)); });

// A key held on today's list and let go elsewhere is let go here too: h held, then the quit
// question taking the keyboard, or another program grabbing it (as a launcher or a screenshot
// tool does), and h let go there. The x typed afterwards opens the note alone.
TEST_P(LeavingEndToEnd, AKeyLetGoElsewhereAddsNothingToTheNote)
{
    ASSERT_TRUE(startDisplay()) << XSession::shared().failure();
    const std::string id = launchOnTodaysList();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    const KeysLetGoAfter letGoAfter { { "h" } };
    struct Way {
        const char* name;
        std::function<void()> letGoOfH;
    };
    const Way ways[] = {
        { "on the quit question",
            [&] {
                const std::string question = askToQuit();
                ASSERT_FALSE(question.empty()) << "no question";
                ASSERT_TRUE(giveTheKeyboardTo(question)) << "the question does not have the keyboard";
                ASSERT_EQ(runCommand({ "xdotool", "keyup", "h" }), 0);
                ASSERT_TRUE(pressKeys("Escape"));
                ASSERT_TRUE(eventually([&] { return !quitQuestionShowing(); })) << "the question stayed up";
            } },
        { "inside another program's grab",
            [&] {
                UnframedWindow launcher(0, 0, 1, 1, 0x202020);
                ASSERT_TRUE(launcher.open());
                // The server tells the overlay that the keyboard left before it reports h's
                // release, to the grab.
                ASSERT_TRUE(launcher.grabKeyboard()) << "the keyboard could not be grabbed";
                ASSERT_EQ(runCommand({ "xdotool", "keyup", "h" }), 0);
                launcher.ungrabKeyboard();
            } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay does not have the keyboard";
        ASSERT_TRUE(panelBoxAt(home_list.top() + 4, 500, 2)) << "not today's list";
        ASSERT_EQ(runCommand({ "xdotool", "keydown", "h" }), 0);
        way.letGoOfH();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay is not back with the keyboard";
        ASSERT_TRUE(panelBoxAt(home_list.top() + 4, 500, 2)) << "not today's list";
        ASSERT_TRUE(typeText("x", 40ms));
        ASSERT_TRUE(panelBoxAt(note_panel.top() + 4, 500, 2)) << "x opened no note";
        EXPECT_EQ(noteText("x"), "x");
        screenshot(std::string("key-let-go-elsewhere-") + (way.name[0] == 'o' ? "question-" : "grab-") + nameOf(GetParam()));
        backToTodaysList();
    }
}

// Keys typed while Super+Escape is still down reach the overlay it showed: Super let go, h
// pressed before Escape is let go, 10 or 100 ms after Super, and "ello" typed after: the
// note holds "hello".
TEST_P(LeavingEndToEnd, KeysTypedWhileTheHotKeyIsDownReachTheOverlay)
{
    ASSERT_TRUE(startDisplay()) << XSession::shared().failure();
    const std::string id = launchOnTodaysList();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    const KeysLetGoAfter letGoAfter { { "h", "Escape", "super" } };
    for (const char* overlap : { "0.01", "0.1" }) {
        SCOPED_TRACE(std::string("h pressed ") + overlap + " s after Super's release");
        hideByTheHotKey(id);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(runCommand({ "xdotool", "keydown", "super+Escape", "sleep", "0.05", "keyup", "super", "sleep", overlap, "keydown", "h",
                      "sleep", "0.05", "keyup", "Escape", "keyup", "h" }),
            0);
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the hot key did not show the overlay";
        ASSERT_TRUE(panelBoxAt(note_panel.top() + 4, 500, 2)) << "h opened no note";
        ASSERT_TRUE(typeText("ello", 40ms));
        EXPECT_EQ(noteText("hello"), "hello");
        if (std::string(overlap) == "0.01")
            screenshot(std::string("typed-during-hot-key-") + nameOf(GetParam()));
        backToTodaysList();
    }
}

// Escape held before Super goes down is no press of the hot key: the server's repeats of
// Escape then carry Super, but the hidden overlay stays hidden; the next press shows it.
TEST_P(LeavingEndToEnd, EscapeHeldBeforeSuperIsNoPressOfTheHotKey)
{
    ASSERT_TRUE(startDisplay()) << XSession::shared().failure();
    const std::string id = launchOnTodaysList();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    const KeysLetGoAfter letGoAfter { { "Escape", "super" } };
    hideByTheHotKey(id);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(runCommand({ "xdotool", "keydown", "Escape", "sleep", "1", "keydown", "super", "sleep", "0.8", "keyup", "Escape", "keyup", "super" }), 0);
    EXPECT_FALSE(within(1500ms, [&] { return mapped(id); }, 100ms)) << "Escape held before Super showed the overlay";
    ASSERT_TRUE(pressKeys("super+Escape"));
    EXPECT_TRUE(eventually([&] { return takesKeys(id); })) << "the next press did not show the overlay";
}

// The keyboard follows the hot key at once. Another program's window has the keyboard and
// Super+Escape shows the overlay over it; the next Super+Escape hides it and gives the keyboard
// back: "hello" typed right after reaches that window whole and nothing of it the overlay,
// whose next showing is today's list as it was (no note). Keys typed while the hiding hot key
// is still down reach that window or nobody, never the hidden overlay; a draft in the plan
// form stays as it was, and Return then stores it alone.
TEST_P(LeavingEndToEnd, KeysTypedAsTheOverlayHidesReachTheProgramBeneath)
{
    ASSERT_TRUE(startDisplay()) << XSession::shared().failure();
    std::filesystem::remove(home_.path() / "data" / "Quindleway" / "quindle_way.db");
    seedTasks(1);
    TypingWindow editor(100, 100, 400, 300);
    ASSERT_TRUE(editor.open()) << "no window of another program";
    const std::string id = launchOnTodaysList();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    const KeysLetGoAfter letGoAfter { { "h", "e", "Escape", "super" } };
    struct Way {
        const char* name;
        std::vector<std::string> keys;
        // What the editor has then: all of it, or what came once the hot key was let go.
        const char* typed;
    };
    const Way ways[] = {
        { "hello typed at once after the hot key", { "xdotool", "key", "super+Escape", "type", "--delay", "30", "hello" }, "hello" },
        { "he typed while the hot key is down, llo after",
            { "xdotool", "keydown", "super+Escape", "key", "h", "e", "keyup", "Escape", "keyup", "super", "type", "--delay", "30", "llo" },
            "llo" },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(showOverTheEditor(id, editor, home_list));
        const std::string before = editor.typed();
        ASSERT_EQ(runCommand(way.keys), 0);
        ASSERT_TRUE(eventually([&] { return !mapped(id); })) << "the hot key did not hide the overlay";
        EXPECT_TRUE(eventually([&] { return editor.typed().size() >= before.size() + std::strlen(way.typed); }));
        const std::string typed = editor.typed().substr(before.size());
        EXPECT_TRUE(typed == way.typed || (std::string(way.typed) == "llo" && typed == "hello")) << typed;
        ASSERT_TRUE(pressKeys("super+Escape"));
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the hot key did not show the overlay";
        ASSERT_TRUE(panelBoxAt(home_list.top() + 4, 500, 2)) << "the hidden overlay took keys: not today's list";
    }

    // The plan form with "Draft" typed: hidden, "hello" typed for the editor, shown again.
    ASSERT_TRUE(endProcess(pid_));
    pid_ = -1;
    std::filesystem::remove(home_.path() / "data" / "Quindleway" / "quindle_way.db");
    const std::string planning = launchAndWait();
    ASSERT_FALSE(planning.empty()) << "no window of the screen's size";
    const PanelPlace plan { 290 };
    ASSERT_TRUE(panelBoxAt(plan.top() + 4, 500, 2)) << "not the plan screen";
    ASSERT_TRUE(typeText("Draft", 30ms));
    ASSERT_TRUE(screenShowing("the draft in the task field", [&](const ScreenCapture& s) { return taskFieldInkEnd(plan, s) > plan.x(20 + 20); }));
    const auto draftShown = [&] { return taskFieldInkEnd(plan, XSession::shared().capture()); };
    const int draftEnd = draftShown();
    {
        ASSERT_NO_FATAL_FAILURE(showOverTheEditor(planning, editor, plan));
        const std::string before = editor.typed();
        ASSERT_EQ(runCommand({ "xdotool", "key", "super+Escape", "type", "--delay", "30", "hello" }), 0);
        ASSERT_TRUE(eventually([&] { return !mapped(planning); })) << "the hot key did not hide the overlay";
        EXPECT_TRUE(eventually([&] { return editor.typed().substr(before.size()) == "hello"; })) << editor.typed().substr(before.size());
        ASSERT_TRUE(pressKeys("super+Escape"));
        ASSERT_TRUE(eventually([&] { return takesKeys(planning); })) << "the hot key did not show the overlay";
        ASSERT_TRUE(panelBoxAt(plan.top() + 4, 500, 2)) << "not the plan screen";
        EXPECT_TRUE(screenShowing("the draft as it was", [&](const ScreenCapture& s) { return taskFieldInkEnd(plan, s) == draftEnd; }))
            << "the draft's ink ends at " << draftShown() << ", was " << draftEnd;
        screenshot(std::string("draft-after-hiding-") + nameOf(GetParam()));
        ASSERT_TRUE(pressKeys("Return"));
        ASSERT_TRUE(eventually([&] { return !rows("SELECT task FROM tasks").empty(); }));
        EXPECT_EQ(rows("SELECT task FROM tasks"), (std::vector<std::string> { "Draft" }));
    }

    // A hiding that a click begins gives the keyboard back too: "I'm Done for the Day!" on the
    // all-done screen (the right half of its footer), "hello" typed right after the click.
    ASSERT_TRUE(endProcess(pid_));
    pid_ = -1;
    const std::string done = launchAndWait();
    ASSERT_FALSE(done.empty()) << "no window of the screen's size";
    // The one task ticked off on today's list: all done.
    ASSERT_TRUE(panelBoxAt(home_list.top() + 4, 500, 2)) << "not today's list";
    ASSERT_TRUE(click(home_list.x(26), home_list.y(94)));
    const PanelPlace allDone { 280 };
    ASSERT_TRUE(panelBoxAt(allDone.top() + 4, 500, 2)) << "not the all-done screen";
    ASSERT_NO_FATAL_FAILURE(showOverTheEditor(done, editor, allDone));
    const std::string before = editor.typed();
    ASSERT_EQ(runCommand({ "xdotool", "mousemove", "662", std::to_string(static_cast<int>(allDone.top() + 280 - 4 - 27)), "click", "1",
                  "type", "--delay", "30", "hello" }),
        0);
    ASSERT_TRUE(eventually([&] { return !mapped(done); })) << "I'm Done for the Day! did not hide the overlay";
    EXPECT_TRUE(eventually([&] { return editor.typed().substr(before.size()) == "hello"; })) << editor.typed().substr(before.size());
}

// Keys typed as the hot key shows the overlay reach it, however late the window manager gives
// it the keyboard: with another program's window having the keyboard, Super let go and h
// pressed right after the hot key's press (before any window of ours could have the
// keyboard), or 10 ms after Super's release with the machine's cores busy, or right after the
// whole hot key with them busy, then "ello": the note holds "hello" and the other window gets
// nothing.
TEST_P(LeavingEndToEnd, KeysTypedAsTheOverlayShowsReachItHoweverLate)
{
    ASSERT_TRUE(startDisplay()) << XSession::shared().failure();
    TypingWindow editor(100, 100, 400, 300);
    ASSERT_TRUE(editor.open()) << "no window of another program";
    const std::string id = launchOnTodaysList();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    const KeysLetGoAfter letGoAfter { { "h", "Escape", "super" } };
    const auto xdotool = [](std::vector<std::string> keys) {
        keys.insert(keys.begin(), "xdotool");
        return [keys] { return runCommand(keys) == 0; };
    };
    struct Way {
        const char* name;
        std::function<bool()> keys;
        bool busy;
    };
    const Way ways[] = {
        { "h right after the hot key's press", xdotool({ "keydown", "super+Escape", "keyup", "super", "keydown", "h", "keyup", "Escape", "keyup", "h" }), false },
        { "h 10 ms after Super's release, the cores busy",
            xdotool({ "keydown", "super+Escape", "sleep", "0.05", "keyup", "super", "sleep", "0.01", "keydown", "h", "sleep", "0.05", "keyup", "Escape", "keyup", "h" }), true },
        { "h right after the hot key, the cores busy", xdotool({ "key", "super+Escape", "key", "h" }), true },
        { "the hot key and h back to back", [] { return sendKeysAtOnce({ "+super", "+Escape", "-Escape", "-super", "+h", "-h" }); }, false },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        hideByTheHotKey(id);
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(giveTheKeyboardTo(editor));
        const std::string before = editor.typed();
        {
            // Every core kept busy while the hot key shows the overlay.
            std::atomic<bool> stop { false };
            std::vector<std::thread> spinners;
            for (unsigned i = 0; way.busy && i < std::max(2u, std::thread::hardware_concurrency()); ++i)
                spinners.emplace_back([&] {
                    while (!stop)
                        ;
                });
            const bool sent = way.keys();
            std::this_thread::sleep_for(300ms);
            stop = true;
            for (std::thread& spinner : spinners)
                spinner.join();
            ASSERT_TRUE(sent);
        }
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the hot key did not show the overlay";
        ASSERT_TRUE(panelBoxAt(note_panel.top() + 4, 500, 2)) << "h opened no note";
        ASSERT_TRUE(typeText("ello", 40ms));
        EXPECT_EQ(noteText("hello"), "hello");
        EXPECT_EQ(editor.typed().substr(before.size()), "");
        backToTodaysList();
    }
}

// The state of a process as /proc/<pid>/stat gives it ('R', 'S', 'T' when stopped), or 0 when
// it is gone.
char processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto name = line.rfind(')');
    return name == std::string::npos || name + 2 >= line.size() ? 0 : line[name + 2];
}

// What the stall library preloaded into the program has written down so far (MainThreadStall.c).
std::string stallMarks(const std::filesystem::path& file)
{
    std::ifstream marks(file);
    std::stringstream text;
    text << marks.rdbuf();
    return text.str();
}

// Super+Escape sent at once, then another program's grab of the keyboard tried every 20 ms
// until the server grants it (and it is let go at once): a grab is refused while the server
// holds the keyboard for the hot key's owner. Answers how long after the press it was
// granted, or nothing within `limit`.
std::optional<std::chrono::milliseconds> keyboardGrantedAfterTheHotKey(UnframedWindow& other, std::chrono::milliseconds limit)
{
    const auto pressed = std::chrono::steady_clock::now();
    if (!sendKeysAtOnce({ "+super", "+Escape", "-Escape", "-super" }))
        return std::nullopt;
    while (std::chrono::steady_clock::now() < pressed + limit) {
        if (other.grabKeyboard()) {
            const auto granted = std::chrono::steady_clock::now();
            other.ungrabKeyboard();
            return std::chrono::duration_cast<std::chrono::milliseconds>(granted - pressed);
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

std::string withoutEscapes(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\x1b'), text.end());
    return text;
}

// A stopped process sent SIGCONT when the object goes, whatever happened meanwhile.
struct ContinuedAfter {
    pid_t pid;
    ~ContinuedAfter() { kill(pid, SIGCONT); }
};

// Today's list once the shown overlay has it up, and no note: a note means that keys typed
// while the overlay could not take them reached it. The note is left for today's list then,
// so that the next case starts from it.
void expectTodaysListWithoutANote(const PanelPlace& list, const PanelPlace& note, const std::string& why)
{
    const auto top = foundOnScreen("today's list or a note", [&](const ScreenCapture& shot) -> std::optional<double> {
        const int box = panelBoxTop(shot, 500);
        for (const PanelPlace& place : { list, note })
            if (std::abs(box - (place.top() + 4)) <= 2)
                return place.top();
        return std::nullopt;
    });
    ASSERT_TRUE(top) << "neither today's list nor a note";
    if (*top == list.top())
        return;
    pressKeys("ctrl+a");
    pressKeys("ctrl+c");
    ADD_FAILURE() << why << ": a note opened, holding \"" << clipboardText() << "\"";
    ASSERT_TRUE(pressKeys("Escape"));
    ASSERT_TRUE(panelBoxAt(list.top() + 4, 500, 2)) << "not today's list after the note";
}

// The hot key holds the keyboard for half a second at most, whatever the program's main thread
// does: stalled for three seconds as Super+Escape shows the overlay or hides it, or the whole
// program stopped by SIGTSTP. Another program's grab of the keyboard is granted within 0.6 s
// of the press, and "hello" typed then reaches the window that has the keyboard, not the
// overlay. Once the main thread runs again the press acts, once: the overlay shows today's
// list, or hides and shows today's list at the next press, with no note. The stopped program
// takes its hot key back when it is continued, and the next press shows the overlay.
TEST_P(LeavingEndToEnd, TheHotKeyHoldsTheKeyboardBrieflyWhileTheProgramCannotAnswer)
{
    ASSERT_TRUE(startDisplay()) << XSession::shared().failure();
    TypingWindow editor(100, 100, 400, 300);
    ASSERT_TRUE(editor.open()) << "no window of another program";
    const std::filesystem::path marks = home_.path() / "stall-marks";
    std::string id;
    {
        ScopedEnvironment preload("LD_PRELOAD", mainThreadStallLibrary());
        ScopedEnvironment marker("QW_STALL_MARKER", marks.string());
        group_ = ProcessGroup::Own;
        id = launchOnTodaysList();
    }
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    UnframedWindow other(0, 0, 1, 1, 0x202020);
    ASSERT_TRUE(other.open());
    const KeysLetGoAfter letGoAfter { { "Escape", "super" } };
    const auto stallTheMainThread = [&] {
        std::filesystem::remove(marks);
        ASSERT_EQ(syscall(SYS_tgkill, pid_, pid_, SIGUSR2), 0);
        ASSERT_TRUE(eventually([&] { return stallMarks(marks) == "stalled\n"; })) << "the main thread did not stall";
    };
    const auto grantedInTime = [&](std::chrono::milliseconds limit) {
        const auto granted = keyboardGrantedAfterTheHotKey(other, limit);
        EXPECT_TRUE(granted && *granted <= 600ms) << "another program had the keyboard "
                                                  << (granted ? std::to_string(granted->count()) + " ms" : "not within " + std::to_string(limit.count()) + " ms")
                                                  << " after the hot key's press";
        if (granted)
            std::cout << "the keyboard granted " << granted->count() << " ms after the press\n";
    };

    {
        SCOPED_TRACE("the main thread stalled as the hot key shows the overlay");
        ASSERT_NO_FATAL_FAILURE(hideByTheHotKey(id));
        ASSERT_NO_FATAL_FAILURE(giveTheKeyboardTo(editor));
        const std::string before = editor.typed();
        ASSERT_NO_FATAL_FAILURE(stallTheMainThread());
        grantedInTime(5s);
        ASSERT_TRUE(typeText("hello", 30ms));
        EXPECT_EQ(stallMarks(marks), "stalled\n") << "the stall ended before \"hello\" was typed";
        EXPECT_TRUE(eventually([&] { return editor.typed().size() >= before.size() + 5; }));
        EXPECT_EQ(editor.typed().substr(before.size()), "hello");
        ASSERT_TRUE(eventually([&] { return stallMarks(marks) == "stalled\nresumed\n"; })) << "the stall did not end";
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the press did not show the overlay once the main thread ran";
        ASSERT_NO_FATAL_FAILURE(expectTodaysListWithoutANote(home_list, note_panel, "keys typed in the stall"));
        EXPECT_TRUE(takesKeys(id)) << "the press acted again";
    }
    {
        SCOPED_TRACE("the main thread stalled as the hot key hides the overlay");
        ASSERT_NO_FATAL_FAILURE(showOverTheEditor(id, editor, home_list));
        ASSERT_NO_FATAL_FAILURE(stallTheMainThread());
        grantedInTime(5s);
        ASSERT_TRUE(typeText("hello", 30ms));
        EXPECT_EQ(stallMarks(marks), "stalled\n") << "the stall ended before \"hello\" was typed";
        ASSERT_TRUE(eventually([&] { return stallMarks(marks) == "stalled\nresumed\n"; })) << "the stall did not end";
        ASSERT_TRUE(eventually([&] { return !mapped(id); })) << "the press did not hide the overlay once the main thread ran";
        ASSERT_TRUE(pressKeys("super+Escape"));
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the hot key did not show the overlay";
        ASSERT_NO_FATAL_FAILURE(expectTodaysListWithoutANote(home_list, note_panel, "keys typed as the overlay hid"));
    }
    {
        SCOPED_TRACE("the program stopped by SIGTSTP, then continued");
        ASSERT_NO_FATAL_FAILURE(hideByTheHotKey(id));
        ASSERT_NO_FATAL_FAILURE(giveTheKeyboardTo(editor));
        const std::string before = editor.typed();
        const ContinuedAfter continuedAfter { pid_ };
        ASSERT_EQ(kill(pid_, SIGTSTP), 0);
        ASSERT_TRUE(eventually([&] { return processState(pid_) == 'T'; })) << "SIGTSTP did not stop the program";
        grantedInTime(3s);
        ASSERT_TRUE(typeText("hello", 30ms));
        // The hot key's Escape reaches the editor too when nothing holds the hot key.
        EXPECT_TRUE(eventually([&] { return withoutEscapes(editor.typed().substr(before.size())) == "hello"; }))
            << "the editor has \"" << editor.typed().substr(before.size()) << "\"";
        ASSERT_EQ(kill(pid_, SIGCONT), 0);
        ASSERT_TRUE(eventually([&] { return processState(pid_) != 'T'; })) << "SIGCONT did not continue the program";
        // The program takes its hot key back once it runs: a press before that reaches the
        // editor as an Escape, and is made again.
        for (int press = 0; press < 10 && !mapped(id); ++press) {
            const std::string typed = editor.typed();
            ASSERT_TRUE(pressKeys("super+Escape"));
            ASSERT_TRUE(eventually([&] { return mapped(id) || editor.typed() != typed; })) << "the press went nowhere";
        }
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the hot key did not show the overlay";
        ASSERT_NO_FATAL_FAILURE(expectTodaysListWithoutANote(home_list, note_panel, "keys typed while the program was stopped"));
    }
}

// A hiding overlay takes no key when no window takes the keyboard back: the window that had it
// when Super+Escape showed the overlay was closed while the overlay was up, or iconified, or
// there was none (shown from the bare desktop), or it was closed over a second window. The
// overlay is hidden by Super+Escape with "hello" typed at once, by xdotool or back to back
// with the hot key. Its next showing is the screen it had, as it was: today's list with no
// note, a note being written with its text, the plan form's draft, which Return then stores
// alone. The second window gets "hello" whole once the window manager gives it the keyboard.
TEST_P(LeavingEndToEnd, AHidingOverlayTakesNoKeyWhenNoWindowTakesTheKeyboardBack)
{
    ASSERT_TRUE(startDisplay()) << XSession::shared().failure();
    // Only the hot key shows the overlay here, not the idle time (6 s with the usual settings).
    writeSettings(15);
    const std::string id = launchAndWait();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    const KeysLetGoAfter letGoAfter { { "h", "e", "l", "o", "Escape", "super" } };

    enum class Before { Closed, Iconified, None, ClosedOverAnother };
    // The overlay, up with `screen` and the keyboard, hidden and shown again by Super+Escape
    // from the window `before` names, which then goes while the overlay is up. The windows are
    // the case's, made while the overlay is hidden (a window manager gives a new window the
    // keyboard): a second one beneath, given the keyboard before the first, is the one the
    // window manager turns to next.
    const auto showOver = [&](Before before, const PanelPlace& screen, std::unique_ptr<TypingWindow>& editor,
                              std::unique_ptr<TypingWindow>& beneath) {
        ASSERT_NO_FATAL_FAILURE(hideByTheHotKey(id));
        if (before == Before::ClosedOverAnother) {
            beneath = std::make_unique<TypingWindow>(520, 360, 400, 300);
            ASSERT_TRUE(beneath->open()) << "no second window of another program";
            ASSERT_NO_FATAL_FAILURE(giveTheKeyboardTo(*beneath));
        }
        if (before != Before::None) {
            editor = std::make_unique<TypingWindow>(100, 100, 400, 300);
            ASSERT_TRUE(editor->open()) << "no window of another program";
            ASSERT_NO_FATAL_FAILURE(giveTheKeyboardTo(*editor));
        }
        ASSERT_TRUE(pressKeys("super+Escape"));
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the hot key did not show the overlay";
        ASSERT_TRUE(panelBoxAt(screen.top() + 4, 500, 2)) << "not the screen it had";
        if (before == Before::Iconified) {
            ASSERT_EQ(runCommand({ "xdotool", "windowminimize", editor->id() }), 0);
            ASSERT_TRUE(eventually([&] { return !mapped(editor->id()); })) << "the editor was not iconified";
        } else {
            editor.reset();
        }
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay lost the keyboard";
    };
    const auto typedAtOnce = [] { return runCommand({ "xdotool", "key", "super+Escape", "type", "--delay", "30", "hello" }) == 0; };
    const auto backToBack = [] {
        return sendKeysAtOnce({ "+super", "+Escape", "-Escape", "-super", "+h", "-h", "+e", "-e", "+l", "-l", "+l", "-l", "+o", "-o" });
    };
    const auto hideTyping = [&](const std::function<bool()>& keys) {
        ASSERT_TRUE(keys());
        ASSERT_TRUE(eventually([&] { return !mapped(id); })) << "the hot key did not hide the overlay";
    };
    const auto showAgain = [&] {
        ASSERT_TRUE(pressKeys("super+Escape"));
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the hot key did not show the overlay";
    };

    {
        SCOPED_TRACE("the plan form's draft, the editor closed");
        const PanelPlace plan { 290 };
        ASSERT_TRUE(panelBoxAt(plan.top() + 4, 500, 2)) << "not the plan screen";
        ASSERT_TRUE(typeText("Draft", 30ms));
        int draftEnd = -1;
        ASSERT_TRUE(screenShowing("the draft in the task field", [&](const ScreenCapture& s) { return (draftEnd = taskFieldInkEnd(plan, s)) > plan.x(20 + 20); }));
        std::unique_ptr<TypingWindow> editor, beneath;
        ASSERT_NO_FATAL_FAILURE(showOver(Before::Closed, plan, editor, beneath));
        ASSERT_NO_FATAL_FAILURE(hideTyping(typedAtOnce));
        ASSERT_NO_FATAL_FAILURE(showAgain());
        ASSERT_TRUE(panelBoxAt(plan.top() + 4, 500, 2)) << "not the plan screen";
        EXPECT_TRUE(screenShowing("the draft as it was", [&](const ScreenCapture& s) { return taskFieldInkEnd(plan, s) == draftEnd; }))
            << "the draft's ink ends at " << taskFieldInkEnd(plan, XSession::shared().capture()) << ", was " << draftEnd;
        ASSERT_TRUE(pressKeys("Return"));
        ASSERT_TRUE(eventually([&] { return !rows("SELECT task FROM tasks").empty(); }));
        EXPECT_EQ(rows("SELECT task FROM tasks"), (std::vector<std::string> { "Draft" }));
        // The form stays, the stored task listed under it: "Done Adding Tasks", the right half
        // of its footer, leads to today's list.
        ASSERT_TRUE(panelBoxAt(plan.top() + 4, 500, 2)) << "not the plan screen";
        ASSERT_TRUE(click(plan.x(440), plan.y(290 - 8 - 27)));
        ASSERT_TRUE(panelBoxAt(home_list.top() + 4, 500, 2)) << "not today's list with the draft stored";
    }

    struct Case {
        const char* name;
        Before before;
        bool backToBack;
    };
    const Case cases[] = {
        { "the editor closed, hello typed at once", Before::Closed, false },
        { "the editor closed, hello back to back", Before::Closed, true },
        { "the editor iconified, hello typed at once", Before::Iconified, false },
        { "shown from the bare desktop, hello back to back", Before::None, true },
        { "the editor closed over a second one, hello typed at once", Before::ClosedOverAnother, false },
        { "the editor closed over a second one, hello back to back", Before::ClosedOverAnother, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TypingWindow> editor, beneath;
        ASSERT_NO_FATAL_FAILURE(showOver(c.before, home_list, editor, beneath));
        const std::string before = beneath ? beneath->typed() : "";
        ASSERT_NO_FATAL_FAILURE(hideTyping(c.backToBack ? std::function<bool()>(backToBack) : typedAtOnce));
        if (beneath) {
            EXPECT_TRUE(eventually([&] { return beneath->typed().size() >= before.size() + 5; }));
            EXPECT_EQ(beneath->typed().substr(before.size()), "hello");
        }
        ASSERT_NO_FATAL_FAILURE(showAgain());
        ASSERT_NO_FATAL_FAILURE(expectTodaysListWithoutANote(home_list, note_panel, "keys typed as the overlay hid"));
    }

    {
        SCOPED_TRACE("a note being written, the editor iconified");
        ASSERT_TRUE(typeText("Some", 30ms));
        ASSERT_TRUE(panelBoxAt(note_panel.top() + 4, 500, 2)) << "typing opened no note";
        ASSERT_EQ(noteText("Some"), "Some");
        std::unique_ptr<TypingWindow> editor, beneath;
        ASSERT_NO_FATAL_FAILURE(showOver(Before::Iconified, note_panel, editor, beneath));
        ASSERT_NO_FATAL_FAILURE(hideTyping(backToBack));
        ASSERT_NO_FATAL_FAILURE(showAgain());
        ASSERT_TRUE(panelBoxAt(note_panel.top() + 4, 500, 2)) << "not the note";
        EXPECT_EQ(noteText("Some"), "Some");
    }
}

} // namespace

// The wall clock set an hour forward 10 s into a one-minute session, then two hours back:
// the session neither ends early, nor stands still, nor earns more than it ran.
TEST_F(DesktopConditionsEndToEnd, SettingTheClockNeitherEndsNorFreezesNorLengthensASession)
{
    const std::filesystem::path library = fakeTimeLibrary();
    ASSERT_FALSE(library.empty()) << "libfaketime is not installed (tools/setup installs it)";
    ASSERT_TRUE(XSession::shared().start(true)) << XSession::shared().failure();
    seed("Focus", 1);
    const std::filesystem::path offset = home_.path() / "clock-offset";
    std::ofstream(offset) << "+0\n";
    std::string id;
    {
        // The program's wall clock is the real one plus the offset in the file, read again
        // every second; its monotonic and boot-time clocks stay real.
        ScopedEnvironment preload("LD_PRELOAD", library.string());
        ScopedEnvironment file("FAKETIME_TIMESTAMP_FILE", offset.string());
        ScopedEnvironment cache("FAKETIME_CACHE_DURATION", "1");
        ScopedEnvironment monotonic("FAKETIME_DONT_FAKE_MONOTONIC", "1");
        id = launchAndWait();
    }
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";

    // Home with its one row, once it shows: the pointer over it shows the row's timer,
    // which opens the form, which starts the session.
    const PanelPlace home { 186 };
    ASSERT_TRUE(panelBoxAt(home.top() + 4, 500, 2)) << "not home with one row";
    ASSERT_TRUE(pointAtRowForItsTimer(home.x(0), home.y(2 + 72)));
    click(home.x(550 + 11), home.y(2 + 81 + 12.5));
    const PanelPlace form { 360 };
    ASSERT_TRUE(footerShows(1, form.x(0), form.y(352 - 55))) << "not the start form";
    const std::time_t startedAt = std::time(nullptr);
    const auto started = std::chrono::steady_clock::now();
    click(form.x(300), form.y(352 - 27.5));
    ASSERT_TRUE(eventually([&] { return !rows("SELECT status FROM work_sessions").empty(); })) << "no session started";
    ASSERT_EQ(rows("SELECT status || ':' || timer_duration FROM work_sessions"), (std::vector<std::string> { "active:1" }));
    // The stamp is the wall-clock start, as the program's clock read it then.
    const std::vector<std::string> stamps = rows("SELECT CAST(strftime('%s', stamp, 'utc') AS INTEGER) FROM work_sessions");
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_LE(std::abs(std::stoll(stamps[0]) - static_cast<long long>(startedAt)), 3) << stamps[0];

    // The clock is set 10 s into the session; the program reads the offset again within a
    // second, and the session goes on for the 5 s watched.
    std::this_thread::sleep_until(started + 10s);
    std::ofstream(offset) << "+3600\n";
    pumpFor(5s);
    EXPECT_EQ(rows("SELECT status FROM work_sessions"), (std::vector<std::string> { "active" }))
        << "the clock set an hour forward ended the session";
    EXPECT_TRUE(footerShows(3, form.x(0), form.y(352 - 55))) << "not the running screen";
    screenshot("clock-forward-running");

    std::ofstream(offset) << "-3600\n";
    ASSERT_TRUE(within(80s, [&] { return rows("SELECT status FROM work_sessions") != std::vector<std::string> { "active" }; }, 250ms))
        << "the session did not end with the clock set back";
    // From just before the click that started it: 60 s at least; later by the session's
    // one-second tick and, on a busy machine, by the click's own way to the program.
    const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_GE(lasted, 60s);
    EXPECT_LE(lasted, 70s);
    EXPECT_EQ(rows("SELECT status || ':' || completed_duration FROM work_sessions"), (std::vector<std::string> { "finished:60" }));
    EXPECT_TRUE(footerShows(2, form.x(0), form.y(352 - 55))) << "not the finished screen";
    screenshot("clock-back-finished");
}

// An X server without the screen-saver extension has no idle time: the overlay, hidden,
// stays hidden, where before it came back at the first tick once the idle setting's time
// had passed since the start.
TEST_F(DesktopConditionsEndToEnd, WithoutAnIdleSourceTheHiddenOverlayStaysHidden)
{
    BareXServer server;
    ASSERT_TRUE(server.running()) << server.failure();
    const std::string id = launchAndWait();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    // Past the idle setting's 6 s since the start: the time that must go by before the
    // idle rule could show it.
    pumpFor(7s);
    ASSERT_TRUE(pressKeys("super+Escape"));
    ASSERT_TRUE(eventually([&] { return !mapped(id); })) << "Super+Escape did not hide the overlay";
    // Watched for 8 s, past the idle setting's time again: nothing brings it back.
    EXPECT_FALSE(within(8s, [&] { return mapped(id); })) << "back without any idle time to go by";
    // The hot key still works.
    ASSERT_TRUE(pressKeys("super+Escape"));
    EXPECT_TRUE(eventually([&] { return mapped(id); }));

    const std::string log = programLog(home_.path());
    const std::string line = "idle time: the X server has no screen-saver extension; the overlay does not appear by idle time";
    const auto first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "said more than once";
}

// Typing "abc", Caps Lock on, Ctrl+A, "q", Caps Lock off, Return stores "Q": Caps Lock
// switches the select-all key off no more.
TEST_F(DesktopConditionsEndToEnd, CtrlAWithCapsLockOnSelectsAll)
{
    ASSERT_TRUE(XSession::shared().start(true)) << XSession::shared().failure();
    const std::string id = launchAndWait();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    // No task today: the plan form, its task field focused. The X server hands the keys
    // on in the order they were pressed, Caps Lock's state with each.
    const PanelPlace plan { 290 };
    ASSERT_TRUE(panelBoxAt(plan.top() + 4, 500, 2)) << "not the plan screen";
    auto inkEnd = [&](const ScreenCapture& s) { return taskFieldInkEnd(plan, s); };
    typeText("abc", 40ms);
    int typed = -1;
    ASSERT_TRUE(screenShowing("\"abc\" in the task field", [&](const ScreenCapture& s) { return (typed = inkEnd(s)) > plan.x(20 + 30); }));
    pressKeys("Caps_Lock");
    pressKeys("ctrl+a");
    typeText("q", 40ms);
    // One letter in place of the three.
    EXPECT_TRUE(screenShowing("one letter in the task field", [&](const ScreenCapture& s) {
        const int end = inkEnd(s);
        return end > 0 && end < typed - 5;
    }));
    screenshot("caps-lock-select-all");
    pressKeys("Caps_Lock");
    pressKeys("Return");
    EXPECT_TRUE(eventually([&] { return !rows("SELECT task FROM tasks").empty(); }));
    EXPECT_EQ(rows("SELECT task FROM tasks"), (std::vector<std::string> { "Q" }));
}

// Super+Escape held for two seconds acts once, at its press, whichever key is let go first:
// the server repeats the held Escape as presses, with Super until Super is let go, and
// none of them hides or shows the overlay again, nor reaches the plan form under it as an
// Escape (which would store what is typed and leave the form). Once let go, the next press
// acts again.
TEST_F(DesktopConditionsEndToEnd, AHeldHotKeyActsOnceAtItsPress)
{
    ASSERT_TRUE(XSession::shared().start(true)) << XSession::shared().failure();
    // Only the hot key shows the overlay here, not the idle time (6 s with the usual settings).
    writeSettings(15);
    const std::string id = launchAndWait();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    // No task today: the plan form, "Draft" typed in its task field.
    const PanelPlace plan { 290 };
    ASSERT_TRUE(panelBoxAt(plan.top() + 4, 500, 2)) << "not the plan screen";
    ASSERT_TRUE(typeText("Draft", 40ms));
    int typed = -1;
    ASSERT_TRUE(screenShowing("\"Draft\" in the task field", [&](const ScreenCapture& s) { return (typed = taskFieldInkEnd(plan, s)) > plan.x(20 + 30); }));
    const auto formAsTyped = [&](const ScreenCapture& s) { return overlayShown(s) && std::abs(taskFieldInkEnd(plan, s) - typed) <= 2; };
    const auto desktopBare = [](const ScreenCapture& s) { return !overlayShown(s); };

    const std::vector<std::string> escapeFirst { "keydown", "super+Escape", "sleep", "2", "keyup", "Escape", "keyup", "super" };
    const std::vector<std::string> superFirst { "keydown", "super+Escape", "sleep", "1", "keyup", "super", "sleep", "1", "keyup", "Escape" };
    struct Hold {
        const char* what;
        const std::vector<std::string>& keys;
        bool shows;
    };
    const Hold holds[] = {
        { "held while shown", escapeFirst, false },
        { "held while hidden", escapeFirst, true },
        { "held while shown, Super let go first", superFirst, false },
        { "held while hidden, Super let go first", superFirst, true },
    };
    for (const Hold& hold : holds) {
        SCOPED_TRACE(hold.what);
        ASSERT_TRUE(hold.shows ? screenShowing("the desktop without the overlay", desktopBare) : screenShowing("the plan form as typed", formAsTyped));
        std::vector<std::string> xdotool { "xdotool" };
        xdotool.insert(xdotool.end(), hold.keys.begin(), hold.keys.end());
        const pid_t keys = startProcess(xdotool);
        const auto asThePressLeftIt = [&] { return mapped(id) == hold.shows; };
        ASSERT_TRUE(eventually(asThePressLeftIt)) << "the press did not " << (hold.shows ? "show" : "hide") << " the overlay";
        // So it stays while the keys are held and for 1.5 s after they are let go.
        std::optional<int> ended;
        within(patience, [&] { return !asThePressLeftIt() || (ended = exitStatus(keys, 0ms)).has_value(); });
        const bool steady = ended && !within(1500ms, [&] { return !asThePressLeftIt(); });
        if (!ended)
            ended = exitStatus(keys, patience);
        ASSERT_EQ(ended, std::optional<int>(0)) << "xdotool failed";
        ASSERT_TRUE(steady) << "the held keys " << (hold.shows ? "hid" : "showed") << " the overlay again";
        const auto seen = hold.shows ? screenShowing("the plan form as typed", formAsTyped) : screenShowing("the desktop without the overlay", desktopBare);
        ASSERT_TRUE(seen);
        if (hold.shows && hold.keys == superFirst)
            keepScreen(*seen, "held-hot-key-plan-form-kept");
    }
    EXPECT_EQ(rows("SELECT task FROM tasks"), std::vector<std::string> {}) << "an Escape of the held keys stored the typed task";

    ASSERT_TRUE(pressKeys("super+Escape"));
    EXPECT_TRUE(screenShowing("the desktop without the overlay after a press", desktopBare));
}

// On today's list a key begins the note with what its press typed: xdotool lets go of Shift
// before Q, as fast typing does, and the note still begins "Quick". Ctrl+A held with Ctrl let
// go first repeats A alone for a second and a half: still a chord, and today's list stays.
TEST_F(DesktopConditionsEndToEnd, TheNoteBeginsWithWhatWasTypedAndAHeldChordStaysAChord)
{
    ASSERT_TRUE(XSession::shared().start(true)) << XSession::shared().failure();
    const std::string id = launchOnTodaysList();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    const PanelPlace home = home_list;
    const PanelPlace note = note_panel;

    // Ctrl down, A down, Ctrl up, A held while the server repeats it, A up.
    ASSERT_EQ(runCommand({ "xdotool", "keydown", "ctrl+a", "sleep", "0.2", "keyup", "ctrl", "sleep", "1.5", "keyup", "a" }), 0);
    EXPECT_FALSE(within(1500ms, noteShown, 100ms)) << "the held Ctrl+A opened a note";
    ASSERT_TRUE(panelBoxAt(home.top() + 4, 500, 2)) << "not today's list after the held Ctrl+A";
    screenshot("held-chord-home-stays");

    ASSERT_TRUE(typeText("Quick note", 40ms));
    ASSERT_TRUE(panelBoxAt(note.top() + 4, 500, 2)) << "typing opened no note";
    EXPECT_EQ(noteText("Quick note"), "Quick note");
    screenshot("note-begins-with-what-was-typed");
}

// Keys as a keyboard sends them. A French layout's digit needs Shift, which xdotool lets go
// before the digit, and the digit's release then reads "é": still one key, and "2 cafés"
// reaches the note whole. Letters rolled on today's list (e pressed before h is let go) all
// reach it, once each however long the last is held, and a key pressed on one layout and
// let go on another is the key it was.
TEST_F(DesktopConditionsEndToEnd, KeysReachTheNoteAsTypedWhateverTheLayoutOrTheRoll)
{
    ASSERT_TRUE(XSession::shared().start(true)) << XSession::shared().failure();
    const std::string id = launchOnTodaysList();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    const PanelPlace note = note_panel;
    // The display's layout is back to US after the test, whatever happened in it.
    struct UsLayoutAfter {
        ~UsLayoutAfter() { runCommand({ "setxkbmap", "us" }); }
    } usLayoutAfter;

    ASSERT_EQ(runCommand({ "setxkbmap", "fr" }), 0);
    ASSERT_TRUE(typeText("2 cafés", 40ms));
    ASSERT_TRUE(panelBoxAt(note.top() + 4, 500, 2)) << "the French \"2 cafés\" opened no note";
    EXPECT_EQ(noteText("2 cafés"), "2 cafés");
    screenshot("french-layout-note");
    backToTodaysList();

    ASSERT_EQ(runCommand({ "setxkbmap", "us" }), 0);
    // e still held for a second once the note is up: its repeats type nothing there.
    ASSERT_EQ(runCommand({ "xdotool", "keydown", "h", "keydown", "e", "keyup", "h", "sleep", "1", "keyup", "e" }), 0);
    ASSERT_TRUE(panelBoxAt(note.top() + 4, 500, 2)) << "rolled letters opened no note";
    ASSERT_TRUE(typeText("llo", 40ms));
    EXPECT_EQ(noteText("hello"), "hello");
    screenshot("rolled-letters-note");
    backToTodaysList();

    // A blank or a mark pressed before the first letter is let go reaches the note after it.
    struct Roll {
        const char* layout;
        std::vector<std::string> keys;
        const char* rest;
        const char* note;
    };
    const Roll rolls[] = {
        { "us", { "keydown", "shift+i", "keydown", "space", "keyup", "shift+i", "keyup", "space" }, "am", "I am" },
        { "us", { "keydown", "e", "keydown", "minus", "keyup", "e", "keyup", "minus" }, "mail", "e-mail" },
        { "fr", { "keydown", "agrave", "keydown", "space", "keyup", "agrave", "keyup", "space" }, "midi", "à midi" },
    };
    for (const Roll& roll : rolls) {
        SCOPED_TRACE(roll.note);
        ASSERT_EQ(runCommand({ "setxkbmap", roll.layout }), 0);
        std::vector<std::string> xdotool { "xdotool" };
        xdotool.insert(xdotool.end(), roll.keys.begin(), roll.keys.end());
        ASSERT_EQ(runCommand(xdotool), 0);
        ASSERT_TRUE(panelBoxAt(note.top() + 4, 500, 2)) << "the rolled keys opened no note";
        ASSERT_TRUE(typeText(roll.rest, 40ms));
        EXPECT_EQ(noteText(roll.note), roll.note);
        if (std::string(roll.note) == "I am")
            screenshot("rolled-blank-note");
        backToTodaysList();
    }

    // é, the French layout's key left of the US 3, pressed there and let go with the US
    // layout, which reads it as "2".
    ASSERT_EQ(runCommand({ "setxkbmap", "fr" }), 0);
    ASSERT_EQ(runCommand({ "xdotool", "keydown", "eacute" }), 0);
    ASSERT_EQ(runCommand({ "setxkbmap", "us" }), 0);
    ASSERT_EQ(runCommand({ "xdotool", "keyup", "2" }), 0);
    ASSERT_TRUE(panelBoxAt(note.top() + 4, 500, 2)) << "é let go on another layout opened no note";
    EXPECT_EQ(noteText("é"), "é");
}

// A letter held down while the program starts, and let go once today's list is up: the
// server's repeats of it reach the overlay, but its press went elsewhere, so it types nothing
// and opens no note. So also where GTK reads the keyboard's core events, which do not say
// which presses are repeats: the keys down when the overlay gets the keyboard were pressed
// elsewhere.
TEST_F(DesktopConditionsEndToEnd, ALetterHeldThroughTheStartOpensNoNote)
{
    ASSERT_TRUE(XSession::shared().start(true)) << XSession::shared().failure();
    const KeysLetGoAfter letGoAfter { { "a" } };
    for (const bool coreEvents : { false, true }) {
        SCOPED_TRACE(coreEvents ? "core events" : "XInput 2");
        std::optional<ScopedEnvironment> core;
        if (coreEvents)
            core.emplace("GDK_CORE_DEVICE_EVENTS", "1");
        ASSERT_EQ(runCommand({ "xdotool", "keydown", "a" }), 0);
        const std::string id = launchOnTodaysList();
        ASSERT_FALSE(id.empty()) << "no window of the screen's size";
        // The server goes on repeating the key into the overlay for a while.
        std::this_thread::sleep_for(2500ms);
        ASSERT_EQ(runCommand({ "xdotool", "keyup", "a" }), 0);
        EXPECT_FALSE(within(1500ms, noteShown, 100ms)) << "the letter held through the start opened a note";
        EXPECT_TRUE(panelBoxAt(home_list.top() + 4, 500, 2)) << "not today's list after the held letter";
        screenshot(coreEvents ? "letter-held-through-start-core-events" : "letter-held-through-start");
        ASSERT_TRUE(endProcess(pid_));
        pid_ = -1;
    }
}

// A letter held in a text field repeats there as the desktop repeats it, whether GTK reads
// the keyboard through XInput 2 or its core events: held for over a second in the plan form's
// task field, then Return, it stores the letter many times.
TEST_F(DesktopConditionsEndToEnd, ALetterHeldInATextFieldRepeatsThere)
{
    ASSERT_TRUE(XSession::shared().start(true)) << XSession::shared().failure();
    writeSettings(15);
    const KeysLetGoAfter letGoAfter { { "x" } };
    const std::filesystem::path database = home_.path() / "data" / "Quindleway" / "quindle_way.db";
    for (const bool coreEvents : { false, true }) {
        SCOPED_TRACE(coreEvents ? "core events" : "XInput 2");
        std::optional<ScopedEnvironment> core;
        if (coreEvents)
            core.emplace("GDK_CORE_DEVICE_EVENTS", "1");
        std::filesystem::remove(database);
        const std::string id = launchAndWait();
        ASSERT_FALSE(id.empty()) << "no window of the screen's size";
        // No task today: the plan form, its task field focused.
        const PanelPlace plan { 290 };
        ASSERT_TRUE(panelBoxAt(plan.top() + 4, 500, 2)) << "not the plan screen";
        ASSERT_EQ(runCommand({ "xdotool", "keydown", "x", "sleep", "1.5", "keyup", "x" }), 0);
        ASSERT_TRUE(screenShowing("the held letter in the task field", [&](const ScreenCapture& s) { return taskFieldInkEnd(plan, s) > plan.x(20 + 30); }));
        ASSERT_TRUE(pressKeys("Return"));
        ASSERT_TRUE(eventually([&] { return !rows("SELECT task FROM tasks").empty(); }));
        const std::string task = rows("SELECT task FROM tasks").front();
        EXPECT_GE(task.size(), 5u) << task;
        EXPECT_EQ(task.find_first_not_of('x'), std::string::npos) << task;
        ASSERT_TRUE(endProcess(pid_));
        pid_ = -1;
    }
}

// A key held down when one of our questions comes answers nothing there: Return held while
// the program starts over a database it cannot open repeats into "Quindleway cannot start",
// whose only button is the default, and the question stays until Return is pressed in it.
TEST_F(DesktopConditionsEndToEnd, AKeyHeldWhenAQuestionComesAnswersNothing)
{
    ASSERT_TRUE(XSession::shared().start(true)) << XSession::shared().failure();
    // A folder where the database should be: the start stops with a question.
    std::filesystem::create_directories(home_.path() / "data" / "Quindleway" / "quindle_way.db");
    const KeysLetGoAfter letGoAfter { { "Return" } };
    const auto questionUp = [] { return !commandOutput({ "xdotool", "search", "--name", "Quindleway cannot start" }).empty(); };
    ASSERT_EQ(runCommand({ "xdotool", "keydown", "Return" }), 0);
    pid_ = launchProgram(home_.path());
    ASSERT_TRUE(eventually(questionUp)) << "no question";
    // The server repeats Return into the question for a second and a half.
    EXPECT_FALSE(within(1500ms, [&] { return !questionUp(); }, 100ms)) << "the held Return answered the question";
    ASSERT_EQ(runCommand({ "xdotool", "keyup", "Return" }), 0);
    EXPECT_FALSE(within(1s, [&] { return !questionUp(); }, 100ms)) << "the question went with Return's release";
    EXPECT_FALSE(exitStatus(pid_, 0ms)) << "the program ended before the question was answered";
    screenshot("question-after-a-held-return");
    const std::string question = commandOutput({ "xdotool", "search", "--name", "Quindleway cannot start" });
    ASSERT_TRUE(eventually([&] {
        runCommand({ "xdotool", "windowactivate", question.substr(0, question.find('\n')) });
        return takesKeys(question.substr(0, question.find('\n')));
    })) << "the question does not have the keyboard";
    ASSERT_TRUE(pressKeys("Return"));
    EXPECT_EQ(exitStatus(pid_, 10s), 1) << "Return pressed in the question did not answer it";
}

// The hint box belongs to the row under the pointer: a notch of the wheel brings another
// row there and with it that row's hint; dragging a row shows no hint on the way.
TEST_F(DesktopConditionsEndToEnd, TheHintFollowsTheWheelAndStaysAwayDuringADrag)
{
    ASSERT_TRUE(XSession::shared().start(true, { 1440, 900 })) << XSession::shared().failure();
    seedTasks(12);
    const std::string id = launchAndWait();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    // Home on 1440 × 900: the list 275 high (it scrolls), the panel 411 high from 172 below
    // the top, 600 wide from x 420; rows 50 high from 78 below the panel's top.
    auto rowMiddle = [](int n) { return 172 + 4 + 2 + 72 + 50 * n + 25; };
    // The hint box's pixels right of the panel, around a height.
    auto hintArea = [](const ScreenCapture& s, int y) {
        std::vector<std::uint32_t> px;
        for (int row = y - 40; row < y + 40; ++row)
            for (int x = 1030; x < 1320; ++x)
                px.push_back(s.at(x, row));
        return px;
    };
    auto hintShown = [](const ScreenCapture& s, int y) {
        int white = 0;
        for (int x = 1040; x < 1300; x += 2)
            white += s.at(x, y) == 0xffffff;
        return white > 50;
    };
    const int y = rowMiddle(1);
    moveMouse(700, y);
    // The hint box beside the row: the same in two looks once it has faded in.
    const ScreenArea hint { 1030, y - 40, 290, 80 };
    const auto shown = areaShowing("the hint box beside the row", hint, [&](const ScreenCapture& s) { return hintShown(s, y); });
    ASSERT_TRUE(shown) << "no hint box beside the row";
    const ScreenCapture before = *shown;
    keepScreen(before, "hint-before-wheel");

    ASSERT_EQ(runCommand({ "xdotool", "click", "5" }), 0);
    ScreenCapture after;
    EXPECT_TRUE(areaShowing("the hint of the row now under the pointer", hint, [&](const ScreenCapture& s) {
        after = s;
        return hintShown(s, y) && hintArea(before, y) != hintArea(s, y);
    })) << (hintShown(after, y) ? "the hint still shows the row scrolled away" : "no hint for the row now under the pointer");
    keepScreen(after, "hint-after-wheel");

    // A drag from the row under the pointer down across the rows below it, resting a
    // quarter of a second at each step: time for a hint to come, which none may.
    pressButton();
    bool hinted = false;
    for (int step = 1; step <= 6; ++step) {
        moveMouse(700, y + 20 * step);
        pumpFor(250ms);
        const ScreenCapture s = XSession::shared().capture();
        for (int at = y - 30; at <= y + 150 && !hinted; at += 10)
            hinted = hintShown(s, at);
        if (step == 3)
            keepScreen(s, "hint-during-drag");
    }
    releaseButton();
    EXPECT_FALSE(hinted) << "a hint box showed during the drag";
}

// Another desktop shown (what Ctrl+Alt+Right does) takes the overlay away with the keyboard:
// the program hides it as when another program takes the focus, at once, not after the 5 s
// that a focus in the window manager's own window is waited for. The next Super+Escape
// shows it on the desktop the person is on, at the first press, desktop after desktop.
TEST_P(LeavingEndToEnd, AnotherDesktopHidesTheOverlayAndTheHotKeyShowsItThereAtTheFirstPress)
{
    ASSERT_TRUE(startDisplay({ 1440, 900 })) << XSession::shared().failure();
    ASSERT_TRUE(fourDesktops());
    // Only the hot key shows the overlay here, not the idle time (6 s with the usual settings).
    writeSettings(15);
    const std::string id = launchAndWait();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    for (const int desktop : { 1, 2, 3, 0 }) {
        SCOPED_TRACE("to desktop " + std::to_string(desktop));
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay does not have the keyboard";
        ASSERT_EQ(runCommand({ "xdotool", "set_desktop", std::to_string(desktop) }), 0);
        // Hidden, the program's window is no longer the window manager's to keep on a desktop.
        const auto hidden = within(4s, [&] { return desktopOf(id) < 0; });
        ASSERT_TRUE(hidden) << "the overlay was still the program's shown window 4 s after the switch";
        std::cout << "hidden " << hidden->count() << " ms after the switch to desktop " << desktop << "\n";
        ASSERT_TRUE(pressKeys("super+Escape"));
        EXPECT_TRUE(eventually([&] { return takesKeys(id) && desktopOf(id) == desktop; }))
            << "the first Super+Escape did not show the overlay on desktop " << desktop << " (it is on "
            << desktopOf(id) << ")";
        const auto shown = screenShowing("the overlay on desktop " + std::to_string(desktop), overlayShown);
        if (shown && desktop == 1)
            keepScreen(*shown, std::string("desktop-switch-first-press-") + nameOf(GetParam()));
    }
}

// A window that no window manager frames (a launcher's, a picker's, another program's
// pop-up menu), mapped and given the keyboard by its own program, which names no process:
// the overlay hides at once, as for any other program's window, not after the 5 s that a
// focus in the window manager's own window is waited for.
TEST_P(LeavingEndToEnd, AnotherProgramsUnframedWindowTakingTheKeyboardHidesTheOverlay)
{
    ASSERT_TRUE(startDisplay({ 1440, 900 })) << XSession::shared().failure();
    // Only the hot key shows the overlay here, not the idle time (6 s with the usual settings).
    writeSettings(15);
    const std::string id = launchAndWait();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay does not have the keyboard";
        // The test is the other program, on its own connection to the display.
        auto popup = std::make_unique<UnframedWindow>(400, 300, 640, 300, 0x3060c0);
        ASSERT_TRUE(popup->open());
        popup->takeKeyboard();
        const auto hidden = within(4s, [&] { return !mapped(id); });
        EXPECT_TRUE(hidden) << "the overlay stayed over the other program's window for 4 s";
        if (hidden)
            std::cout << "hidden " << hidden->count() << " ms after the unframed window took the keyboard\n";
        if (attempt == 1) {
            const auto seen = screenShowing("the unframed window without the overlay",
                [](const ScreenCapture& shot) { return !overlayShown(shot) && shot.at(700, 450) == 0x3060c0; });
            if (seen)
                keepScreen(*seen, std::string("unframed-window-took-the-keyboard-") + nameOf(GetParam()));
        }
        popup.reset();
        if (!hidden)
            break;
        ASSERT_TRUE(pressKeys("super+Escape"));
    }
}

// The overlay minimised by the window manager (what its title bar's button or a taskbar
// does): it hides, and the next Super+Escape shows it with the keyboard at the first press,
// time after time. A window manager that keeps an iconified window an icon when it is
// mapped again once needed a second press.
TEST_P(LeavingEndToEnd, TheOverlayMinimisedComesBackAtTheFirstPress)
{
    ASSERT_TRUE(startDisplay()) << XSession::shared().failure();
    // Only the hot key shows the overlay here, not the idle time (6 s with the usual settings).
    writeSettings(15);
    const std::string id = launchAndWait();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay does not have the keyboard";
        ASSERT_EQ(runCommand({ "xdotool", "windowminimize", id }), 0);
        ASSERT_TRUE(within(4s, [&] { return !mapped(id); })) << "the minimised overlay is still on the screen";
        ASSERT_TRUE(pressKeys("super+Escape"));
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the first Super+Escape did not show the minimised overlay";
        const auto shown = screenShowing("the overlay back from its minimising", overlayShown);
        if (shown && attempt == 1)
            keepScreen(*shown, std::string("minimised-first-press-") + nameOf(GetParam()));
    }
}

// Leaving while Ctrl+Q's question is up (for another desktop, for another program's
// window, framed or not, by minimising the overlay, or by Super+Escape) answers it as Cancel: the question goes, nothing quits, and
// the overlay hides at once. The next Super+Escape shows it where the person is, at the
// first press, with the keyboard in the task field and what was typed there. Cancel
// answered without leaving keeps the overlay with the keyboard.
TEST_P(LeavingEndToEnd, LeavingWhileTheQuitQuestionIsUpCancelsItAndTheOverlayComesBackAsItWas)
{
    ASSERT_TRUE(startDisplay()) << XSession::shared().failure();
    ASSERT_TRUE(fourDesktops());
    writeSettings(15);
    const std::string id = launchAndWait();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    // No task today: the plan form, its task field focused.
    const PanelPlace plan { 290 };
    ASSERT_TRUE(panelBoxAt(plan.top() + 4, 500, 2)) << "not the plan screen";
    auto inkEnd = [&](const ScreenCapture& s) { return taskFieldInkEnd(plan, s); };
    typeText("Half typed", 40ms);
    int typed = -1;
    ASSERT_TRUE(screenShowing("\"Half typed\" in the task field", [&](const ScreenCapture& s) {
        typed = inkEnd(s);
        return overlayShown(s) && typed > plan.x(20 + 60);
    }));

    pid_t other = -1;
    std::unique_ptr<UnframedWindow> popup;
    struct Way {
        const char* name;
        std::function<void()> leave;
        int desktop; // where the person is then
    };
    const Way ways[] = {
        { "another desktop", [] { runCommand({ "xdotool", "set_desktop", "1" }); }, 1 },
        { "another program's window",
            [&] {
                // Activated once, as soon as the window manager has it: the question must
                // go by that one activation.
                other = startProcess({ "xmessage", "-name", "another", "Another Program" });
                eventually([&] { return commandOutput({ "wmctrl", "-l" }).find("another") != std::string::npos; });
                runCommand({ "wmctrl", "-a", "another" });
            },
            1 },
        { "an unframed window given the keyboard",
            [&] {
                // The test is the other program, on its own connection to the display.
                popup = std::make_unique<UnframedWindow>(200, 200, 600, 300, 0x3060c0);
                popup->takeKeyboard();
            },
            1 },
        { "the overlay minimised", [&] { runCommand({ "xdotool", "windowminimize", id }); }, 1 },
        { "Super+Escape", [] { pressKeys("super+Escape"); }, 1 },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay does not have the keyboard";
        const std::string question = askToQuit();
        ASSERT_FALSE(question.empty()) << "no question";
        way.leave();
        const auto gone = within(4s, [&] { return !quitQuestionShowing() && !mapped(id); });
        EXPECT_TRUE(gone) << (quitQuestionShowing() ? "the question stayed up" : "the overlay stayed on the screen");
        if (gone)
            std::cout << "question and overlay gone " << gone->count() << " ms after leaving by " << way.name << "\n";
        EXPECT_FALSE(exitStatus(pid_, 0ms)) << "the program quit";
        if (other > 0) {
            endProcess(other);
            other = -1;
        }
        popup.reset();
        ASSERT_TRUE(pressKeys("super+Escape"));
        EXPECT_TRUE(eventually([&] { return takesKeys(id) && desktopOf(id) == way.desktop; }))
            << "the first Super+Escape did not show the overlay on desktop " << way.desktop << " with the keyboard";
        const auto back = screenShowing("the overlay back with what was typed", [&](const ScreenCapture& s) {
            return overlayShown(s) && std::abs(inkEnd(s) - typed) <= 1;
        });
        if (back && std::string(way.name) == "another desktop")
            keepScreen(*back, std::string("quit-question-left-back-") + nameOf(GetParam()));
    }

    // Cancel without leaving: the overlay stays, with the keyboard.
    const std::string question = askToQuit();
    ASSERT_FALSE(question.empty()) << "no question";
    giveTheKeyboardTo(question);
    ASSERT_TRUE(pressKeys("Escape"));
    ASSERT_TRUE(eventually([&] { return !quitQuestionShowing(); })) << "Escape did not answer the question";
    EXPECT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay lost the keyboard after Cancel";
    // Watched for 2 s: it keeps it.
    EXPECT_FALSE(within(2s, [&] { return !takesKeys(id); })) << "the overlay lost the keyboard after Cancel";

    // What was typed is still there to be stored.
    ASSERT_TRUE(pressKeys("Return"));
    EXPECT_TRUE(eventually([&] { return !rows("SELECT task FROM tasks").empty(); }));
    EXPECT_EQ(rows("SELECT task FROM tasks"), (std::vector<std::string> { "Half typed" }));
}

// A key held to answer the quit question answers it alone: Escape held on it, or Return held
// on its Cancel, repeats into the plan form once the question is gone, and neither closes the
// form nor stores the half-typed task. Return pressed afresh then stores it as typed.
TEST_P(LeavingEndToEnd, AKeyHeldOnTheQuitQuestionAnswersItAlone)
{
    ASSERT_TRUE(startDisplay()) << XSession::shared().failure();
    writeSettings(15);
    const std::string id = launchAndWait();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    // No task today: the plan form, its task field focused.
    const PanelPlace plan { 290 };
    ASSERT_TRUE(panelBoxAt(plan.top() + 4, 500, 2)) << "not the plan screen";
    ASSERT_TRUE(typeText("Half typed", 40ms));
    int typed = -1;
    ASSERT_TRUE(screenShowing("\"Half typed\" in the task field", [&](const ScreenCapture& s) {
        return (typed = taskFieldInkEnd(plan, s)) > plan.x(20 + 60);
    }));
    struct Way {
        const char* name;
        std::vector<std::string> keys;
    };
    const Way ways[] = {
        { "Escape held", { "xdotool", "keydown", "Escape", "sleep", "1.2", "keyup", "Escape" } },
        { "Return held on Cancel", { "xdotool", "key", "Tab", "keydown", "Return", "sleep", "1.2", "keyup", "Return" } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay does not have the keyboard";
        const std::string question = askToQuit();
        ASSERT_FALSE(question.empty()) << "no question";
        ASSERT_TRUE(giveTheKeyboardTo(question)) << "the question does not have the keyboard";
        ASSERT_EQ(runCommand(way.keys), 0);
        ASSERT_TRUE(eventually([&] { return !quitQuestionShowing(); })) << "the question stayed up";
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay is not back with the keyboard";
        EXPECT_TRUE(panelBoxAt(plan.top() + 4, 500, 2)) << "the plan form closed";
        EXPECT_TRUE(screenShowing("the task field as typed", [&](const ScreenCapture& s) { return std::abs(taskFieldInkEnd(plan, s) - typed) <= 2; }));
        EXPECT_TRUE(rows("SELECT task FROM tasks").empty()) << "the half-typed task was stored";
        if (std::string(way.name) == "Escape held")
            screenshot(std::string("escape-held-on-quit-question-") + nameOf(GetParam()));
    }
    ASSERT_TRUE(pressKeys("Return"));
    EXPECT_TRUE(eventually([&] { return !rows("SELECT task FROM tasks").empty(); }));
    EXPECT_EQ(rows("SELECT task FROM tasks"), (std::vector<std::string> { "Half typed" }));
    EXPECT_FALSE(exitStatus(pid_, 0ms)) << "the program quit";
}

// Ctrl+Q on today's list, then the question answered with Escape or Cancel, or left for
// another desktop or by Super+Escape twice: a Q typed on the list afterwards opens the
// Future Note with it, as any letter does. The release of Ctrl+Q's Q went to the question;
// nothing of that press is left to change the next one.
TEST_P(LeavingEndToEnd, AQAfterTheQuitQuestionOpensTheNoteHoweverTheQuestionEnded)
{
    ASSERT_TRUE(startDisplay()) << XSession::shared().failure();
    ASSERT_TRUE(fourDesktops());
    writeSettings(15);
    seedTasks(1);
    const std::string id = launchAndWait();
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    const PanelPlace home { 186 };
    const PanelPlace note { 400 };
    // The note's first letter, the text colour (134, 144, 121) or its anti-aliased edge, at
    // the start of its text (25, 70 in the view).
    const auto noteBegun = [&](const ScreenCapture& s) {
        for (int x = static_cast<int>(note.x(20)); x < static_cast<int>(note.x(40)); ++x)
            for (int y = static_cast<int>(note.y(65)); y < static_cast<int>(note.y(90)); ++y)
                if (s.red(x, y) < 200 && s.green(x, y) < 210)
                    return true;
        return false;
    };
    const auto answer = [](const std::string& question, std::vector<std::string> keys) {
        giveTheKeyboardTo(question);
        keys.insert(keys.begin(), { "xdotool", "key", "--delay", "100" });
        runCommand(keys);
    };
    struct Way {
        const char* name;
        std::function<void(const std::string& question)> end;
        bool hides; // the overlay hidden with the question, shown again by Super+Escape
    };
    const Way ways[] = {
        { "Escape", [&](const std::string& question) { answer(question, { "Escape" }); }, false },
        { "Cancel", [&](const std::string& question) { answer(question, { "Tab", "Return" }); }, false },
        { "another desktop", [](const std::string&) { runCommand({ "xdotool", "set_desktop", "1" }); }, true },
        { "Super+Escape twice", [](const std::string&) { pressKeys("super+Escape"); }, true },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay does not have the keyboard";
        ASSERT_TRUE(panelBoxAt(home.top() + 4, 500, 2)) << "not today's list";
        pressKeys("ctrl+q");
        const std::string question = quitQuestionShown();
        ASSERT_FALSE(question.empty()) << "no question";
        way.end(question);
        ASSERT_TRUE(eventually([&] { return !quitQuestionShowing(); })) << "the question stayed up";
        if (way.hides) {
            ASSERT_TRUE(within(4s, [&] { return !mapped(id); })) << "the overlay stayed on the screen";
            ASSERT_TRUE(pressKeys("super+Escape"));
        }
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay is not back with the keyboard";
        ASSERT_TRUE(panelBoxAt(home.top() + 4, 500, 2)) << "not today's list";
        ASSERT_TRUE(typeText("q", 40ms));
        EXPECT_TRUE(panelBoxAt(note.top() + 4, 500, 2)) << "Q opened no note";
        const auto begun = screenShowing("the note holding the letter typed", noteBegun);
        if (begun && std::string(way.name) == "Escape")
            keepScreen(*begun, std::string("note-after-quit-question-") + nameOf(GetParam()));
        ASSERT_TRUE(pressKeys("Escape"));
    }
    EXPECT_FALSE(exitStatus(pid_, 0ms)) << "the program quit";
}
