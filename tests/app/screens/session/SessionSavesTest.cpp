#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/controls/QWNiceTextField.h"
#include "app/controls/QWRatingSelector.h"
#include "app/controls/QWTextField.h"
#include "app/screens/session/SessionFixture.h"
#include "app/shell/CommandKeys.h"
#include "lib/model/Record.h"
#include "lib/model/sqlite/Database.h"
#include "platform/controls/Menu.h"
#include "platform/controls/PopUpButton.h"
#include "platform/controls/TextView.h"
#include "platform/graphics/TextLayout.h"

using namespace qw::testing;
using namespace std::chrono_literals;
using qw::runtime::Value;

namespace {

// What keeps the database from taking a write: another program holding it (a write
// transaction on a connection of its own), or a full disk (every write of the day's tables
// fails as SQLite fails when the disk has no room: SQLITE_FULL).
enum class Fault { held, full };

void PrintTo(Fault fault, std::ostream* out) { *out << (fault == Fault::held ? "held" : "full"); }

void diskFull(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_error_code(context, SQLITE_FULL); }

// Every write the session screens make, while the database cannot take it: each is said on
// the screen where the person acted, none raises out of the window's events, nothing is
// lost, and all is stored once the database takes writes again.
class SessionSavesTest : public SessionFixture, public ::testing::WithParamInterface<Fault> {
protected:
    void breakStore()
    {
        if (GetParam() == Fault::held) {
            adapter_->set_busy_timeout(20ms);
            other_ = std::make_unique<qw::model::Database>(adapter_->db_path());
            other_->exec("BEGIN IMMEDIATE;");
            return;
        }
        sqlite3_create_function(adapter_->db().handle(), "disk_full", 0, SQLITE_UTF8, nullptr, diskFull, nullptr, nullptr);
        for (const char* table : { "key_vals", "work_sessions", "tasks" })
            for (const char* when : { "INSERT", "UPDATE" })
                adapter_->db().exec(std::string("CREATE TRIGGER full_") + table + "_" + when + " BEFORE " + when + " ON " + table
                    + " BEGIN SELECT disk_full(); END");
    }
    void mendStore()
    {
        if (GetParam() == Fault::held) {
            other_->exec("ROLLBACK;");
            other_.reset();
            return;
        }
        for (const char* table : { "key_vals", "work_sessions", "tasks" })
            for (const char* when : { "INSERT", "UPDATE" })
                adapter_->db().exec(std::string("DROP TRIGGER full_") + table + "_" + when);
    }
    std::string reason() const { return GetParam() == Fault::held ? "the database is in use by another program" : "the disk is full"; }

    std::string title(qw::layout::Layout& layout) { return text(layout, "title"); }
    std::vector<std::string> storedSettings() { return column_of("SELECT val FROM key_vals WHERE key = 'work_sesh_settings'"); }
    std::vector<std::string> sessionRows()
    {
        return column_of("SELECT task || ':' || status || ':' || ifnull(rating, '-') FROM work_sessions ORDER BY id");
    }
    void typeDuration(const std::string& typed)
    {
        auto field = startForm().durationField()->field();
        field->focus();
        field->selectAll();
        type(typed);
    }
    void rate(int x)
    {
        auto bar = finished().rateSelector();
        mouse(qw::platform::Event::Type::LeftMouseDown, *bar, { static_cast<double>(x), 39 });
        mouse(qw::platform::Event::Type::LeftMouseUp, *bar, { static_cast<double>(x), 39 });
    }

    // The finished screen's title, as it is shown at once: all of it above the task box (70
    // down, 2 clear) and left of the sidebar's button (546 into the view).
    void fitsAboveTheTaskBoxBesideTheSidebarButton(qw::layout::Layout& layout)
    {
        auto view = layout.get(Value::symbol("title")).pointerAs<qw::platform::TextView>();
        EXPECT_LE(18 + view->shownLayout().height(), 68);
        layOut();
        EXPECT_LE(18 + view->shownLayout().height(), 68);
        EXPECT_LE(inParent(*view).maxX(), 546);
    }

    std::unique_ptr<qw::model::Database> other_;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(HeldAndFull, SessionSavesTest, ::testing::Values(Fault::held, Fault::full),
    [](const auto& info) { return info.param == Fault::held ? std::string("HeldByAnotherProgram") : std::string("DiskFull"); });

// The start form: a duration typed writes nothing; a choice the database does not take is
// said, used by the next session and stored a second after the database takes writes again;
// a start it does not take is said and starts nothing.
TEST_P(SessionSavesTest, TheStartFormSaysWhatIsNotStoredAndStoresItLater)
{
    auto task = addTask(today, "Write");
    start();
    openFor(task);
    auto& form = *startForm().layout();
    breakStore();
    EXPECT_NO_THROW(typeDuration("30"));
    EXPECT_EQ(title(form), "Start a Work Session");
    EXPECT_NO_THROW({
        startForm().popUp("notify_inp")->openList();
        startForm().popUp("notify_inp")->closeList(2);
    });
    EXPECT_EQ(title(form), "The setting could not be saved: " + reason() + ". The next session uses it; it is saved as soon as it can be.");
    EXPECT_TRUE(log_.contains("the settings could not be saved"));
    EXPECT_NO_THROW(press(form, "Start Work Session"));
    EXPECT_EQ(panel().activeViewName(), "start-workSession");
    EXPECT_EQ(title(form), "The session could not be saved: " + reason() + ". It has not started; Start Work Session tries again.");
    EXPECT_FALSE(sessions().activeSession().truthy());
    loop_.advance(3s);
    EXPECT_TRUE(storedSettings().empty());

    // The choice is stored within a second of the database taking writes again.
    mendStore();
    loop_.advance(1s);
    EXPECT_EQ(storedSettings(), (std::vector<std::string> { R"({"notify":10,"block":1,"sound":"ding","duration":25})" }));
    EXPECT_TRUE(log_.contains("Stored the work-session settings or an ended session again"));
    press(form, "Start Work Session");
    ASSERT_EQ(panel().activeViewName(), "active-workSession");
    EXPECT_EQ(column_of("SELECT timer_duration || ':' || notify FROM work_sessions"), (std::vector<std::string> { "30:10" }));
    EXPECT_EQ(storedSettings(), (std::vector<std::string> { R"({"notify":10,"block":1,"sound":"ding","duration":"30"})" }));
}

// The running session's ends (Task Complete!, Stop Early, the time running out) and the
// rating: a task that cannot be marked done leaves the session running; an end or a rating
// that cannot be stored is kept, said in the finished screen's title and stored a second
// after the database takes writes again, when the title comes back.
TEST_P(SessionSavesTest, ASessionsEndAndRatingAreKeptSaidAndStoredLater)
{
    auto task = addTask(today, "Write");
    start();
    openFor(task);
    typeDuration("2");
    press(*startForm().layout(), "Start Work Session");
    ASSERT_EQ(panel().activeViewName(), "active-workSession");
    auto& running = *this->running().layout();
    breakStore();
    EXPECT_NO_THROW(press(running, "Task Complete!"));
    EXPECT_EQ(panel().activeViewName(), "active-workSession");
    EXPECT_EQ(title(running), "The task could not be marked done: " + reason() + ". The session goes on; Task Complete! tries again.");
    EXPECT_TRUE(sessions().activeSession().truthy());

    EXPECT_NO_THROW(press(running, "Stop Early"));
    auto& finished = *this->finished().layout();
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(title(finished), "This session could not be saved: " + reason() + ". It is kept and tried again every second.");
    fitsAboveTheTaskBoxBesideTheSidebarButton(finished);
    // The first press says that the rating waits; the second goes on.
    rate(385);
    EXPECT_NO_THROW(press(finished, "Back to Tasks"));
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(title(finished),
        "The rating could not be saved: " + reason() + ". It is kept and tried again every second; press again to go on.");
    fitsAboveTheTaskBoxBesideTheSidebarButton(finished);
    EXPECT_NO_THROW(press(finished, "Back to Tasks"));
    EXPECT_EQ(panel().activeViewName(), "home");
    loop_.advance(2s);
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write:active:-" }));
    EXPECT_EQ(column_of("SELECT status FROM tasks"), (std::vector<std::string> { "not-done" }));
    mendStore();
    loop_.advance(1s);
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write:quit:75" }));

    // The time runs out while the database cannot take the end; Task Complete! works again.
    openFor(task);
    typeDuration("1");
    press(*startForm().layout(), "Start Work Session");
    breakStore();
    EXPECT_NO_THROW(loop_.advance(60s));
    layOut();
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(title(finished), "This session could not be saved: " + reason() + ". It is kept and tried again every second.");
    mendStore();
    loop_.advance(1s);
    loop_.advance(1s);
    EXPECT_EQ(title(finished), "Nice Job, Session Complete!");
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write:quit:75", "Write:finished:-" }));
    rate(255);
    press(finished, "Start Another Session");
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write:quit:75", "Write:finished:50" }));
    press(*startForm().layout(), "Start Work Session");
    press(running, "Task Complete!");
    EXPECT_EQ(title(finished), "Awesome, Task Complete!");
    EXPECT_EQ(column_of("SELECT status FROM tasks"), (std::vector<std::string> { "done" }));
}

// A rating the database did not take at the first press stays on the bar when the overlay is
// hidden and shown again; once the retry has stored it, a press stores it again, never 0.
TEST_P(SessionSavesTest, AWaitingRatingOutlivesAReShowAndIsNeverReplacedByZero)
{
    auto task = addTask(today, "Write");
    start();
    openFor(task);
    press(*startForm().layout(), "Start Work Session");
    press(*running().layout(), "Stop Early");
    auto& finished = *this->finished().layout();
    ASSERT_EQ(panel().activeViewName(), "finished-workSession");
    breakStore();
    rate(385);
    press(finished, "Back to Tasks");
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    controller_->deactivateQuin();
    loop_.advance(1s);
    mendStore();
    loop_.advance(1s);
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write:quit:75" }));
    controller_->activateQuin();
    layOut();
    ASSERT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(title(finished), "Session Ended Early");
    EXPECT_EQ(this->finished().rateSelector()->value(), 75);
    press(finished, "Back to Tasks");
    EXPECT_EQ(panel().activeViewName(), "home");
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write:quit:75" }));
}

// An ended session and a setting that the database has not taken are named by the quit
// question, by Ctrl+Q and by the status menu's Quit, before what a screen would lose;
// "Quit" tries once more to store them: still refused, the log says they are lost; taken,
// they are stored before the program ends, without waiting for the second that retries.
TEST_P(SessionSavesTest, TheQuitQuestionNamesWhatWaitsAndQuitStoresItOnceMore)
{
    using qw::platform::Application;
    using qw::platform::Event;
    auto task = addTask(today, "Write");
    start();
    openFor(task);
    typeDuration("2");
    press(*startForm().layout(), "Start Work Session");
    ASSERT_EQ(panel().activeViewName(), "active-workSession");
    int terminated = 0;
    Application::shared().setTerminateHandler([&] { ++terminated; });
    qw::app::CommandKeys::install(Application::shared());
    // Ctrl+Q's question, then the status menu's: both the same, answered "Cancel".
    const auto question = [&] { return askToQuitBothWays(); };
    const auto quit = [&] {
        alerts_->answer(0);
        Application::shared().sendEvent(Event::key(Event::Type::KeyDown, "q", "q", 12, Event::Command));
    };
    const std::string usual = "You normally shouldn't need to quit Quindleway. You can hide it by hitting Super + Escape.\n\n";
    const std::string session = "A work session that ended could not be saved and will be lost.";
    const std::string settings = "Changes to the work-session settings could not be saved and will be lost.";
    const std::string typed = "A task you typed has not been saved and will be lost.";
    const std::string rating = "The rating you picked for the work session has not been saved and will be lost.";

    EXPECT_EQ(question(), "\n" + usual) << "a running session loses nothing it has not written";
    breakStore();
    press(*running().layout(), "Stop Early");
    ASSERT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(question(), "\n" + session + "\n\n" + usual);
    // A rating picked comes after the session; the first press puts it on the session, which
    // waits, and says so; the second goes on.
    rate(385);
    EXPECT_EQ(question(), "\n" + session + " " + rating + "\n\n" + usual);
    press(*finished().layout(), "Start Another Session");
    EXPECT_EQ(question(), "\n" + session + "\n\n" + usual) << "the rating waits with the session";
    press(*finished().layout(), "Start Another Session");
    ASSERT_EQ(panel().activeViewName(), "start-workSession");
    startForm().popUp("notify_inp")->openList();
    startForm().popUp("notify_inp")->closeList(2);
    EXPECT_EQ(question(), "\n" + session + " " + settings + "\n\n" + usual);
    panel().switchPanelView("plan");
    loop_.advance(10ms);
    layOut();
    typeInto("task_inp", "Water the plants");
    EXPECT_EQ(question(), "\n" + session + " " + settings + " " + typed + "\n\n" + usual) << "with the plan screen's";
    EXPECT_EQ(terminated, 0);

    // Quit while the database still refuses: one attempt, then the program ends all the same.
    quit();
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(log_.contains("work sessions: quitting with 1 ended session and the settings not saved (" + reason() + "): lost"));
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write:active:-" }));

    // Taken at the quit itself, before the retry's second has come.
    mendStore();
    quit();
    EXPECT_EQ(terminated, 2);
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write:quit:75" }));
    EXPECT_EQ(storedSettings(), (std::vector<std::string> { R"({"notify":10,"block":1,"sound":"ding","duration":"2"})" }));
    EXPECT_EQ(question(), "\n" + typed + "\n\n" + usual);
}
