#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramAtNoon.h"
#include "common/display/Processes.h"
#include "app/day/Task.h"
#include "common/SqlColumn.h"
#include "lib/model/DBHAdapter.h"
#include "model/ScopedEnvironment.h"
#include "model/TempFolder.h"
#include "platform/foundation/UserDefaults.h"
#include "runtime/Value.h"

using namespace std::chrono_literals;
using qw::runtime::Value;

namespace {

// The plan screen of the real program at noon (ProgramAtNoon.h), with yesterday's open
// task "Read the contract" to take over, while the keyboard stays in the form and while
// saves fail: a full disk (the data folder on a 1 MiB tmpfs in a mount namespace of the
// test's own) or another program holding the database. Pictures are kept as
// saves-NN-….png.
class SavesEndToEnd : public ProgramAtNoon {
protected:
    // Stores yesterday's task, through the record types, in a rollback-journal file.
    void storeYesterday()
    {
        ScopedEnvironment data("XDG_DATA_HOME", (home_.path() / "data").string());
        auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        qw::app::Task::model().create_table();
        auto task = qw::app::Task::make(Value::dictionary({ { Value::symbol("task"), Value("Read the contract") },
            { Value::symbol("day"), Value(yesterday_) }, { Value::symbol("status"), Value("not-done") } }));
        ASSERT_TRUE(task.saveAt(10));
    }

    static bool within(std::chrono::milliseconds limit, const std::function<bool()>& done)
    {
        return ::within(limit, done, 30ms).has_value();
    }

    // "task|detail|why" of today's tasks in stored order.
    std::vector<std::string> today() const
    {
        return query("SELECT task || '|' || coalesce(detail, '') || '|' || coalesce(why, '') FROM tasks WHERE day = '" + today_
            + "' ORDER BY ordr");
    }

    // Launches and waits for the plan screen: the panel's box (290 high) has its white
    // top where the layout puts it.
    void launchToPlan()
    {
        launch();
        const std::string id = overlayWindow(pid_);
        ASSERT_FALSE(id.empty()) << "no window of the screen's size";
        ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
        ASSERT_TRUE(panelIs(290)) << "no plan screen";
        top_ = screenHeight * 0.42 - 290.0 / 2;
    }

    // The middle of a form field (0 task, 1 actions, 2 why): 40 high at tops 70, 117, 164
    // of the plan screen's view, 4 inside the panel.
    double field(int n) const { return top_ + 4 + 70 + 47 * n + 20; }
    static constexpr double fieldX = 720;

    // The points of red ink (a failure text's; titles are a pale green) in the band of a
    // screen's view from `top`, `height` high.
    static int redInk(const ScreenCapture& shot, double top, double height)
    {
        const int left = (screenWidth - 600) / 2 + 4;
        int ink = 0;
        for (int y = static_cast<int>(top); y < static_cast<int>(top + height); ++y)
            for (int x = left; x < left + 592; ++x)
                ink += shot.red(x, y) > shot.green(x, y) + 60 && shot.red(x, y) > shot.blue(x, y) + 60;
        return ink;
    }
    // The screen once the window is drawn: its text's dark ink in its place, the same in two
    // looks. Nothing, and the test fails, when it did not come.
    static std::optional<ScreenCapture> windowDrawn(const std::string& what, const std::string& id)
    {
        const std::string geometry = commandOutput({ "xdotool", "getwindowgeometry", id });
        ScreenArea area;
        const auto position = geometry.find("Position:"), size = geometry.find("Geometry:");
        if (position == std::string::npos || size == std::string::npos
            || std::sscanf(geometry.c_str() + position, "Position: %d,%d", &area.x, &area.y) != 2
            || std::sscanf(geometry.c_str() + size, "Geometry: %dx%d", &area.width, &area.height) != 2) {
            ADD_FAILURE() << "no place of " << what << ": " << geometry;
            return std::nullopt;
        }
        return areaShowing(what + " drawn", area, [&](const ScreenCapture& shot) {
            int ink = 0;
            for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, shot.height); ++y)
                for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, shot.width); ++x)
                    ink += shot.green(x, y) < 100;
            return ink > 100;
        });
    }

    // The middle of the `n`th button from the left of the list's `row`th row under the
    // panel, once that row shows the task with the buttons (an empty task: any name).
    std::optional<std::pair<int, int>> listButton(int row, const std::string& task, RowButtons buttons, int n) const
    {
        const auto shown = listRow(static_cast<int>(top_ + 300), task, buttons, row);
        return shown ? std::optional(shown->button(n)) : std::nullopt;
    }
    static constexpr RowButtons editAndDelete = RowButtons::EditAndDelete;
    static constexpr RowButtons addAgain = RowButtons::AddAgain;

    // The screen as it is now, kept: a step takes it once a wait has seen what it shows.
    void keep(const std::string& name) { keep(XSession::shared().capture(), name); }
    void keep(const ScreenCapture& shot, const std::string& name)
    {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", ++shots_);
        keepScreen(shot, "saves-" + std::string(number) + "-" + name);
    }


    // The window in which a start that was refused says why, once it is up; "" when
    // none came.
    std::string refusalWindow() const
    {
        std::string found;
        eventually([&] {
            std::istringstream ids(commandOutput({ "xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid_), "--name",
                "^Quindleway cannot start$" }));
            return static_cast<bool>(ids >> found);
        });
        return found;
    }
    // The line of the program's log that says why the database was refused.
    std::string refusalLogged() const
    {
        std::istringstream log(programLog(home_.path()));
        for (std::string line; std::getline(log, line);)
            if (line.rfind("The database ", 0) == 0)
                return line;
        return {};
    }
    // The text the refusal's window shows, as a person selects it: Tab moves the
    // keyboard from the button to the text, which selects it whole. The selection is read
    // until it is the text expected, or for as long as anything is waited for: on a busy
    // machine the window takes the Tab some time after it was typed.
    static std::string refusalShown(const std::string& expected)
    {
        pressKeys("Tab");
        std::string selected;
        eventually([&] {
            selected = primarySelection();
            return selected == expected;
        });
        return selected;
    }

    // A failure text in the title's place of a panel whose screen's view has its top at
    // `viewTop`: red ink (the title's own colour is a pale green) from the title's top on,
    // none from the top of what stands under the title (`belowTop`, in the view) down to the
    // view's bottom, and the title's text ends clear of it: its last line is not cut by
    // what is under it. The picture looked at, and kept, is the one once the title's place
    // shows red text and is the same in two looks; when the screen as it was `before` the
    // action is given, a text other than the one it showed there.
    std::optional<ScreenCapture> expectRedTitleAbove(const std::string& name, double viewTop, double belowTop, double viewHeight,
        const std::optional<ScreenCapture>& before = std::nullopt)
    {
        SCOPED_TRACE(name);
        const int left = (screenWidth - 600) / 2 + 4;
        const ScreenArea title { left, static_cast<int>(viewTop), 592, static_cast<int>(belowTop) };
        const auto shown = areaShowing(std::string("red text in the title's place") + (before ? " other than before" : ""), title,
            [&](const ScreenCapture& s) { return redInk(s, viewTop, belowTop) > 200 && (!before || !sameIn(*before, s, title)); });
        if (!shown)
            return shown;
        const ScreenCapture& shot = *shown;
        keep(shot, name);
        auto red = [&](int x, int y) { return shot.red(x, y) > shot.green(x, y) + 60 && shot.red(x, y) > shot.blue(x, y) + 60; };
        int inTitle = 0, under = 0, lowest = -1;
        for (int y = static_cast<int>(viewTop); y < static_cast<int>(viewTop + viewHeight); ++y)
            for (int x = left; x < left + 592; ++x)
                if (red(x, y)) {
                    (y < viewTop + belowTop ? inTitle : under) += 1;
                    lowest = y;
                }
        EXPECT_GT(inTitle, 200) << "no red text in the title's place";
        EXPECT_EQ(under, 0) << "red ink down to the row " << lowest - viewTop << " of the view, under the title's place";
        // The title's 450 columns, on the panel's white, from its top down to what is under it.
        int lastInk = -1;
        for (int y = static_cast<int>(viewTop + 18); y < static_cast<int>(viewTop + belowTop); ++y)
            for (int x = left + 20; x < left + 470; ++x)
                if (shot.red(x, y) < 235 || shot.green(x, y) < 235 || shot.blue(x, y) < 235)
                    lastInk = y;
        EXPECT_LT(lastInk, viewTop + belowTop - 3) << "the title's text runs on to what is under it";
        return shown;
    }

    // Ctrl+Q's question (its dialog's title is its message), kept as a picture and answered
    // "Cancel" with Escape: its height, or 0 when it did not come.
    int quitQuestionHeight(const std::string& name)
    {
        const std::string id = overlayWindow(pid_);
        std::string question;
        for (int attempt = 0; attempt < 3 && question.empty(); ++attempt) {
            if (!eventually([&] { return takesKeys(id); }))
                break;
            pressKeys("ctrl+q");
            question = quitQuestionShown();
        }
        if (question.empty()) {
            ADD_FAILURE() << "no question";
            return 0;
        }
        const std::string geometry = commandOutput({ "xdotool", "getwindowgeometry", question });
        const auto at = geometry.find('x', geometry.find("Geometry:"));
        const int height = at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + 1);
        if (const auto drawn = windowDrawn("the quit question", question))
            keep(*drawn, name);
        eventually([&] {
            runCommand({ "xdotool", "windowactivate", question });
            return takesKeys(question);
        });
        pressKeys("Escape");
        EXPECT_TRUE(eventually([&] {
            return mapped(id) && !quitQuestionShowing();
        }));
        return height;
    }

    // The menu button (22 × 22, 31 below the panel's top, 28 inside its right edge) of a
    // panel `height` high, then the sidebar's button at `top` (280 × 55 at the right):
    // "Today" 48, "Plan Today" 103, "Plan Tomorrow" 158.
    void fromTheMenu(double height, double top)
    {
        const double left = (screenWidth - 600) / 2.0;
        ASSERT_TRUE(panelIs(height));
        click(left + 600 - 28 - 11, panelTopFor(height) + 31 + 11);
        const auto sidebar = sidebarTop();
        ASSERT_TRUE(sidebar) << "no sidebar";
        click(left + 600 - 4 - 140, *sidebar + 4 + top + 27);
        ASSERT_TRUE(sidebarGone(static_cast<int>(left)));
    }

    std::vector<int> heights_;
    double top_ = 0;
    int shots_ = 0;
};

} // namespace

TEST_F(SavesEndToEnd, TheListsButtonsLeaveTheKeyboardInTheForm)
{
    storeYesterday();
    launchToPlan();
    click(fieldX, field(0));
    typeText("x", 20ms);
    // "Add Again": the typed task is stored first, the task field takes the row's task, and
    // the empty actions field the keyboard.
    auto add = listButton(0, "Read the contract", addAgain, 0);
    ASSERT_TRUE(add) << "no \"Add Again\" under the panel";
    click(add->first, add->second);
    ASSERT_TRUE(fieldShown(0, "Read the contract"));
    typeText("open the file", 20ms);
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] { return today() == std::vector<std::string> { "x||", "Read the contract|open the file|" }; }))
        << ::testing::PrintToString(today());
    // "Edit" on today's first row keeps the keyboard in the why field that had it.
    auto edit = listButton(0, "x", editAndDelete, 0);
    ASSERT_TRUE(edit) << "no \"Edit\" under the panel";
    keep("added-again");
    click(fieldX, field(2));
    click(edit->first, edit->second);
    ASSERT_TRUE(fieldShown(0, "x"));
    typeText("it is due", 20ms);
    const auto editing = fieldShown(2, "it is due");
    ASSERT_TRUE(editing);
    keep(*editing, "editing");
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] { return today() == std::vector<std::string> { "Read the contract|open the file|", "x||it is due" }; }))
        << ::testing::PrintToString(today());
}

TEST_F(SavesEndToEnd, ATaskOnAFullDiskStaysInTheFormUntilItIsStored)
{
    const std::filesystem::path folder = database_.parent_path();
    if (!smallDiskForTheData())
        GTEST_SKIP() << "no mount namespace of the test's own";
    storeYesterday();
    launchToPlan();
    click(fieldX, field(0));
    typeText("T1 before full", 20ms);
    pressKeys("Return");
    ASSERT_TRUE(within(5s, [&] { return today().size() == 1; })) << ::testing::PrintToString(today());
    runProcess({ "dd", "if=/dev/zero", "of=" + (folder / "fill").string(), "bs=4k" });
    typeText("T2 while full", 20ms);
    // The failed save says why on the title line.
    pressKeys("Return");
    typeText(" and more", 20ms);
    const auto full = screenShowing("the red title and the task typed on", [&](const ScreenCapture& shot) {
        return redInk(shot, top_ + 4, 70) > 200 && fieldShows(shot, 0, "T2 while full and more");
    });
    ASSERT_TRUE(full);
    keep(*full, "disk-full");
    EXPECT_EQ(today(), (std::vector<std::string> { "T1 before full||" }));
    // Escape once stays on the plan screen, trying the save again; after room is made,
    // Return stores the task as typed.
    const auto refusals = [&] {
        const std::string log = programLog(home_.path());
        std::size_t n = 0;
        for (auto at = log.find("The task could not be saved"); at != std::string::npos; at = log.find("The task could not be saved", at + 1))
            ++n;
        return n;
    };
    const std::size_t refused = refusals();
    pressKeys("Escape");
    EXPECT_TRUE(within(5s, [&] { return refusals() > refused; })) << "Escape did not try the save again";
    const auto escaped = screenShowing("the plan screen with the task and the red title", [&](const ScreenCapture& shot) {
        return std::abs(panelBoxTop(shot, 760) - boxTopFor(290)) <= 1 && redInk(shot, top_ + 4, 70) > 200 && fieldShows(shot, 0, "T2 while full and more");
    });
    ASSERT_TRUE(escaped);
    keep(*escaped, "disk-full-escape");
    std::filesystem::remove(folder / "fill");
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] { return today() == std::vector<std::string> { "T1 before full||", "T2 while full and more||" }; }))
        << ::testing::PrintToString(today());
    EXPECT_TRUE(listRow(static_cast<int>(top_ + 300), "T2 while full and more", editAndDelete, 1));
    keep("disk-freed");
    EXPECT_NE(programLog(home_.path()).find("The task could not be saved"), std::string::npos);
}

// A start on a full disk says so and leaves the database's files byte for byte as they
// were: the disk has no room even for the -shm file SQLite reads a database in
// write-ahead-log mode with, and the start leaves neither it nor a -wal file behind. Once
// there is room the program starts as before.
TEST_F(SavesEndToEnd, AStartOnAFullDiskSaysSoAndLeavesTheDatabaseAsItWas)
{
    const std::filesystem::path folder = database_.parent_path();
    if (!smallDiskForTheData())
        GTEST_SKIP() << "no mount namespace of the test's own";
    storeYesterday();
    launchToPlan();
    ASSERT_TRUE(endProcess(pid_));
    fillTheDisk();
    auto files = [&] {
        std::vector<std::string> found;
        for (const char* suffix : { "", "-wal", "-shm", "-journal" }) {
            std::ifstream file(database_.string() + suffix, std::ios::binary);
            if (file)
                found.push_back(suffix + std::string(":") + std::string((std::istreambuf_iterator<char>(file)), {}));
        }
        return found;
    };
    const auto before = files();
    ASSERT_EQ(before.size(), 1u) << "the program left more than the database beside it";

    launch();
    const std::string said = "The database " + database_.string() + " cannot be used: the disk that holds it is full;"
                                                                     " it is left untouched. Free some space on it and start the program again";
    const std::string window = refusalWindow();
    ASSERT_FALSE(window.empty()) << "no window says why";
    EXPECT_TRUE(eventually([&] { return takesKeys(window); }));
    if (const auto drawn = windowDrawn("the window that says why", window))
        keep(*drawn, "full-disk-start-refused");
    EXPECT_EQ(refusalShown(said), said);
    EXPECT_TRUE(files() == before) << "the files of the database changed while the window was up";
    runCommand({ "xdotool", "windowactivate", "--sync", window });
    pressKeys("Escape");
    EXPECT_EQ(exitStatus(pid_, 15s), std::optional<int>(1));
    EXPECT_EQ(refusalLogged(), said) << programLog(home_.path());
    EXPECT_TRUE(files() == before) << "the files of the database changed";

    std::filesystem::remove(folder / "fill");
    launchToPlan();
    keep("full-disk-start-freed");
    EXPECT_EQ(query("SELECT task FROM tasks"), (std::vector<std::string> { "Read the contract" }));
}

TEST_F(SavesEndToEnd, ADatabaseHeldByAnotherProgramKeepsTheScreenResponsive)
{
    storeYesterday();
    launchToPlan();
    holdDatabase();
    click(fieldX, field(0));
    const auto before = std::chrono::steady_clock::now();
    typeText("A1 under lock", 20ms);
    pressKeys("Return");
    typeText(" still", 20ms);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    std::cout << "typing 19 keys and Return under the lock took " << took.count() << " ms\n";
    if (const auto locked = fieldShown(0, "A1 under lock still"))
        keep(*locked, "locked");
    releaseDatabase();
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] { return today() == std::vector<std::string> { "A1 under lock still||" }; }))
        << ::testing::PrintToString(today());
    EXPECT_TRUE(query("SELECT task FROM tasks WHERE task = 'held'").empty());
}

TEST_F(SavesEndToEnd, AStartOnADatabaseHeldByAnotherProgramSaysSoAndLeavesItAlone)
{
    storeYesterday();
    holdDatabase();
    std::ifstream file(database_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    const auto before = std::chrono::steady_clock::now();
    launch();
    const std::string window = refusalWindow();
    std::cout << "the start gave up after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count() << " ms\n";
    ASSERT_FALSE(window.empty()) << "no window says why";
    EXPECT_TRUE(eventually([&] { return takesKeys(window); }));
    pressKeys("Return");
    EXPECT_EQ(exitStatus(pid_, 15s), std::optional<int>(1));
    const std::string log = programLog(home_.path());
    EXPECT_NE(log.find("The database " + database_.string() + " is in use by another program"), std::string::npos) << log;
    EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
    releaseDatabase();
    std::ifstream again(database_, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), bytes);
}

// A start that the database refuses says why to a person who started the program from a
// launcher or at login: in a window of the program's own, over another program's window
// that had the keyboard, which it takes, titled "Quindleway cannot start", with the
// sentence of the log. The program waits until the window is closed, by Return, Escape,
// its button or the window manager, and then ends with status 1. Without a display, or
// with one that cannot be opened, the log says it alone.
TEST_F(SavesEndToEnd, ARefusedStartSaysWhyInAWindowUntilItIsClosed)
{
    storeYesterday();
    std::string intact;
    {
        std::ifstream file(database_, std::ios::binary);
        intact.assign(std::istreambuf_iterator<char>(file), {});
    }
    ASSERT_GE(intact.size(), 2u * 4096);
    auto write = [&](bool damaged) {
        std::string bytes = intact;
        if (damaged)
            bytes.replace(4096, 64, std::string(64, '\xff'));  // the tasks table's first page
        std::ofstream(database_, std::ios::binary | std::ios::trunc) << bytes;
        return bytes;
    };
    const std::string inUse = "The database " + database_.string() + " is in use by another program, which kept it locked for 3 seconds;"
                                                                        " it is left untouched. Start the program again once the other program has let go of it";
    const std::string damaged = "The database " + database_.string() + " is damaged (";

    // Placed so that the window in the middle of the screen covers part of it.
    const pid_t other = startProcess({ "xmessage", "-name", "another", "-geometry", "600x200+250+300", "Another Program" });
    ASSERT_GT(other, 0);
    std::string another;
    ASSERT_TRUE(eventually([&] {
        std::istringstream ids(commandOutput({ "xdotool", "search", "--onlyvisible", "--name", "^another$" }));
        return ids >> another && runCommand({ "xdotool", "windowactivate", "--sync", another }) == 0 && takesKeys(another);
    })) << "no other program's window";

    const struct {
        const char* how;
        bool damaged;
        std::function<bool(const std::string& window)> close;
    } cases[] = {
        { "return", false, [](const std::string&) { return pressKeys("Return"); } },
        { "escape", true, [](const std::string&) { return pressKeys("Escape"); } },
        { "button", false,
            [](const std::string& window) {
                // One button across the bottom of the window, 32 high.
                std::istringstream info(commandOutput({ "xwininfo", "-id", window }));
                std::map<std::string, int> values;
                for (std::string line; std::getline(info, line);)
                    if (const auto colon = line.find(':'); colon != std::string::npos)
                        values[line.substr(line.find_first_not_of(' '), colon - line.find_first_not_of(' '))] = std::atoi(line.c_str() + colon + 1);
                return click(values["Absolute upper-left X"] + values["Width"] / 2, values["Absolute upper-left Y"] + values["Height"] - 16);
            } },
        { "window-manager", true, [](const std::string& window) { return runCommand({ "wmctrl", "-i", "-c", window }) == 0; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string bytes = write(c.damaged);
        if (!c.damaged)
            holdDatabase();
        std::filesystem::remove(home_.path() / "program.log");
        launch();
        const std::string window = refusalWindow();
        ASSERT_FALSE(window.empty()) << "no window says why";
        EXPECT_TRUE(eventually([&] { return takesKeys(window); })) << "the window does not have the keyboard";
        // The window manager's stacking order, bottom first.
        const std::string stacking = commandOutput({ "xprop", "-root", "_NET_CLIENT_LIST_STACKING" });
        std::vector<unsigned long> order;
        for (std::size_t at = stacking.find("0x"); at != std::string::npos; at = stacking.find("0x", at + 2))
            order.push_back(std::stoul(stacking.substr(at), nullptr, 16));
        const auto place = [&](const std::string& id) { return std::find(order.begin(), order.end(), std::stoul(id)) - order.begin(); };
        EXPECT_EQ(place(window), static_cast<long>(order.size()) - 1) << "not over the other windows: " << stacking;
        EXPECT_LT(place(another), place(window)) << stacking;
        if (const auto drawn = windowDrawn("the window that says why", window))
            keep(*drawn, std::string("refused-start-") + c.how);
        const std::string said = refusalLogged();
        EXPECT_EQ(said.rfind(c.damaged ? damaged : inUse, 0), 0u) << said;
        if (c.how == std::string("button") || c.how == std::string("window-manager")) {
            EXPECT_EQ(refusalShown(said), said);
        }
        EXPECT_FALSE(exitStatus(pid_, 0ms)) << "ended with the window up";
        ASSERT_TRUE(c.close(window));
        EXPECT_EQ(exitStatus(pid_, 15s), std::optional<int>(1));
        EXPECT_FALSE(mapped(window));
        releaseDatabase();
        std::ifstream file(database_, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), bytes) << "the database changed";
        EXPECT_FALSE(std::filesystem::exists(database_.string() + "-wal") || std::filesystem::exists(database_.string() + "-shm"));
    }
    endProcess(other);

    // No display, or one that cannot be opened: the log alone, and the same end.
    int unused = 100;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unused)))
        ++unused;
    for (const std::string& display : { std::string("DISPLAY"), "DISPLAY=:" + std::to_string(unused) }) {
        SCOPED_TRACE(display);
        write(true);
        std::filesystem::remove(home_.path() / "program.log");
        std::vector<std::string> changes = homeEnvironment(home_.path());
        changes.insert(changes.end(), { "DBUS_SESSION_BUS_ADDRESS", "TZ=" + zone_, display });
        pid_ = startProcess({ programPath() }, changes, home_.path() / "program.log");
        EXPECT_EQ(exitStatus(pid_, 15s), std::optional<int>(1));
        const std::string log = programLog(home_.path());
        EXPECT_EQ(refusalLogged().rfind(damaged, 0), 0u) << log;
        EXPECT_NE(log.find("desktop: "), std::string::npos) << log;
        EXPECT_EQ(log.find("Quindleway cannot start"), std::string::npos) << log;
        EXPECT_EQ(log.find("alert"), std::string::npos) << log;
    }
}

TEST_F(SavesEndToEnd, ASecondEscapeUnderAHeldDatabaseLeavesForHomeAndSaysWhatWaits)
{
    storeYesterday();
    launchToPlan();
    click(fieldX, field(0));
    typeText("Stored first", 20ms);
    pressKeys("Return");
    ASSERT_TRUE(within(5s, [&] { return today().size() == 1; })) << ::testing::PrintToString(today());
    holdDatabase();
    typeText("Typed under lock", 20ms);
    pressKeys("Return");
    pressKeys("Escape");
    const auto firstEscape = screenShowing("the plan screen with the task and the red title", [&](const ScreenCapture& shot) {
        return std::abs(panelBoxTop(shot, 760) - boxTopFor(290)) <= 1 && redInk(shot, top_ + 4, 70) > 200 && fieldShows(shot, 0, "Typed under lock");
    });
    ASSERT_TRUE(firstEscape);
    keep(*firstEscape, "locked-first-escape");
    pressKeys("Escape");
    // Home: one row of 50 under the title, 186 high.
    const auto before = std::chrono::steady_clock::now();
    const bool home = panelIs(186);
    std::cout << "home was on the screen " << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count()
              << " ms after the second Escape\n";
    keep("locked-second-escape");
    EXPECT_TRUE(home) << "the second Escape stayed on the plan screen";
    releaseDatabase();
    EXPECT_EQ(today(), (std::vector<std::string> { "Stored first||" }));
}

// "Add Again" on yesterday's task of a megabyte puts the whole text into the one-line task
// field: typing at its end and Return store it at once, the text whole.
TEST_F(SavesEndToEnd, AMegabyteTaskTakenIntoTheFormIsEditedAndStoredWhole)
{
    std::string megabyte;
    while (megabyte.size() < (1u << 20))
        megabyte += "plan the day and write it down ";
    megabyte.resize(1u << 20);
    {
        ScopedEnvironment data("XDG_DATA_HOME", (home_.path() / "data").string());
        auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        qw::app::Task::model().create_table();
        auto task = qw::app::Task::make(Value::dictionary({ { Value::symbol("task"), Value(megabyte) },
            { Value::symbol("day"), Value(yesterday_) }, { Value::symbol("status"), Value("not-done") } }));
        ASSERT_TRUE(task.saveAt(0));
    }
    launchToPlan();
    // The program's processor time in seconds, from /proc.
    auto cpu = [&] {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        const std::string line((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::vector<std::string> field;
        for (std::string f; fields >> f;)
            field.push_back(f);
        return field.size() > 12 ? (std::atof(field[11].c_str()) + std::atof(field[12].c_str())) / sysconf(_SC_CLK_TCK) : 0.0;
    };
    const double atStart = cpu();
    // The list's one row of yesterday, whose name wraps to the width of its view (its
    // ink runs to 440 into the row), with the buttons.
    const auto megabyteRow = [&](RowButtons buttons) {
        return foundOnScreen(std::string("the megabyte's row with ") + (buttons == addAgain ? "Add Again" : "Edit and Delete"),
            [&](const ScreenCapture& shot) -> std::optional<ListRowShown> {
                const auto rows = listRowsShown(shot, static_cast<int>(top_ + 300));
                if (rows.size() == 1 && rowShows(rows[0], "", buttons) && rows[0].nameRight > 420)
                    return rows[0];
                return std::nullopt;
            });
    };
    const auto add = megabyteRow(addAgain);
    ASSERT_TRUE(add) << "no \"Add Again\" under the panel";
    click(add->button(0).first, add->button(0).second);
    ASSERT_TRUE(fieldShown(0, megabyte)) << "the form did not take the task";
    click(fieldX, field(0));
    pressKeys("End");
    const auto before = std::chrono::steady_clock::now();
    typeText(" today", 20ms);
    pressKeys("Return");
    EXPECT_TRUE(within(10s, [&] { return today().size() == 1; }));
    std::cout << "taking the megabyte in, typing 6 keys and Return: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count() << " ms, "
              << cpu() - atStart << " s of processor time\n";
    EXPECT_TRUE(megabyteRow(editAndDelete)) << "no row of today's megabyte under the panel";
    keep("megabyte-stored");
    EXPECT_EQ(query("SELECT length(task) || ':' || substr(task, -12) FROM tasks WHERE day = '" + today_ + "'"),
        (std::vector<std::string> { std::to_string(megabyte.size() + 6) + ":" + megabyte.substr(megabyte.size() - 6) + " today" }));
}

// "Edit" on a task, the overlay hidden and shown again (the hot key twice, another program
// taking the focus), then more typed and Return: the same task is stored changed, no
// second one beside it.
TEST_F(SavesEndToEnd, AnEditStaysAnEditOfTheSameTaskWhenTheOverlayIsHiddenAndShownAgain)
{
    storeYesterday();
    launchToPlan();
    const std::string id = overlayWindow(pid_);
    click(fieldX, field(0));
    typeText("Buy milk", 20ms);
    pressKeys("Return");
    ASSERT_TRUE(within(5s, [&] { return today() == std::vector<std::string> { "Buy milk||" }; })) << ::testing::PrintToString(today());
    auto edit = listButton(0, "Buy milk", editAndDelete, 0);
    ASSERT_TRUE(edit) << "no \"Edit\" under the panel";
    click(edit->first, edit->second);
    const auto opened = fieldShown(0, "Buy milk");
    ASSERT_TRUE(opened) << "the form did not take the task";
    keep(*opened, "edit-opened");
    pressKeys("super+Escape");
    ASSERT_TRUE(eventually([&] { return !mapped(id); })) << "the hot key did not hide the overlay";
    pressKeys("super+Escape");
    ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the hot key did not show the overlay";
    const auto shownAgain = fieldShown(0, "Buy milk");
    ASSERT_TRUE(shownAgain) << "the form lost the task";
    keep(*shownAgain, "edit-shown-again");
    typeText(" and eggs", 20ms);
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] { return today() == std::vector<std::string> { "Buy milk and eggs||" }; }))
        << ::testing::PrintToString(today());

    // Another program takes the focus, which hides the overlay; the hot key brings it back.
    edit = listButton(0, "Buy milk and eggs", editAndDelete, 0);
    ASSERT_TRUE(edit) << "no \"Edit\" under the panel";
    keep("edit-stored");
    click(edit->first, edit->second);
    ASSERT_TRUE(fieldShown(0, "Buy milk and eggs")) << "the form did not take the task";
    const pid_t other = startProcess({ "xmessage", "-name", "another", "Another Program" });
    ASSERT_TRUE(eventually([&] {
        runCommand({ "wmctrl", "-a", "another" });
        return !mapped(id);
    })) << "the overlay stayed over the other program";
    stopProcess(other);
    pressKeys("super+Escape");
    ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the hot key did not show the overlay";
    const auto afterAnother = fieldShown(0, "Buy milk and eggs");
    ASSERT_TRUE(afterAnother) << "the form lost the task";
    keep(*afterAnother, "edit-after-another-program");
    typeText(", bread", 20ms);
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] { return today() == std::vector<std::string> { "Buy milk and eggs, bread||" }; }))
        << ::testing::PrintToString(today());
}

// Actions and a why typed, the task field left empty, and Return: nothing is stored or
// cleared, and what is typed next goes into the task field and is stored with the rest.
TEST_F(SavesEndToEnd, ReturnWithoutATaskKeepsTheActionsAndTheWhy)
{
    storeYesterday();
    launchToPlan();
    click(fieldX, field(1));
    typeText("open the file", 20ms);
    click(fieldX, field(2));
    typeText("it is due", 20ms);
    pressKeys("Return");
    const auto kept = screenShowing("the actions and the why kept", [&](const ScreenCapture& shot) {
        return fieldShows(shot, 0, "") && fieldShows(shot, 1, "open the file") && fieldShows(shot, 2, "it is due");
    });
    ASSERT_TRUE(kept);
    keep(*kept, "empty-task-return");
    EXPECT_TRUE(today().empty());
    typeText("Read the contract", 20ms);
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] { return today() == std::vector<std::string> { "Read the contract|open the file|it is due" }; }))
        << ::testing::PrintToString(today());
    EXPECT_TRUE(listRow(static_cast<int>(top_ + 300), "Read the contract", editAndDelete, 0));
    keep("empty-task-then-stored");
}

// "Edit" on "Read chapter 3", its task rubbed out (Ctrl+A, BackSpace), then Escape: home
// shows the task as stored, and the plan screen opened from the menu is a fresh form whose
// Return stores a new task. The same when the overlay is hidden and shown instead. An edit
// taken to tomorrow's plan says whose day its task is, and Return changes today's task.
TEST_F(SavesEndToEnd, AnEditLeftWithItsTaskRubbedOutEndsAndOverwritesNothing)
{
    launchToPlan();
    const std::string id = overlayWindow(pid_);
    click(fieldX, field(0));
    for (const char* task : { "Read chapter 3", "Call mum" }) {
        typeText(task, 20ms);
        pressKeys("Return");
    }
    ASSERT_TRUE(within(5s, [&] { return today().size() == 2; })) << ::testing::PrintToString(today());
    const auto editFirst = [&] {
        const auto edit = listButton(0, "Read chapter 3", editAndDelete, 0);
        ASSERT_TRUE(edit) << "no \"Edit\" under the panel";
        click(edit->first, edit->second);
        ASSERT_TRUE(fieldShown(0, "Read chapter 3")) << "the form did not take the task";
    };
    const auto rubOut = [&] {
        pressKeys("ctrl+a");
        pressKeys("BackSpace");
        return fieldShown(0, "");
    };

    editFirst();
    const auto rubbedOut = rubOut();
    ASSERT_TRUE(rubbedOut);
    keep(*rubbedOut, "edit-rubbed-out");
    pressKeys("Escape");
    ASSERT_TRUE(panelIs(236)) << "no home with two rows";
    keep("edit-rubbed-out-escape-home");
    fromTheMenu(236, 103);
    ASSERT_TRUE(panelIs(290));
    const auto fresh = fieldShown(0, "");
    ASSERT_TRUE(fresh);
    keep(*fresh, "edit-rubbed-out-plan-today");
    typeText("Pay the rent", 20ms);
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] { return today() == std::vector<std::string> { "Read chapter 3||", "Call mum||", "Pay the rent||" }; }))
        << ::testing::PrintToString(today());

    editFirst();
    ASSERT_TRUE(rubOut());
    pressKeys("super+Escape");
    ASSERT_TRUE(eventually([&] { return !mapped(id); })) << "the hot key did not hide the overlay";
    pressKeys("super+Escape");
    ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the hot key did not show the overlay";
    const auto shownAgain = fieldShown(0, "");
    ASSERT_TRUE(shownAgain);
    keep(*shownAgain, "edit-rubbed-out-shown-again");
    typeText("Water the plants", 20ms);
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] {
        return today() == std::vector<std::string> { "Read chapter 3||", "Call mum||", "Pay the rent||", "Water the plants||" };
    })) << ::testing::PrintToString(today());

    editFirst();
    typeText(" tonight", 20ms);
    fromTheMenu(290, 158);
    ASSERT_TRUE(panelIs(290));
    const auto onTomorrow = fieldShown(0, "Read chapter 3 tonight");
    ASSERT_TRUE(onTomorrow) << "the edit did not go to tomorrow's plan";
    keep(*onTomorrow, "edit-on-tomorrows-plan");
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] {
        return today() == std::vector<std::string> { "Call mum||", "Pay the rent||", "Water the plants||", "Read chapter 3 tonight||" };
    })) << ::testing::PrintToString(today());
    EXPECT_EQ(query("SELECT count(*) FROM tasks WHERE day > '" + today_ + "'"), (std::vector<std::string> { "0" }));
}

// A row's "Edit" or "Add Again" first stores what is typed, as Escape would, on today's
// plan and on tomorrow's: changes typed to an edit (" early", " first", " today") and a
// task typed and not yet stored ("Fix the login bug", "Buy stamps", "Book the train",
// "Pack the bag"); then the row's task is in the form. Under a database held by another
// program the press stores nothing, the title says why in red and the form keeps what was
// typed; once the database is let go the same press stores it.
TEST_F(SavesEndToEnd, ARowsEditOrAddAgainStoresWhatIsTypedFirst)
{
    using Rows = std::vector<std::string>;
    const std::string tomorrow = dayText(std::time(nullptr) + 86400);
    {
        ScopedEnvironment data("XDG_DATA_HOME", (home_.path() / "data").string());
        auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        qw::app::Task::model().create_table();
        for (const auto& [day, text] : { std::pair { yesterday_, "Read the contract" }, std::pair { tomorrow, "Book the train" } }) {
            auto task = qw::app::Task::make(Value::dictionary({ { Value::symbol("task"), Value(text) }, { Value::symbol("day"), Value(day) },
                { Value::symbol("status"), Value("not-done") } }));
            ASSERT_TRUE(task.saveAt(0));
        }
    }
    // "day task|actions:place" of every task, day by day.
    const auto stored = [&] {
        return query("SELECT CASE day WHEN '" + yesterday_ + "' THEN 'yesterday' WHEN '" + today_ + "' THEN 'today' WHEN '" + tomorrow
            + "' THEN 'tomorrow' ELSE day END || ' ' || task || '|' || coalesce(detail, '') || ':' || ordr FROM tasks ORDER BY day, ordr");
    };
    const auto storedIs = [&](const Rows& rows) {
        const bool ok = within(5s, [&] { return stored() == rows; });
        EXPECT_TRUE(ok) << ::testing::PrintToString(stored());
        return ok;
    };
    // The `n`th button of the list's `row`th row, once it shows the task with the buttons.
    const auto press = [&](int row, const std::string& task, RowButtons buttons, int n) {
        const auto button = listButton(row, task, buttons, n);
        ASSERT_TRUE(button) << "no button " << n << " on the row " << row << " under the panel";
        click(button->first, button->second);
    };
    // "Edit" or "Add Again": the form then shows the row's task.
    const auto edit = [&](int row, const std::string& task) {
        press(row, task, editAndDelete, 0);
        ASSERT_TRUE(fieldShown(0, task)) << "the form did not take the task";
    };
    const auto addAgainOn = [&](int row, const std::string& task) {
        press(row, task, addAgain, 0);
        ASSERT_TRUE(fieldShown(0, task)) << "the form did not take the task";
    };
    // The task field's text as a person copies it, once it is the one expected.
    const auto taskField = [&](const std::string& expected) {
        click(fieldX, field(0));
        pressKeys("ctrl+a");
        pressKeys("ctrl+c");
        std::string text;
        eventually([&] { return (text = clipboardText()) == expected; });
        pressKeys("End");
        return text;
    };
    const auto typeAtTheEnd = [&](const std::string& text) {
        click(fieldX, field(0));
        pressKeys("End");
        typeText(text, 20ms);
    };
    const auto typeTask = [&](const std::string& text) {
        click(fieldX, field(0));
        pressKeys("ctrl+a");
        typeText(text, 20ms);
    };

    launchToPlan();
    // Today's plan, an edit: tomorrow's "Book the train" opened with Edit on tomorrow's
    // plan, " early" typed, then today's plan, whose list shows yesterday's task.
    fromTheMenu(290, 158);
    edit(0, "Book the train");
    typeAtTheEnd(" early");
    fromTheMenu(290, 103);
    ASSERT_TRUE(listButton(0, "Read the contract", addAgain, 0));
    keep("row-today-edit-of-tomorrow");
    addAgainOn(0, "Read the contract");
    keep("row-today-edit-add-again");
    storedIs({ "yesterday Read the contract|:0", "tomorrow Book the train early|:0" });
    EXPECT_EQ(taskField("Read the contract"), "Read the contract");

    // Today's plan, a typed task: "Add Again" once more.
    typeTask("Fix the login bug");
    addAgainOn(0, "Read the contract");
    keep("row-today-typed-add-again");
    storedIs({ "yesterday Read the contract|:0", "today Fix the login bug|:0", "tomorrow Book the train early|:0" });
    EXPECT_EQ(taskField("Read the contract"), "Read the contract");
    pressKeys("Return");
    typeText("Call the bank", 20ms);
    pressKeys("Return");
    storedIs({ "yesterday Read the contract|:0", "today Fix the login bug|:0", "today Read the contract|:1", "today Call the bank|:2",
        "tomorrow Book the train early|:0" });

    // Today's plan, an edit: Edit on "Fix the login bug", End, " today", Edit on "Call the bank".
    edit(0, "Fix the login bug");
    typeAtTheEnd(" today");
    edit(2, "Call the bank");
    keep("row-today-edit-edit");
    storedIs({ "yesterday Read the contract|:0", "today Read the contract|:0", "today Call the bank|:1", "today Fix the login bug today|:2",
        "tomorrow Book the train early|:0" });
    EXPECT_EQ(taskField("Call the bank"), "Call the bank");

    // Today's plan, a typed task: Edit on "Read the contract".
    pressKeys("Return");
    typeTask("Buy stamps");
    edit(0, "Read the contract");
    keep("row-today-typed-edit");
    storedIs({ "yesterday Read the contract|:0", "today Read the contract|:0", "today Fix the login bug today|:1", "today Call the bank|:2",
        "today Buy stamps|:3", "tomorrow Book the train early|:0" });
    EXPECT_EQ(taskField("Read the contract"), "Read the contract");

    // Tomorrow's plan, an edit of today's "Read the contract" with " first": tomorrow's task
    // deleted, the list shows today's, and "Add Again" on "Fix the login bug today".
    typeAtTheEnd(" first");
    fromTheMenu(290, 158);
    press(0, "Book the train early", editAndDelete, 1);
    ASSERT_TRUE(listButton(1, "Fix the login bug today", addAgain, 0));
    keep("row-tomorrow-edit-of-today");
    addAgainOn(1, "Fix the login bug today");
    keep("row-tomorrow-edit-add-again");
    storedIs({ "yesterday Read the contract|:0", "today Fix the login bug today|:0", "today Call the bank|:1", "today Buy stamps|:2",
        "today Read the contract first|:3" });
    EXPECT_EQ(taskField("Fix the login bug today"), "Fix the login bug today");

    // Tomorrow's plan, a typed task: "Add Again" on "Call the bank".
    typeTask("Book the train");
    addAgainOn(1, "Call the bank");
    keep("row-tomorrow-typed-add-again");
    storedIs({ "yesterday Read the contract|:0", "today Fix the login bug today|:0", "today Call the bank|:1", "today Buy stamps|:2",
        "today Read the contract first|:3", "tomorrow Book the train|:0" });
    EXPECT_EQ(taskField("Call the bank"), "Call the bank");
    pressKeys("Return");
    const Rows todayNow { "yesterday Read the contract|:0", "today Fix the login bug today|:0", "today Call the bank|:1", "today Buy stamps|:2",
        "today Read the contract first|:3" };
    auto with = [&](Rows tomorrowRows) {
        Rows all = todayNow;
        for (auto& r : tomorrowRows)
            all.push_back("tomorrow " + r);
        return all;
    };
    storedIs(with({ "Book the train|:0", "Call the bank|:1" }));

    // Tomorrow's plan, an edit: Edit on "Book the train", End, " early", Edit on "Call the bank".
    edit(0, "Book the train");
    typeAtTheEnd(" early");
    edit(1, "Call the bank");
    keep("row-tomorrow-edit-edit");
    storedIs(with({ "Call the bank|:0", "Book the train early|:1" }));
    EXPECT_EQ(taskField("Call the bank"), "Call the bank");

    // Tomorrow's plan, a typed task: Edit on "Book the train early".
    pressKeys("Return");
    storedIs(with({ "Book the train early|:0", "Call the bank|:1" }));
    typeTask("Pack the bag");
    edit(0, "Book the train early");
    keep("row-tomorrow-typed-edit");
    storedIs(with({ "Book the train early|:0", "Call the bank|:1", "Pack the bag|:2" }));
    EXPECT_EQ(taskField("Book the train early"), "Book the train early");

    // The database held by another program: " now" typed to the edit, Edit on "Pack the bag"
    // stores nothing and says why in red; the form keeps the edit as typed. Once the
    // database is let go, the same Edit stores it.
    holdDatabase();
    typeAtTheEnd(" now");
    const auto pack = listButton(2, "Pack the bag", editAndDelete, 0);
    ASSERT_TRUE(pack);
    click(pack->first, pack->second);
    expectRedTitleAbove("row-refused-edit", top_ + 4, 70, 290 - 8);
    EXPECT_EQ(taskField("Book the train early now"), "Book the train early now");
    releaseDatabase();
    storedIs(with({ "Book the train early|:0", "Call the bank|:1", "Pack the bag|:2" }));
    const auto packAgain = listButton(2, "Pack the bag", editAndDelete, 0);
    ASSERT_TRUE(packAgain);
    click(packAgain->first, packAgain->second);
    const auto released = fieldShown(0, "Pack the bag");
    ASSERT_TRUE(released) << "the form did not take the task";
    keep(*released, "row-released-edit");
    storedIs(with({ "Call the bank|:0", "Pack the bag|:1", "Book the train early now|:2" }));
    EXPECT_EQ(taskField("Pack the bag"), "Pack the bag");
}

// "Water the plants" typed, no Return: Ctrl+Q's question says that it has not been saved
// and will be lost (its dialog grows by that paragraph), on the plan screen and on home;
// after "Cancel" it is still there and Return stores it, and the question is the plain one
// again. Changes typed to an edit: the same, until Escape stores them.
TEST_F(SavesEndToEnd, TheQuitQuestionSaysThatATypedTaskWillBeLost)
{
    launchToPlan();
    click(fieldX, field(0));
    typeText("Stored first", 20ms);
    pressKeys("Return");
    ASSERT_TRUE(within(5s, [&] { return today().size() == 1; })) << ::testing::PrintToString(today());
    const int plain = quitQuestionHeight("quit-form-empty");
    typeText("Water the plants", 20ms);
    const int typed = quitQuestionHeight("quit-typed-task");
    fromTheMenu(290, 48);
    ASSERT_TRUE(panelIs(186)) << "no home";
    const int typedOnHome = quitQuestionHeight("quit-typed-task-home");
    fromTheMenu(186, 103);
    ASSERT_TRUE(panelIs(290));
    pressKeys("Return");
    ASSERT_TRUE(within(5s, [&] { return today() == std::vector<std::string> { "Stored first||", "Water the plants||" }; }))
        << ::testing::PrintToString(today());
    const int stored = quitQuestionHeight("quit-typed-task-stored");
    const auto edit = listButton(0, "Stored first", editAndDelete, 0);
    ASSERT_TRUE(edit) << "no \"Edit\" under the panel";
    click(edit->first, edit->second);
    ASSERT_TRUE(fieldShown(0, "Stored first")) << "the form did not take the task";
    typeText(" today", 20ms);
    const int changed = quitQuestionHeight("quit-edit-changed");
    pressKeys("Escape");
    ASSERT_TRUE(panelIs(236)) << "no home with two rows";
    const int changesStored = quitQuestionHeight("quit-edit-stored");
    std::cout << "the quit question is " << plain << " pixels high; with a typed task " << typed << ", on home " << typedOnHome
              << ", once stored " << stored << "; with changes to an edit " << changed << ", once stored " << changesStored << "\n";
    EXPECT_GE(typed, plain + 15) << "the question says nothing of the typed task";
    EXPECT_EQ(typedOnHome, typed);
    EXPECT_EQ(stored, plain);
    EXPECT_GE(changed, plain + 15) << "the question says nothing of the changes to the edit";
    EXPECT_EQ(changesStored, plain);
    EXPECT_EQ(today(), (std::vector<std::string> { "Water the plants||", "Stored first today||" }));
    EXPECT_FALSE(exitStatus(pid_, 0ms)) << "the program quit";
}

// Every save of the plan form while the store cannot take it, on a full disk and under a
// database held by another program: Return, "Save Task", "Done Adding Tasks", Escape, a
// task taken over with "Add Again", the list's "Edit" and "Delete". Each says why in red in
// the title's place and none reaches the window's event handler as an exception; once the
// store takes writes again, Return stores what waited in the form.
TEST_F(SavesEndToEnd, EveryRefusedSaveOfThePlanFormIsSaidInRedAndRaisesNothing)
{
    const std::filesystem::path folder = database_.parent_path();
    if (!smallDiskForTheData())
        GTEST_SKIP() << "no mount namespace of the test's own";
    storeYesterday();
    launchToPlan();
    const double left = (screenWidth - 600) / 2.0 + 4;
    const double footer = top_ + 4 + 290 - 8 - 27;
    const auto count = [&](const std::string& text) {
        const std::string log = programLog(home_.path());
        std::size_t n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    // A way to save, the failure logged once more and said in red, nothing raised.
    const auto refused = [&](const std::string& name, const char* logged, const std::function<void()>& action) {
        SCOPED_TRACE(name);
        const std::size_t before = count(logged);
        action();
        EXPECT_TRUE(within(5s, [&] { return count(logged) > before; })) << "not refused: " << name;
        expectRedTitleAbove(name, top_ + 4, 70, 290 - 8);
        EXPECT_EQ(count("Exception in"), 0u) << programLog(home_.path());
    };
    // The `n`th button of the list's first row, once it shows the task with the buttons.
    const auto listClick = [&](const std::string& task, RowButtons buttons, int n) {
        const auto button = listButton(0, task, buttons, n);
        ASSERT_TRUE(button) << "no button " << n << " under the panel";
        click(button->first, button->second);
    };
    struct Condition {
        const char* name;
        std::function<void()> enter;
        std::function<void()> leave;
    };
    const Condition conditions[] = {
        { "full",
            [&] { runProcess({ "dd", "if=/dev/zero", "of=" + (folder / "fill").string(), "bs=4k" }); },
            [&] { std::filesystem::remove(folder / "fill"); } },
        { "held", [&] { holdDatabase(); }, [&] { releaseDatabase(); } },
    };
    std::vector<std::string> stored;
    for (const Condition& c : conditions) {
        const std::string name = c.name;
        c.enter();
        if (stored.empty()) {
            // Yesterday's task taken over: nothing is written until Return.
            const auto take = listButton(0, "Read the contract", addAgain, 0);
            ASSERT_TRUE(take) << "no \"Add Again\" under the panel";
            click(take->first, take->second);
            ASSERT_TRUE(fieldShown(0, "Read the contract")) << "the form did not take the task";
            EXPECT_EQ(count("Exception in"), 0u);
        } else {
            click(fieldX, field(0));
            typeText("Typed while " + name, 20ms);
        }
        const std::string task = stored.empty() ? "Read the contract!" : "Typed while " + name + "!";
        refused(name + "-return", "The task could not be saved", [] { pressKeys("Return"); });
        refused(name + "-save-task", "The task could not be saved", [&] { click(left + 150, footer); });
        refused(name + "-done-adding", "The task could not be saved", [&] { click(left + 440, footer); });
        // "Add Again" left the keyboard in the empty actions field.
        click(fieldX, field(0));
        pressKeys("End");
        typeText("!", 20ms);
        refused(name + "-escape", "The task could not be saved", [] { pressKeys("Escape"); });
        c.leave();
        pressKeys("Return");
        stored.push_back(task + "||");
        EXPECT_TRUE(within(5s, [&] { return today() == stored; })) << ::testing::PrintToString(today());

        // The list's first row ("Read the contract!"): "Edit" writes nothing, its Return and
        // "Delete" are refused.
        c.enter();
        const auto edit = listButton(0, "Read the contract!", editAndDelete, 0);
        ASSERT_TRUE(edit) << "no \"Edit\" under the panel";
        click(edit->first, edit->second);
        ASSERT_TRUE(fieldShown(0, "Read the contract!")) << "the form did not take the task";
        EXPECT_EQ(count("Exception in"), 0u);
        refused(name + "-edit-return", "The task could not be saved", [] { pressKeys("Return"); });
        refused(name + "-delete", "A task could not be changed", [&] { listClick("Read the contract!", editAndDelete, 1); });
        c.leave();
        pressKeys("Escape");
        ASSERT_TRUE(panelIs(136 + 50 * static_cast<double>(stored.size()))) << "no home";
        EXPECT_EQ(today().size(), stored.size()) << ::testing::PrintToString(today());
        fromTheMenu(136 + 50 * static_cast<double>(stored.size()), 103);
        ASSERT_TRUE(panelIs(290));
    }
    EXPECT_EQ(count("Exception in"), 0u) << programLog(home_.path());
}

// A task that could not be saved waits in the form after the second Escape: Ctrl+Q's
// question says that it will be lost (its dialog grows by that paragraph).
TEST_F(SavesEndToEnd, TheQuitQuestionSaysThatATaskWaitingUnsavedWillBeLost)
{
    storeYesterday();
    launchToPlan();
    auto ask = [&](const std::string& name) { heights_.push_back(quitQuestionHeight(name)); };
    click(fieldX, field(0));
    typeText("Stored first", 20ms);
    pressKeys("Return");
    ASSERT_TRUE(within(5s, [&] { return today().size() == 1; })) << ::testing::PrintToString(today());
    ask("quit-nothing-waits");
    holdDatabase();
    click(fieldX, field(0));
    typeText("Typed under lock", 20ms);
    pressKeys("Return");
    pressKeys("Escape");
    pressKeys("Escape");
    ASSERT_TRUE(panelIs(186)) << "the second Escape stayed on the plan screen";
    ask("quit-task-waits");
    releaseDatabase();
    ASSERT_EQ(heights_.size(), 2u);
    std::cout << "the quit question is " << heights_[0] << " pixels high, " << heights_[1] << " with the task waiting\n";
    EXPECT_GE(heights_[1], heights_[0] + 15) << "the question says nothing more while a task waits unsaved";
    EXPECT_FALSE(exitStatus(pid_, 0ms)) << "the program quit";
    EXPECT_EQ(today(), (std::vector<std::string> { "Stored first||" }));
}

// The failure texts that take a title's place, each with the longest reason there is (another
// program holds the database): red, not in the title's colour, and all of it above what stands
// under the title: the plan form's task field, home's first row, the start form's task row.
// The start form also says why a duration cannot start, and the settings screen (above its
// tabs) that a setting cannot be written.
TEST_F(SavesEndToEnd, EveryFailureTextStandsRedAboveWhatIsUnderTheTitle)
{
    launchToPlan();
    click(fieldX, field(0));
    typeText("Stored first", 20ms);
    pressKeys("Return");
    ASSERT_TRUE(within(5s, [&] { return today().size() == 1; })) << ::testing::PrintToString(today());
    holdDatabase();
    typeText("Book the venue for the spring offsite", 20ms);
    pressKeys("Return");
    expectRedTitleAbove("failure-plan-return", top_ + 4, 70, 290 - 8);
    // Escape stays, trying the save once more: the same text.
    pressKeys("Escape");
    EXPECT_TRUE(within(5s, [&] { return programLog(home_.path()).find("The task could not be saved")
                                       != programLog(home_.path()).rfind("The task could not be saved"); }))
        << "Escape did not try the save again";
    expectRedTitleAbove("failure-plan-escape", top_ + 4, 70, 290 - 8);
    pressKeys("Escape");
    ASSERT_TRUE(panelIs(186));
    const double home = panelTopFor(186) + 4;
    expectRedTitleAbove("failure-home-waits", home, 72, 186 - 8);
    // Today's list: a tick the store cannot take (the row's circle, 18 to 48 across and 9 to
    // 39 down the row, 2 below the list's top).
    const double left = (screenWidth - 600) / 2.0 + 4;
    const ScreenCapture waits = XSession::shared().capture();
    click(left + 33, home + 2 + 72 + 24);
    expectRedTitleAbove("failure-home-change", home, 72, 186 - 8, waits);
    releaseDatabase();
    EXPECT_EQ(today(), (std::vector<std::string> { "Stored first||" }));

    // The start form, from the row's timer button (shown while the row is pointed at, as it
    // is since the tick).
    ASSERT_TRUE(pointAtRowForItsTimer(left, home + 2 + 72));
    click(left + 550 + 11, home + 2 + 81 + 12.5);
    ASSERT_TRUE(panelIs(360));
    const double form = panelTopFor(360) + 4;
    const struct {
        const char* name;
        const char* duration;
        bool held;
    } refusals[] = { { "failure-start-zero", "0", false }, { "failure-start-fraction", "1.5", false },
        { "failure-start-not-saved", "25", true } };
    for (const auto& r : refusals) {
        if (r.held)
            holdDatabase();
        // The duration field, its text replaced, then "Start Work Session" in the footer.
        click(left + 50, form + 144 + 35 + 13);
        pressKeys("ctrl+a");
        typeText(r.duration, 20ms);
        const ScreenCapture before = XSession::shared().capture();
        click(left + 300, form + 360 - 8 - 27);
        expectRedTitleAbove(r.name, form, 70, 360 - 8, before);
    }
    releaseDatabase();
    EXPECT_TRUE(query("SELECT count(*) FROM work_sessions") == std::vector<std::string> { "0" });

    // Settings (440 high), from home's menu button and the menu's "Settings", when the
    // settings file cannot be written: "Auto-Start" chosen from Yes to No.
    pressKeys("Escape");
    ASSERT_TRUE(panelIs(186));
    click(left - 4 + 600 - 28 - 11, panelTopFor(186) + 31 + 11);
    const auto sidebar = sidebarTop();
    ASSERT_TRUE(sidebar) << "no sidebar";
    click(left + 592 - 140, *sidebar + 4 + 213 + 27.5);
    ASSERT_TRUE(sidebarGone(static_cast<int>(left - 4)));
    ASSERT_TRUE(panelIs(440));
    const std::filesystem::path defaults = home_.path() / "config" / "Quindleway" / "defaults.json";
    std::filesystem::remove(defaults);
    std::filesystem::create_directories(defaults / "in the way");
    const double settings = panelTopFor(440) + 4;
    // The pop-up's list takes the keys from the click on.
    click(left + 20 + 3 + 50, settings + 73 + 33 + 120 + 17.5);
    pressKeys("Down");
    pressKeys("Return");
    expectRedTitleAbove("failure-settings", settings, 73, 440 - 8);
}

namespace {

// The settings' Distractions tab, and the walkthrough, while what they store cannot be
// stored. Pictures are kept as saves-NN-….png, as the other drives of this file.
class SettingsSavesEndToEnd : public SavesEndToEnd {
protected:
    // The left edge of a screen's view: the panel's, 4 inside it.
    static constexpr double left = (screenWidth - 600) / 2.0 + 4;

    // From the plan screen's menu button and the menu's "Settings" to the Distractions tab
    // (the panel 428 high); answers the top of the settings' view.
    double openDistractions()
    {
        openSettings();
        EXPECT_TRUE(panelIs(440));
        // The third tab's button, 3 below the tab strip's top (73 in the view).
        click(left + 332, panelTopFor(440) + 4 + 73 + 3 + 12.5);
        EXPECT_TRUE(panelIs(428));
        return panelTopFor(428) + 4;
    }
    // The plan screen's menu button, then the sidebar's "Settings" (its fourth button, 213
    // below its top) once the sidebar shows.
    void openSettings()
    {
        ASSERT_TRUE(panelIs(290));
        click(left - 4 + 600 - 28 - 11, panelTopFor(290) + 31 + 11);
        const auto sidebar = sidebarTop();
        ASSERT_TRUE(sidebar) << "no sidebar";
        click(left + 592 - 140, *sidebar + 4 + 213 + 27.5);
        ASSERT_TRUE(sidebarGone(static_cast<int>(left - 4)));
    }
    // Places in the tab, whose content stands 20 in from the view's left and 106 below its top.
    static double tabX(double x) { return left + 20 + x; }
    static double tabY(double view, double y) { return view + 106 + y; }
    void pressAddSite(double view) { click(tabX(50), tabY(view, 207 + 13)); }
    void pressRemoveSite(double view) { click(tabX(150), tabY(view, 207 + 13)); }
    // The middle of the list's row (25 high, from 45 in the tab).
    void clickRow(double view, int row) { click(tabX(100), tabY(view, 45 + 25 * row + 12.5)); }
    // The list's rows 162 high from 45 in the tab, 340 wide, and their first two rows.
    static ScreenArea listArea(double view) { return { static_cast<int>(tabX(0)), static_cast<int>(tabY(view, 45)), 340, 162 }; }
    static ScreenArea firstTwoRows(double view) { return { static_cast<int>(tabX(0)), static_cast<int>(tabY(view, 45)), 340, 50 }; }
    // The tab's own "Add Site" shows while the box is closed (siteBoxOpen: while it is open).
    static bool siteBoxClosed(const ScreenCapture& shot, double view)
    {
        return shot.at(static_cast<int>(tabX(50)), static_cast<int>(tabY(view, 207 + 13))) == 0x869079;
    }
    // "Add Site", once the box shows open.
    bool openSiteBox(double view)
    {
        pressAddSite(view);
        return screenShowing("the site box open", [&](const ScreenCapture& shot) { return siteBoxOpen(view, shot); }).has_value();
    }
    // The list's row `row` selected, once the list shows it so (clickRow).
    bool selectRow(double view, int row)
    {
        clickRow(view, row);
        return screenShowing("the row " + std::to_string(row) + " selected", [&](const ScreenCapture& shot) {
            const auto lines = selectedRowLines(view, shot);
            return lines.size() >= 24 && lines.front() >= 45 + 25 * row - 1 && lines.back() <= 45 + 25 * row + 25;
        }).has_value();
    }
    // The screen once the title above the tabs says nothing in red and the site box is
    // closed: a change stored.
    static std::optional<ScreenCapture> storedAndSaidNothing(double view)
    {
        return screenShowing("the box closed under the settings' own title",
            [&](const ScreenCapture& shot) { return siteBoxClosed(shot, view) && redInk(shot, view, 73) == 0; });
    }
    // The ink of the list's rows: points of its first 80 from its top, the height of three
    // rows, well darker than the rows' pale fills.
    static int rowInk(const ScreenCapture& shot, double view)
    {
        int n = 0;
        for (int y = static_cast<int>(tabY(view, 45)); y < static_cast<int>(tabY(view, 45 + 80)); ++y)
            for (int x = static_cast<int>(tabX(0)); x < static_cast<int>(tabX(340)); ++x)
                n += shot.red(x, y) < 190 && shot.green(x, y) < 190 && shot.blue(x, y) < 190;
        return n;
    }
    // The screen once the list shows its rows, the same in two looks.
    static std::optional<ScreenCapture> rowsShown(double view)
    {
        return areaShowing("the list's rows", listArea(view), [&](const ScreenCapture& shot) { return rowInk(shot, view) > 100; });
    }

    std::string sites() const
    {
        const auto rows = query("SELECT val FROM key_vals WHERE key = 'distracting_sites'");
        return rows.empty() ? std::string("(no row)") : rows[0];
    }
    void expectNoExceptionLogged()
    {
        EXPECT_EQ(programLog(home_.path()).find("Exception in window event"), std::string::npos) << programLog(home_.path());
    }
    // "Add Site", the site typed into the box and Return; waits until it is stored.
    void addSite(double view, const std::string& site)
    {
        const std::string before = sites();
        ASSERT_TRUE(openSiteBox(view));
        // The box keeps the text typed last: it is replaced.
        pressKeys("ctrl+a");
        typeText(site, 20ms);
        pressKeys("Return");
        EXPECT_TRUE(within(5s, [&] { return sites() == before + "," + site; })) << sites();
    }
    // The list scrolled to its top with the mouse wheel, as a person does, once its first two
    // rows show as they did in `atTop`, a picture of the list at its top with neither selected.
    void scrollListToTop(double view, const ScreenCapture& atTop)
    {
        moveMouse(tabX(175), tabY(view, 45 + 80));
        runCommand({ "xdotool", "click", "--repeat", "12", "--delay", "20", "4" });
        EXPECT_TRUE(screenShowing("the list at its top", [&](const ScreenCapture& shot) { return sameIn(atTop, shot, firstTwoRows(view)); }));
    }
    // The settings opened again from the plan screen's menu: they show the tab last shown,
    // the Distractions tab (the panel 428 high); answers the top of the settings' view.
    double openSettingsAgain()
    {
        openSettings();
        EXPECT_TRUE(panelIs(428));
        return panelTopFor(428) + 4;
    }
    // The rows of the screen, from the tab's top, that the list's selected row fills (the
    // only row in the buttons' fill colour, across the list's width).
    static std::vector<int> selectedRowLines(double view, const ScreenCapture& shot)
    {
        std::vector<int> lines;
        for (int y = static_cast<int>(tabY(view, 0)); y < static_cast<int>(tabY(view, 240)); ++y)
            if (shot.at(static_cast<int>(tabX(320)), y) == 0x869079 && shot.at(static_cast<int>(tabX(335)), y) == 0x869079)
                lines.push_back(static_cast<int>(y - tabY(view, 0)));
        return lines;
    }
    // Those rows once the list shows a selected row whole (25 high, with its edges 24 rows
    // or more in the fill).
    static std::vector<int> selectedRowShown(double view)
    {
        std::vector<int> lines;
        screenShowing("a whole selected row in the list", [&](const ScreenCapture& shot) {
            lines = selectedRowLines(view, shot);
            return lines.size() >= 24;
        });
        return lines;
    }
    // The add-site box open over the tab: the tab's own "Add Site" is hidden, and the box's
    // field (310 × 30 at (20, 80) in the box, which stands 65 in from the tab's left) shows
    // its paper fill at its left edge.
    static bool siteBoxOpen(double view, const ScreenCapture& shot)
    {
        return shot.at(static_cast<int>(tabX(50)), static_cast<int>(tabY(view, 207 + 13))) != 0x869079
            && shot.at(static_cast<int>(tabX(65 + 20 + 3)), static_cast<int>(tabY(view, 80 + 15))) == 0xfbfaf4;
    }
    // The ink of the text in the box's field: its points well darker than the paper.
    static int siteInk(double view, const ScreenCapture& shot)
    {
        int n = 0;
        for (int y = static_cast<int>(tabY(view, 80)); y < static_cast<int>(tabY(view, 80 + 30)); ++y)
            for (int x = static_cast<int>(tabX(65 + 20)); x < static_cast<int>(tabX(65 + 20 + 310)); ++x)
                n += shot.red(x, y) < 200 && shot.green(x, y) < 200 && shot.blue(x, y) < 200;
        return n;
    }
    // "Remove Site" shows its fill at its middle.
    static bool removeSiteShown(double view, const ScreenCapture& shot)
    {
        return shot.at(static_cast<int>(tabX(150)), static_cast<int>(tabY(view, 207 + 13))) == 0x869079;
    }
    // Overwrites the pages of the table of stored texts in the database file, as a damaged
    // disk leaves it; another connection then writes a page of its own, so that the
    // program's connection reads the file afresh. Answers the page as it was.
    std::string damageKeyVals()
    {
        runCommand({ "sqlite3", database_.string(), "PRAGMA wal_checkpoint(TRUNCATE);" });
        const auto pageSize = std::stoul(query("PRAGMA page_size").at(0));
        const auto root = std::stoul(query("SELECT rootpage FROM sqlite_master WHERE name = 'key_vals'").at(0));
        std::string page(pageSize, '\0');
        std::fstream file(database_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(static_cast<std::streamoff>((root - 1) * pageSize));
        file.read(page.data(), static_cast<std::streamsize>(pageSize));
        file.seekp(static_cast<std::streamoff>((root - 1) * pageSize));
        const std::string garbage(pageSize, '\xa5');
        file.write(garbage.data(), static_cast<std::streamsize>(pageSize));
        file.close();
        runCommand({ "sqlite3", database_.string(), "PRAGMA user_version = 1;" });
        return page;
    }
    void healKeyVals(const std::string& page)
    {
        const auto root = std::stoul(query("SELECT rootpage FROM sqlite_master WHERE name = 'key_vals'").at(0));
        std::fstream file(database_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>((root - 1) * page.size()));
        file.write(page.data(), static_cast<std::streamsize>(page.size()));
        file.close();
        runCommand({ "sqlite3", database_.string(), "PRAGMA user_version = 2;" });
    }
};

} // namespace

// Another program holds the database: "Add Site" and Return leave the site in its box and say
// why above the tabs; Return after the other program let go stores it. A removal refused the
// same way leaves the list as stored, with the row still selected for another try.
TEST_F(SettingsSavesEndToEnd, ASiteUnderAHeldDatabaseStaysInItsBoxAndTheTitleSaysWhy)
{
    launchToPlan();
    const double view = openDistractions();
    const std::string before = sites();
    ASSERT_EQ(before.rfind("facebook.com,twitter.com,", 0), 0u) << before;
    const auto atTop = rowsShown(view);
    ASSERT_TRUE(atTop);
    holdDatabase();
    ASSERT_TRUE(openSiteBox(view));
    typeText("news.example.org", 20ms);
    pressKeys("Return");
    expectRedTitleAbove("site-add-held", view, 73, 428 - 8);
    EXPECT_EQ(sites(), before);
    releaseDatabase();
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] { return sites() == before + ",news.example.org"; })) << sites();
    if (const auto added = storedAndSaidNothing(view))
        keep(*added, "site-added-after-release");

    // "twitter.com", the second row, once the list (scrolled to show the site added) is
    // back at its top.
    scrollListToTop(view, *atTop);
    ASSERT_TRUE(selectRow(view, 1));
    holdDatabase();
    pressRemoveSite(view);
    expectRedTitleAbove("site-remove-held", view, 73, 428 - 8);
    EXPECT_EQ(sites(), before + ",news.example.org");
    releaseDatabase();
    pressRemoveSite(view);
    std::string without = before + ",news.example.org";
    without.erase(without.find("twitter.com,"), 12);
    EXPECT_TRUE(within(5s, [&] { return sites() == without; })) << sites();
    if (const auto removed = storedAndSaidNothing(view))
        keep(*removed, "site-removed-after-release");
    expectNoExceptionLogged();
}

// The same on a full disk (the data folder on a 1 MiB tmpfs in a mount namespace of the test's
// own): the title says that the disk is full.
TEST_F(SettingsSavesEndToEnd, ASiteOnAFullDiskStaysInItsBoxAndTheTitleSaysWhy)
{
    const std::filesystem::path folder = database_.parent_path();
    if (!smallDiskForTheData())
        GTEST_SKIP() << "no mount namespace of the test's own";
    launchToPlan();
    const double view = openDistractions();
    const std::string before = sites();
    const auto atTop = rowsShown(view);
    ASSERT_TRUE(atTop);
    auto fill = [&] { runProcess({ "dd", "if=/dev/zero", "of=" + (folder / "fill").string(), "bs=4k" }); };
    fill();
    ASSERT_TRUE(openSiteBox(view));
    typeText("news.example.org", 20ms);
    pressKeys("Return");
    expectRedTitleAbove("site-add-full", view, 73, 428 - 8);
    EXPECT_EQ(sites(), before);
    std::filesystem::remove(folder / "fill");
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] { return sites() == before + ",news.example.org"; })) << sites();
    ASSERT_TRUE(storedAndSaidNothing(view));

    scrollListToTop(view, *atTop);
    ASSERT_TRUE(selectRow(view, 0));
    fill();
    pressRemoveSite(view);
    expectRedTitleAbove("site-remove-full", view, 73, 428 - 8);
    EXPECT_EQ(sites(), before + ",news.example.org");
    std::filesystem::remove(folder / "fill");
    pressRemoveSite(view);
    EXPECT_TRUE(within(5s, [&] { return sites() == before.substr(before.find(',') + 1) + ",news.example.org"; })) << sites();
    expectNoExceptionLogged();
    const std::string log = programLog(home_.path());
    EXPECT_NE(log.find("The distracting sites could not be stored"), std::string::npos) << log;
}

// Sites added until the list is longer than its view: each new site is the selected row,
// whole within the list (its last row in view), and "Remove Site" takes it.
TEST_F(SettingsSavesEndToEnd, AnAddedSiteShowsSelectedInALongListAndRemoveSiteTakesIt)
{
    launchToPlan();
    ASSERT_EQ(runCommand({ "sqlite3", database_.string(),
                  "UPDATE key_vals SET val = 'one.example,two.example,three.example,four.example,five.example' WHERE key = 'distracting_sites';" }),
        0);
    const double view = openDistractions();
    // Six rows of 25 fit the list's 162 points; the seventh and the eighth scroll it.
    for (const char* site : { "six.example", "seven.example", "eight.example" }) {
        SCOPED_TRACE(site);
        addSite(view, site);
        const std::vector<int> lines = selectedRowShown(view);
        ASSERT_FALSE(lines.empty()) << "no row is selected";
        EXPECT_GE(lines.size(), 24u) << "the selected row is not whole in view";
        EXPECT_GE(lines.front(), 45) << "the selected row stands above the list";
        EXPECT_LE(lines.back(), 45 + 162) << "the selected row stands below the list";
        // The last row of the list: the one at its bottom once the list is longer than its view.
        if (std::string(site) != "six.example") {
            EXPECT_GE(lines.back(), 45 + 162 - 2) << "the last row is not at the list's bottom";
        }
    }
    keep("site-added-in-view");
    const ScreenCapture withEight = XSession::shared().capture();
    pressRemoveSite(view);
    EXPECT_TRUE(within(5s, [&] {
        return sites() == "one.example,two.example,three.example,four.example,five.example,six.example,seven.example";
    })) << sites();
    if (const auto removed = areaChanged("the list without the site removed", withEight, listArea(view)))
        keep(*removed, "site-added-then-removed");
    expectNoExceptionLogged();
}

// The stored list cannot be read (the pages of its table overwritten): the settings say so
// in red above the tabs and show no rows; once the file is whole again, the next show of
// the settings shows the stored rows under the title.
TEST_F(SettingsSavesEndToEnd, AListThatCannotBeReadIsSaidAboveTheTabs)
{
    launchToPlan();
    const std::string before = sites();
    const std::string page = damageKeyVals();
    const double view = openDistractions();
    const auto unreadable = expectRedTitleAbove("sites-unreadable", view, 73, 428 - 8);
    ASSERT_TRUE(unreadable);
    EXPECT_TRUE(selectedRowLines(view, *unreadable).empty());
    // "Add Site" says why it could not add; Cancel brings back what the list's read said.
    ASSERT_TRUE(openSiteBox(view));
    typeText("news.example.org", 20ms);
    pressKeys("Return");
    const auto notAdded = expectRedTitleAbove("sites-unreadable-add", view, 73, 428 - 8, unreadable);
    ASSERT_TRUE(notAdded);
    // The box's "Cancel", 120 in from its left (65 in the tab), 118 below its top.
    click(tabX(65 + 170), tabY(view, 118 + 13));
    expectRedTitleAbove("sites-unreadable-cancelled", view, 73, 428 - 8, notAdded);
    pressKeys("Escape");
    // Escape left for the plan screen; the settings again.
    ASSERT_TRUE(panelIs(290));
    healKeyVals(page);
    EXPECT_EQ(sites(), before);
    const double again = openSettingsAgain();
    const auto readable = rowsShown(again);
    ASSERT_TRUE(readable) << "no rows";
    const ScreenCapture& shot = *readable;
    keep(shot, "sites-readable-again");
    int red = 0;
    for (int y = static_cast<int>(again); y < static_cast<int>(again + 73); ++y)
        for (int x = static_cast<int>(left); x < static_cast<int>(left + 592); ++x)
            red += shot.red(x, y) > shot.green(x, y) + 60 && shot.red(x, y) > shot.blue(x, y) + 60;
    EXPECT_EQ(red, 0) << "the title still says something went wrong";
    expectNoExceptionLogged();
    const std::string log = programLog(home_.path());
    EXPECT_NE(log.find("The distracting sites could not be read"), std::string::npos) << log;
}

// "Add Site" twice: the second time the box opens with the site typed last selected, so the
// next site typed replaces it and both are stored as sites of their own. End, or a click in
// the field, keeps the text, and what is typed then runs on from it.
TEST_F(SettingsSavesEndToEnd, TheSiteBoxOpensWithTheSiteTypedLastSelected)
{
    launchToPlan();
    ASSERT_EQ(runCommand({ "sqlite3", database_.string(), "UPDATE key_vals SET val = 'one.example' WHERE key = 'distracting_sites';" }), 0);
    const double view = openDistractions();
    // The box's field: 310 × 30 at (20, 80) in the box, which stands 65 in from the tab's left;
    // its text stands 10 inside it. A click 250 in is past the end of every site typed here.
    const int fieldLeft = static_cast<int>(tabX(65 + 20));
    const int fieldTop = static_cast<int>(tabY(view, 80));
    // The points of the field in the selection's light blue.
    auto selected = [&](const ScreenCapture& shot) {
        int n = 0;
        for (int y = fieldTop; y < fieldTop + 30; ++y)
            for (int x = fieldLeft; x < fieldLeft + 310; ++x)
                n += shot.blue(x, y) > 240 && shot.red(x, y) < 200 && shot.green(x, y) > shot.red(x, y) + 20;
        return n;
    };
    // The tab's own "Add Site" shows while the box is closed; the box's field has its
    // paper fill at its left edge.
    auto closed = [&](const ScreenCapture& shot) { return shot.at(static_cast<int>(tabX(50)), static_cast<int>(tabY(view, 207 + 13))) == 0x869079; };
    auto open = [&](const ScreenCapture& shot) { return !closed(shot) && shot.at(fieldLeft + 3, fieldTop + 15) == 0xfbfaf4; };
    struct Step {
        const char* name;
        bool keptText; // the box opens with text of the site before
        std::function<void()> keep; // End or a click, before typing
        const char* typed;
        const char* added;
    };
    const std::vector<Step> steps {
        { "first", false, nullptr, "site1.example", "site1.example" },
        { "typed-at-once", true, nullptr, "site2.example", "site2.example" },
        { "after-end", true, [] { pressKeys("End"); }, "/news", "site2.example/news" },
        { "after-a-click", true, [&] { click(fieldLeft + 250, fieldTop + 15); }, "/today", "site2.example/news/today" },
    };
    std::string expected = sites();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        pressAddSite(view);
        if (!screenShowing("the box open", [&](const ScreenCapture& shot) { return open(shot) && (selected(shot) > 300) == step.keptText; }))
            break;
        keep(std::string("site-box-opened-") + step.name);
        if (step.keep) {
            step.keep();
            ASSERT_TRUE(screenShowing("the text no longer selected", [&](const ScreenCapture& shot) { return open(shot) && selected(shot) == 0; }));
        }
        typeText(step.typed, 20ms);
        ASSERT_TRUE(screenShowing("the typed text unselected in the box", [&](const ScreenCapture& shot) { return open(shot) && selected(shot) == 0; }));
        keep(std::string("site-box-typed-") + step.name);
        pressKeys("Return");
        expected += std::string(",") + step.added;
        EXPECT_TRUE(within(5s, [&] { return sites() == expected; })) << sites();
        ASSERT_TRUE(screenShowing("the box closed", closed));
    }
    keep("site-box-two-sites-stored");
    EXPECT_EQ(sites(), "one.example,site1.example,site2.example,site2.example/news,site2.example/news/today");
    expectNoExceptionLogged();
}

// The settings opened once, the list read; then the page of the database that holds the
// sites is damaged: the next opening reads the list again and says in red above the tabs
// that it cannot, showing no rows. Once the file is whole again, the opening after shows the
// rows under the settings' own title.
TEST_F(SettingsSavesEndToEnd, AListDamagedAfterTheSettingsWereOpenedIsSaidAtTheNextOpening)
{
    launchToPlan();
    ASSERT_EQ(runCommand({ "sqlite3", database_.string(),
                  "UPDATE key_vals SET val = 'one.example,two.example,three.example' WHERE key = 'distracting_sites';" }),
        0);
    // The red of a failure text in the title's place, above the tabs.
    auto redTitle = [&](const ScreenCapture& shot, double view) { return redInk(shot, view, 73); };
    const double view = openDistractions();
    ASSERT_TRUE(screenShowing("the rows under the settings' own title",
        [&](const ScreenCapture& shot) { return rowInk(shot, view) > 100 && redTitle(shot, view) == 0; }));
    keep("sites-read-at-the-first-opening");
    pressKeys("Escape");
    ASSERT_TRUE(panelIs(290));
    const std::string page = damageKeyVals();

    const double again = openSettingsAgain();
    ASSERT_TRUE(screenShowing("the red title without rows",
        [&](const ScreenCapture& shot) { return redTitle(shot, again) > 200 && rowInk(shot, again) == 0; }));
    expectRedTitleAbove("sites-damaged-after-the-first-opening", again, 73, 428 - 8);
    const std::string log = programLog(home_.path());
    EXPECT_NE(log.find("The distracting sites could not be read"), std::string::npos) << log;

    pressKeys("Escape");
    ASSERT_TRUE(panelIs(290));
    healKeyVals(page);
    const double healed = openSettingsAgain();
    ASSERT_TRUE(screenShowing("the rows again under the settings' own title",
        [&](const ScreenCapture& shot) { return rowInk(shot, healed) > 100 && redTitle(shot, healed) == 0; }));
    keep("sites-read-again-once-whole");
    EXPECT_EQ(sites(), "one.example,two.example,three.example");
    expectNoExceptionLogged();
}

// "Add Site", "news.exam" typed, Escape to the plan screen, and the settings opened again
// from its menu: the box shows the text, its field has the keyboard with the caret after
// the text, and "ple" and Return store "news.example".
TEST_F(SettingsSavesEndToEnd, TheSiteBoxLeftOpenTakesTheKeysAgainAtTheNextOpening)
{
    launchToPlan();
    ASSERT_EQ(runCommand({ "sqlite3", database_.string(), "UPDATE key_vals SET val = 'one.example' WHERE key = 'distracting_sites';" }), 0);
    const double view = openDistractions();
    pressAddSite(view);
    ASSERT_TRUE(screenShowing("the box open", [&](const ScreenCapture& shot) { return siteBoxOpen(view, shot); }));
    typeText("news.exam", 20ms);
    ASSERT_TRUE(screenShowing("the site typed in the box", [&](const ScreenCapture& shot) { return siteBoxOpen(view, shot) && siteInk(view, shot) > 100; }));
    pressKeys("Escape");
    ASSERT_TRUE(panelIs(290));

    const double again = openSettingsAgain();
    const auto reopened = screenShowing("the box open again with its site",
        [&](const ScreenCapture& shot) { return siteBoxOpen(again, shot) && siteInk(again, shot) > 100; });
    ASSERT_TRUE(reopened);
    keep(*reopened, "site-box-open-at-the-next-opening");
    const int before = siteInk(again, *reopened);
    typeText("ple", 20ms);
    const auto typed = screenShowing("the site typed on in the box",
        [&](const ScreenCapture& shot) { return siteBoxOpen(again, shot) && siteInk(again, shot) > before + 30; });
    if (typed)
        keep(*typed, "site-box-typed-on-at-the-next-opening");
    pressKeys("Return");
    EXPECT_TRUE(within(5s, [&] { return sites() == "one.example,news.example"; })) << sites();
    ASSERT_TRUE(screenShowing("the box closed", [&](const ScreenCapture& shot) { return !siteBoxOpen(again, shot) && removeSiteShown(again, shot); }));
    expectNoExceptionLogged();
}

// A row selected, the settings left, and the stored list changed with sqlite3 meanwhile: at
// the next opening the selection is on the same site, and "Remove Site" removes that site;
// a selected site that was removed meanwhile leaves no row selected and no "Remove Site".
TEST_F(SettingsSavesEndToEnd, ASelectionFollowsItsSiteThroughAChangeOfTheStoredList)
{
    launchToPlan();
    ASSERT_EQ(runCommand({ "sqlite3", database_.string(),
                  "UPDATE key_vals SET val = 'one.example,two.example,three.example,four.example' WHERE key = 'distracting_sites';" }),
        0);
    const double view = openDistractions();
    // A whole row selected, its middle that of the list's row `row` (25 high, from 45 in the
    // tab, below the list's frame).
    auto selectedAt = [](double top, int row) {
        return [top, row](const ScreenCapture& shot) {
            const auto lines = selectedRowLines(top, shot);
            return lines.size() >= 24 && std::abs((lines.front() + lines.back()) / 2.0 - (45 + 25 * row + 12.5)) <= 4;
        };
    };
    clickRow(view, 2);
    const auto selected = screenShowing("three.example selected", selectedAt(view, 2));
    ASSERT_TRUE(selected);
    keep(*selected, "site-selected-before-the-list-changed");
    pressKeys("Escape");
    ASSERT_TRUE(panelIs(290));
    ASSERT_EQ(runCommand({ "sqlite3", database_.string(),
                  "UPDATE key_vals SET val = 'two.example,three.example,four.example' WHERE key = 'distracting_sites';" }),
        0);

    const double again = openSettingsAgain();
    const auto followed = screenShowing("three.example selected on the second row",
        [&](const ScreenCapture& shot) { return selectedAt(again, 1)(shot) && removeSiteShown(again, shot); });
    ASSERT_TRUE(followed);
    keep(*followed, "site-selection-followed-its-site");
    pressRemoveSite(again);
    EXPECT_TRUE(within(5s, [&] { return sites() == "two.example,four.example"; })) << sites();
    ASSERT_TRUE(screenShowing("no row selected once it is removed",
        [&](const ScreenCapture& shot) { return selectedRowLines(again, shot).empty() && !removeSiteShown(again, shot); }));

    // two.example selected, then removed while the settings were left.
    clickRow(again, 0);
    ASSERT_TRUE(screenShowing("two.example selected", selectedAt(again, 0)));
    pressKeys("Escape");
    ASSERT_TRUE(panelIs(290));
    ASSERT_EQ(runCommand({ "sqlite3", database_.string(), "UPDATE key_vals SET val = 'four.example' WHERE key = 'distracting_sites';" }), 0);
    const double third = openSettingsAgain();
    // One row of ink (four.example) and none in the second row's place.
    auto rowInk = [&](const ScreenCapture& shot, int row) {
        int n = 0;
        for (int y = static_cast<int>(tabY(third, 45 + 25 * row)); y < static_cast<int>(tabY(third, 45 + 25 * (row + 1))); ++y)
            for (int x = static_cast<int>(tabX(0)); x < static_cast<int>(tabX(340)); ++x)
                n += shot.red(x, y) < 190 && shot.green(x, y) < 190 && shot.blue(x, y) < 190;
        return n;
    };
    const auto gone = screenShowing("four.example alone, no row selected, no Remove Site", [&](const ScreenCapture& shot) {
        return rowInk(shot, 0) > 50 && rowInk(shot, 1) == 0 && selectedRowLines(third, shot).empty() && !removeSiteShown(third, shot);
    });
    ASSERT_TRUE(gone);
    keep(*gone, "site-selection-gone-with-its-site");
    EXPECT_EQ(sites(), "four.example");
    expectNoExceptionLogged();
}

// The walkthrough, resumed at its day-end page, while the settings file cannot be written (a
// folder stands in its place): the hour chosen goes back to the stored one and the page says
// why; "Continue" moves on, each page saying that the place reached was not saved; "Start
// Planning" stays until the end is stored, then leaves for the plan screen.
TEST_F(SettingsSavesEndToEnd, TheWalkthroughSaysWhatItCouldNotStoreAndItsEndWaitsUntilStored)
{
    const std::filesystem::path file = home_.path() / "config" / "Quindleway" / "defaults.json";
    qw::platform::UserDefaults(file).set_value("op", Value::dictionary({ { Value("class"), Value("Op") },
        { Value("settings"), Value::dictionary({ { Value("idle"), Value(0) }, { Value("dayend_hour"), Value(11) },
            { Value("dayend_minute"), Value(45) }, { Value("dayend_ampm"), Value("pm") }, { Value("walkthrough"), Value(2) } }) } }));
    launch();
    const std::string id = overlayWindow(pid_);
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
    ASSERT_TRUE(panelIs(450)) << "not the day-end page";
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in the way");
    // A page's top and its footer button's middle (55 high, 10 above the page's bottom).
    auto pageTop = [](double height) { return panelTopFor(height) + 4; };
    auto pressFooter = [&](double height) { click(left + 300, pageTop(height) + height - 10 - 27.5); };

    // The hour pop-up: 204 from the page's left, 95 above its bottom, 35 high.
    click(left + 204 + 27, pageTop(450) + 450 - 95 - 17.5);
    pressKeys("Down");
    pressKeys("Return");
    expectRedTitleAbove("walkthrough-hour-not-stored", pageTop(450), 56, 450 - 8);
    pressFooter(450);
    ASSERT_TRUE(panelIs(470));
    expectRedTitleAbove("walkthrough-delay-page", pageTop(470), 56, 470 - 8);
    pressFooter(470);
    ASSERT_TRUE(panelIs(415));
    expectRedTitleAbove("walkthrough-finish-page", pageTop(415), 56, 415 - 8);
    // The page does not change: it already says what Start Planning tries.
    pressFooter(415);
    EXPECT_TRUE(within(5s, [&] { return programLog(home_.path()).find("Start Planning tries again.") != programLog(home_.path()).rfind("Start Planning tries again."); }))
        << "Start Planning did not try again";
    ASSERT_TRUE(panelIs(415));
    expectRedTitleAbove("walkthrough-start-planning-stays", pageTop(415), 56, 415 - 8);
    std::filesystem::remove_all(file);
    pressFooter(415);
    EXPECT_TRUE(panelIs(290)) << "Start Planning did not lead to the plan screen";
    keep("walkthrough-left-for-plan");
    const Value stored = qw::platform::UserDefaults(file).value("op");
    ASSERT_TRUE(stored.isDictionary());
    const Value settings = stored.asDictionary().fetch("settings");
    EXPECT_EQ(settings.asDictionary().fetch("walkthrough"), Value(4));
    EXPECT_EQ(settings.asDictionary().fetch("dayend_hour"), Value(11));
    expectNoExceptionLogged();
}

namespace {

// Every write of the session screens while the database cannot take it (another program
// holds it, or the disk is full): typing a duration writes nothing; a choice, a start, a
// task marked done, a session's end and its rating that are not stored are each said in
// red on the title line of the screen where the person acted; none reaches the window's
// event handler as an exception, and what waits is stored once the database takes writes
// again. Pictures are kept as saves-NN-session-<fault>-….png.
class SessionSavesEndToEnd : public SavesEndToEnd {
protected:
    // The left of a screen's view in the panel.
    static constexpr double viewLeft = (screenWidth - 600) / 2.0 + 4;

    // No red ink reaches the sidebar's button (22 wide, 546 into the view, 27 down) or the
    // 4 columns before it.
    // Looked at once the red text is there (expectRedTitleAbove).
    static void clearOfTheSidebarButton(double view)
    {
        const ScreenCapture shot = XSession::shared().capture();
        int red = 0;
        for (int y = static_cast<int>(view + 18); y < static_cast<int>(view + 70); ++y)
            for (int x = static_cast<int>(viewLeft + 542); x < static_cast<int>(viewLeft + 570); ++x)
                red += shot.red(x, y) > shot.green(x, y) + 60 && shot.red(x, y) > shot.blue(x, y) + 60;
        EXPECT_EQ(red, 0) << "the failure text runs under the sidebar's button";
    }

    // Launched, with today's "Write the report" stored from the plan screen when the
    // database has no task yet, then home and the start form from the row's timer button.
    void openStartForm()
    {
        if (!std::filesystem::exists(database_)) {
            launchToPlan();
            click(fieldX, field(0));
            typeText("Write the report", 20ms);
            pressKeys("Return");
            ASSERT_TRUE(within(5s, [&] { return today().size() == 1; })) << ::testing::PrintToString(today());
            pressKeys("Escape");
        } else {
            launch();
            const std::string id = overlayWindow(pid_);
            ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
        }
        ASSERT_TRUE(panelIs(186));
        // The timer button is shown while the row is pointed at.
        const double home = panelTopFor(186) + 4;
        ASSERT_TRUE(pointAtRowForItsTimer(viewLeft, home + 2 + 72));
        click(viewLeft + 550 + 11, home + 2 + 81 + 12.5);
        ASSERT_TRUE(panelIs(360));
    }

    void drive(const std::string& fault, const std::function<void()>& breakStore, const std::function<void()>& mendStore)
    {
        ASSERT_NO_FATAL_FAILURE(openStartForm());
        const double view = panelTopFor(360) + 4;
        const double footer = view + 352 - 27.5;
        breakStore();
        // A duration typed, then "10 Minutes Before" chosen from "Notify Before End".
        click(viewLeft + 50, view + 144 + 35 + 13);
        pressKeys("ctrl+a");
        typeText("30", 20ms);
        // The pop-up's list takes the keys from the click on.
        click(viewLeft + 205 + 75, view + 222 + 18 + 27);
        pressKeys("Down");
        pressKeys("Return");
        auto said = expectRedTitleAbove("session-" + fault + "-setting", view, 70, 352);
        ASSERT_TRUE(said);
        click(viewLeft + 300, footer);
        said = expectRedTitleAbove("session-" + fault + "-start", view, 70, 352, said);
        ASSERT_TRUE(said);
        EXPECT_EQ(query("SELECT count(*) FROM work_sessions"), (std::vector<std::string> { "0" }));
        mendStore();
        EXPECT_TRUE(within(5s, [&] {
            return query("SELECT val FROM key_vals WHERE key = 'work_sesh_settings'")
                == std::vector<std::string> { R"({"notify":10,"block":1,"sound":"ding","duration":25})" };
        })) << ::testing::PrintToString(query("SELECT val FROM key_vals"));

        // Started: the duration typed is stored with it.
        click(viewLeft + 300, footer);
        EXPECT_TRUE(within(5s, [&] {
            return query("SELECT timer_duration || ':' || notify || ':' || status FROM work_sessions") == std::vector<std::string> { "30:10:active" };
        }));
        ASSERT_TRUE(footerShows(3, viewLeft, footer - 27.5)) << "not the running screen";
        keep("session-" + fault + "-running");
        breakStore();
        // Task Complete! (the third of three footer buttons): the session goes on.
        click(viewLeft + 500, footer);
        said = expectRedTitleAbove("session-" + fault + "-task-complete", view, 70, 352);
        ASSERT_TRUE(said);
        // Stop Early (the second): the finished screen says the end waits.
        click(viewLeft + 300, footer);
        said = expectRedTitleAbove("session-" + fault + "-stopped", view, 70, 352, said);
        ASSERT_TRUE(said);
        clearOfTheSidebarButton(view);
        ASSERT_TRUE(footerShows(2, viewLeft, footer - 27.5)) << "not the finished screen";
        // Rated three quarters along the bar (30 from the task box's left, 510 wide), then
        // Back to Tasks (the first of two): said once, then home.
        click(viewLeft + 30 + 383, view + 70 + 125 + 39);
        click(viewLeft + 150, footer);
        expectRedTitleAbove("session-" + fault + "-rating", view, 70, 352, said);
        clearOfTheSidebarButton(view);
        click(viewLeft + 150, footer);
        EXPECT_TRUE(panelIs(186));
        keep("session-" + fault + "-home");
        EXPECT_EQ(query("SELECT status || ':' || ifnull(rating, '-') FROM work_sessions"), (std::vector<std::string> { "active:-" }));
        mendStore();
        EXPECT_TRUE(within(5s, [&] {
            return query("SELECT status || ':' || ifnull(rating, '-') FROM work_sessions") == std::vector<std::string> { "quit:75" };
        })) << ::testing::PrintToString(query("SELECT status || ':' || ifnull(rating, '-') FROM work_sessions"));
        EXPECT_EQ(query("SELECT status FROM tasks"), (std::vector<std::string> { "not-done" }));
        const std::string log = programLog(home_.path());
        EXPECT_EQ(log.find("Exception in window event"), std::string::npos) << log;
        EXPECT_NE(log.find("Stored the work-session settings or an ended session again"), std::string::npos) << log;
    }
};

} // namespace

TEST_F(SessionSavesEndToEnd, UnderADatabaseHeldByAnotherProgram)
{
    drive("held", [&] { holdDatabase(); }, [&] { releaseDatabase(); });
}

TEST_F(SessionSavesEndToEnd, OnAFullDisk)
{
    const std::filesystem::path folder = database_.parent_path();
    if (!smallDiskForTheData())
        GTEST_SKIP() << "no mount namespace of the test's own";
    drive("full",
        [&] {
            fillTheDisk();
        },
        [&] {
            std::filesystem::remove(folder / "fill");
            std::filesystem::remove(folder / "fill-rest");
        });
}

// A session stopped while another program holds the database: the quit question says that
// its end could not be saved and will be lost (the dialog grows by that paragraph). With the
// question up (the second's retry waits for its answer) the database is let go; then "Quit",
// or SIGTERM at a logout, stores the end before the program ends with status 0.
TEST_F(SessionSavesEndToEnd, QuittingWhileASessionsEndWaitsSaysSoAndStoresItOnceMore)
{
    for (const std::string way : { "quit", "sigterm" }) {
        SCOPED_TRACE(way);
        ASSERT_NO_FATAL_FAILURE(openStartForm());
        const double view = panelTopFor(360) + 4;
        const double footer = view + 352 - 27.5;
        click(viewLeft + 300, footer);
        ASSERT_TRUE(within(5s, [&] { return query("SELECT count(*) FROM work_sessions WHERE status = 'active'") == std::vector<std::string> { "1" }; }));
        ASSERT_TRUE(footerShows(3, viewLeft, footer - 27.5)) << "not the running screen";
        const int plain = quitQuestionHeight("quit-session-" + way + "-running");
        holdDatabase();
        // Stop Early (the second of three footer buttons).
        click(viewLeft + 300, footer);
        expectRedTitleAbove("quit-session-" + way + "-stopped", view, 70, 352);
        const int waiting = quitQuestionHeight("quit-session-" + way + "-waiting");
        std::cout << "the quit question is " << plain << " pixels high while a session runs, " << waiting
                  << " while a stopped one waits for the database\n";
        EXPECT_GE(waiting, plain + 15) << "the question says nothing of the session";

        const std::string id = overlayWindow(pid_);
        ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
        pressKeys("ctrl+q");
        const std::string question = quitQuestionShown();
        ASSERT_FALSE(question.empty()) << "no question";
        releaseDatabase();
        // More than the second after which the program would try again by itself.
        pumpFor(1500ms);
        EXPECT_EQ(query("SELECT status FROM work_sessions ORDER BY id DESC LIMIT 1"), (std::vector<std::string> { "active" }));
        if (way == "quit") {
            eventually([&] {
                runCommand({ "xdotool", "windowactivate", question });
                return takesKeys(question);
            });
            pressKeys("Return");
        } else {
            ASSERT_EQ(kill(pid_, SIGTERM), 0);
        }
        EXPECT_EQ(exitStatus(pid_, 15s), std::optional<int>(0));
        EXPECT_EQ(query("SELECT status || ':' || ifnull(completed_duration >= 0, '-') FROM work_sessions ORDER BY id DESC LIMIT 1"),
            (std::vector<std::string> { "quit:1" }));
        const std::string log = programLog(home_.path());
        EXPECT_EQ(log.find("quitting with"), std::string::npos) << log;
        EXPECT_EQ(log.find("Exception in window event"), std::string::npos) << log;
    }
    EXPECT_EQ(query("SELECT count(*) FROM work_sessions WHERE status = 'quit'"), (std::vector<std::string> { "2" }));
}

// A session stopped while another program holds the database, and its end refused again by
// the retry a second later, so that the database's writes have stopped waiting for the lock
// for a while. "Quit", SIGTERM or SIGINT then makes the last write, and the other program
// lets go 0.1 s later: the last write waits for it (a quarter second at most), the end is
// stored and the log says nothing is lost.
TEST_F(SessionSavesEndToEnd, TheLastWriteAtQuittingWaitsForTheLockAfterRefusedRetries)
{
    const std::string refusedRetry = "Could not store the work-session settings or an ended session";
    for (const std::string way : { "quit", "sigterm", "sigint" }) {
        SCOPED_TRACE(way);
        ASSERT_NO_FATAL_FAILURE(openStartForm());
        const double view = panelTopFor(360) + 4;
        const double footer = view + 352 - 27.5;
        click(viewLeft + 300, footer);
        ASSERT_TRUE(within(5s, [&] { return query("SELECT count(*) FROM work_sessions WHERE status = 'active'") == std::vector<std::string> { "1" }; }));
        ASSERT_TRUE(footerShows(3, viewLeft, footer - 27.5)) << "not the running screen";
        holdDatabase();
        const auto logBefore = programLog(home_.path()).size();
        // Stop Early (the second of three footer buttons), then the retry a second later.
        click(viewLeft + 300, footer);
        expectRedTitleAbove("last-write-" + way + "-stopped", view, 70, 352);
        ASSERT_TRUE(within(5s, [&] { return programLog(home_.path()).find(refusedRetry, logBefore) != std::string::npos; }))
            << "no retry was refused";

        std::chrono::steady_clock::time_point signalled;
        if (way == "quit") {
            const std::string id = overlayWindow(pid_);
            ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
            pressKeys("ctrl+q");
            const std::string question = quitQuestionShown();
            ASSERT_FALSE(question.empty()) << "no question";
            eventually([&] {
                runCommand({ "xdotool", "windowactivate", question });
                return takesKeys(question);
            });
            pressKeys("Return");
            signalled = std::chrono::steady_clock::now();
        } else {
            ASSERT_EQ(kill(pid_, way == "sigterm" ? SIGTERM : SIGINT), 0);
            signalled = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_until(signalled + 100ms);
        releaseDatabase();
        EXPECT_EQ(exitStatus(pid_, 15s), std::optional<int>(0));
        std::cout << way << ": the program ended "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled).count()
                  << " ms after it was told to quit\n";
        EXPECT_EQ(query("SELECT status || ':' || ifnull(completed_duration >= 0, '-') FROM work_sessions ORDER BY id DESC LIMIT 1"),
            (std::vector<std::string> { "quit:1" }));
        const std::string log = programLog(home_.path()).substr(logBefore);
        EXPECT_EQ(log.find("lost"), std::string::npos) << log;
    }
    EXPECT_EQ(query("SELECT count(*) FROM work_sessions WHERE status = 'quit'"), (std::vector<std::string> { "3" }));
}

// A duration the form refuses ("0", one too long) is not remembered: the next opening of
// the form, and the form after a restart, show the duration of the last session started
// (the default 25 before any); a duration that starts a session is remembered.
TEST_F(SessionSavesEndToEnd, ARefusedDurationIsNotRemembered)
{
    launchToPlan();
    click(fieldX, field(0));
    typeText("Write the report", 20ms);
    pressKeys("Return");
    ASSERT_TRUE(within(5s, [&] { return today().size() == 1; })) << ::testing::PrintToString(today());
    pressKeys("Escape");
    ASSERT_TRUE(panelIs(186));
    const double home = panelTopFor(186) + 4;
    auto openForm = [&] {
        ASSERT_TRUE(panelIs(186));
        ASSERT_TRUE(pointAtRowForItsTimer(viewLeft, home + 2 + 72));
        click(viewLeft + 550 + 11, home + 2 + 81 + 12.5);
        ASSERT_TRUE(panelIs(360));
    };
    const double view = panelTopFor(360) + 4;
    // The duration field's pixels (50 × 26 at 25, 35 in its row at 144), once the start form
    // shows (its footer's one button).
    auto durationShown = [&] {
        const auto form = screenShowing("the start form", [&](const ScreenCapture& s) { return footerButtons(s, viewLeft, view + 352 - 55) == 1; });
        const ScreenCapture shot = form.value_or(ScreenCapture {});
        if (shot.empty())
            return std::vector<std::uint32_t>();
        std::vector<std::uint32_t> pixels;
        for (int y = static_cast<int>(view + 144 + 35); y < static_cast<int>(view + 144 + 61); ++y)
            for (int x = static_cast<int>(viewLeft + 25); x < static_cast<int>(viewLeft + 75); ++x)
                pixels.push_back(shot.at(x, y));
        return pixels;
    };
    auto startWith = [&](const std::string& duration) {
        click(viewLeft + 50, view + 144 + 35 + 13);
        pressKeys("ctrl+a");
        typeText(duration, 20ms);
        click(viewLeft + 300, view + 352 - 27.5);
    };
    auto settings = [&] { return query("SELECT val FROM key_vals WHERE key = 'work_sesh_settings'"); };
    openForm();
    keep("duration-first-opening");
    const auto defaultShown = durationShown();

    startWith("0");
    expectRedTitleAbove("duration-zero-refused", view, 70, 352);
    pressKeys("Escape");
    openForm();
    keep("duration-after-zero");
    EXPECT_TRUE(durationShown() == defaultShown) << "the next opening does not show the default duration";
    startWith("100000000000000000000");
    expectRedTitleAbove("duration-too-long-refused", view, 70, 352);
    EXPECT_TRUE(settings().empty()) << ::testing::PrintToString(settings());

    // After a restart: the default still.
    ASSERT_TRUE(endProcess(pid_));
    launch();
    ASSERT_TRUE(panelIs(186));
    openForm();
    keep("duration-after-restart");
    EXPECT_TRUE(durationShown() == defaultShown) << "the form after a restart does not show the default duration";

    // 40 starts a session and is remembered; a refused 0 after it is not.
    startWith("40");
    EXPECT_TRUE(within(5s, [&] { return settings() == std::vector<std::string> { R"({"notify":5,"block":1,"sound":"ding","duration":"40"})" }; }))
        << ::testing::PrintToString(settings());
    EXPECT_EQ(query("SELECT timer_duration FROM work_sessions"), (std::vector<std::string> { "40" }));
}

namespace {

// The finished screen's rating bar and the start form's answers, driven as a person would:
// the overlay hidden and shown with Super+Escape, the sidebar opened and closed back, another
// program's window taking the keyboard. Pictures are kept as saves-NN-….png.
class FinishedSessionEndToEnd : public SessionSavesEndToEnd {
protected:
    double view() const { return panelTopFor(360) + 4; }
    double footer() const { return view() + 352 - 27.5; }

    // The rating bar (510 × 78, 30 into the task box at 70, 125 down in it), with the
    // pointer away from it: what it shows picked, once it shows no pale fill under the
    // pointer (218, 229, 203), the same in two looks.
    std::vector<std::uint32_t> bar()
    {
        moveMouse(viewLeft + 300, view() + 30);
        const ScreenArea area { static_cast<int>(viewLeft + 30), static_cast<int>(view() + 70 + 125), 510, 78 };
        const auto shown = areaShowing("the rating bar without the pointer", area, [&](const ScreenCapture& s) {
            for (int y = area.y; y < area.y + area.height; ++y)
                for (int x = area.x; x < area.x + area.width; ++x)
                    if (s.at(x, y) == 0xdae5cb)
                        return false;
            return true;
        });
        if (!shown)
            return {};
        const ScreenCapture& shot = *shown;
        std::vector<std::uint32_t> pixels;
        for (int y = static_cast<int>(view() + 70 + 125); y < static_cast<int>(view() + 70 + 125 + 78); ++y)
            for (int x = static_cast<int>(viewLeft + 30); x < static_cast<int>(viewLeft + 30 + 510); ++x)
                pixels.push_back(shot.at(x, y));
        return pixels;
    }
    // A click `x` points along the bar.
    void rate(double x) { click(viewLeft + 30 + x, view() + 70 + 125 + 39); }

    // "Start Work Session" on the form, then "Stop Early": the finished screen of a session
    // stored as stopped.
    void startAndStop()
    {
        const std::string before = query("SELECT count(*) FROM work_sessions WHERE status = 'quit'").at(0);
        ASSERT_TRUE(footerShows(1, viewLeft, footer() - 27.5)) << "not the start form";
        click(viewLeft + 300, footer());
        ASSERT_TRUE(within(5s, [&] { return query("SELECT count(*) FROM work_sessions WHERE status = 'active'") == std::vector<std::string> { "1" }; }));
        ASSERT_TRUE(footerShows(3, viewLeft, footer() - 27.5)) << "not the running screen";
        click(viewLeft + 300, footer());
        ASSERT_TRUE(within(5s, [&] {
            return query("SELECT count(*) FROM work_sessions WHERE status = 'quit'") != std::vector<std::string> { before };
        }));
        ASSERT_TRUE(panelIs(360));
        ASSERT_TRUE(footerShows(2, viewLeft, footer() - 27.5)) << "not the finished screen";
    }

    // Super+Escape hides the overlay; `meanwhile` runs while it is hidden; Super+Escape shows it.
    void hideAndShow(const std::function<void()>& meanwhile = [] { })
    {
        const std::string id = overlayWindow(pid_);
        pressKeys("super+Escape");
        ASSERT_TRUE(eventually([&] { return !mapped(id); })) << "Super+Escape did not hide the overlay";
        meanwhile();
        pressKeys("super+Escape");
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "Super+Escape did not show the overlay";
        ASSERT_TRUE(panelIs(360));
    }

    // The menu button (22 × 22, 31 below the panel's top, 28 inside its right edge) opens the
    // sidebar; the same button on the sidebar closes it back onto the screen.
    void sidebarAndBack()
    {
        const double right = (screenWidth - 600) / 2.0 + 600 - 28 - 11;
        click(right, panelTopFor(360) + 31 + 11);
        const auto sidebar = sidebarTop();
        ASSERT_TRUE(sidebar) << "no sidebar";
        keep("finished-sidebar");
        click(right, *sidebar + 31 + 11);
        ASSERT_TRUE(sidebarGone((screenWidth - 600) / 2));
        ASSERT_TRUE(panelIs(360));
    }

    // Another program's window (xmessage) takes the keyboard: the overlay hides; Super+Escape
    // shows it again.
    void anotherProgramAndBack()
    {
        const std::string id = overlayWindow(pid_);
        const pid_t other = startProcess({ "xmessage", "-name", "another", "Another Program" });
        ASSERT_TRUE(eventually([&] {
            runCommand({ "wmctrl", "-a", "another" });
            return !mapped(id);
        })) << "the overlay stayed over the other program";
        const auto gone = screenShowing("the overlay gone", [](const ScreenCapture& shot) { return panelBoxTop(shot, 760) < 0; });
        if (gone)
            keep(*gone, "finished-another-program");
        stopProcess(other);
        pressKeys("super+Escape");
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "Super+Escape did not show the overlay";
        ASSERT_TRUE(panelIs(360));
    }

    std::vector<std::string> ratings() { return query("SELECT task || ':' || status || ':' || ifnull(rating, '-') FROM work_sessions ORDER BY id"); }
    bool ratingsAre(const std::vector<std::string>& expected)
    {
        const bool found = within(5s, [&] { return ratings() == expected; });
        EXPECT_EQ(ratings(), expected);
        return found;
    }

    // Stores today's open tasks in this order, before the program starts.
    void storeToday(const std::vector<std::string>& names)
    {
        ScopedEnvironment data("XDG_DATA_HOME", (home_.path() / "data").string());
        auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        qw::app::Task::model().create_table();
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto task = qw::app::Task::make(Value::dictionary({ { Value::symbol("task"), Value(names[i]) },
                { Value::symbol("day"), Value(today_) }, { Value::symbol("status"), Value("not-done") } }));
            ASSERT_TRUE(task.saveAt(static_cast<std::int64_t>(i + 1)));
        }
    }
};

} // namespace

// A rating clicked on the finished screen stays on its bar while the screen shows the same
// session: the overlay hidden and shown with Super+Escape, the sidebar opened and closed back,
// another program's window taking the keyboard; "Back to Tasks" then stores it. The next
// session's screen starts with an empty bar, and "Start Another Session" stores the rating
// picked before a re-show.
TEST_F(FinishedSessionEndToEnd, APickedRatingStaysThroughEveryWayBackToTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(openStartForm());
    ASSERT_NO_FATAL_FAILURE(startAndStop());
    const auto empty = bar();
    rate(383);  // 75
    const auto picked = bar();
    keep("finished-rated");
    ASSERT_NE(picked, empty) << "the click picked nothing";
    ASSERT_NO_FATAL_FAILURE(hideAndShow());
    keep("finished-rated-after-hot-key");
    EXPECT_TRUE(bar() == picked) << "hidden and shown, the bar lost the rating";
    ASSERT_NO_FATAL_FAILURE(sidebarAndBack());
    keep("finished-rated-after-sidebar");
    EXPECT_TRUE(bar() == picked) << "the sidebar closed back, the bar lost the rating";
    ASSERT_NO_FATAL_FAILURE(anotherProgramAndBack());
    keep("finished-rated-after-another-program");
    EXPECT_TRUE(bar() == picked) << "after another program's window, the bar lost the rating";
    click(viewLeft + 150, footer());
    ASSERT_TRUE(panelIs(186));
    ratingsAre({ "Write the report:quit:75" });

    // The next session: an empty bar; 50 picked, hidden and shown, "Start Another Session".
    const double home = panelTopFor(186) + 4;
    ASSERT_TRUE(pointAtRowForItsTimer(viewLeft, home + 2 + 72));
    click(viewLeft + 550 + 11, home + 2 + 81 + 12.5);
    ASSERT_TRUE(panelIs(360));
    ASSERT_NO_FATAL_FAILURE(startAndStop());
    EXPECT_TRUE(bar() == empty) << "the next session's bar is not empty";
    keep("finished-next-session");
    rate(255);  // 50
    const auto half = bar();
    ASSERT_NO_FATAL_FAILURE(hideAndShow());
    EXPECT_TRUE(bar() == half) << "hidden and shown, the bar lost the rating";
    click(viewLeft + 450, footer());
    ratingsAre({ "Write the report:quit:75", "Write the report:quit:50" });
    ASSERT_TRUE(footerShows(1, viewLeft, footer() - 27.5)) << "not the start form";
    keep("finished-start-another");
}

// Under a database held by another program: the rating's first press of "Back to Tasks" says
// in red that it waits; the overlay is hidden, the database let go, and the retry stores the
// rating; shown again, the bar still shows it, and "Back to Tasks" stores it again, not 0.
TEST_F(FinishedSessionEndToEnd, ARatingTheRetryStoredIsNotReplacedByZeroAfterAReShow)
{
    ASSERT_NO_FATAL_FAILURE(openStartForm());
    ASSERT_NO_FATAL_FAILURE(startAndStop());
    holdDatabase();
    rate(383);  // 75
    const auto picked = bar();
    click(viewLeft + 150, footer());
    expectRedTitleAbove("finished-held-rating-waits", view(), 70, 352);
    ASSERT_NO_FATAL_FAILURE(hideAndShow([&] {
        releaseDatabase();
        ratingsAre({ "Write the report:quit:75" });
    }));
    keep("finished-held-shown-again");
    EXPECT_TRUE(bar() == picked) << "shown again, the bar lost the rating";
    click(viewLeft + 150, footer());
    ASSERT_TRUE(panelIs(186));
    pumpFor(1500ms);
    EXPECT_EQ(ratings(), (std::vector<std::string> { "Write the report:quit:75" }));
}

// The database held by another program: "Stop Early", "8" on the bar and "Back to Tasks"
// each say in red that what they stored waits. The quit question asked then and answered
// with Escape, then with its "Cancel" button, leaves the overlay shown with the keyboard,
// although the writes that waited under the question are tried again as it closes.
TEST_F(FinishedSessionEndToEnd, TheQuitQuestionCancelledWhileARatingWaitsLeavesTheOverlayShown)
{
    ASSERT_NO_FATAL_FAILURE(openStartForm());
    click(viewLeft + 300, footer());
    ASSERT_TRUE(within(5s, [&] { return query("SELECT count(*) FROM work_sessions WHERE status = 'active'") == std::vector<std::string> { "1" }; }));
    ASSERT_TRUE(footerShows(3, viewLeft, footer() - 27.5)) << "not the running screen";
    holdDatabase();
    click(viewLeft + 300, footer());
    const auto stopped = expectRedTitleAbove("cancel-quit-stopped", view(), 70, 352);
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(footerShows(2, viewLeft, footer() - 27.5)) << "not the finished screen";
    rate(383); // 8
    click(viewLeft + 150, footer());
    expectRedTitleAbove("cancel-quit-rating-waits", view(), 70, 352, stopped);
    const std::string id = overlayWindow(pid_);
    for (const std::string way : { "escape", "cancel" }) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
        pressKeys("ctrl+q");
        const std::string question = quitQuestionShown();
        ASSERT_FALSE(question.empty()) << "no question";
        ASSERT_TRUE(eventually([&] { return takesKeys(question); }));
        if (const auto drawn = windowDrawn("the quit question", question))
            keep(*drawn, "cancel-quit-" + way + "-question");
        // Read for a while: the writes that waited under the question then wait out the
        // lock once more, on the first turn after it.
        pumpFor(3s);
        if (way == "escape") {
            pressKeys("Escape");
        } else {
            // "Cancel", the second of the two buttons along the question's foot.
            const std::string info = commandOutput({ "xwininfo", "-id", question });
            const auto value = [&](const std::string& key) {
                const auto at = info.find(key + ":");
                return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + key.size() + 1);
            };
            click(value("Absolute upper-left X") + value("Width") * 3 / 4, value("Absolute upper-left Y") + value("Height") - 16);
        }
        ASSERT_TRUE(eventually([&] {
            return !quitQuestionShowing();
        })) << "the question stayed";
        // Past the second after which the waiting writes are tried again.
        pumpFor(2s);
        EXPECT_TRUE(takesKeys(id)) << "the overlay does not take the keyboard";
        EXPECT_TRUE(panelIs(360));
        keep("cancel-quit-" + way + "-answered");
    }
    EXPECT_EQ(query("SELECT status FROM work_sessions"), (std::vector<std::string> { "active" }));
    const std::string log = programLog(home_.path());
    EXPECT_EQ(log.find("Exception in window event"), std::string::npos) << log;
}

// Each duration the form refuses says its own why in red on the title line: an empty field
// (or one of blanks), a text that is no number, a number under one minute (0, -3) and a
// fraction of a minute (1.5); one that is no number is not told it is too short.
TEST_F(FinishedSessionEndToEnd, EachRefusedDurationIsToldItsOwnWhy)
{
    ASSERT_NO_FATAL_FAILURE(openStartForm());
    // The title line's pixels in a picture.
    auto title = [&](const ScreenCapture& shot) {
        std::vector<std::uint32_t> pixels;
        for (int y = static_cast<int>(view()); y < static_cast<int>(view() + 70); ++y)
            for (int x = static_cast<int>(viewLeft); x < static_cast<int>(viewLeft + 540); ++x)
                pixels.push_back(shot.at(x, y));
        return pixels;
    };
    std::map<std::string, std::vector<std::uint32_t>> said;
    std::optional<ScreenCapture> shown = XSession::shared().capture();
    for (const std::string typed : { "abc", "", "0", "   ", "-3", "1.5" }) {
        SCOPED_TRACE("\"" + typed + "\"");
        ASSERT_TRUE(shown);
        const ScreenCapture before = *shown;
        click(viewLeft + 50, view() + 144 + 35 + 13);
        pressKeys("ctrl+a");
        if (typed.empty())
            pressKeys("BackSpace");
        else if (typed[0] == '-') {
            // xdotool would take "-3" for an option.
            pressKeys("minus");
            typeText(typed.substr(1), 20ms);
        } else {
            typeText(typed, 20ms);
        }
        click(viewLeft + 300, footer());
        // The title says something other than what it said before.
        shown = expectRedTitleAbove(
            "duration-refused-" + std::string(typed == "" ? "empty" : typed == "   " ? "blanks" : typed), view(), 70, 352, before);
        said[typed] = title(shown.value_or(before));
    }
    EXPECT_TRUE(said["abc"] != said["0"]) << "a text that is no number is told what 0 is told";
    EXPECT_TRUE(said[""] != said["0"]) << "an empty field is told what 0 is told";
    EXPECT_TRUE(said[""] != said["abc"]);
    EXPECT_TRUE(said[""] == said["   "]);
    EXPECT_TRUE(said["0"] == said["-3"]);
    EXPECT_TRUE(said["1.5"] != said["0"] && said["1.5"] != said["abc"]);
    EXPECT_EQ(query("SELECT count(*) FROM work_sessions"), (std::vector<std::string> { "0" }));
}

// "Start Another Session" opens the form on the task just worked on: a session of the second
// of two open tasks, stopped, and another started straight away is for the same task.
TEST_F(FinishedSessionEndToEnd, StartAnotherSessionOffersTheTaskJustWorkedOn)
{
    ASSERT_NO_FATAL_FAILURE(storeToday({ "Write the report", "Call the bank" }));
    launch();
    const std::string id = overlayWindow(pid_);
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
    ASSERT_TRUE(panelIs(236));
    // The second row's timer button, shown while the row is pointed at.
    const double home = panelTopFor(236) + 4;
    ASSERT_TRUE(pointAtRowForItsTimer(viewLeft, home + 2 + 72 + 50));
    click(viewLeft + 550 + 11, home + 2 + 81 + 50 + 12.5);
    ASSERT_TRUE(panelIs(360));
    keep("another-first-form");
    ASSERT_NO_FATAL_FAILURE(startAndStop());
    click(viewLeft + 450, footer());
    ASSERT_TRUE(panelIs(360));
    ASSERT_TRUE(footerShows(1, viewLeft, footer() - 27.5)) << "not the start form";
    keep("another-session-form");
    click(viewLeft + 300, footer());
    EXPECT_TRUE(within(5s, [&] { return query("SELECT count(*) FROM work_sessions") == std::vector<std::string> { "2" }; }));
    EXPECT_EQ(query("SELECT task || ':' || status FROM work_sessions ORDER BY id"),
        (std::vector<std::string> { "Call the bank:quit", "Call the bank:active" }));
}
