#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

std::string filled(const std::string& unit, std::size_t length)
{
    std::string text;
    while (text.size() < length)
        text += unit;
    return text.substr(0, length);
}

// Today's tasks, in their order: names of 1, 47, 120 and 2,000 characters, with blanks and
// without.
const std::vector<std::string> names { "X", "Write the quarterly report for the finance team", filled("Quarterlyreport", 47),
    filled("Write the quarterly report for the finance team ", 120), filled("Quarterlyreport", 120),
    filled("Write the quarterly report for the finance team ", 2000), filled("Quarterlyreport", 2000) };

// A session for each of today's tasks in the real program at noon (ProgramAtNoon.h), each
// chosen in the start form's task pop-up, shown running and then finished; the name view
// of both screens is read from the screen. The pictures are task-names-….png.
class TaskNamesEndToEnd : public ProgramAtNoon {
protected:
    void SetUp() override
    {
        ProgramAtNoon::SetUp();
        if (HasFatalFailure())
            return;
        ScopedEnvironment data("XDG_DATA_HOME", (home_.path() / "data").string());
        auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        qw::app::Task::model().create_table();
        for (const std::string& name : names) {
            auto task = qw::app::Task::make(
                Value::dictionary({ { Value::symbol("task"), Value(name) }, { Value::symbol("day"), Value(today_) } }));
            ASSERT_TRUE(task.saveAfterOpenTasks());
        }
    }

    // A click: the overlay's window takes the input in order, so the next step waits only
    // when it looks at the outcome.
    static void clickAt(double x, double y)
    {
        moveMouse(x, y);
        click();
    }

    // The session screens and the form are 360 high: their view starts 4 inside the panel,
    // which is 600 wide from x 420.
    static constexpr double left = 420 + 4;
    static double top() { return panelTopFor(360) + 4; }
    // The session screen with that many footer buttons (the form 1, the running screen 3,
    // the finished one 2), once it shows.
    static bool sessionScreen(int buttons) { return footerShows(buttons, left, top() + 352 - 55); }
    // The task name's view: 592 × 60, 100 below the screen's top.
    static ScreenArea nameView() { return { static_cast<int>(left), static_cast<int>(top()) + 100, 592, 60 }; }
    // The screen once the name's view shows a name, the same in two looks.
    static std::optional<ScreenCapture> nameShown(const std::string& what)
    {
        return areaShowing(what, nameView(), [](const ScreenCapture& s) { return !inkedRows(s).empty(); });
    }

    // The rows of the task name's view (60 high, 100 below the screen's top) that hold ink
    // between two columns of the panel's box (592 wide): pixels unlike the task box's fill
    // beside the name.
    static std::vector<int> inkedRows(const ScreenCapture& s, int from = 0, int to = 592)
    {
        const int viewTop = static_cast<int>(top()) + 100;
        const std::uint32_t fill = s.at(static_cast<int>(left) + 2, viewTop + 58);
        auto unlike = [&](std::uint32_t p) {
            for (int shift : { 0, 8, 16 })
                if (std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((fill >> shift) & 0xff)) > 6)
                    return true;
            return false;
        };
        std::vector<int> rows;
        for (int y = 0; y < 60; ++y)
            for (int x = static_cast<int>(left) + from; x < static_cast<int>(left) + to; ++x)
                if (unlike(s.at(x, viewTop + y))) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    // The name is drawn, and no ink reaches the 4 rows above the view's lower edge.
    static void expectNameClear(const ScreenCapture& s, const std::string& what)
    {
        const std::vector<int> rows = inkedRows(s);
        ASSERT_FALSE(rows.empty()) << what << ": no name drawn";
        EXPECT_LT(rows.back(), 56) << what << ": ink in row " << rows.back() << " of the name's 60";
        EXPECT_GT(rows.size(), 10u) << what << ": hardly any name drawn";
        EXPECT_TRUE(inkedRows(s, 0, 3).empty() && inkedRows(s, 589, 592).empty()) << what << ": a line runs under a side of the panel";
    }
};

} // namespace

TEST_F(TaskNamesEndToEnd, EveryNameShowsWholeSmallerOrCutOnBothSessionScreensAndThePopUpStaysOnThePanel)
{
    launch();
    const std::string id = overlayWindow(pid_);
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));

    // Home: the list scrolls, the panel is 411 high; pointing at the first row ("X", 50
    // high from 72 below the home view's top) shows its timer button, which opens the form.
    ASSERT_TRUE(panelIs(411));
    const double home = panelTopFor(411) + 4;
    ASSERT_TRUE(pointAtRowForItsTimer(left, home + 2 + 72));
    keepScreen(XSession::shared().capture(), "task-names-0-home");
    clickAt(left + 550 + 11, home + 2 + 81 + 12.5);
    ASSERT_TRUE(panelIs(360));

    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string label = std::to_string(i + 1) + "-" + std::to_string(name.size())
            + (name.size() > 1 && name.find(' ') == std::string::npos ? "-no-blanks" : "");
        SCOPED_TRACE(label);

        // The task pop-up (250 wide at 25, 55 high at 18 in the row at 70): its list opens
        // over the panel and leaves the screen beside the panel as it was.
        ASSERT_TRUE(sessionScreen(1)) << "not the start form";
        const ScreenCapture form = XSession::shared().capture();
        clickAt(left + 25 + 125, top() + 70 + 18 + 27.5);
        // Open once the list's box covers the button with its items.
        const auto opened = areaChanged("the task list open", form, { static_cast<int>(left) + 25, static_cast<int>(top()) + 70 + 18, 250, 55 });
        ASSERT_TRUE(opened);
        const ScreenCapture& open = *opened;
        EXPECT_TRUE(sameIn(form, open, { 0, 0, 420, 900 })) << "the list runs out of the panel to the left";
        EXPECT_TRUE(sameIn(form, open, { 1020, 0, 420, 900 })) << "the list runs out of the panel to the right";
        if (i == 0 || i == 5)
            keepScreen(open, "task-names-" + label + "-list");
        for (std::size_t up = 0; up < names.size(); ++up)
            pressKeys("Up");
        for (std::size_t down = 0; down < i; ++down)
            pressKeys("Down");
        pressKeys("Return");

        // "Start Work Session": the running screen, its name 28 points at the most.
        clickAt(left + 300, top() + 352 - 27.5);
        ASSERT_TRUE(eventually([&] { return query("SELECT task FROM work_sessions WHERE status = 'active'") == std::vector { name }; }))
            << "the session did not start on the task";
        ASSERT_TRUE(sessionScreen(3)) << "not the running screen";
        const auto runningShown = nameShown("the running screen's name");
        ASSERT_TRUE(runningShown);
        const ScreenCapture& running = *runningShown;
        keepScreen(running, "task-names-" + label + "-running");
        expectNameClear(running, "running");

        // "Stop Early": the finished screen, its name 24 points at the most.
        clickAt(left + 300, top() + 352 - 27.5);
        ASSERT_TRUE(eventually([&] { return query("SELECT count(*) FROM work_sessions WHERE status = 'active'") == std::vector<std::string> { "0" }; }));
        ASSERT_TRUE(sessionScreen(2)) << "not the finished screen";
        const auto finishedShown = nameShown("the finished screen's name");
        ASSERT_TRUE(finishedShown);
        const ScreenCapture& finished = *finishedShown;
        keepScreen(finished, "task-names-" + label + "-finished");
        expectNameClear(finished, "finished");

        // "Start Another Session": the form again.
        clickAt(left + 450, top() + 352 - 27.5);
    }
    EXPECT_EQ(query("SELECT count(*) FROM work_sessions WHERE status = 'quit'"), std::vector<std::string> { std::to_string(names.size()) });
}
