#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/controls/QWBox.h"
#include "app/controls/QWButton.h"
#include "app/controls/QWIconButton.h"
#include "app/day/Op.h"
#include "app/shell/FloatController.h"
#include "app/screens/PlanningFixture.h"
#include "app/screens/home/HomeLayout.h"
#include "app/screens/plan/QWTaskListLayoutView.h"
#include "app/screens/tasklist/QWTaskListDatePicker.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "app/screens/tasklist/QWTaskRowView.h"
#include "app/screens/tasklist/QWTaskStatusCircle.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/sqlite/Database.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/TextView.h"
#include "platform/graphics/TextLayout.h"

using namespace qw::testing;
using qw::app::QWTaskListView;
using qw::platform::Event;
using qw::platform::Rect;
using qw::runtime::Value;

namespace {

class TaskListTest : public PlanningFixture {
protected:
    QWTaskListView& list() { return *home().taskList(); }
    void showHome()
    {
        start();
        panel().switchPanelView("home");
        layOut();
    }
};

} // namespace

TEST_F(TaskListTest, TheListFitsItsRowsUpToTheMaximumOfItsScreen)
{
    struct Case {
        double screen;
        int tasks;
        double height;
        bool scroller;
    };
    // Max heights 225, 275, 325 for screens 800, 900, 1050; the empty day counts 121.
    const std::vector<Case> cases { { 800, 4, 200, false }, { 800, 5, 225, true }, { 900, 5, 250, false }, { 900, 6, 275, true },
        { 1050, 7, 325, true }, { 900, 0, 121, false } };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen) + " with " + std::to_string(c.tasks));
        qw::platform::Screen::setScreens({ { { 0, 0, 1440, c.screen }, { 0, 0, 1440, c.screen } } });
        const std::string day = "2026-11-" + std::to_string(10 + n++);
        for (int i = 0; i < c.tasks; ++i)
            addTask(day, "Task " + std::to_string(i));
        auto list = QWTaskListView::make({ 0, 0, 590, 100 });
        list->setMaxHeight(std::floor(c.screen / 2 / 75) * 50 - 25);
        list->loadTasks(day);
        EXPECT_EQ(list->getHeight(), c.height);
        EXPECT_EQ(list->scrollView()->hasVerticalScroller(), c.scroller);
        if (c.tasks == 0) {
            ASSERT_EQ(list->contentView()->subviews().size(), 1u);
            auto box = std::dynamic_pointer_cast<qw::app::QWBox>(list->contentView()->subviews()[0]);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->frame(), (Rect { 0, 0, 590, 120 }));
            EXPECT_EQ(box->fillColor(), qw::platform::Colour::from_bytes(250, 250, 250));
        } else {
            // Alternating fills from the top, and the first row at the top of the content.
            for (std::size_t i = 0; i < list->taskViews().size(); ++i)
                EXPECT_EQ(list->taskViews()[i]->fillColor(),
                    i % 2 == 0 ? qw::platform::Colour::from_bytes(242, 244, 238) : qw::platform::Colour::from_bytes(250, 252, 246));
            EXPECT_EQ(list->taskViews()[0]->frame().maxY(), list->totalHeight());
        }
    }
}

TEST_F(TaskListTest, AnEmptyDayGivesAPanelOf257AndAReloadKeepsOneSetOfRows)
{
    showHome();
    EXPECT_EQ(list().getHeight(), 121);
    EXPECT_EQ(panel().view()->frame().height(), 257);
    addTask(today, "One");
    addTask(today, "Two");
    list().loadTasks();
    list().loadTasks();
    EXPECT_EQ(list().contentView()->subviews().size(), 2u);
    EXPECT_EQ(panel().view()->frame().height(), 236);
}

TEST_F(TaskListTest, DragsAndTogglesByMouseChangeTheStoreAsTheListShowsThem)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> tasks;  // text, status, top first
        std::size_t dragged;
        // Where the pointer goes: a row's index and a fraction of its height from its
        // bottom (above 1 is above the row), or the toggle of the row.
        int overRow;
        double fraction;
        bool toggle;
        std::vector<std::string> expected;
    };
    const char* nd = "not-done";
    const char* d = "done";
    const std::string tall(150, 'w');
    const std::vector<Case> cases {
        { "above the top", { { "A", nd }, { "B", nd }, { "C", nd } }, 2, 0, 3.0, false, { "C:0:not-done", "A:1:not-done", "B:2:not-done" } },
        { "below the bottom", { { "A", nd }, { "B", nd }, { "C", nd } }, 0, 2, -2.0, false,
            { "B:0:not-done", "C:1:not-done", "A:2:not-done" } },
        { "over a done task moves nothing", { { "A", nd }, { "B", nd }, { "C", d } }, 0, 2, 0.5, false,
            { "A:0:not-done", "B:1:not-done", "C:2:done" } },
        { "its own place", { { "A", nd }, { "B", nd } }, 1, 1, 0.5, false, { "A:0:not-done", "B:1:not-done" } },
        // Counted in the dragged row's height, the pointer high in a tall bottom row
        // would name the top slot; the rows' real frames name the tall row's.
        { "over a tall row", { { "A", nd }, { "B", nd }, { tall.c_str(), nd } }, 0, 2, 0.8, false,
            { "B:0:not-done", tall + ":1:not-done", "A:2:not-done" } },
        { "toggle an open task", { { "A", nd }, { "B", nd } }, 0, 0, 0, true, { "B:0:not-done", "A:1:done" } },
        { "reopen a done task", { { "A", nd }, { "B", d }, { "C", d } }, 2, 0, 0, true,
            { "A:0:not-done", "C:1:not-done", "B:2:done" } },
    };
    showHome();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qw::app::Task::model().where({ Value::dictionary({ { sym("day"), today } }) }).each([](const Value& t) {
            t.as<qw::model::Record>().delete_record();
        });
        for (const auto& [text, status] : c.tasks)
            addTask(today, text, status);
        panel().switchPanelView("home");
        layOut();
        ASSERT_EQ(list().taskViews().size(), c.tasks.size());
        auto row = list().taskViews()[c.dragged];
        if (c.toggle) {
            click(*row->statusButton());
        } else {
            const auto& over = *list().taskViews()[static_cast<std::size_t>(c.overRow)];
            mouse(Event::Type::LeftMouseDown, *row, { 8, row->bounds().midY() });
            const qw::platform::Point target = over.convertPointToView({ 8, over.bounds().height() * c.fraction }, row.get());
            mouse(Event::Type::LeftMouseDragged, *row, target);
            mouse(Event::Type::LeftMouseUp, *row, target);
        }
        layOut();
        EXPECT_EQ(dayRows(today), c.expected);
        EXPECT_EQ(panel().activeViewName(), "home");
    }
}

// While a row is dragged, the drop line lies on the edge between the two rows the task
// will land between, on the home list and on the plan screen's small list, scrolled or
// not; the release stores the order the line showed.
TEST_F(TaskListTest, TheDropLineLiesWhereTheDraggedTaskLands)
{
    struct Case {
        const char* name;
        bool plan;  // the plan screen's small list, else home's
        const char* statuses;  // one letter per task from the top: o open, d done
        int scrolledRows;  // rows turned away by the wheel before the drag
        std::size_t dragged;
        // Where the pointer goes, in turn: a row's index and a fraction of its height
        // from its bottom (above 1 is above the row, below 0 below it).
        std::vector<std::pair<int, double>> moves;
        int edge;  // where the line lies after the last move: above row n, n = count below the last row; -1 none
        const char* order;  // the tasks from the top after the release
    };
    const std::vector<Case> cases {
        { "up into the upper half of the second row", false, "ooooo", 0, 3, { { 1, 0.75 } }, 1, "T0 T3 T1 T2 T4" },
        { "up into the lower half of the second row", false, "ooooo", 0, 3, { { 1, 0.25 } }, 1, "T0 T3 T1 T2 T4" },
        { "down into the fourth row", false, "ooooo", 0, 1, { { 3, 0.75 } }, 4, "T0 T2 T3 T1 T4" },
        { "from the last to the first place", false, "ooooo", 0, 4, { { 0, 0.5 } }, 0, "T4 T0 T1 T2 T3" },
        { "above the top", false, "ooooo", 0, 2, { { 0, 3.0 } }, 0, "T2 T0 T1 T3 T4" },
        { "from the first to the last place", false, "ooooo", 0, 0, { { 4, 0.5 } }, 5, "T1 T2 T3 T4 T0" },
        { "below the bottom", false, "ooooo", 0, 1, { { 4, -2.0 } }, 5, "T0 T2 T3 T4 T1" },
        { "down, then back up past its own place", false, "ooooo", 0, 2, { { 4, 0.5 }, { 1, 0.5 } }, 1, "T0 T2 T1 T3 T4" },
        { "its own place", false, "ooooo", 0, 2, { { 2, 0.5 } }, 3, "T0 T1 T2 T3 T4" },
        { "up above done tasks", false, "ooodd", 0, 2, { { 0, 0.5 } }, 0, "T2 T0 T1 T3 T4" },
        { "down to the last open place", false, "ooodd", 0, 0, { { 2, 0.5 } }, 3, "T1 T2 T0 T3 T4" },
        { "over a done task after an open one", false, "ooodd", 0, 0, { { 1, 0.5 }, { 4, 0.5 } }, -1, "T1 T0 T2 T3 T4" },
        { "below the bottom past done tasks", false, "ooodd", 0, 1, { { 4, -2.0 } }, -1, "T0 T1 T2 T3 T4" },
        { "up in a scrolled list", false, "oooooooooooo", 4, 7, { { 5, 0.75 } }, 5, "T0 T1 T2 T3 T4 T7 T5 T6 T8 T9 T10 T11" },
        { "down in a scrolled list", false, "oooooooooooo", 4, 5, { { 8, 0.25 } }, 9, "T0 T1 T2 T3 T4 T6 T7 T8 T5 T9 T10 T11" },
        { "plan: up into the upper half of the second row", true, "ooooo", 0, 3, { { 1, 0.75 } }, 1, "T0 T3 T1 T2 T4" },
        { "plan: down into the third row", true, "ooooo", 0, 0, { { 2, 0.25 } }, 3, "T1 T2 T0 T3 T4" },
        { "plan: up in a scrolled list", true, "oooooooo", 3, 6, { { 4, 0.5 } }, 4, "T0 T1 T2 T3 T6 T4 T5 T7" },
        { "plan: down in a scrolled list past done tasks", true, "ooooooodd", 3, 3, { { 6, 0.5 }, { 7, 0.75 } }, -1,
            "T0 T1 T2 T4 T5 T6 T3 T7 T8" },
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qw::app::Task::model().where({ Value::dictionary({ { sym("day"), today } }) }).each([](const Value& t) {
            t.as<qw::model::Record>().delete_record();
        });
        const std::string statuses = c.statuses;
        for (std::size_t i = 0; i < statuses.size(); ++i)
            addTask(today, "T" + std::to_string(i), statuses[i] == 'd' ? "done" : "not-done");
        if (c.plan) {
            panel().switchPanelView("plan", Value::dictionary({ { sym("day"), "today" } }));
            loop_.advance(std::chrono::milliseconds(10));
        } else {
            panel().switchPanelView("home");
        }
        layOut();
        QWTaskListView& shown = c.plan ? *plan().floatLayout()->taskList() : list();
        ASSERT_EQ(shown.taskViews().size(), statuses.size());
        const auto& rows = shown.taskViews();
        if (c.scrolledRows > 0) {
            const auto& top = *rows[0];
            const qw::platform::Point at = top.convertPointToView({ 300, top.bounds().midY() }, nullptr);
            top.window()->sendEvent(Event::scroll(at, 0, -c.scrolledRows * top.bounds().height()));
            ASSERT_EQ(shown.scrollView()->documentVisibleRect().maxY(), rows[static_cast<std::size_t>(c.scrolledRows)]->frame().maxY());
        }
        auto row = rows[c.dragged];
        mouse(Event::Type::LeftMouseDown, *row, { 300, row->bounds().midY() });
        qw::platform::Point last;
        for (const auto& [over, fraction] : c.moves) {
            const auto& target = *rows[static_cast<std::size_t>(over)];
            last = target.convertPointToView({ 300, target.bounds().height() * fraction }, row.get());
            mouse(Event::Type::LeftMouseDragged, *row, last);
        }
        const auto& line = *shown.dragDropLine();
        if (c.edge < 0) {
            EXPECT_EQ(line.superview(), nullptr) << "a drop line over a done task";
        } else {
            ASSERT_EQ(line.superview(), shown.contentView().get()) << "no drop line";
            const auto edge = static_cast<std::size_t>(c.edge);
            const double expected = edge < rows.size() ? rows[edge]->frame().maxY() - 2 : 1;
            EXPECT_EQ(line.frame().minY(), expected);
            const Rect visible = shown.scrollView()->documentVisibleRect();
            EXPECT_TRUE(line.frame().minY() >= visible.minY() && line.frame().maxY() <= visible.maxY()) << "the line is scrolled away";
        }
        mouse(Event::Type::LeftMouseUp, *row, last);
        layOut();
        std::vector<std::string> order;
        std::istringstream words(c.order);
        for (std::string word; words >> word;)
            order.push_back(word);
        EXPECT_EQ(column_of("SELECT task FROM tasks WHERE day = '" + std::string(today) + "' ORDER BY ordr"), order);
        EXPECT_EQ(shown.dragDropLine()->superview(), nullptr);
    }
}

TEST_F(TaskListTest, TickingTheLastOpenTaskShowsTheAllDoneScreen)
{
    addTask(today, "A", "done");
    addTask(today, "B");
    showHome();
    click(*list().taskViews()[1]->statusButton());
    layOut();
    EXPECT_EQ(dayRows(today), (std::vector<std::string> { "A:0:done", "B:1:done" }));
    EXPECT_EQ(panel().activeViewName(), "success");
    EXPECT_EQ(panel().view()->frame().height(), 280);
}

TEST_F(TaskListTest, PointingAtARowShowsItsActionsAndWhyAsWrittenAndLeavingHidesThem)
{
    addTask(today, "Markup", "not-done", Value("<b>bold</b> & co"), Value("<i>because</i>"));
    addTask(today, "Only actions", "not-done", Value(""));
    addTask(today, "Nothing", "not-done");
    addTask(today, "Unclosed", "done", Value("<b>open"), Value("why"));
    showHome();
    auto& floats = *qw::app::Globals::float_controller();
    const std::vector<std::string> expected { "<h2>Actions</h2><p><b>bold</b> & co</p><h2>Why?</h2><p><i>because</i></p>",
        "<h2>Actions</h2><p></p>", "", "<h2>Actions</h2><p><b>open</p><h2>Why?</h2><p>why</p>" };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        auto row = list().taskViews()[i];
        mouse(Event::Type::MouseMoved, *row, { 300, row->bounds().midY() });
        if (expected[i].empty()) {
            EXPECT_TRUE(floats.strs().empty());
        } else {
            EXPECT_EQ(floats.strs(), (std::vector<std::string> { expected[i] }));
            ASSERT_TRUE(row->floatBox().isObject());
            // The box stands 10 points right of the row, its middle at the row's, once
            // its page is in.
            layOut();
            const Rect box = onScreen(*row->floatBox().pointerAs<qw::platform::View>());
            const Rect own = onScreen(*row);
            EXPECT_EQ(box.minX(), own.maxX() + 10);
            EXPECT_NEAR(box.midY(), own.midY(), 0.5);
        }
        // The timer shows for an open task only.
        EXPECT_EQ(row->timerButton()->alphaValue(), row->task()->status() == "done" ? 0.0 : 0.4);
        mouse(Event::Type::MouseMoved, *panel().view(), { 5, 5 });
        EXPECT_TRUE(floats.strs().empty());
        EXPECT_EQ(row->timerButton()->alphaValue(), 0.0);
    }
    // A reload under the pointer (a drop, a toggle) takes the replaced row's hint away.
    auto row = list().taskViews()[0];
    mouse(Event::Type::MouseMoved, *row, { 300, row->bounds().midY() });
    ASSERT_EQ(floats.strs().size(), 1u);
    list().refresh();
    EXPECT_TRUE(floats.strs().empty());
}

// The hint box belongs to the row under the pointer: after a turn of the wheel it is the
// row the scroll brought there, and while a row is dragged there is none.
TEST_F(TaskListTest, TheHintFollowsTheRowUnderThePointerThroughAScrollAndNoneShowsDuringADrag)
{
    for (int i = 0; i < 12; ++i)
        addTask(today, "Task " + std::to_string(i), "not-done", Value("step " + std::to_string(i)));
    showHome();
    ASSERT_TRUE(list().scrollView()->hasVerticalScroller());
    auto& floats = *qw::app::Globals::float_controller();
    auto hint = [](int i) { return std::vector<std::string> { "<h2>Actions</h2><p>step " + std::to_string(i) + "</p>" }; };
    auto first = list().taskViews()[0];
    const qw::platform::Point pointer = first->convertPointToView({ 300, first->bounds().midY() }, nullptr);
    auto rowUnderPointer = [&]() -> int {
        for (std::size_t i = 0; i < list().taskViews().size(); ++i) {
            const auto& row = *list().taskViews()[i];
            if (row.visibleRect().contains(row.convertPointFromView(pointer, nullptr)))
                return static_cast<int>(i);
        }
        return -1;
    };
    panel().view()->window()->sendEvent(Event::mouse(Event::Type::MouseMoved, pointer));
    EXPECT_EQ(floats.strs(), hint(0));

    panel().view()->window()->sendEvent(Event::scroll(pointer, 0, -120));
    const int now = rowUnderPointer();
    ASSERT_GT(now, 0) << "the wheel did not scroll the list";
    EXPECT_EQ(floats.strs(), hint(now)) << "the hint stayed with the row scrolled away";
    EXPECT_FALSE(first->floatBox().isObject() && floats.floats().size() > 1);

    // A drag from the row under the pointer across two more: no box shows on the way.
    auto dragged = list().taskViews()[static_cast<std::size_t>(now)];
    mouse(Event::Type::LeftMouseDown, *dragged, { 8, dragged->bounds().midY() });
    for (int step = 1; step <= 2; ++step) {
        const auto& over = *list().taskViews()[static_cast<std::size_t>(now + step)];
        mouse(Event::Type::LeftMouseDragged, *dragged, over.convertPointToView({ 300, over.bounds().midY() }, dragged.get()));
        EXPECT_TRUE(floats.strs().empty()) << "a hint box during the drag, over row " << now + step;
    }
    const auto& last = *list().taskViews()[static_cast<std::size_t>(now + 2)];
    const qw::platform::Point drop = last.convertPointToView({ 300, last.bounds().midY() }, nullptr);
    panel().view()->window()->sendEvent(Event::mouse(Event::Type::LeftMouseUp, drop));
    layOut();
    // After the drop the pointer's next move shows the hint of the row under it again.
    panel().view()->window()->sendEvent(Event::mouse(Event::Type::MouseMoved, { drop.x + 1, drop.y }));
    EXPECT_EQ(floats.strs().size(), 1u);
}

// A tick, an untick, a move or a delete the store cannot take (another program holds the
// database, the disk is full, or the store refuses it), on home's list and on the plan
// screen's: nothing raises out of the click, the list shows what is stored, and the
// screen's title says why, in place of the title (and on home its calendar) until the
// message has been there long enough.
TEST_F(TaskListTest, AChangeTheStoreCannotTakeLeavesTheListAsStoredAndSaysWhy)
{
    enum class Fault { held, full, refuses };
    enum class Act { tick, untick, move, remove };
    struct Case {
        bool plan;
        Act act;
        Fault fault;
    };
    std::vector<Case> cases;
    for (bool plan : { false, true })
        for (Act act : { Act::tick, Act::untick, Act::move, Act::remove })
            for (Fault fault : { Fault::held, Fault::full, Fault::refuses })
                if (plan || act != Act::remove)
                    cases.push_back({ plan, act, fault });
    const char* acts[] = { "tick", "untick", "move", "delete" };
    const char* faults[] = { "database held", "disk full", "store refuses" };
    const char* whys[] = { "the database is in use by another program", "the disk is full", "the store refused it" };
    addTask(today, "A");
    addTask(today, "B");
    addTask(today, "C", "done");
    showHome();
    adapter_->set_busy_timeout(std::chrono::milliseconds(20));
    auto title = home().layout()->get(Value::symbol("title")).pointerAs<qw::platform::TextView>();
    const std::string heading = title->string();
    adapter_->db().exec("CREATE TABLE filler (b BLOB)");
    const std::string pages = column_of("PRAGMA page_count")[0];
    for (const auto& c : cases) {
        const auto act = static_cast<std::size_t>(c.act);
        const auto fault = static_cast<std::size_t>(c.fault);
        SCOPED_TRACE(std::string(c.plan ? "plan: " : "home: ") + acts[act] + ", " + faults[fault]);
        if (c.plan) {
            panel().switchPanelView("plan", Value::dictionary({ { sym("day"), "today" } }));
            loop_.advance(std::chrono::milliseconds(10));
            layOut();
        }
        QWTaskListView& shown = c.plan ? *plan().floatLayout()->taskList() : list();
        ASSERT_EQ(shown.taskViews().size(), 3u);
        std::optional<qw::model::Database> other;
        if (c.fault == Fault::held) {
            other.emplace(adapter_->db_path());
            other->exec("BEGIN EXCLUSIVE;");
        } else {
            // Every write of a task takes a megabyte more than the database may grow by.
            const std::string body = c.fault == Fault::full ? "INSERT INTO filler VALUES (zeroblob(1000000))" : "SELECT RAISE(ABORT, 'no')";
            adapter_->db().exec("CREATE TRIGGER refuse_update BEFORE UPDATE ON tasks BEGIN " + body + "; END");
            adapter_->db().exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON tasks BEGIN " + body + "; END");
            adapter_->db().exec("PRAGMA max_page_count = " + pages);
        }
        const auto& rows = shown.taskViews();
        EXPECT_NO_THROW({
            switch (c.act) {
            case Act::tick: click(*rows[0]->statusButton()); break;
            case Act::untick: click(*rows[2]->statusButton()); break;
            case Act::move: {
                auto row = rows[0];
                const auto& last = *rows[1];
                mouse(Event::Type::LeftMouseDown, *row, { 300, row->bounds().midY() });
                const qw::platform::Point below = last.convertPointToView({ 300, 0.25 * last.bounds().height() }, row.get());
                mouse(Event::Type::LeftMouseDragged, *row, below);
                mouse(Event::Type::LeftMouseUp, *row, below);
                break;
            }
            case Act::remove: click(*rows[1]->deleteButton()); break;
            }
            layOut();
        });
        std::vector<std::string> listed;
        for (const auto& view : shown.taskViews())
            listed.push_back(view->taskName()->string() + ":" + view->statusButton()->status());
        EXPECT_EQ(listed, (std::vector<std::string> { "A:not-done", "B:not-done", "C:done" }));
        const std::string said = "The change could not be saved: " + std::string(whys[fault]) + ". The list shows what is stored.";
        if (other) {
            other->exec("ROLLBACK;");
        } else {
            adapter_->db().exec("DROP TRIGGER refuse_update");
            adapter_->db().exec("DROP TRIGGER refuse_delete");
            adapter_->db().exec("PRAGMA max_page_count = 1073741823");
        }
        EXPECT_EQ(dayRows(today), (std::vector<std::string> { "A:0:not-done", "B:1:not-done", "C:2:done" }));
        if (c.plan) {
            EXPECT_EQ(plan().titleText(), said);
            panel().switchPanelView("home");
            layOut();
        } else {
            EXPECT_EQ(title->string(), said);
            EXPECT_TRUE(home().picker()->isHidden());
            loop_.advance(std::chrono::milliseconds(qw::app::HomeController::messageMilliseconds));
            EXPECT_EQ(title->string(), heading);
            EXPECT_FALSE(home().picker()->isHidden());
        }
    }
}

// A long list keeps its place through what reloads it: a tick, an untick, a drop, a
// delete, an edit, a save in the plan form, a change the store refuses. Clamped when the
// list got shorter. A ticked or unticked task is never followed to where it went; a task
// dropped wholly out of sight is scrolled to, as little as shows it whole, and one
// dropped on a row partly in sight leaves the list where it is. Another day, or home
// shown anew, starts at the top. On home's list (rows 50 high, 275 shown) and the plan
// screen's small one (rows 40 high, 180 shown).
TEST_F(TaskListTest, AReloadKeepsThePlaceScrolledToAndAMovedTaskInView)
{
    enum class Act { tick, drop, remove, edit, editAndSave, saveNew, refusedTick, refusedDelete, refusedDrop, showAgain, otherDay };
    struct Case {
        const char* name;
        bool plan;
        const char* day;  // the day whose list is shown
        const char* statuses;  // one letter per task from the top: o open, d done
        int scrolledRows;  // turned by the wheel from the top; -1 to the end
        Act act;
        std::size_t row;  // the row acted on
        std::size_t to;  // where a drop goes
        double fromTop;  // the distance scrolled from the top afterwards, in points
        const char* inView;  // a task whose row is whole in view afterwards
        double at = 0.5;  // where in the row dropped on the pointer lets go, from its bottom
    };
    const char* yesterday = "2026-12-12";
    const char* tomorrow = "2026-12-14";
    const std::string open11(11, 'o');
    const char* o11 = open11.c_str();
    const std::vector<Case> cases {
        { "home: a tick at the end", false, today, o11, -1, Act::tick, 10, 0, 275, "T10" },
        { "home: an untick at the end", false, today, "oooooooooddd", -1, Act::tick, 11, 0, 325, "T11" },
        { "home: an untick in the middle moves the task within sight", false, today, "ooooodddddd", 2, Act::tick, 7, 0, 100, "T7" },
        { "home: a tick at the top moves the task to the end, the list stays at the top", false, today, o11, 0, Act::tick, 0, 0, 0,
            "T1" },
        { "home: a tick in the middle, the task to the end, the list stays", false, today, "ooooodddddd", 2, Act::tick, 4, 0, 100,
            "T5" },
        { "home: a tick scrolled part way, the next task in its place", false, today, o11, 2, Act::tick, 5, 0, 100, "T6" },
        { "home: an untick scrolled part way, the task above the sight", false, today, "ooddddddddd", 4, Act::tick, 7, 0, 200, "T6" },
        { "home: a drop on a row partly in sight leaves the list where it is", false, today, o11, 2, Act::drop, 2, 7, 100, "T3", 0.75 },
        { "home: a drop at the end", false, today, o11, -1, Act::drop, 10, 7, 275, "T10" },
        { "home: a drop to the top of a scrolled list shows the task there", false, today, o11, -1, Act::drop, 9, 0, 0, "T9" },
        { "home: yesterday's list, a tick at the end", false, yesterday, o11, -1, Act::tick, 9, 0, 275, "T9" },
        { "home: yesterday's list, a tick at the top", false, yesterday, o11, 0, Act::tick, 0, 0, 0, "T1" },
        { "home: yesterday's list, a tick scrolled part way", false, yesterday, o11, 2, Act::tick, 5, 0, 100, "T6" },
        { "home: a tick the store refuses, at the end", false, today, o11, -1, Act::refusedTick, 10, 0, 275, "T10" },
        { "home: a drop the store refuses, at the end", false, today, o11, -1, Act::refusedDrop, 10, 7, 275, "T10" },
        { "home: shown anew, at the top", false, today, o11, -1, Act::showAgain, 0, 0, 0, "T0" },
        { "home: another day, at the top", false, today, o11, -1, Act::otherDay, 0, 0, 0, "Y0" },
        { "plan: a tick at the end", true, today, o11, -1, Act::tick, 10, 0, 260, "T10" },
        { "plan: a tick at the top", true, today, o11, 0, Act::tick, 0, 0, 0, "T1" },
        { "plan: a tick scrolled part way", true, today, o11, 2, Act::tick, 4, 0, 80, "T5" },
        { "plan: a drop at the end", true, today, o11, -1, Act::drop, 10, 8, 260, "T10" },
        { "plan: a delete at the end, clamped to the shorter list", true, today, o11, -1, Act::remove, 10, 0, 220, "T9" },
        { "plan: a delete in the middle", true, today, o11, 2, Act::remove, 9, 0, 80, "T2" },
        { "plan: an edit at the end", true, today, o11, -1, Act::edit, 9, 0, 260, "T9" },
        { "plan: an edit saved at the end", true, today, o11, -1, Act::editAndSave, 9, 0, 260, "T9 edited" },
        { "plan: a new task saved in the form", true, today, o11, 2, Act::saveNew, 0, 0, 80, "T2" },
        { "plan: tomorrow's list, a tick at the end", true, tomorrow, o11, -1, Act::tick, 10, 0, 260, "T10" },
        { "plan: tomorrow's list, a tick scrolled part way", true, tomorrow, o11, 2, Act::tick, 4, 0, 80, "T5" },
        { "plan: a delete the store refuses, at the end", true, today, o11, -1, Act::refusedDelete, 10, 0, 260, "T10" },
    };
    start();
    adapter_->set_busy_timeout(std::chrono::milliseconds(20));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Value all = qw::app::Task::model().all();
        for (const Value& t : all.asList())
            t.as<qw::model::Record>().delete_record();
        const std::string statuses = c.statuses;
        for (std::size_t i = 0; i < statuses.size(); ++i)
            addTask(c.day, "T" + std::to_string(i), statuses[i] == 'd' ? "done" : "not-done");
        addTask(yesterday == std::string(c.day) ? today : yesterday, "Y0");
        if (c.plan) {
            panel().switchPanelView("plan", Value::dictionary({ { sym("day"), c.day == std::string(tomorrow) ? "tomorrow" : "today" } }));
            loop_.advance(std::chrono::milliseconds(10));
            // The form as a person finds it fresh: what an earlier case left there would be
            // stored by the next Edit.
            plan().resetForm();
        } else {
            panel().switchPanelView("home");
            if (c.day != std::string(today))
                home().picker()->setDateValue(qw::app::Op::previousDay(qw::runtime::Time::now()));
        }
        layOut();
        QWTaskListView& shown = c.plan ? *plan().floatLayout()->taskList() : list();
        ASSERT_EQ(shown.activeDate(), std::optional<std::string>(c.day));
        ASSERT_EQ(shown.taskViews().size(), statuses.size());
        auto fromTop = [&] { return shown.contentView()->frame().maxY() - shown.scrollView()->documentVisibleRect().maxY(); };
        {
            const auto& top = *shown.taskViews()[0];
            const double rows = c.scrolledRows < 0 ? 100 : c.scrolledRows;
            const qw::platform::Point at = top.convertPointToView({ 300, top.bounds().height() - 5 }, nullptr);
            top.window()->sendEvent(Event::scroll(at, 0, -rows * top.bounds().height()));
            ASSERT_EQ(fromTop(), c.scrolledRows < 0 ? shown.totalHeight() - shown.getHeight() : rows * top.bounds().height());
        }
        std::optional<qw::model::Database> other;
        if (c.act == Act::refusedTick || c.act == Act::refusedDelete || c.act == Act::refusedDrop) {
            other.emplace(adapter_->db_path());
            other->exec("BEGIN EXCLUSIVE;");
        }
        auto row = shown.taskViews()[c.row];
        switch (c.act) {
        case Act::tick:
        case Act::refusedTick: click(*row->statusButton()); break;
        case Act::drop:
        case Act::refusedDrop: {
            const auto& over = *shown.taskViews()[c.to];
            mouse(Event::Type::LeftMouseDown, *row, { 300, row->bounds().midY() });
            const qw::platform::Point at = over.convertPointToView({ 300, over.bounds().height() * c.at }, row.get());
            mouse(Event::Type::LeftMouseDragged, *row, at);
            mouse(Event::Type::LeftMouseUp, *row, at);
            break;
        }
        case Act::remove:
        case Act::refusedDelete: click(*row->deleteButton()); break;
        case Act::edit: click(*row->editButton()); break;
        case Act::editAndSave:
            click(*row->editButton());
            typeInto("task_inp", " edited\r");
            break;
        case Act::saveNew: typeInto("task_inp", "New one\r"); break;
        case Act::showAgain:
            panel().switchPanelView("plan", Value::dictionary({ { sym("day"), "today" } }));
            loop_.advance(std::chrono::milliseconds(10));
            panel().switchPanelView("home");
            break;
        case Act::otherDay: home().picker()->setDateValue(qw::app::Op::previousDay(qw::runtime::Time::now())); break;
        }
        layOut();
        if (other)
            other->exec("ROLLBACK;");
        EXPECT_EQ(panel().activeViewName(), c.plan ? "plan" : "home");
        EXPECT_EQ(fromTop(), c.fromTop);
        const Rect visible = shown.scrollView()->documentVisibleRect();
        const auto& rows = shown.taskViews();
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r->taskName()->string() == c.inView; });
        ASSERT_NE(found, rows.end()) << "no row of " << c.inView;
        EXPECT_TRUE(visible.minY() <= (*found)->frame().minY() && (*found)->frame().maxY() <= visible.maxY())
            << c.inView << " out of sight: " << (*found)->frame().minY() << "…" << (*found)->frame().maxY() << " of "
            << visible.minY() << "…" << visible.maxY();
        loop_.advance(std::chrono::milliseconds(qw::app::HomeController::messageMilliseconds));
    }
}

// Two clicks on one spot of a list scrolled to its end tick, then untick, the task that
// was under the pointer both times: the first click's reload leaves the same task there.
TEST_F(TaskListTest, TwoClicksOnOneSpotOfAScrolledListTickAndUntickTheSameTask)
{
    for (int i = 0; i < 11; ++i)
        addTask(today, "T" + std::to_string(i));
    for (bool plan : { false, true }) {
        SCOPED_TRACE(plan ? "plan" : "home");
        if (!plan) {
            showHome();
        } else {
            panel().switchPanelView("plan", Value::dictionary({ { sym("day"), "today" } }));
            loop_.advance(std::chrono::milliseconds(10));
            layOut();
        }
        QWTaskListView& shown = plan ? *this->plan().floatLayout()->taskList() : list();
        ASSERT_EQ(shown.taskViews().size(), 11u);
        auto* window = shown.window();
        {
            const auto& top = *shown.taskViews()[0];
            window->sendEvent(Event::scroll(top.convertPointToView({ 300, top.bounds().midY() }, nullptr), 0, -10000));
        }
        const auto& circle = *shown.taskViews()[10]->statusButton();
        const qw::platform::Point spot = circle.convertPointToView({ circle.bounds().midX(), circle.bounds().midY() }, nullptr);
        auto clickSpot = [&] {
            window->sendEvent(Event::mouse(Event::Type::LeftMouseDown, spot));
            window->sendEvent(Event::mouse(Event::Type::LeftMouseUp, spot));
            layOut();
        };
        std::vector<std::string> open(11);
        for (int i = 0; i < 11; ++i)
            open[static_cast<std::size_t>(i)] = "T" + std::to_string(i) + ":" + std::to_string(i) + ":not-done";
        std::vector<std::string> ticked = open;
        ticked[10] = "T10:10:done";
        clickSpot();
        EXPECT_EQ(dayRows(today), ticked);
        clickSpot();
        EXPECT_EQ(dayRows(today), open) << "the second click ticked another task";
    }
}

// Two clicks on one spot of a list scrolled part way tick the task shown there, then the
// one that moved up into its place: the list does not follow the first task to the end.
// On home's list of today and of yesterday, and the plan screen's small list.
TEST_F(TaskListTest, TwoClicksOnOneSpotOfAListScrolledPartWayTickTheTaskShownThereEachTime)
{
    const std::string yesterday = "2026-12-12";
    start();
    for (const char* where : { "home", "home yesterday", "plan" }) {
        SCOPED_TRACE(where);
        const Value all = qw::app::Task::model().all();
        for (const Value& t : all.asList())
            t.as<qw::model::Record>().delete_record();
        const std::string day = where == std::string("home yesterday") ? yesterday : today;
        for (int i = 0; i < 11; ++i)
            addTask(day, "T" + std::to_string(i));
        if (where == std::string("plan")) {
            panel().switchPanelView("plan", Value::dictionary({ { sym("day"), "today" } }));
            loop_.advance(std::chrono::milliseconds(10));
        } else {
            panel().switchPanelView("home");
            if (day == yesterday)
                home().picker()->setDateValue(qw::app::Op::previousDay(qw::runtime::Time::now()));
        }
        layOut();
        QWTaskListView& shown = where == std::string("plan") ? *plan().floatLayout()->taskList() : list();
        ASSERT_EQ(shown.activeDate(), std::optional<std::string>(day));
        ASSERT_EQ(shown.taskViews().size(), 11u);
        auto* window = shown.window();
        const auto& top = *shown.taskViews()[0];
        const double rowHeight = top.bounds().height();
        // Two rows down: "T2" at the top of the list.
        window->sendEvent(Event::scroll(top.convertPointToView({ 300, rowHeight - 5 }, nullptr), 0, -2 * rowHeight));
        const auto& circle = *shown.taskViews()[5]->statusButton();
        const qw::platform::Point spot = circle.convertPointToView({ circle.bounds().midX(), circle.bounds().midY() }, nullptr);
        auto clickSpot = [&] {
            window->sendEvent(Event::mouse(Event::Type::LeftMouseDown, spot));
            window->sendEvent(Event::mouse(Event::Type::LeftMouseUp, spot));
            layOut();
        };
        std::vector<std::string> expected;
        for (int i : { 0, 1, 2, 3, 4, 6, 7, 8, 9, 10 })
            expected.push_back("T" + std::to_string(i) + ":" + std::to_string(expected.size()) + ":not-done");
        expected.push_back("T5:10:done");
        clickSpot();
        EXPECT_EQ(dayRows(day), expected);
        expected.erase(expected.begin() + 5);
        for (std::size_t i = 5; i < 9; ++i)
            expected[i] = "T" + std::to_string(i + 2) + ":" + std::to_string(i) + ":not-done";
        expected[9] = "T5:9:done";
        expected.push_back("T6:10:done");
        clickSpot();
        EXPECT_EQ(dayRows(day), expected) << "the second click did not tick the task that moved up under it";
    }
}
