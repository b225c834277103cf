#include <string>
#include <vector>

#include "app/controls/QWNiceTextField.h"
#include "app/controls/QWTextField.h"
#include "app/screens/session/SessionFixture.h"
#include "lib/model/Record.h"
#include "platform/controls/PopUpButton.h"
#include "platform/controls/PopUpList.h"
#include "platform/controls/TextView.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "app/screens/tasklist/QWTaskRowView.h"
#include "app/controls/QWIconButton.h"

using namespace qw::testing;
using qw::platform::Rect;
using qw::runtime::Value;

namespace {

class StartWorkSessionTest : public SessionFixture {
protected:
    qw::platform::PopUpButton& popUp(const char* id) { return *startForm().popUp(id); }
    std::string heldTask()
    {
        const Value task = sessions().task();
        return task.isObject() ? qw::app::Task(task).task() + "#" + qw::app::Task(task).id().toText() : "none";
    }
    std::string storedSettings() { return column_of("SELECT val FROM key_vals WHERE key = 'work_sesh_settings'").at(0); }
    // Chooses an item of a pop-up as a click in its list does.
    void choose(const char* id, std::size_t index)
    {
        popUp(id).openList();
        popUp(id).closeList(index);
    }
};

} // namespace

TEST_F(StartWorkSessionTest, TheFormSitsWhereTheFramesPutItWithTheStoredSettings)
{
    auto task = addTask(today, "Write the report");
    start();
    openFor(task);
    EXPECT_EQ(panel().activeViewName(), "start-workSession");
    EXPECT_EQ(panel().getHeight(), 352);
    auto& layout = *startForm().layout();
    const struct {
        const char* id;
        Rect frame;
    } frames[] = {
        { "task", { 0, 70, 600, 74 } },
        { "duration", { 0, 144, 600, 74 } },
        { "extra", { 0, 222, 600, 74 } },
        { "duration_inp", { 25, 35, 50, 26 } },
        { "duration_inp_label", { 68, 35, 90, 26 } },
        { "task_inp", { 25, 18, 250, 55 } },
        { "block_inp", { 25, 18, 150, 55 } },
        { "notify_inp", { 205, 18, 150, 55 } },
        { "sound_inp", { 385, 18, 150, 55 } },
        { "notify_label", { 200, 8, 500, 20 } },
    };
    for (const auto& f : frames)
        EXPECT_EQ(inParent(*element(layout, f.id)), f.frame) << f.id;
    const struct {
        const char* id;
        const char* text;
    } labels[] = { { "title", "Start a Work Session" }, { "task_label", "What are you going to work on?" },
        { "duration_label", "How long will you focus on this?" }, { "block_label", "Block Distracting Sites" },
        { "notify_label", "Notify Before End" }, { "sound_label", "Sound at End" } };
    for (const auto& l : labels)
        EXPECT_EQ(layout.get(Value::symbol(l.id)).pointerAs<qw::platform::TextView>()->string(), l.text) << l.id;
    EXPECT_EQ(startForm().durationField()->field()->stringValue(), "25");
    EXPECT_EQ(popUp("task_inp").itemTitles(), (std::vector<std::string> { "Write the report" }));
    EXPECT_EQ(popUp("block_inp").itemTitles(), (std::vector<std::string> { "Yes", "No" }));
    EXPECT_EQ(popUp("notify_inp").itemTitles(), (std::vector<std::string> { "No", "5 Minutes Before", "10 Minutes Before" }));
    EXPECT_EQ(popUp("sound_inp").itemTitles(), (std::vector<std::string> { "None", "Ding", "Bowl", "Happy", "Epic" }));
    // The defaults: block Yes, notify 5, sound Ding.
    EXPECT_EQ(popUp("block_inp").indexOfSelectedItem(), 0u);
    EXPECT_EQ(popUp("notify_inp").indexOfSelectedItem(), 1u);
    EXPECT_EQ(popUp("sound_inp").indexOfSelectedItem(), 1u);
    // No control of the form has the focus; the sidebar toggle stays.
    EXPECT_FALSE(startForm().durationField()->field()->hasEditingFocus());
    EXPECT_EQ(panel().hamburger()->alphaValue(), 1);
}

TEST_F(StartWorkSessionTest, TheOptionsTaskIsSelectedByIdAndTheShownRowIsAlwaysTheOneHandedOver)
{
    auto first = addTask(today, "Same name");
    auto second = addTask(today, "Same name");
    auto other = addTask(today, "Other");
    auto done = addTask(today, "Finished already", "done");
    addTask("2026-12-14", "Tomorrow's");
    start();
    // Two rows read "Same name": the options' own task is the one selected, not the last.
    openFor(first);
    EXPECT_EQ(popUp("task_inp").itemTitles(), (std::vector<std::string> { "Same name", "Same name", "Other" }));
    EXPECT_EQ(popUp("task_inp").indexOfSelectedItem(), 0u);
    EXPECT_EQ(heldTask(), "Same name#" + first.id().toText());

    // Another row picked is handed over at once; a new show selects the options' task again.
    choose("task_inp", 2);
    EXPECT_EQ(heldTask(), "Other#" + other.id().toText());
    panel().refreshView();
    EXPECT_EQ(popUp("task_inp").indexOfSelectedItem(), 0u);
    EXPECT_EQ(heldTask(), "Same name#" + first.id().toText());
    openFor(second);
    EXPECT_EQ(popUp("task_inp").indexOfSelectedItem(), 1u);
    EXPECT_EQ(heldTask(), "Same name#" + second.id().toText());

    // A done task, or no options at all: the first row is shown and handed over.
    openFor(done);
    EXPECT_EQ(popUp("task_inp").indexOfSelectedItem(), 0u);
    EXPECT_EQ(heldTask(), "Same name#" + first.id().toText());
    choose("task_inp", 2);
    panel().switchPanelView("start-workSession");
    EXPECT_EQ(popUp("task_inp").indexOfSelectedItem(), 0u);
    EXPECT_EQ(heldTask(), "Same name#" + first.id().toText());

    // A task completed meanwhile leaves the list at the next show.
    ASSERT_TRUE(first.markComplete());
    panel().switchPanelView("start-workSession");
    EXPECT_EQ(popUp("task_inp").itemTitles(), (std::vector<std::string> { "Same name", "Other" }));
    EXPECT_EQ(heldTask(), "Same name#" + second.id().toText());
}

TEST_F(StartWorkSessionTest, ChoicesAreStoredAtOnceTheDurationWithTheSessionAndBothSurviveANewForm)
{
    auto task = addTask(today, "Write");
    start();
    openFor(task);
    choose("notify_inp", 2);
    choose("block_inp", 1);
    EXPECT_EQ(storedSettings(), R"({"notify":10,"block":0,"sound":"ding","duration":25})");

    // The preview: Bowl is heard and stored, None is silent and stores 0.
    choose("sound_inp", 2);
    ASSERT_EQ(sounds_.played.size(), 1u);
    EXPECT_EQ(sounds_.played[0].filename(), "bowl.wav");
    choose("sound_inp", 0);
    EXPECT_EQ(sounds_.played.size(), 1u);
    EXPECT_EQ(storedSettings(), R"({"notify":10,"block":0,"sound":0,"duration":25})");

    // The duration, as typed, waits for the start and is stored by it.
    auto field = startForm().durationField()->field();
    field->focus();
    field->selectAll();
    type("4");
    type("5");
    EXPECT_EQ(storedSettings(), R"({"notify":10,"block":0,"sound":0,"duration":25})");
    press(*startForm().layout(), "Start Work Session");
    ASSERT_EQ(panel().activeViewName(), "active-workSession");
    EXPECT_EQ(sessions().activeSession().as<qw::model::Record>().get_attr("timer_duration"), Value(45));
    EXPECT_EQ(storedSettings(), R"({"notify":10,"block":0,"sound":0,"duration":"45"})");

    // A new form, as after a restart, reads what was stored.
    sessions().loadSettings();
    auto fresh = qw::app::StartWorkSessionController::classObject().newInstance();
    fresh.send(qw::runtime::Symbol("preSwitch:"), { Value(false) });
    ASSERT_TRUE(fresh.send(qw::runtime::Symbol("view")).isObject());
    auto& form = fresh.as<qw::app::StartWorkSessionController>();
    EXPECT_EQ(form.popUp("notify_inp")->indexOfSelectedItem(), 2u);
    EXPECT_EQ(form.popUp("block_inp")->indexOfSelectedItem(), 1u);
    EXPECT_EQ(form.popUp("sound_inp")->indexOfSelectedItem(), 0u);
    EXPECT_EQ(form.durationField()->field()->stringValue(), "45");
}

// Only a duration that started a session is remembered: after a refused one the next opening
// shows the duration of the last session started (the default before any), in this run and
// after a restart; a re-show of the form (the overlay hidden and shown, the sidebar closed
// back onto it) keeps what is typed.
TEST_F(StartWorkSessionTest, ARefusedDurationIsNeitherStoredNorShownAtTheNextOpening)
{
    auto task = addTask(today, "Write");
    start();
    auto typeDuration = [&](const std::string& typed) {
        auto field = startForm().durationField()->field();
        field->focus();
        field->selectAll();
        type(typed);
    };
    auto shownDuration = [&] { return startForm().durationField()->field()->stringValue(); };
    for (const char* refused : { "0", "100000000000000000000", "1.5", "abc" }) {
        openFor(task);
        typeDuration(refused);
        press(*startForm().layout(), "Start Work Session");
        ASSERT_EQ(panel().activeViewName(), "start-workSession") << refused;
        EXPECT_EQ(column_of("SELECT count(*) FROM key_vals WHERE key = 'work_sesh_settings'"), (std::vector<std::string> { "0" })) << refused;
        // Left by Escape and opened again: the default.
        pressEscape();
        layOut();
        ASSERT_EQ(panel().activeViewName(), "home");
        openFor(task);
        EXPECT_EQ(shownDuration(), "25") << refused;
    }

    typeDuration("40");
    press(*startForm().layout(), "Start Work Session");
    ASSERT_EQ(panel().activeViewName(), "active-workSession");
    EXPECT_EQ(storedSettings(), R"({"notify":5,"block":1,"sound":"ding","duration":"40"})");
    press(*running().layout(), "Stop Early");
    press(*finished().layout(), "Start Another Session");
    ASSERT_EQ(panel().activeViewName(), "start-workSession");
    EXPECT_EQ(shownDuration(), "40");

    // Refused, then the overlay hidden and shown and the sidebar opened and closed: the
    // typed text stays; another screen and back: the remembered one.
    typeDuration("0");
    press(*startForm().layout(), "Start Work Session");
    panel().refreshView();
    layOut();
    EXPECT_EQ(shownDuration(), "0");
    panel().openSidebar();
    panel().closeSidebar();
    layOut();
    EXPECT_EQ(panel().activeViewName(), "start-workSession");
    EXPECT_EQ(shownDuration(), "0");
    pressEscape();
    layOut();
    openFor(task);
    EXPECT_EQ(shownDuration(), "40");
    typeDuration("100000000000000000000");
    press(*startForm().layout(), "Start Work Session");
    EXPECT_EQ(storedSettings(), R"({"notify":5,"block":1,"sound":"ding","duration":"40"})");

    // A new form and work-session controller, as after a restart.
    qw::app::Globals::set_work_sesh(std::make_shared<qw::app::WorkSessionController>());
    auto fresh = qw::app::StartWorkSessionController::classObject().newInstance();
    fresh.send(qw::runtime::Symbol("preSwitch:"), { Value(false) });
    ASSERT_TRUE(fresh.send(qw::runtime::Symbol("view")).isObject());
    EXPECT_EQ(fresh.as<qw::app::StartWorkSessionController>().durationField()->field()->stringValue(), "40");
}

TEST_F(StartWorkSessionTest, AStartThatIsRefusedKeepsTheFormAndSelectsTheDuration)
{
    auto task = addTask(today, "Write");
    start();
    const std::string tooShort = "A work session lasts at least one whole minute.";
    const std::string notWhole = "A work session lasts a whole number of minutes.";
    const std::string tooLong = "No work session can last that long.";
    const std::string empty = "Type the number of minutes the work session lasts.";
    const std::string notNumber = "The duration must be a number of minutes.";
    const struct {
        const char* typed;
        std::string says;  // empty: started
    } cases[] = {
        { "", empty },
        { "   ", empty },
        { "abc", notNumber },
        { "min 5", notNumber },
        { "-", notNumber },
        { "0", tooShort },
        { "-3", tooShort },
        { "0.5", tooShort },
        { "-5", tooShort },
        { "1234567890123456789012345", tooLong },
        { "1.5", notWhole },
        { "25,5 min", notWhole },
        { "10000000000000", tooLong },
        { " 45 min", "" },
    };
    for (const auto& c : cases) {
        openFor(task);
        EXPECT_EQ(text(*startForm().layout(), "title"), "Start a Work Session") << c.typed;
        auto field = startForm().durationField()->field();
        field->setStringValue(c.typed);
        sessions().saveSetting("duration", Value(c.typed));
        press(*startForm().layout(), "Start Work Session");
        if (!c.says.empty()) {
            // The title says why nothing started; the duration waits, selected, for retyping.
            EXPECT_EQ(panel().activeViewName(), "start-workSession") << c.typed;
            EXPECT_EQ(text(*startForm().layout(), "title"), c.says) << c.typed;
            EXPECT_TRUE(field->hasEditingFocus()) << c.typed;
            EXPECT_FALSE(sessions().activeSession().truthy());
            continue;
        }
        EXPECT_EQ(panel().activeViewName(), "active-workSession");
        EXPECT_EQ(sessions().activeSession().as<qw::model::Record>().get_attr("timer_duration"), Value(45));
    }
    EXPECT_EQ(column_of("SELECT task || ':' || task_id || ':' || status FROM work_sessions"),
        (std::vector<std::string> { "Write:" + task.id().toText() + ":active" }));

    // With a session running the form shows it instead of starting another.
    openFor(task);
    press(*startForm().layout(), "Start Work Session");
    EXPECT_EQ(panel().activeViewName(), "active-workSession");
    EXPECT_EQ(column_of("SELECT count(*) FROM work_sessions"), (std::vector<std::string> { "1" }));
}

TEST_F(StartWorkSessionTest, EscapeAndADayWithoutOpenTasksLeaveThroughThePanelsChoice)
{
    auto task = addTask(today, "Write");
    start();
    openFor(task);
    pressEscape();
    layOut();
    EXPECT_EQ(panel().activeViewName(), "home");
    EXPECT_FALSE(sessions().activeSession().truthy());

    // The last open task done meanwhile: nothing to start, the panel chooses (plan).
    ASSERT_TRUE(task.markComplete());
    panel().switchPanelView("start-workSession");
    EXPECT_TRUE(popUp("task_inp").itemTitles().empty());
    EXPECT_FALSE(sessions().task().truthy());
    press(*startForm().layout(), "Start Work Session");
    EXPECT_EQ(panel().activeViewName(), "home");
    EXPECT_EQ(column_of("SELECT count(*) FROM work_sessions"), (std::vector<std::string> { "0" }));
}

TEST_F(StartWorkSessionTest, TheRowsTimerButtonOpensTheFormOnItsTask)
{
    addTask(today, "First");
    auto second = addTask(today, "Second");
    start();
    panel().switchPanelView("home");
    layOut();
    auto list = home().taskList();
    ASSERT_EQ(list->taskViews().size(), 2u);
    auto row = list->taskViews()[1];
    mouse(qw::platform::Event::Type::MouseMoved, *row, { 300, row->bounds().midY() });
    click(*row->timerButton());
    layOut();
    EXPECT_EQ(panel().activeViewName(), "start-workSession");
    EXPECT_EQ(popUp("task_inp").titleOfSelectedItem(), "Second");
    EXPECT_EQ(heldTask(), "Second#" + second.id().toText());
}

// The task pop-up's list stays over the panel: no wider than it, within its sides, so a long
// task's item is cut with "…" there instead of running across the screen.
TEST_F(StartWorkSessionTest, TheTaskListOfAPopUpIsNoWiderThanThePanel)
{
    std::string longName;
    while (longName.size() < 2000)
        longName += "Write the quarterly report for the finance team ";
    auto task = addTask(today, "Call the bank");
    addTask(today, longName);
    addTask(today, std::string(120, 'Q'));
    start();
    openFor(task);
    auto& button = popUp("task_inp");
    button.openList();
    ASSERT_TRUE(button.isListOpen());
    auto* list = button.list();
    const auto& screen = *startForm().view();
    const qw::platform::Rect panelInList = list->convertRectFromView(screen.bounds(), &screen);
    const qw::platform::Rect box = list->boxRect();
    EXPECT_GE(box.minX(), panelInList.minX()) << box.minX() << " left of the panel at " << panelInList.minX();
    EXPECT_LE(box.maxX(), panelInList.maxX()) << box.maxX() << " right of the panel at " << panelInList.maxX();
    EXPECT_GT(box.width(), button.frame().width()) << "the list is narrower than it may be";
    button.closeList(std::nullopt);

    // Short items keep the list where it was: at the button, as wide as it.
    auto& sounds = popUp("sound_inp");
    sounds.openList();
    const qw::platform::Rect anchor = sounds.list()->convertRectFromView(sounds.bounds(), &sounds);
    EXPECT_EQ(sounds.list()->boxRect().minX(), anchor.minX());
    EXPECT_EQ(sounds.list()->boxRect().width(), anchor.width());
}

// A session the store cannot take is not started, and the form says so instead of leaving the
// button doing nothing; the next opening of the form shows its own title again.
TEST_F(StartWorkSessionTest, ASessionTheStoreCannotTakeIsNotStartedAndTheFormSaysWhy)
{
    auto task = addTask(today, "Write");
    start();
    adapter_->db().exec("CREATE TRIGGER refuse BEFORE INSERT ON work_sessions BEGIN SELECT RAISE(ABORT, 'full'); END");
    openFor(task);
    press(*startForm().layout(), "Start Work Session");
    EXPECT_EQ(panel().activeViewName(), "start-workSession");
    EXPECT_FALSE(sessions().activeSession().truthy());
    EXPECT_EQ(text(*startForm().layout(), "title"),
        "The session could not be saved: the store refused it. It has not started; Start Work Session tries again.");
    EXPECT_EQ(column_of("SELECT count(*) FROM work_sessions"), (std::vector<std::string> { "0" }));

    adapter_->db().exec("DROP TRIGGER refuse");
    openFor(task);
    EXPECT_EQ(text(*startForm().layout(), "title"), "Start a Work Session");
    press(*startForm().layout(), "Start Work Session");
    EXPECT_EQ(panel().activeViewName(), "active-workSession");
    EXPECT_EQ(column_of("SELECT count(*) FROM work_sessions"), (std::vector<std::string> { "1" }));
}
