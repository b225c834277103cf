#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "ProgramAtNoon.h"
#include "app/day/Task.h"
#include "common/SqlColumn.h"
#include "lib/model/DBHAdapter.h"
#include "model/ScopedEnvironment.h"
#include "model/TempFolder.h"
#include "platform/controls/DatePicker.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "runtime/Time.h"
#include "runtime/Value.h"

using namespace std::chrono_literals;
using qw::runtime::Value;

namespace {

// A day of the planning screens, driven through the real program at noon
// (ProgramAtNoon.h). Yesterday's two tasks are stored through the record types before the
// launch. Every click goes where the screens' frames put things, so a wrong layout fails
// the drive; after each step the database is read and the screen kept as a picture
// (planning-NN-….png).
class PlanningEndToEnd : public ProgramAtNoon {
protected:
    void SetUp() override
    {
        ProgramAtNoon::SetUp();
        if (HasFatalFailure())
            return;
        localToday_ = std::time(nullptr) + offsetHours_ * 3600;
        ScopedEnvironment data("XDG_DATA_HOME", (home_.path() / "data").string());
        auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        qw::app::Task::model().create_table();
        for (const auto& [text, status] : { std::pair { "Read the contract", "not-done" }, std::pair { "Book the train", "done" } }) {
            auto task = qw::app::Task::make(Value::dictionary({ { Value::symbol("task"), Value(text) },
                { Value::symbol("day"), Value(yesterday_) }, { Value::symbol("status"), Value(status) } }));
            ASSERT_TRUE(task.saveAt(10));
        }
    }

    // "text:ordr:status" of a day's tasks in stored order.
    std::vector<std::string> rows(const std::string& day) const
    {
        return query("SELECT task || ':' || ordr || ':' || status FROM tasks WHERE day = '" + day + "' ORDER BY ordr");
    }
    bool rowsAre(const std::string& day, const std::vector<std::string>& expected) const { return rows(day) == expected; }

    // Keeps the screen as it is now: a step keeps it once a wait has seen what it shows.
    void keep(const std::string& name) { keep(XSession::shared().capture(), name); }
    void keep(const ScreenCapture& shot, const std::string& name)
    {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", ++shots_);
        keepScreen(shot, "planning-" + std::string(number) + "-" + name);
    }
    void keep(const std::optional<ScreenCapture>& shot, const std::string& name)
    {
        if (shot)
            keep(*shot, name);
    }

    std::time_t localToday_ = 0;
    int shots_ = 0;
};

} // namespace

TEST_F(PlanningEndToEnd, ADayPlannedTickedOffAndEnded)
{
    launch();
    const std::string id = overlayWindow(pid_);
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));

    // Nothing planned for today: the plan screen (290 high) with yesterday's tasks to take
    // over under it.
    ASSERT_TRUE(panelIs(290));
    ASSERT_TRUE(listRow(static_cast<int>(panelTopFor(290) + 290), "Read the contract", RowButtons::AddAgain, 0)) << "no list of yesterday";
    keep("plan-at-launch");
    double top = panelTopFor(290);

    // Three tasks, the first with actions in markup; Return files each. The fields are
    // 40 high at tops 70, 117 and 164 of the plan screen's view, 4 inside the panel.
    const double fieldX = 720;
    auto field = [&](int n) { return top + 4 + 70 + 47 * n + 20; };
    const std::vector<std::pair<std::string, std::string>> tasks { { "Write the report", "<b>bold</b> & co" }, { "Call the bank", "" },
        { "Water the plants", "" } };
    std::vector<std::string> expected;
    for (const auto& [text, actions] : tasks) {
        click(fieldX, field(0));
        typeText(text, 15ms);
        if (!actions.empty()) {
            click(fieldX, field(1));
            typeText(actions, 15ms);
        }
        pressKeys("Return");
        expected.push_back(text + ":" + std::to_string(expected.size()) + ":not-done");
        EXPECT_TRUE(eventually([&] { return rowsAre(today_, expected); })) << ::testing::PrintToString(rows(today_));
    }
    EXPECT_EQ(query("SELECT detail FROM tasks WHERE task = 'Write the report'"), (std::vector<std::string> { "<b>bold</b> & co" }));
    EXPECT_EQ(query("SELECT count(*) FROM tasks WHERE day = '" + today_ + "' AND coalesce(detail, '') = '' AND task <> 'Write the report'"),
        (std::vector<std::string> { "2" }));
    EXPECT_TRUE(eventually([&] {
        const auto seconds = query("SELECT time_planning FROM planning_stats WHERE day = '" + today_ + "'");
        return !seconds.empty() && std::atof(seconds[0].c_str()) > 0;
    })) << "no planning time counted for today";
    EXPECT_EQ(rows(yesterday_), (std::vector<std::string> { "Read the contract:0:not-done", "Book the train:1:done" }));
    ASSERT_TRUE(listRow(static_cast<int>(top + 290), "Water the plants", RowButtons::EditAndDelete, 2)) << "no third row in the list";
    keep(fieldShown(0, ""), "plan-three-tasks");

    // Escape: home with the three rows, 50 each: 150 + 136.
    pressKeys("Escape");
    ASSERT_TRUE(panelIs(286));
    top = panelTopFor(286);
    keep("home");
    // Rows 50 high from 72 below the home view's top (2 inside the box); circles 30 wide
    // at (18, 9) in their rows.
    auto rowMiddle = [&](int n) { return top + 4 + 2 + 72 + 50 * n + 25; };
    const double circleX = 420 + 4 + 18 + 15;

    // Pointing at the first row: its actions in a hint box right of the panel, once it has
    // faded in (the same in two looks).
    moveMouse(700, rowMiddle(0));
    const auto hint = areaShowing("the hint box beside the row", { 1030, static_cast<int>(rowMiddle(0)) - 40, 290, 80 }, [&](const ScreenCapture& shot) {
        int ink = 0;
        for (int x = 1040; x < 1300; x += 2)
            ink += shot.at(x, static_cast<int>(rowMiddle(0))) == 0xffffff;
        return ink > 50;
    });
    EXPECT_TRUE(hint) << "no hint box beside the row";
    const std::vector<std::string> planned { "Write the report:0:not-done", "Call the bank:1:not-done", "Water the plants:2:not-done" };
    EXPECT_EQ(rows(today_), planned) << "pointing changed the day";
    keep(hint, "home-hint");
    // Home's rows left of the timer button that shows on the row under the pointer.
    const ScreenArea homeRows { 424, static_cast<int>(top + 4 + 2 + 72), 500, 150 };

    // The second task ticked off: done, it sinks below the open ones.
    const ScreenCapture beforeTick = XSession::shared().capture();
    click(circleX, rowMiddle(1));
    EXPECT_TRUE(eventually([&] {
        return rowsAre(today_, { "Write the report:0:not-done", "Water the plants:1:not-done", "Call the bank:2:done" });
    })) << ::testing::PrintToString(rows(today_));
    keep(areaChanged("the rows after the tick", beforeTick, homeRows), "home-ticked");

    // The open task now second dragged above the first.
    moveMouse(700, rowMiddle(1));
    pressButton();
    for (double y = rowMiddle(1) - 10; y > rowMiddle(0) - 22; y -= 10)
        moveMouse(700, y);
    const ScreenCapture dragging = XSession::shared().capture();
    releaseButton();
    EXPECT_TRUE(eventually([&] {
        return rowsAre(today_, { "Water the plants:0:not-done", "Write the report:1:not-done", "Call the bank:2:done" });
    })) << ::testing::PrintToString(rows(today_));
    keep(areaChanged("the rows after the drop", dragging, homeRows), "home-dragged");

    // The calendar icon after the title (title width + 40, 29 below the view's top, 20 ×
    // 19) opens the calendar beside it; yesterday's cell is where a picker of the same
    // size showing the same month has it.
    const qw::platform::TextLayout title("What You're Doing Today", qw::platform::Font::title(24), 0, 0, qw::platform::TextAlignment::Left);
    const double iconLeft = 424 + title.width() + 40;
    const double iconTop = top + 4 + 2 + 29;
    click(iconLeft + 10, iconTop + 9.5);
    // The calendar (158 × 156) 5 right of the icon, its middle 65 above the icon's; the
    // month grid (150 × 148) at (8, 3) from its bottom-left.
    const double calendarLeft = iconLeft + 20 + 5;
    const double calendarBottom = iconTop + 9.5 + 78 - 65;
    const double gridLeft = calendarLeft + 8;
    const double gridTop = calendarBottom - 3 - 148;
    std::tm local {};
    gmtime_r(&localToday_, &local);
    qw::platform::DatePicker grid({ 0, 0, 150, 148 });
    grid.setDatePickerStyle(qw::platform::DatePicker::ClockAndCalendar);
    grid.setBordered(false);
    grid.setDateValue(qw::runtime::Time::utc(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 12));
    auto onScreen = [&](qw::platform::Rect r) {
        const double y = grid.isFlipped() ? r.midY() : 148 - r.midY();
        return std::pair { gridLeft + r.midX(), gridTop + y };
    };
    const std::time_t before = localToday_ - 86400;
    std::tm wanted {};
    gmtime_r(&before, &wanted);
    const ScreenArea calendar { static_cast<int>(calendarLeft), static_cast<int>(calendarBottom) - 156, 158, 156 };
    auto calendarShown = areaShowing("the calendar", calendar, [&](const ScreenCapture& shot) {
        return shot.at(static_cast<int>(gridLeft + 75), static_cast<int>(gridTop + 74)) == 0xffffff;
    });
    ASSERT_TRUE(calendarShown) << "no calendar";
    if (wanted.tm_mon != local.tm_mon) {
        const auto [x, y] = onScreen(grid.previousButtonRect());
        click(x, y);
        grid.showPreviousMonth();
        calendarShown = areaChanged("the month before", *calendarShown, calendar);
        ASSERT_TRUE(calendarShown) << "the calendar did not show the month before";
    }
    std::optional<qw::platform::Rect> cell;
    for (int week = 0; week < 6 && !cell; ++week)
        for (int column = 0; column < 7 && !cell; ++column) {
            const qw::runtime::Time day = grid.dayInCell(week, column);
            if (day.day() == wanted.tm_mday && day.month() == wanted.tm_mon + 1)
                cell = grid.cellRect(week, column);
        }
    ASSERT_TRUE(cell);
    keep(calendarShown, "home-calendar");
    {
        const auto [x, y] = onScreen(*cell);
        click(x, y);
    }
    // Yesterday's two tasks: 100 + 136; the calendar closes a quarter of a second later.
    ASSERT_TRUE(panelIs(236));
    top = panelTopFor(236);
    const auto closed = areaShowing("the calendar closed", calendar, [&](const ScreenCapture& shot) {
        return shot.at(static_cast<int>(gridLeft + 75), static_cast<int>(gridTop + 74)) != 0xffffff;
    });
    EXPECT_TRUE(closed) << "the calendar stayed open";
    EXPECT_EQ(rows(yesterday_), (std::vector<std::string> { "Read the contract:0:not-done", "Book the train:1:done" }));
    keep(closed, "home-yesterday");

    // The menu button (22 × 22, 31 below the panel's top, 28 inside its right edge): the
    // sidebar, 320 high.
    click(420 + 600 - 28 - 11, top + 31 + 11);
    ASSERT_TRUE(sidebarTop()) << "no sidebar";
    ASSERT_TRUE(panelIs(320));
    top = panelTopFor(320);
    const std::vector<std::string> ordered { "Water the plants:0:not-done", "Write the report:1:not-done", "Call the bank:2:done" };
    EXPECT_EQ(rows(today_), ordered) << "looking at yesterday changed today";
    keep("sidebar");

    // "Today": the first of the menu's buttons (280 × 55 at the right, 48 below the top).
    click(420 + 600 - 4 - 140, top + 4 + 48 + 27);
    ASSERT_TRUE(panelIs(286));
    top = panelTopFor(286);
    keep("home-today");

    // Typing on home opens the note with what was typed; Escape goes back.
    pressKeys("n");
    ASSERT_TRUE(panelIs(400));
    // The letter shows where the note's text begins (70 below the view's top, 20 in).
    const double noteTop = panelTopFor(400) + 4 + 2 + 70;
    const auto letter = screenShowing("the letter in the note", [&](const ScreenCapture& shot) {
        int ink = 0;
        for (int y = static_cast<int>(noteTop); y < static_cast<int>(noteTop) + 24; ++y)
            for (int x = 444; x < 470; ++x)
                ink += shot.red(x, y) < 200;
        return ink > 5;
    });
    EXPECT_TRUE(letter) << "no letter in the note";
    EXPECT_EQ(rows(today_), ordered) << "the note is never stored";
    EXPECT_EQ(query("SELECT count(*) FROM tasks"), (std::vector<std::string> { "5" }));
    keep(letter, "note");
    pressKeys("Escape");
    ASSERT_TRUE(panelIs(286));

    // The open tasks ticked off, one after the other from the top (each goes to the end of
    // the day): all done.
    click(circleX, rowMiddle(0));
    EXPECT_TRUE(eventually([&] {
        return rowsAre(today_, { "Write the report:0:not-done", "Call the bank:1:done", "Water the plants:2:done" });
    })) << ::testing::PrintToString(rows(today_));
    ASSERT_TRUE(panelIs(286));
    click(circleX, rowMiddle(0));
    EXPECT_TRUE(eventually([&] { return query("SELECT count(*) FROM tasks WHERE day = '" + today_ + "' AND status = 'done'") == std::vector<std::string> { "3" }; }));
    ASSERT_TRUE(panelIs(280));
    top = panelTopFor(280);
    keep("all-done");
    EXPECT_EQ(query("SELECT group_concat(ordr) FROM (SELECT ordr FROM tasks WHERE day = '" + today_ + "' ORDER BY ordr)"),
        (std::vector<std::string> { "0,1,2" }));

    // "I'm Done for the Day!", the right half of the footer (600 × 55 at the bottom): the
    // overlay goes.
    click(420 + 450, top + 280 - 4 - 27);
    EXPECT_TRUE(eventually([&] { return !mapped(id); })) << "the overlay stayed";
    keep(screenShowing("the overlay gone", [](const ScreenCapture& shot) { return panelBoxTop(shot, 760) < 0; }), "done-for-the-day");
}

namespace {

// The screen rows of a column that show the drop line: its colour (134, 144, 121) at 0.4
// over either row fill.
std::vector<int> dropLineRows(const ScreenCapture& shot, int x, int from, int to)
{
    std::vector<int> rows;
    for (int y = from; y < to; ++y) {
        for (const double fill : { 242.0, 250.0 }) {
            const double red = 0.4 * 134 + 0.6 * fill;
            const double green = 0.4 * 144 + 0.6 * (fill + 2);
            const double blue = 0.4 * 121 + 0.6 * (fill - 4);
            if (std::abs(shot.red(x, y) - red) < 4 && std::abs(shot.green(x, y) - green) < 4 && std::abs(shot.blue(x, y) - blue) < 4) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

} // namespace

// A row dragged up or down, in a list scrolled or not, on home and in the plan screen's
// list: mid-drag the drop line lies on the edge where the task then lands.
TEST_F(PlanningEndToEnd, TheDropLineLiesWhereTheDraggedTaskLands)
{
    {
        ScopedEnvironment data("XDG_DATA_HOME", (home_.path() / "data").string());
        auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        for (int i = 0; i < 12; ++i) {
            auto task = qw::app::Task::make(Value::dictionary({ { Value::symbol("task"), Value("T" + std::to_string(i)) },
                { Value::symbol("day"), Value(today_) } }));
            ASSERT_TRUE(task.saveAfterOpenTasks());
        }
    }
    launch();
    const std::string id = overlayWindow(pid_);
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
    // Home with twelve rows: the list 275 high (it scrolls), 136 around it.
    ASSERT_TRUE(panelIs(411));
    const double top = panelTopFor(411);
    std::vector<std::string> order;
    for (int i = 0; i < 12; ++i)
        order.push_back("T" + std::to_string(i));
    auto stored = [&] {
        return query("SELECT task FROM tasks WHERE day = '" + today_ + "' ORDER BY ordr");
    };

    // A list on the screen: the top of its first row, its rows' height, how high it shows,
    // and a column of it free of text and buttons.
    struct List {
        double top;
        double rowHeight;
        double height;
        int clearX;
    };
    struct Drag {
        const char* name;
        int notches;  // of the wheel, down from the top, before the drag; each scrolls 40
        int dragged;
        int over;  // the row the pointer goes to
        double fraction;  // of its height, from its top
        int edge;  // the line lies along the upper edge of this row (the count: below the last)
    };
    auto dragAndLook = [&](const List& list, const Drag& d) {
        SCOPED_TRACE(d.name);
        const double scrolled = 40.0 * d.notches;
        auto rowTop = [&](int n) { return list.top + list.rowHeight * n - scrolled; };
        const double from = rowTop(d.dragged) + list.rowHeight / 2;
        moveMouse(700, from);
        // The list keeps its place through a drop: back to its top first.
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(runCommand({ "xdotool", "click", "4" }), 0);
        // The notches reach the program before the press, in order; the list scrolls at each.
        for (int i = 0; i < d.notches; ++i)
            ASSERT_EQ(runCommand({ "xdotool", "click", "5" }), 0);
        pressButton();
        const double to = rowTop(d.over) + list.rowHeight * d.fraction;
        const double step = to < from ? -10 : 10;
        for (double y = from + step; std::abs(y - to) > 10; y += step)
            moveMouse(700, y);
        moveMouse(700, to);
        // The line is 2 high from the row's top edge; at half a pixel it covers one row
        // whole and two in part. It follows the pointer: on a busy machine the program may
        // still show it for a place the pointer passed on its way, so the test waits for
        // it to reach the pointer's place.
        std::vector<int> line;
        const double edge = rowTop(d.edge) + 1;
        auto middle = [&] { return (line.front() + line.back()) / 2.0 + 0.5; };
        ScreenCapture shot;
        EXPECT_TRUE(eventually([&] {
            shot = XSession::shared().capture();
            line = dropLineRows(shot, list.clearX, static_cast<int>(list.top), static_cast<int>(list.top + list.height));
            return !line.empty() && std::abs(middle() - edge) <= 1;
        })) << (line.empty() ? std::string("no drop line") : "the drop line lies at " + ::testing::PrintToString(line) + ", not at " + std::to_string(edge));
        keep(shot, "drop-line-" + std::string(d.name));
        if (!line.empty()) {
            EXPECT_LE(line.size(), 2u) << ::testing::PrintToString(line);
        }
        releaseButton();
        const auto moved = order.begin() + d.dragged;
        const std::string task = *moved;
        order.erase(moved);
        order.insert(order.begin() + d.over, task);
        EXPECT_TRUE(eventually([&] { return stored() == order; })) << ::testing::PrintToString(stored());
    };

    // Home's rows 50 high from 72 below its view (4 inside the panel, 2 inside the box),
    // from x 424; the list 275 high.
    const List home { top + 4 + 2 + 72, 50, 275, 424 + 520 };
    for (const Drag& d : std::vector<Drag> {
             { "home-up", 0, 3, 1, 0.25, 1 },
             { "home-down", 0, 1, 3, 0.75, 4 },
             { "home-scrolled-up", 5, 7, 5, 0.25, 5 },
             { "home-scrolled-down", 5, 5, 8, 0.75, 9 },
         })
        dragAndLook(home, d);

    // The menu button (22 × 22, 31 below the panel's top, 28 inside its right edge): the
    // sidebar, as high as home was; then "Plan Today", the second of its buttons (280 × 55
    // at the right, 103 below the top): the plan screen with today's tasks in the list
    // under it.
    click(420 + 600 - 28 - 11, top + 31 + 11);
    const auto sidebar = sidebarTop();
    ASSERT_TRUE(sidebar) << "no sidebar";
    keep("sidebar");
    click(420 + 600 - 4 - 140, *sidebar + 4 + 103 + 27);
    ASSERT_TRUE(panelIs(290));
    // Once the list shows today's first task with its Edit and Delete.
    ASSERT_TRUE(listRow(static_cast<int>(panelTopFor(290) + 290), order.front(), RowButtons::EditAndDelete, 0)) << "no list under the plan screen";
    // Looked at once the list shows its first row the same in two looks.
    const ScreenCapture plan = XSession::shared().capture();
    keep(plan, "plan");
    // The plan screen's list in the box under the panel: small rows 40 high from x 431,
    // at most 180 high on this screen; its first row is the first of the first row's fill
    // under the panel.
    int firstRow = static_cast<int>(panelTopFor(290) + 290);
    while (firstRow < screenHeight - 1 && plan.at(800, firstRow) != 0xf2f4ee)
        ++firstRow;
    ASSERT_LT(firstRow, screenHeight - 1) << "no list under the plan screen";
    const List small { static_cast<double>(firstRow), 40, 180, 431 + 300 };
    for (const Drag& d : std::vector<Drag> {
             { "plan-up", 0, 3, 1, 0.25, 1 },
             { "plan-down", 0, 0, 2, 0.75, 3 },
             { "plan-scrolled-up", 3, 6, 4, 0.25, 4 },
             { "plan-scrolled-down", 3, 4, 6, 0.75, 7 },
         })
        dragAndLook(small, d);
}
