#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/day/Op.h"
#include "app/screens/PlanningFixture.h"
#include "app/screens/home/HomeLayout.h"
#include "app/screens/plan/PlanLayout.h"
#include "app/screens/plan/QWTaskListLayoutView.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "app/screens/tasklist/QWTaskRowView.h"
#include "app/controls/QWButton.h"
#include "app/shell/CommandKeys.h"
#include "app/shell/FloatController.h"
#include "app/shell/MenuBarIconController.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/sqlite/Database.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/TextView.h"

using namespace qw::testing;
using qw::platform::Rect;
using qw::runtime::Value;

namespace {

const char* tomorrow = "2026-12-14";
const char* yesterday = "2026-12-12";

class PlanScreenTest : public PlanningFixture {
protected:
    PlanScreenTest() { configureAnalytics(); }
    void openPlan(Value options = Value(false))
    {
        if (!started_) {
            start();
            started_ = true;
        }
        panel().switchPanelView("plan", options);
        loop_.advance(std::chrono::milliseconds(10));
        layOut();
    }
    Value day(const char* word) { return Value::dictionary({ { Value::symbol("day"), Value(word) } }); }
    std::vector<std::string> rows(const std::string& day)
    {
        return column_of("SELECT task || '|' || coalesce(detail, '-') || '|' || coalesce(why, '-') || ':' || ordr FROM tasks WHERE day = '"
            + day + "' ORDER BY ordr");
    }
    std::vector<std::string> fields()
    {
        return { plan().field("task_inp")->field()->stringValue(), plan().field("clarify_inp")->field()->stringValue(),
            plan().field("why_inp")->field()->stringValue() };
    }
    std::size_t addedEvents()
    {
        std::size_t n = 0;
        for (const Value& event : op().events().asList())
            n += event.asDictionary().fetch("name") == Value("Task added");
        return n;
    }
    qw::app::QWTaskListView& floatList() { return *plan().floatLayout()->taskList(); }
    bool started_ = false;
};

} // namespace

TEST_F(PlanScreenTest, TheFormSitsWhereTheFramesPutItAndTheHintBoxListsThePlannedDay)
{
    addTask(today, "Existing");
    openPlan(day("today"));
    EXPECT_EQ(panel().view()->frame().height(), 290);
    EXPECT_EQ(plan().titleText(), "Plan for Today");
    auto screen = onScreen(*plan().view());
    auto at = [&](const char* id) {
        Rect r = onScreen(*plan().layout()->get(Value::symbol(id)).pointerAs<qw::platform::View>());
        return Rect { r.minX() - screen.minX(), r.minY() - screen.minY(), r.width(), r.height() };
    };
    EXPECT_EQ(at("title").origin, (qw::platform::Point { 20, 18 }));
    EXPECT_EQ(at("task_inp"), (Rect { 20, 70, 550, 40 }));
    EXPECT_EQ(at("clarify_inp"), (Rect { 20, 117, 550, 40 }));
    EXPECT_EQ(at("why_inp"), (Rect { 20, 164, 550, 40 }));
    EXPECT_EQ(plan().field("task_inp")->field()->placeholderString(), "What\u2019s an important task you\u2019ll accomplish today?");
    // The hint box: the panel's width, under it, 45 + the list's height.
    ASSERT_TRUE(plan().taskFloat().isObject());
    auto box = plan().taskFloat().pointerAs<qw::platform::View>();
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(floatList().activeDate(), std::optional<std::string>(today));
    ASSERT_EQ(floatList().taskViews().size(), 1u);
    auto& row = *floatList().taskViews()[0];
    EXPECT_EQ(row.frame().size, (qw::platform::Size { 590, 40 }));
    ASSERT_TRUE(row.editButton() && row.deleteButton());
    EXPECT_EQ(row.editButton()->frame().minX(), 445);
    EXPECT_EQ(row.editButton()->frame().maxX(), 505);
    EXPECT_EQ(row.deleteButton()->frame().minX(), 510);
    EXPECT_EQ(row.deleteButton()->frame().maxX(), 570);
    // Centred under the panel: given 45 + 40, the shell is 9 higher and its inner box 2,
    // and placed 20 below the panel by the inner box, the shell's top is 13 below it.
    const Rect shell = onScreen(*box);
    const Rect inner = onScreen(*plan().taskFloat().send(qw::runtime::Symbol("box")).pointerAs<qw::platform::View>());
    const Rect panelFrame = onScreen(*panel().view());
    EXPECT_EQ(shell.minY(), panelFrame.maxY() + 13);
    EXPECT_EQ(shell.midX(), panelFrame.midX());
    EXPECT_EQ(shell.size, (qw::platform::Size { 600, 85 + 9 }));
    EXPECT_EQ(inner.height(), 85 + 2);
}

TEST_F(PlanScreenTest, ReturnStoresEachTaskAfterTheOpenOnesAndEscapeGoesHome)
{
    auto a = addTask(today, "A");
    addTask(today, "B");
    addTask(today, "C", "done");
    openPlan(day("today"));
    typeInto("task_inp", "N");
    typeInto("clarify_inp", "start");
    typeInto("why_inp", "matters\r");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "A|-|-:0", "B|-|-:1", "N|start|matters:2", "C|-|-:3" }));
    EXPECT_EQ(fields(), (std::vector<std::string> { "", "", "" }));
    EXPECT_EQ(addedEvents(), 1u);
    // Editing A and saving it moves it after the other open tasks (B, A, C): all three
    // fields show A's own texts, empty where it has none.
    typeInto("why_inp", "stale");
    plan().editTask(a);
    EXPECT_EQ(fields(), (std::vector<std::string> { "A", "", "" }));
    EXPECT_EQ(plan().titleText(), "Editing Your Task");
    typeInto("clarify_inp", "first");
    plan().save_task_action();
    EXPECT_EQ(rows(today), (std::vector<std::string> { "B|-|-:0", "N|start|matters:1", "A|first|-:2", "C|-|-:3" }));
    EXPECT_EQ(plan().titleText(), "Plan for Today");
    // An empty task stores nothing and clears nothing.
    typeInto("clarify_inp", "x");
    typeInto("why_inp", "y");
    plan().save_task_action();
    EXPECT_EQ(fields(), (std::vector<std::string> { "", "x", "y" }));
    EXPECT_EQ(addedEvents(), 2u);
    // Blanks are stored as typed; Escape stores and goes home with the form cleared.
    typeInto("task_inp", "   ");
    pressEscape();
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "home");
    EXPECT_EQ(rows(today).size(), 5u);
    EXPECT_EQ(rows(today)[3], "   |x|y:3");
    openPlan(day("today"));
    EXPECT_EQ(fields(), (std::vector<std::string> { "", "", "" }));
    pressEscape();
    loop_.run_until_idle();
    EXPECT_EQ(rows(today).size(), 5u);
    EXPECT_EQ(addedEvents(), 3u);
}

// Return or "Save Task" without a task stores nothing and clears nothing: the caret goes
// to the task field, and what is typed there next completes the task.
TEST_F(PlanScreenTest, ASaveWithoutATaskKeepsWhatWasTypedAndPutsTheCaretInTheTaskField)
{
    using qw::platform::Event;
    auto a = addTask(today, "A", "not-done", Value("old actions"));
    openPlan(day("today"));
    auto* window = panel().view()->window();
    const auto focused = [&](const char* id) { return window->firstResponder() == plan().field(id)->field().get(); };
    typeInto("clarify_inp", "open the file");
    typeInto("why_inp", "it is due\r");
    EXPECT_EQ(fields(), (std::vector<std::string> { "", "open the file", "it is due" }));
    EXPECT_TRUE(focused("task_inp"));
    plan().field("clarify_inp")->field()->focus();
    click(*footerButton(*plan().layout(), "Save Task"));
    EXPECT_EQ(fields(), (std::vector<std::string> { "", "open the file", "it is due" }));
    EXPECT_TRUE(focused("task_inp"));
    EXPECT_EQ(rows(today), (std::vector<std::string> { "A|old actions|-:0" }));
    EXPECT_EQ(addedEvents(), 0u);
    type("Read the contract\r");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "A|old actions|-:0", "Read the contract|open the file|it is due:1" }));
    EXPECT_EQ(fields(), (std::vector<std::string> { "", "", "" }));

    // An edit whose task text was rubbed out stays the edit, with its title.
    plan().editTask(a);
    plan().field("task_inp")->field()->focus();
    window->sendEvent(Event::key(Event::Type::KeyDown, "\x7f", "\x7f", qw::platform::KeyCode::Delete));
    window->sendEvent(Event::key(Event::Type::KeyUp, "\x7f", "\x7f", qw::platform::KeyCode::Delete));
    typeInto("why_inp", "first of all\r");
    EXPECT_EQ(fields(), (std::vector<std::string> { "", "old actions", "first of all" }));
    EXPECT_EQ(plan().titleText(), "Editing Your Task");
    EXPECT_TRUE(focused("task_inp"));
    type("B\r");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "Read the contract|open the file|it is due:0", "B|old actions|first of all:1" }));
    EXPECT_EQ(addedEvents(), 2u);

    // Escape without a task still leaves for home, storing nothing.
    typeInto("why_inp", "kept");
    pressEscape();
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "home");
    EXPECT_EQ(rows(today).size(), 2u);
}

// Quitting loses a task whose save the store refused while it waits in the form: the quit
// question says so, by either way of asking, and says nothing of it once it is stored.
TEST_F(PlanScreenTest, TheQuitQuestionSaysWhenATaskThatCouldNotBeSavedWaitsInTheForm)
{
    using qw::platform::Application;
    using qw::platform::Event;
    openPlan(day("today"));
    bool terminated = false;
    Application::shared().setTerminateHandler([&] { terminated = true; });
    qw::app::CommandKeys::install(Application::shared());
    const std::string usual = "\nYou normally shouldn't need to quit Quindleway. You can hide it by hitting Super + Escape.\n\n";
    const std::string lost = "\nA task you typed could not be saved and will be lost.\n" + usual;
    const auto ctrlQ = [&] {
        alerts_->answer(1);
        Application::shared().sendEvent(Event::key(Event::Type::KeyDown, "q", "q", 12, Event::Command));
        return alerts_->shown().empty() ? std::string() : alerts_->shown().back().informativeText;
    };
    const auto statusMenuQuit = [&] {
        alerts_->answer(1);
        menu_bar_->menu()->items()[2]->perform();
        return alerts_->shown().back().informativeText;
    };

    typeInto("task_inp", "Typed");
    EXPECT_EQ(ctrlQ(), "\nA task you typed has not been saved and will be lost.\n" + usual) << "nothing was refused";
    adapter_->db().exec("CREATE TRIGGER refuse BEFORE INSERT ON tasks BEGIN SELECT RAISE(ABORT, 'no'); END");
    type("\r");
    EXPECT_EQ(ctrlQ(), lost);
    pressEscape();
    pressEscape();
    loop_.run_until_idle();
    ASSERT_EQ(panel().activeViewName(), "home");
    EXPECT_EQ(ctrlQ(), lost);
    EXPECT_EQ(statusMenuQuit(), lost);
    EXPECT_FALSE(terminated);
    adapter_->db().exec("DROP TRIGGER refuse");
    openPlan(day("today"));
    EXPECT_EQ(statusMenuQuit(), lost);
    type("\r");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "Typed|-|-:0" }));
    EXPECT_EQ(ctrlQ(), usual);
    EXPECT_EQ(statusMenuQuit(), usual);
}

// A task typed and never saved, or changes typed to an edit, are lost by quitting: the
// question says so by either way of asking, on the plan screen, on another screen and while
// the overlay is hidden; it says nothing of a form without a task or of an edit as stored.
TEST_F(PlanScreenTest, TheQuitQuestionSaysWhenATypedTaskOrAChangedEditWouldBeLost)
{
    using qw::platform::Application;
    using qw::platform::Event;
    openPlan(day("today"));
    Application::shared().setTerminateHandler([] { ADD_FAILURE() << "the program quit"; });
    qw::app::CommandKeys::install(Application::shared());
    const std::string usual = "\nYou normally shouldn't need to quit Quindleway. You can hide it by hitting Super + Escape.\n\n";
    const std::string typed = "\nA task you typed has not been saved and will be lost.\n" + usual;
    const std::string changes = "\nChanges you typed to a task have not been saved and will be lost.\n" + usual;
    // Ctrl+Q's question, then the status menu's: both the same, answered "Cancel".
    const auto question = [&] { return askToQuitBothWays(); };
    const auto hide = [&] {
        controller_->deactivateQuin();
        loop_.advance(std::chrono::milliseconds(500));
    };
    const auto show = [&] {
        controller_->activateQuin();
        layOut();
    };

    EXPECT_EQ(question(), usual);
    typeInto("clarify_inp", "open the tap");
    EXPECT_EQ(question(), usual) << "no task: Return would store nothing";
    typeInto("task_inp", "Water the plants");
    EXPECT_EQ(question(), typed);
    hide();
    EXPECT_EQ(question(), typed) << "hidden";
    show();
    panel().switchPanelView("home");
    layOut();
    EXPECT_EQ(question(), typed) << "on home";
    openPlan(day("today"));
    type("\r");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "Water the plants|open the tap|-:0" }));
    EXPECT_EQ(question(), usual) << "stored";

    // An edit: nothing while it holds the stored texts, changes once typed, wherever the
    // person is; nothing again once they are stored, or when its task is rubbed out.
    layOut();
    click(*floatList().taskViews()[0]->editButton());
    ASSERT_EQ(plan().titleText(), "Editing Your Task");
    EXPECT_EQ(question(), usual) << "an edit as stored";
    typeInto("why_inp", "they are dry");
    EXPECT_EQ(question(), changes);
    panel().switchPanelView("home");
    layOut();
    hide();
    EXPECT_EQ(question(), changes) << "on home, hidden";
    show();
    openPlan(day("today"));
    pressEscape();
    loop_.run_until_idle();
    EXPECT_EQ(rows(today), (std::vector<std::string> { "Water the plants|open the tap|they are dry:0" }));
    EXPECT_EQ(question(), usual) << "stored";
    openPlan(day("today"));
    click(*floatList().taskViews()[0]->editButton());
    ASSERT_EQ(plan().titleText(), "Editing Your Task");
    auto task = plan().field("task_inp")->field();
    task->focus();
    task->selectAll();
    panel().view()->window()->sendEvent(Event::key(Event::Type::KeyDown, "\x7f", "\x7f", qw::platform::KeyCode::Delete));
    EXPECT_EQ(question(), usual) << "an edit with its task rubbed out";
}

TEST_F(PlanScreenTest, AnEscapeReleaseWhosePressWentElsewhereKeepsTheForm)
{
    using qw::platform::Event;
    openPlan(day("today"));
    typeInto("task_inp", "half typed");
    auto* window = panel().view()->window();
    ASSERT_TRUE(window->isKeyWindow());
    const auto escape = [](Event::Type type) { qw::platform::Application::shared().sendEvent(Event::key(type, "\x1b", "\x1b", 53)); };
    // The hot key hid the overlay, or Escape answered the quit question: only the
    // release reaches the overlay, and the half-typed task stays in the form.
    escape(Event::Type::KeyUp);
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "plan");
    EXPECT_TRUE(rows(today).empty());
    EXPECT_EQ(fields()[0], "half typed");
    // A press that left with the focus is forgotten: its later release does nothing.
    escape(Event::Type::KeyDown);
    window->keyboardLeft();
    escape(Event::Type::KeyUp);
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "plan");
    EXPECT_TRUE(rows(today).empty());
    // Escape pressed and released on the overlay is "Done Adding Tasks".
    pressEscape();
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "home");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "half typed|-|-:0" }));
}

TEST_F(PlanScreenTest, TomorrowShowsTodayAsThePastAndTakesATaskOverAsANewOne)
{
    addTask(today, "Earlier", "not-done", Value("act"), Value("why"));
    auto edited = addTask(tomorrow, "Planned");
    qw::app::Task::model().where({ Value::dictionary({ { sym("day"), tomorrow } }) }).each([](const Value& t) {
        t.as<qw::model::Record>().delete_record();
    });
    openPlan(day("tomorrow"));
    EXPECT_EQ(plan().day(), tomorrow);
    EXPECT_EQ(plan().titleText(), "Plan for Tomorrow");
    EXPECT_EQ(floatList().activeDate(), std::optional<std::string>(today));
    auto title = plan().floatLayout()->get(Value::symbol("title")).pointerAs<qw::platform::TextView>();
    EXPECT_EQ(title->string(), "What You've Done Today");
    auto& row = *floatList().taskViews()[0];
    ASSERT_TRUE(row.addButton());
    EXPECT_EQ(row.addButton()->frame().minX(), 480);
    EXPECT_EQ(row.addButton()->frame().maxX(), 570);
    click(*row.addButton());
    EXPECT_EQ(fields(), (std::vector<std::string> { "Earlier", "act", "why" }));
    plan().save_task_action();
    EXPECT_EQ(rows(tomorrow), (std::vector<std::string> { "Earlier|act|why:0" }));
    // Once tomorrow has a task, the box shows tomorrow with its own buttons.
    EXPECT_EQ(floatList().activeDate(), std::optional<std::string>(tomorrow));
    EXPECT_EQ(title->string(), "What You'll Do Tomorrow");
    (void)edited;
}

TEST_F(PlanScreenTest, ClickingTheListsButtonsLeavesTheKeyboardInTheForm)
{
    addTask(yesterday, "Earlier", "not-done", Value("act"));
    openPlan(day("today"));
    auto* window = panel().view()->window();
    const auto focused = [&](const char* id) { return window->firstResponder() == plan().field(id)->field().get(); };
    // "Add Again" on the day before's row: the typed task is stored first, the empty why
    // field takes the keyboard, and what is typed next is stored with Return.
    typeInto("task_inp", "x");
    click(*floatList().taskViews()[0]->addButton());
    layOut();
    EXPECT_TRUE(focused("why_inp"));
    type("because\r");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "x|-|-:0", "Earlier|act|because:1" }));
    // "Edit" keeps the field that had the keyboard, and Delete too.
    typeInto("clarify_inp", "half");
    click(*floatList().taskViews()[1]->editButton());
    layOut();
    EXPECT_TRUE(focused("clarify_inp"));
    EXPECT_EQ(fields(), (std::vector<std::string> { "Earlier", "act", "because" }));
    type(" more\r");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "x|-|-:0", "Earlier|act more|because:1" }));
    addTask(today, "Gone");
    plan().updateTaskList();
    layOut();
    typeInto("why_inp", "w");
    click(*floatList().taskViews()[2]->deleteButton());
    layOut();
    EXPECT_TRUE(focused("why_inp"));
    // With the keyboard nowhere in the form, a click on "Edit" gives it to the task field.
    window->makeFirstResponder(nullptr);
    click(*floatList().taskViews()[1]->editButton());
    layOut();
    EXPECT_TRUE(focused("task_inp"));
    type("!\r");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "x|-|-:0", "Earlier!|act more|because:1" }));
}

TEST_F(PlanScreenTest, ADeletedTaskOpenInTheFormIsStoredAnew)
{
    auto a = addTask(today, "A");
    addTask(today, "B");
    openPlan(day("today"));
    plan().editTask(a);
    // Delete A from its row while it is open in the form: the form holds a new task.
    click(*floatList().taskViews()[0]->deleteButton());
    EXPECT_EQ(rows(today), (std::vector<std::string> { "B|-|-:0" }));
    EXPECT_EQ(plan().titleText(), "Plan for Today");
    EXPECT_EQ(fields()[0], "A");
    plan().save_task_action();
    EXPECT_EQ(rows(today), (std::vector<std::string> { "B|-|-:0", "A|-|-:1" }));
}

// The overlay hidden and shown again, or another screen in between, does not turn an edit
// into a second task: it stays an edit of the same stored task until it is saved or that
// task is deleted.
TEST_F(PlanScreenTest, AnEditLastsThroughShowsAndSwitchesUntilItIsSavedOrItsTaskDeleted)
{
    auto milk = addTask(today, "Buy milk");
    auto call = addTask(today, "Call mum");
    openPlan(day("today"));
    const auto editingTitle = [&] { return plan().titleText() == "Editing Your Task"; };
    const auto hideAndShow = [&] {
        controller_->deactivateQuin();
        loop_.advance(std::chrono::milliseconds(500));
        controller_->activateQuin();
        layOut();
        ASSERT_EQ(panel().activeViewName(), "plan");
    };

    plan().editTask(milk);
    hideAndShow();
    EXPECT_TRUE(editingTitle()) << plan().titleText();
    EXPECT_EQ(fields(), (std::vector<std::string> { "Buy milk", "", "" }));
    typeInto("task_inp", " and eggs");
    hideAndShow();
    EXPECT_TRUE(editingTitle()) << plan().titleText();
    type("\r");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "Call mum|-|-:0", "Buy milk and eggs|-|-:1" }));
    EXPECT_EQ(plan().titleText(), "Plan for Today");
    EXPECT_EQ(addedEvents(), 1u);

    // Home in between, where the task is ticked off; then tomorrow's plan: the edit goes
    // on under a title naming its day, and its save keeps the tick and the task's own day.
    plan().editTask(call);
    typeInto("why_inp", "birthday");
    panel().switchPanelView("home");
    layOut();
    ASSERT_TRUE(qw::app::Task(qw::app::Task::model().find_by_id(call.id())).markComplete());
    openPlan(day("tomorrow"));
    EXPECT_EQ(plan().titleText(), "Editing Today's Task");
    EXPECT_EQ(fields(), (std::vector<std::string> { "Call mum", "", "birthday" }));
    typeInto("task_inp", "!\r");
    EXPECT_EQ(dayRows(today), (std::vector<std::string> { "Buy milk and eggs:0:not-done", "Call mum!:1:done" }));
    EXPECT_EQ(column_of("SELECT why FROM tasks WHERE task = 'Call mum!'"), (std::vector<std::string> { "birthday" }));
    EXPECT_TRUE(rows(tomorrow).empty());

    // Deleted on home while it waited in the form: what is typed is a new task of the day
    // planned.
    openPlan(day("today"));
    plan().editTask(qw::app::Task(qw::app::Task::model().find_by_id(milk.id())));
    panel().switchPanelView("home");
    ASSERT_TRUE(qw::app::Task(qw::app::Task::model().find_by_id(milk.id())).remove());
    openPlan(day("today"));
    EXPECT_EQ(plan().titleText(), "Plan for Today");
    typeInto("task_inp", " too\r");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "Buy milk and eggs too|-|-:0", "Call mum!|-|birthday:1" }));
}

// Every way out of an edit of "Read chapter 3" and what the next Return stores, the task
// field's text replaced by "Pay the rent": while the edit's task stands in the form it goes
// on under a title that says so (naming the task's day on another day's plan), and Return
// changes the stored task; left with its task field empty, or with its task deleted, it
// ends, and Return stores a new task of the day planned.
TEST_F(PlanScreenTest, EveryWayOutOfAnEditShowsWhatTheNextReturnStores)
{
    using qw::platform::Event;
    using Rows = std::vector<std::string>;
    const auto rubOut = [&] {
        auto f = plan().field("task_inp")->field();
        f->focus();
        f->selectAll();
        panel().view()->window()->sendEvent(Event::key(Event::Type::KeyDown, "\x7f", "\x7f", qw::platform::KeyCode::Delete));
        ASSERT_EQ(fields()[0], "");
    };
    const auto hideAndShow = [&] {
        controller_->deactivateQuin();
        loop_.advance(std::chrono::milliseconds(500));
        controller_->activateQuin();
        layOut();
        ASSERT_EQ(panel().activeViewName(), "plan");
    };
    const auto home = [&] {
        panel().switchPanelView("home");
        layOut();
    };
    Value readId;
    const Rows unchanged { "Read chapter 3|pages 40 to 60|-:0", "Call mum|-|-:1", "Pay the rent|-|-:2" };
    const Rows changed { "Call mum|-|-:0", "Pay the rent|pages 40 to 60|-:1" };
    const std::vector<std::string> editForm { "Read chapter 3", "pages 40 to 60", "" };
    const std::vector<std::string> freshForm { "", "", "" };
    struct Case {
        const char* way;
        std::function<void()> leave;
        const char* back; // the plan reopened for this day, or nullptr: the plan is shown
        const char* title;
        std::vector<std::string> form;
        Rows today;
        Rows tomorrow;
    };
    const Case cases[] = {
        { "Escape, the task rubbed out", [&] { rubOut(); pressEscape(); }, "today", "Plan for Today", freshForm, unchanged, {} },
        { "Escape with the text", [&] { typeInto("why_inp", "exam"); pressEscape(); }, "today", "Plan for Today", freshForm,
            { "Call mum|-|-:0", "Read chapter 3|pages 40 to 60|exam:1", "Pay the rent|-|-:2" }, {} },
        { "hidden, the task rubbed out", [&] { rubOut(); hideAndShow(); }, nullptr, "Plan for Today", freshForm, unchanged, {} },
        { "hidden with the text", hideAndShow, nullptr, "Editing Your Task", editForm, changed, {} },
        { "Today, the task rubbed out", [&] { rubOut(); home(); }, "today", "Plan for Today", freshForm, unchanged, {} },
        { "Today with the text", home, "today", "Editing Your Task", editForm, changed, {} },
        { "Plan Tomorrow, the task rubbed out", rubOut, "tomorrow", "Plan for Tomorrow", freshForm,
            { "Read chapter 3|pages 40 to 60|-:0", "Call mum|-|-:1" }, { "Pay the rent|-|-:0" } },
        { "Plan Tomorrow with the text", [] {}, "tomorrow", "Editing Today's Task", editForm, changed, {} },
        { "deleted on home", [&] { home(); ASSERT_TRUE(qw::app::Task(qw::app::Task::model().find_by_id(readId)).remove()); },
            "today", "Plan for Today", editForm, changed, {} },
        { "deleted on the plan's list", [&] { click(*floatList().taskViews()[0]->deleteButton()); }, nullptr, "Plan for Today",
            editForm, changed, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        adapter_->db().exec("DELETE FROM tasks");
        readId = addTask(today, "Read chapter 3", "not-done", Value("pages 40 to 60")).id();
        addTask(today, "Call mum");
        openPlan(day("today"));
        plan().resetForm();
        plan().updateTaskList();
        layOut();
        click(*floatList().taskViews()[0]->editButton());
        ASSERT_EQ(plan().titleText(), "Editing Your Task");
        c.leave();
        if (c.back)
            openPlan(day(c.back));
        EXPECT_EQ(plan().titleText(), c.title);
        EXPECT_EQ(fields(), c.form);
        auto task = plan().field("task_inp")->field();
        task->focus();
        task->selectAll();
        type("Pay the rent\r");
        EXPECT_EQ(rows(today), c.today);
        EXPECT_EQ(rows(tomorrow), c.tomorrow);
        EXPECT_EQ(plan().titleText(), c.back ? std::string("Plan for ") + (c.back == std::string("today") ? "Today" : "Tomorrow") : "Plan for Today");
    }
}

TEST_F(PlanScreenTest, AFailedSaveKeepsTheFormAndQueuesNothing)
{
    openPlan(day("today"));
    for (const char* when : { "INSERT", "UPDATE" })
        adapter_->db().exec(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when + " ON tasks BEGIN SELECT RAISE(ABORT, 'full'); END");
    typeInto("task_inp", "Kept");
    plan().save_task_action();
    EXPECT_EQ(fields()[0], "Kept");
    EXPECT_EQ(plan().titleText(), "The task could not be saved: the store refused it. Return tries again.");
    EXPECT_EQ(addedEvents(), 0u);
    EXPECT_TRUE(rows(today).empty());
    EXPECT_TRUE(log_.contains("The task could not be saved"));
}

// Another program holds the database: the save gives up at once and the title line says
// why; the task stays in the form, Return tries again, and a way out is refused once.
TEST_F(PlanScreenTest, ATaskThatCannotBeStoredStaysInTheFormAndEscapeLeavesOnlyWhenPressedTwice)
{
    openPlan(day("today"));
    adapter_->set_busy_timeout(std::chrono::milliseconds(20));
    qw::model::Database other(adapter_->db_path());
    other.exec("BEGIN EXCLUSIVE;");
    typeInto("task_inp", "T1\r");
    EXPECT_EQ(fields()[0], "T1");
    EXPECT_EQ(plan().titleText(), "The task could not be saved: the database is in use by another program. Return tries again.");
    // The next keys do not run on into a new task unseen, and Escape stays the first time.
    pressEscape();
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "plan");
    EXPECT_EQ(plan().titleText(),
        "The task could not be saved: the database is in use by another program. Escape again leaves it unsaved in the form.");
    other.exec("ROLLBACK;");
    type("\r");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "T1|-|-:0" }));
    EXPECT_EQ(plan().titleText(), "Plan for Today");
    EXPECT_EQ(fields()[0], "");
    EXPECT_EQ(addedEvents(), 1u);

    // The store refuses tasks: typing after a refused Escape asks again; a second Escape
    // leaves with the task still in the form, and the next visit stores it with Return.
    adapter_->db().exec("CREATE TRIGGER refuse BEFORE INSERT ON tasks BEGIN SELECT RAISE(ABORT, 'no'); END");
    typeInto("task_inp", "T2");
    plan().done_adding_tasks_action();
    EXPECT_EQ(plan().titleText(), "The task could not be saved: the store refused it. Escape again leaves it unsaved in the form.");
    type("!");
    plan().done_adding_tasks_action();
    EXPECT_EQ(panel().activeViewName(), "plan");
    pressEscape();
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "home") << plan().titleText();
    EXPECT_EQ(home().layout()->get(Value::symbol("title")).pointerAs<qw::platform::TextView>()->string(),
        "\"T2!\" could not be saved; it waits in the plan form.");
    adapter_->db().exec("DROP TRIGGER refuse");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "T1|-|-:0" }));
    openPlan(day("today"));
    EXPECT_EQ(plan().titleText(), "Plan for Today");
    EXPECT_EQ(fields()[0], "T2!");
    type("\r");
    EXPECT_EQ(rows(today), (std::vector<std::string> { "T1|-|-:0", "T2!|-|-:1" }));
}

TEST_F(PlanScreenTest, WithoutADayThePlanFollowsTheDayEndAndTheSidebarReturnsToToday)
{
    set_local_time(2026, 12, 13, 21, 0);
    openPlan();
    EXPECT_EQ(plan().day(), today);
    set_local_time(2026, 12, 13, 21, 0, 1);
    openPlan();
    EXPECT_EQ(plan().day(), tomorrow);
    set_local_time(2026, 12, 13, 10);
    openPlan(day("tomorrow"));
    EXPECT_EQ(plan().day(), tomorrow);
    openPlan(day("someday"));
    EXPECT_EQ(plan().day(), tomorrow);
    // Back from the sidebar comes without options: today again before the day end.
    panel().closeSidebar();
    panel().switchPanelView("plan");
    EXPECT_EQ(plan().day(), today);
    (void)yesterday;
}

TEST_F(PlanScreenTest, AFloatingListLeftBehindIsFreedWithItsRowsAndPicker)
{
    addTask(today, "A");
    addTask(today, "B");
    openPlan();
    ASSERT_EQ(floatList().taskViews().size(), 2u);
    std::weak_ptr<qw::app::QWTaskListView> list = plan().floatLayout()->taskList();
    std::weak_ptr<qw::platform::View> row = floatList().taskViews()[0];
    auto picker = std::weak_ptr(plan().floatLayout()->picker());
    panel().switchPanelView("home");
    layOut();
    openPlan();
    EXPECT_TRUE(list.expired());
    EXPECT_TRUE(row.expired());
    EXPECT_TRUE(picker.expired());
    EXPECT_EQ(floatList().taskViews().size(), 2u);
}

// A row's "Edit" or "Add Again" puts other content into the form: what is typed there
// first goes where Escape puts it (an edit's changes or a typed task stored, an edit with
// its task rubbed out or actions without a task storing nothing), then the row's task comes
// in. While the store refuses, the title says so, the form stays as typed and the row's task
// stays out; the same press once the store takes it goes on as above.
TEST_F(PlanScreenTest, ARowsEditOrAddAgainFirstKeepsWhatIsTypedAsEscapeWould)
{
    using qw::platform::Event;
    using Rows = std::vector<std::string>;
    const auto stored = [&] {
        return column_of("SELECT CASE day WHEN '" + std::string(yesterday) + "' THEN 'yesterday ' WHEN '" + today + "' THEN 'today ' WHEN '"
            + tomorrow + "' THEN 'tomorrow ' ELSE day || ' ' END || task || '|' || coalesce(detail, '-') || '|' || coalesce(why, '-') || ':' || ordr"
            " FROM tasks ORDER BY day, ordr");
    };
    // The button of the hint box's row of that task.
    const auto button = [&](const std::string& text, bool edits) -> std::shared_ptr<qw::app::QWButton> {
        layOut();
        for (const auto& r : floatList().taskViews())
            if (r->taskName()->string() == text && (edits ? r->editButton() : r->addButton()))
                return edits ? r->editButton() : r->addButton();
        ADD_FAILURE() << "no row " << text << " with " << (edits ? "Edit" : "Add Again");
        return nullptr;
    };
    const auto press = [&](const char* text, bool edits) {
        return [&, text, edits] {
            if (auto b = button(text, edits))
                click(*b);
            layOut();
        };
    };
    const auto edit = [&](const char* text) { return press(text, true); };
    const auto addAgain = [&](const char* text) { return press(text, false); };
    const auto bothDays = [&] {
        addTask(today, "Fix the login bug");
        addTask(today, "Call the bank");
        addTask(tomorrow, "Book the train");
        addTask(tomorrow, "Pack the bag");
    };
    const auto todayOnly = [&] {
        addTask(today, "Fix the login bug");
        addTask(today, "Call the bank");
    };
    const auto typeNew = [&] {
        typeInto("task_inp", "Buy stamps");
        typeInto("clarify_inp", "at the post office");
    };
    // Edit on a row of the plan of `on`, its task field's text ending in `more`.
    const auto editAndType = [&](const char* on, const char* text, const char* more) {
        openPlan(day(on));
        edit(text)();
        ASSERT_EQ(plan().titleText(), "Editing Your Task");
        typeInto("task_inp", more);
    };
    const auto rubOut = [&] {
        auto f = plan().field("task_inp")->field();
        f->focus();
        f->selectAll();
        panel().view()->window()->sendEvent(Event::key(Event::Type::KeyDown, "\x7f", "\x7f", qw::platform::KeyCode::Delete));
    };
    const Rows bothAsStored { "today Fix the login bug|-|-:0", "today Call the bank|-|-:1", "tomorrow Book the train|-|-:0",
        "tomorrow Pack the bag|-|-:1" };
    const Rows todayAsStored { "today Fix the login bug|-|-:0", "today Call the bank|-|-:1" };
    struct Case {
        const char* way;
        std::function<void()> setup; // stores the tasks, opens the plan, fills the form
        std::function<void()> press;
        bool stores; // what is typed is stored by the press
        Rows after;
        std::vector<std::string> form;
        const char* title;
        const char* next; // typed next into the task field, ending in Return
        Rows afterNext;
    };
    const Case cases[] = {
        { "today's plan, an edit, another row's Edit", [&] { bothDays(); editAndType("today", "Fix the login bug", " today"); },
            edit("Call the bank"), true,
            { "today Call the bank|-|-:0", "today Fix the login bug today|-|-:1", "tomorrow Book the train|-|-:0", "tomorrow Pack the bag|-|-:1" },
            { "Call the bank", "", "" }, "Editing Your Task", "!\r",
            { "today Fix the login bug today|-|-:0", "today Call the bank!|-|-:1", "tomorrow Book the train|-|-:0", "tomorrow Pack the bag|-|-:1" } },
        { "today's plan, a typed task, a row's Edit", [&] { bothDays(); openPlan(day("today")); typeNew(); }, edit("Call the bank"), true,
            { "today Fix the login bug|-|-:0", "today Call the bank|-|-:1", "today Buy stamps|at the post office|-:2", "tomorrow Book the train|-|-:0",
                "tomorrow Pack the bag|-|-:1" },
            { "Call the bank", "", "" }, "Editing Your Task", "!\r",
            { "today Fix the login bug|-|-:0", "today Buy stamps|at the post office|-:1", "today Call the bank!|-|-:2", "tomorrow Book the train|-|-:0",
                "tomorrow Pack the bag|-|-:1" } },
        { "tomorrow's plan, an edit, another row's Edit", [&] { bothDays(); editAndType("tomorrow", "Book the train", " early"); },
            edit("Pack the bag"), true,
            { "today Fix the login bug|-|-:0", "today Call the bank|-|-:1", "tomorrow Pack the bag|-|-:0", "tomorrow Book the train early|-|-:1" },
            { "Pack the bag", "", "" }, "Editing Your Task", "!\r",
            { "today Fix the login bug|-|-:0", "today Call the bank|-|-:1", "tomorrow Book the train early|-|-:0", "tomorrow Pack the bag!|-|-:1" } },
        { "tomorrow's plan, a typed task, a row's Edit", [&] { bothDays(); openPlan(day("tomorrow")); typeNew(); }, edit("Pack the bag"), true,
            { "today Fix the login bug|-|-:0", "today Call the bank|-|-:1", "tomorrow Book the train|-|-:0", "tomorrow Pack the bag|-|-:1",
                "tomorrow Buy stamps|at the post office|-:2" },
            { "Pack the bag", "", "" }, "Editing Your Task", "!\r",
            { "today Fix the login bug|-|-:0", "today Call the bank|-|-:1", "tomorrow Book the train|-|-:0",
                "tomorrow Buy stamps|at the post office|-:1", "tomorrow Pack the bag!|-|-:2" } },
        { "tomorrow's plan, an edit of today's task, Add Again",
            [&] {
                todayOnly();
                editAndType("today", "Fix the login bug", " today");
                openPlan(day("tomorrow"));
                ASSERT_EQ(plan().titleText(), "Editing Today's Task");
            },
            addAgain("Call the bank"), true, { "today Call the bank|-|-:0", "today Fix the login bug today|-|-:1" }, { "Call the bank", "", "" },
            "Plan for Tomorrow", "\r", { "today Call the bank|-|-:0", "today Fix the login bug today|-|-:1", "tomorrow Call the bank|-|-:0" } },
        { "tomorrow's plan, a typed task, Add Again", [&] { todayOnly(); openPlan(day("tomorrow")); typeNew(); }, addAgain("Call the bank"), true,
            { "today Fix the login bug|-|-:0", "today Call the bank|-|-:1", "tomorrow Buy stamps|at the post office|-:0" }, { "Call the bank", "", "" },
            "Plan for Tomorrow", "\r",
            { "today Fix the login bug|-|-:0", "today Call the bank|-|-:1", "tomorrow Buy stamps|at the post office|-:0",
                "tomorrow Call the bank|-|-:1" } },
        { "today's plan, an edit of tomorrow's task, Add Again",
            [&] {
                addTask(yesterday, "Water the plants", "not-done", Value("the ferns"));
                addTask(tomorrow, "Book the train");
                editAndType("tomorrow", "Book the train", " early");
                openPlan(day("today"));
                ASSERT_EQ(plan().titleText(), "Editing Tomorrow's Task");
            },
            addAgain("Water the plants"), true, { "yesterday Water the plants|the ferns|-:0", "tomorrow Book the train early|-|-:0" },
            { "Water the plants", "the ferns", "" }, "Plan for Today", "\r",
            { "yesterday Water the plants|the ferns|-:0", "today Water the plants|the ferns|-:0", "tomorrow Book the train early|-|-:0" } },
        { "today's plan, a typed task, Add Again",
            [&] {
                addTask(yesterday, "Water the plants", "not-done", Value("the ferns"));
                openPlan(day("today"));
                typeNew();
            },
            addAgain("Water the plants"), true, { "yesterday Water the plants|the ferns|-:0", "today Buy stamps|at the post office|-:0" },
            { "Water the plants", "the ferns", "" }, "Plan for Today", "\r",
            { "yesterday Water the plants|the ferns|-:0", "today Buy stamps|at the post office|-:0", "today Water the plants|the ferns|-:1" } },
        { "tomorrow's plan, an edit of today's task, Add Again on that task",
            [&] {
                todayOnly();
                editAndType("today", "Fix the login bug", " today");
                openPlan(day("tomorrow"));
            },
            addAgain("Fix the login bug"), true, { "today Call the bank|-|-:0", "today Fix the login bug today|-|-:1" },
            { "Fix the login bug today", "", "" }, "Plan for Tomorrow", "\r",
            { "today Call the bank|-|-:0", "today Fix the login bug today|-|-:1", "tomorrow Fix the login bug today|-|-:0" } },
        // The edit goes on with what is typed: reading the stored task again would drop it.
        { "an edit, the same row's Edit again", [&] { bothDays(); editAndType("today", "Fix the login bug", " today"); },
            edit("Fix the login bug"), false, bothAsStored, { "Fix the login bug today", "", "" }, "Editing Your Task", "\r",
            { "today Call the bank|-|-:0", "today Fix the login bug today|-|-:1", "tomorrow Book the train|-|-:0", "tomorrow Pack the bag|-|-:1" } },
        { "an edit as stored, another row's Edit", [&] { todayOnly(); openPlan(day("today")); edit("Fix the login bug")(); }, edit("Call the bank"),
            false, todayAsStored, { "Call the bank", "", "" }, "Editing Your Task", "!\r",
            { "today Fix the login bug|-|-:0", "today Call the bank!|-|-:1" } },
        { "an edit with its task rubbed out, another row's Edit",
            [&] {
                todayOnly();
                editAndType("today", "Fix the login bug", " today");
                typeInto("why_inp", "urgent");
                rubOut();
            },
            edit("Call the bank"), false, todayAsStored, { "Call the bank", "", "" }, "Editing Your Task", "!\r",
            { "today Fix the login bug|-|-:0", "today Call the bank!|-|-:1" } },
        { "actions without a task, a row's Edit",
            [&] {
                todayOnly();
                openPlan(day("today"));
                typeInto("clarify_inp", "half");
            },
            edit("Call the bank"), false, todayAsStored, { "Call the bank", "", "" }, "Editing Your Task", "!\r",
            { "today Fix the login bug|-|-:0", "today Call the bank!|-|-:1" } },
    };
    const std::string refused = "The task could not be saved: the store refused it. Return tries again.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        adapter_->db().exec("DELETE FROM tasks");
        openPlan(day("today"));
        plan().resetForm();
        c.setup();
        if (c.stores) {
            const Rows before = stored();
            const std::vector<std::string> typed = fields();
            for (const char* when : { "INSERT", "UPDATE" })
                adapter_->db().exec(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when + " ON tasks BEGIN SELECT RAISE(ABORT, 'no'); END");
            c.press();
            EXPECT_EQ(stored(), before) << "refused";
            EXPECT_EQ(fields(), typed) << "refused";
            EXPECT_EQ(plan().titleText(), refused);
            adapter_->db().exec("DROP TRIGGER refuse_INSERT; DROP TRIGGER refuse_UPDATE;");
        }
        c.press();
        EXPECT_EQ(stored(), c.after);
        EXPECT_EQ(fields(), c.form);
        EXPECT_EQ(plan().titleText(), c.title);
        typeInto("task_inp", c.next);
        EXPECT_EQ(stored(), c.afterNext);
    }
}
