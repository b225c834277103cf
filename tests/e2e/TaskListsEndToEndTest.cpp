#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ProgramAtNoon.h"
#include "app/day/Task.h"
#include "lib/model/DBHAdapter.h"
#include "model/ScopedEnvironment.h"
#include "runtime/Value.h"

using namespace std::chrono_literals;
using qw::runtime::Value;

namespace {

// Today's list on home and in the plan screen's box, in the real program at noon
// (ProgramAtNoon.h), with tasks stored through the record types before the launch. Home
// on 1440 × 900 shows 275 points of its rows (50 high), the plan screen's box 180 (rows
// 40 high); a notch of the wheel scrolls 40. Pictures are kept as tasklists-NN-….png.
class TaskListsEndToEnd : public ProgramAtNoon {
protected:
    static constexpr double left = (screenWidth - 600) / 2.0 + 4;  // home's rows start here
    static constexpr double smallLeft = 431;  // the plan screen's box's rows

    void store(const std::vector<std::pair<std::string, const char*>>& tasks)
    {
        ScopedEnvironment data("XDG_DATA_HOME", (home_.path() / "data").string());
        auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        qw::app::Task::model().create_table();
        for (const auto& [text, status] : tasks) {
            auto task = qw::app::Task::make(Value::dictionary({ { Value::symbol("task"), Value(text) },
                { Value::symbol("day"), Value(today_) }, { Value::symbol("status"), Value(status) } }));
            ASSERT_TRUE(task.saveAt(100));
        }
    }

    // "text:status" of today's tasks in stored order.
    std::vector<std::string> rows() const
    {
        return query("SELECT task || ':' || status FROM tasks WHERE day = '" + today_ + "' ORDER BY ordr");
    }
    bool rowsBecome(const std::vector<std::string>& expected) const
    {
        return eventually([&] { return rows() == expected; });
    }

    void keep(const ScreenCapture& shot, const std::string& name)
    {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", ++shots_);
        keepScreen(shot, "tasklists-" + std::string(number) + "-" + name);
    }

    // The top of the first row of a list: the first row below `from` that has the first
    // row's fill at x 800.
    static double firstRowTop(const ScreenCapture& shot, int from)
    {
        int y = from;
        while (y < shot.height - 1 && shot.at(800, y) != 0xf2f4ee)
            ++y;
        return y;
    }

    // The top of the first row of a list below `from` once the screen shows it within
    // `within` lines of there, at the same place in two looks; nothing, and the test fails,
    // when it did not come.
    static std::optional<double> firstRowShown(const std::string& what, int from, int within)
    {
        return foundOnScreen(what, [&](const ScreenCapture& shot) -> std::optional<double> {
            const double top = firstRowTop(shot, from);
            return top < from + within ? std::optional(top) : std::nullopt;
        });
    }

    // Launches and waits for home with its list `height` high (136 around it), its first
    // row drawn (its fill within 40 lines of where the list starts); answers that row's top.
    double launchToHome(double listHeight)
    {
        launch();
        const std::string id = overlayWindow(pid_);
        EXPECT_FALSE(id.empty()) << "no window of the screen's size";
        EXPECT_TRUE(eventually([&] { return takesKeys(id); }));
        EXPECT_TRUE(panelIs(listHeight + 136));
        homeTop_ = panelTopFor(listHeight + 136);
        const int from = static_cast<int>(homeTop_ + 60);
        return firstRowShown("home's first row", from, 40).value_or(-1);
    }

    // From home, through the menu button (22 × 22, 31 below the panel's top, 28 inside
    // its right edge) and the sidebar's "Plan Today" (its second button, 280 × 55 at the
    // right, 103 below its top): the plan screen, once its list shows `firstTask` in its
    // first row. Answers the top of that row; nothing, and the test fails, when the sidebar
    // or the plan screen's list did not come.
    std::optional<double> toPlanToday(const std::string& firstTask)
    {
        click(420 + 600 - 28 - 11, homeTop_ + 31 + 11);
        const auto sidebar = sidebarTop();
        if (!sidebar) {
            ADD_FAILURE() << "no sidebar";
            return std::nullopt;
        }
        click(420 + 600 - 4 - 140, *sidebar + 4 + 103 + 27);
        if (!panelIs(290))
            return std::nullopt;
        const int from = static_cast<int>(panelTopFor(290) + 290);
        if (!listRow(from, firstTask, RowButtons::EditAndDelete, 0)) {
            ADD_FAILURE() << "no list under the plan screen";
            return std::nullopt;
        }
        // Under the box's title, which the list's first row (found) comes after.
        return firstRowShown("the plan screen's first row", from, 150);
    }

    // Does the action on a list (a click, a drop) and answers the screen once the stored
    // rows are `order` and the list's area, left of the timer buttons that show on the row
    // under the pointer, shows a picture other than `before`, the same in two looks; the
    // test fails when either has not come.
    ScreenCapture afterListChange(const std::function<void()>& action, const std::vector<std::string>& order, const ScreenArea& list,
        const ScreenCapture& before)
    {
        action();
        EXPECT_TRUE(rowsBecome(order)) << ::testing::PrintToString(rows());
        return areaChanged("the list changed", before, list).value_or(before);
    }

    // Notches of the wheel down over a list whose first row's top is at `listTop` and whose
    // rows are `rowHeight` high, then the screen once it shows the list scrolled `by` and
    // stands still: the fill changes from one row to the next where a row's edge then is
    // (scrolled by a part of a row), or the plan screen's list shows `topTask` in its top
    // row (scrolled by whole rows).
    static ScreenCapture wheelDown(double x, double y, int notches, double listTop, double rowHeight, double by, const std::string& topTask = "")
    {
        moveMouse(x, y);
        for (int i = 0; i < notches; ++i)
            EXPECT_EQ(runCommand({ "xdotool", "click", "5" }), 0);
        if (!topTask.empty()) {
            // The row found the same in two looks: the list stands there.
            EXPECT_TRUE(listRow(static_cast<int>(listTop) - 2, topTask, RowButtons::EditAndDelete, 0)) << "the list did not scroll";
            return XSession::shared().capture();
        }
        const int edge = static_cast<int>(listTop + rowHeight - std::fmod(by, rowHeight));
        const auto scrolled = screenShowing("the list scrolled by " + std::to_string(static_cast<int>(by)), [&](const ScreenCapture& shot) {
            return shot.at(800, edge - 2) == shot.at(800, edge - 4) && shot.at(800, edge + 1) == shot.at(800, edge + 3)
                && shot.at(800, edge - 2) != shot.at(800, edge + 1);
        });
        return scrolled.value_or(XSession::shared().capture());
    }


    // Red ink (the failure texts' colour; titles are a pale green) in a band of the panel.
    static int redInk(const ScreenCapture& shot, double top, double height)
    {
        int n = 0;
        for (int y = static_cast<int>(top); y < static_cast<int>(top + height); ++y)
            for (int x = 424; x < 424 + 592; ++x)
                n += shot.red(x, y) > shot.green(x, y) + 60 && shot.red(x, y) > shot.blue(x, y) + 60;
        return n;
    }

    // How many times the log says a change of a task was not stored.
    std::size_t refusals() const
    {
        const std::string log = programLog(home_.path());
        std::size_t n = 0;
        for (auto at = log.find("A task could not be changed"); at != std::string::npos; at = log.find("A task could not be changed", at + 1))
            ++n;
        return n;
    }

    // Ticks, unticks, drags and deletes on home's list and the plan screen's while saves
    // fail (`fail` makes them fail): each is said in red in the title's place, the
    // database and the lists keep what is stored, and none raises to the window's event
    // handler.
    void changesThatCannotBeStored(const std::string& name, const std::function<void()>& fail)
    {
        store({ { "Alpha", "not-done" }, { "Bravo", "not-done" }, { "Charlie", "done" } });
        const std::vector<std::string> stored { "Alpha:not-done", "Bravo:not-done", "Charlie:done" };
        const double first = launchToHome(150);
        fail();
        if (HasFatalFailure())
            return;
        // Home's title 18 to 72 below its view; the view 4 inside the panel.
        const double homeTitle = homeTop_ + 4;
        std::size_t said = refusals();
        auto refused = [&](const std::string& what, double titleTop, double titleHeight, const std::function<void()>& act) {
            SCOPED_TRACE(what);
            act();
            EXPECT_TRUE(eventually([&] { return refusals() == said + 1; })) << "the refusal was not logged";
            said = refusals();
            const auto shot = areaShowing("red text in the title's place", { 424, static_cast<int>(titleTop), 592, static_cast<int>(titleHeight) },
                [&](const ScreenCapture& s) { return redInk(s, titleTop, titleHeight) > 200; });
            if (shot)
                keep(*shot, name + "-" + what);
            EXPECT_EQ(rows(), stored);
        };
        auto quiet = [&] {
            // Home's message goes after 8 seconds: then the next one shows on its own.
            EXPECT_TRUE(eventually([&] { return redInk(XSession::shared().capture(), homeTitle, 68) == 0; }));
        };
        // Home's circles: 18 to 48 across and 9 to 39 down their rows.
        refused("home-tick", homeTitle, 68, [&] { click(left + 33, first + 24); });
        quiet();
        refused("home-untick", homeTitle, 68, [&] { click(left + 33, first + 100 + 24); });
        quiet();
        refused("home-drag", homeTitle, 68, [&] {
            moveMouse(700, first + 25);
            pressButton();
            for (double y = first + 35; y <= first + 85; y += 10)
                moveMouse(700, y);
            releaseButton();
        });
        quiet();
        const auto planToday = toPlanToday("Alpha");
        ASSERT_TRUE(planToday);
        const double small = *planToday;
        const double planTitle = panelTopFor(290) + 4;
        // The small rows' circles 5 to 29 across, 6 to 30 down; "Delete" 510 to 570
        // across, 1 to 29 down.
        refused("plan-tick", planTitle, 66, [&] { click(smallLeft + 17, small + 18); });
        refused("plan-untick", planTitle, 66, [&] { click(smallLeft + 17, small + 80 + 18); });
        refused("plan-drag", planTitle, 66, [&] {
            moveMouse(700, small + 60);
            pressButton();
            for (double y = small + 50; y >= small + 10; y -= 10)
                moveMouse(700, y);
            releaseButton();
        });
        refused("plan-delete", planTitle, 66, [&] { click(smallLeft + 540, small + 15); });
        const std::string log = programLog(home_.path());
        EXPECT_EQ(log.find("Exception in window event"), std::string::npos) << log;
    }

    double homeTop_ = 0;
    int shots_ = 0;
};

} // namespace

// Eleven tasks, home's list scrolled to its end with the wheel: a tick of the last task
// keeps the list where it was, so that a second click on the same spot unticks that very
// task and a click on the circle above ticks the task shown there. The plan screen's list
// keeps its place through a tick, a drop, an edit and a delete.
TEST_F(TaskListsEndToEnd, ALongListKeepsItsPlaceAndTheNextClickLandsOnTheTaskShown)
{
    std::vector<std::pair<std::string, const char*>> tasks;
    std::vector<std::string> order;
    for (int i = 1; i <= 11; ++i) {
        tasks.push_back({ "Task " + std::to_string(i), "not-done" });
        order.push_back("Task " + std::to_string(i) + ":not-done");
    }
    store(tasks);
    const double first = launchToHome(275);
    keep(XSession::shared().capture(), "home-at-the-top");
    // Seven notches scroll 280, as far as 275 goes: the last row is the lowest 50.
    const ScreenCapture end = wheelDown(700, first + 100, 7, first, 50, 275);
    keep(end, "home-scrolled-to-the-end");
    const double last = first + 225;
    // What shows of the rows above the last one stays as it was through each click (left
    // of the timer icon that shows on the row under the pointer).
    const ScreenArea above { static_cast<int>(left), static_cast<int>(first), 500, 220 };
    const ScreenArea homeList { static_cast<int>(left), static_cast<int>(first), 500, 275 };
    const double circle = left + 33;
    moveMouse(circle, last + 24);
    order[10] = "Task 11:done";
    ScreenCapture shot = afterListChange([] { click(); }, order, homeList, end);
    keep(shot, "home-ticked-the-last");
    EXPECT_TRUE(sameIn(end, shot, above)) << "the list moved";
    // The same spot again: the same task, unticked.
    order[10] = "Task 11:not-done";
    shot = afterListChange([] { click(); }, order, homeList, shot);
    keep(shot, "home-clicked-again");
    EXPECT_EQ(rows(), order) << "the second click ticked another task";
    EXPECT_TRUE(sameIn(end, shot, above)) << "the list moved";
    // The circle above: "Task 10", done and moved to the end, which is in view.
    order.erase(order.begin() + 9);
    order.push_back("Task 10:done");
    shot = afterListChange([&] { click(circle, last - 50 + 24); }, order, homeList, shot);
    keep(shot, "home-ticked-the-one-above");
    EXPECT_TRUE(sameIn(end, shot, { static_cast<int>(left), static_cast<int>(first), 500, 170 })) << "the list moved";

    // The plan screen's box: eleven rows of 40, 180 shown; seven notches reach its end (260).
    const auto planToday = toPlanToday("Task 1");
    ASSERT_TRUE(planToday);
    const double small = *planToday;
    const ScreenArea planList { static_cast<int>(smallLeft), static_cast<int>(small), 590, 180 };
    const ScreenCapture planEnd = wheelDown(700, small + 60, 7, small, 40, 260);
    keep(planEnd, "plan-scrolled-to-the-end");
    // Rows 6.5 to 11 show: row n's top is at small + 40 n − 260.
    auto rowTop = [&](int n) { return small + 40 * n - 260; };
    // The row `n`, once it shows the task with its Edit and Delete.
    auto shownAt = [&](int n, const std::string& task) { return listRow(static_cast<int>(rowTop(n)) - 2, task, RowButtons::EditAndDelete, 0); };
    // A tick of "Task 11" (row 9): done, to the end; the rows above it stay.
    ASSERT_TRUE(shownAt(9, "Task 11"));
    order = { "Task 1:not-done", "Task 2:not-done", "Task 3:not-done", "Task 4:not-done", "Task 5:not-done", "Task 6:not-done",
        "Task 7:not-done", "Task 8:not-done", "Task 9:not-done", "Task 10:done", "Task 11:done" };
    shot = afterListChange([&] { click(smallLeft + 17, rowTop(9) + 18); }, order, planList, planEnd);
    keep(shot, "plan-ticked");
    EXPECT_TRUE(sameIn(planEnd, shot, { static_cast<int>(smallLeft), static_cast<int>(small), 590, 95 })) << "the list moved";
    // "Task 9" (row 8) dropped in the upper half of row 7: it lands there, in view, and
    // what shows above row 7 stays.
    ASSERT_TRUE(shownAt(8, "Task 9"));
    const ScreenCapture beforeDrop = shot;
    moveMouse(700, rowTop(8) + 20);
    pressButton();
    for (double y = rowTop(8) + 10; y > rowTop(7) + 10; y -= 10)
        moveMouse(700, y);
    moveMouse(700, rowTop(7) + 10);
    order = { "Task 1:not-done", "Task 2:not-done", "Task 3:not-done", "Task 4:not-done", "Task 5:not-done", "Task 6:not-done",
        "Task 7:not-done", "Task 9:not-done", "Task 8:not-done", "Task 10:done", "Task 11:done" };
    shot = afterListChange([] { releaseButton(); }, order, planList, XSession::shared().capture());
    keep(shot, "plan-dropped");
    EXPECT_TRUE(sameIn(beforeDrop, shot, { static_cast<int>(smallLeft), static_cast<int>(small), 590, 18 })) << "the list moved";
    // "Edit" on row 8 ("Task 8", 445 to 505 across): the form takes it, the list stays.
    const auto edited = shownAt(8, "Task 8");
    ASSERT_TRUE(edited);
    // Looked at once the list shows the row (shownAt), and once the form shows the task.
    const ScreenCapture beforeEdit = XSession::shared().capture();
    click(edited->button(0).first, edited->button(0).second);
    const auto editing = fieldShown(0, "Task 8");
    ASSERT_TRUE(editing) << "the form did not take the task";
    shot = *editing;
    keep(shot, "plan-edit");
    EXPECT_TRUE(sameIn(beforeEdit, shot, planList)) << "the list moved";
    // Saved with Return: the list is loaded again where it was.
    typeText(" first", 20ms);
    order[8] = "Task 8 first:not-done";
    shot = afterListChange([] { pressKeys("Return"); }, order, planList, shot);
    keep(shot, "plan-edit-saved");
    EXPECT_TRUE(sameIn(beforeEdit, shot, { static_cast<int>(smallLeft), static_cast<int>(small), 590, 58 })) << "the list moved";
    // "Delete" on the last row ("Task 11"): ten rows, the end now 220 down; the rows
    // that showed above the deleted one now end at the list's bottom.
    const auto lastRow = shownAt(10, "Task 11");
    ASSERT_TRUE(lastRow);
    order.pop_back();
    shot = afterListChange([&] { click(lastRow->button(1).first, lastRow->button(1).second); }, order, planList, shot);
    keep(shot, "plan-deleted-the-last");
    const std::string log = programLog(home_.path());
    EXPECT_EQ(log.find("Exception in window event"), std::string::npos) << log;
}

// Twelve open tasks: a tick never scrolls the list after the task it sends to the end.
// Not scrolled, a tick of "Task 1" leaves the list at its top with "Task 2" moved up into
// its place, and a second click on the same spot ticks "Task 2". Scrolled part way, the
// rows above the ticked one stay where they were and a second click on the same spot
// ticks the task that moved up there, not a row near the end. The same in the plan
// screen's box.
TEST_F(TaskListsEndToEnd, ATickLeavesTheListWhereItWasAndTheNextClickTicksTheTaskMovedUpThere)
{
    std::vector<std::pair<std::string, const char*>> tasks;
    for (int i = 1; i <= 12; ++i)
        tasks.push_back({ "Task " + std::to_string(i), "not-done" });
    store(tasks);
    auto expect = [&](const std::vector<int>& open, const std::vector<int>& done) {
        std::vector<std::string> order;
        for (int n : open)
            order.push_back("Task " + std::to_string(n) + ":not-done");
        for (int n : done)
            order.push_back("Task " + std::to_string(n) + ":done");
        return order;
    };
    const double first = launchToHome(275);
    // Looked at once home's first row shows (launchToHome).
    const ScreenCapture atTop = XSession::shared().capture();
    keep(atTop, "tick-home-at-the-top");
    const ScreenArea homeList { static_cast<int>(left), static_cast<int>(first), 500, 275 };
    const double circle = left + 33;
    // Not scrolled: "Task 1" ticked, then the same spot again.
    moveMouse(circle, first + 24);
    ScreenCapture shot = afterListChange([] { click(); }, expect({ 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, { 1 }), homeList, atTop);
    keep(shot, "tick-home-ticked-task-1");
    // The top row stays whole at the list's top: the first fill for 50 points, the second after.
    EXPECT_EQ(firstRowTop(shot, static_cast<int>(homeTop_ + 60)), first) << "the list moved";
    EXPECT_EQ(shot.at(800, static_cast<int>(first + 45)), 0xf2f4eeu) << "the list moved";
    EXPECT_EQ(shot.at(800, static_cast<int>(first + 55)), 0xfafcf6u) << "the list moved";
    shot = afterListChange([] { click(); }, expect({ 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, { 1, 2 }), homeList, shot);
    keep(shot, "tick-home-clicked-again");
    EXPECT_EQ(rows(), expect({ 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, { 1, 2 })) << "the second click did not tick \"Task 2\"";

    // Two notches scroll 80: "Task 7" (the fifth row) shows 120 below the list's top.
    const ScreenCapture partWay = wheelDown(700, first + 100, 2, first, 50, 80);
    keep(partWay, "tick-home-scrolled-part-way");
    const ScreenArea above { static_cast<int>(left), static_cast<int>(first), 500, 118 };
    moveMouse(circle, first + 120 + 24);
    shot = afterListChange([] { click(); }, expect({ 3, 4, 5, 6, 8, 9, 10, 11, 12 }, { 1, 2, 7 }), homeList, partWay);
    keep(shot, "tick-home-ticked-task-7");
    EXPECT_TRUE(sameIn(partWay, shot, above)) << "the rows above the ticked one moved";
    shot = afterListChange([] { click(); }, expect({ 3, 4, 5, 6, 9, 10, 11, 12 }, { 1, 2, 7, 8 }), homeList, shot);
    keep(shot, "tick-home-clicked-again-part-way");
    EXPECT_EQ(rows(), expect({ 3, 4, 5, 6, 9, 10, 11, 12 }, { 1, 2, 7, 8 })) << "the second click did not tick \"Task 8\"";
    EXPECT_TRUE(sameIn(partWay, shot, above)) << "the rows above the ticked one moved";

    // The plan screen's box: twelve rows of 40, 180 shown; two notches scroll 80 and the
    // fifth row ("Task 9") shows 80 below the box's list top.
    const auto planToday = toPlanToday("Task 3");
    ASSERT_TRUE(planToday);
    const double small = *planToday;
    const ScreenCapture planPartWay = wheelDown(700, small + 60, 2, small, 40, 80, "Task 5");
    keep(planPartWay, "tick-plan-scrolled-part-way");
    const ScreenArea planAbove { static_cast<int>(smallLeft), static_cast<int>(small), 590, 78 };
    const ScreenArea planList { static_cast<int>(smallLeft), static_cast<int>(small), 590, 180 };
    moveMouse(smallLeft + 17, small + 80 + 18);
    shot = afterListChange([] { click(); }, expect({ 3, 4, 5, 6, 10, 11, 12 }, { 1, 2, 7, 8, 9 }), planList, planPartWay);
    keep(shot, "tick-plan-ticked-task-9");
    EXPECT_TRUE(sameIn(planPartWay, shot, planAbove)) << "the rows above the ticked one moved";
    shot = afterListChange([] { click(); }, expect({ 3, 4, 5, 6, 11, 12 }, { 1, 2, 7, 8, 9, 10 }), planList, shot);
    keep(shot, "tick-plan-clicked-again");
    EXPECT_EQ(rows(), expect({ 3, 4, 5, 6, 11, 12 }, { 1, 2, 7, 8, 9, 10 })) << "the second click did not tick \"Task 10\"";
    EXPECT_TRUE(sameIn(planPartWay, shot, planAbove)) << "the rows above the ticked one moved";
    const std::string log = programLog(home_.path());
    EXPECT_EQ(log.find("Exception in window event"), std::string::npos) << log;
}

TEST_F(TaskListsEndToEnd, ChangesUnderADatabaseHeldByAnotherProgramAreSaidAndNeverRaise)
{
    changesThatCannotBeStored("held", [&] { holdDatabase(); });
}

TEST_F(TaskListsEndToEnd, ChangesOnAFullDiskAreSaidAndNeverRaise)
{
    if (!smallDiskForTheData())
        GTEST_SKIP() << "no mount namespace of the test's own";
    changesThatCannotBeStored("full", [&] {
        fillTheDisk();
    });
}
