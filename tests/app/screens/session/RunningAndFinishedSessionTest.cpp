#include <cairo.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/controls/QWButton.h"
#include "app/controls/QWRatingSelector.h"
#include "app/screens/session/SessionFixture.h"
#include "app/shell/CommandKeys.h"
#include "lib/layout/Constraint.h"
#include "lib/model/Record.h"
#include "platform/controls/Menu.h"
#include "platform/controls/PopUpButton.h"
#include "platform/controls/TextView.h"
#include "platform/graphics/TextLayout.h"
#include "platform/views/Window.h"

using namespace qw::testing;
using namespace std::chrono_literals;
using qw::platform::Rect;
using qw::runtime::Value;

namespace {

class RunningSessionTest : public SessionFixture {
protected:
    // Starts a session of `minutes` on a task through the form; the running screen shows.
    qw::app::Task startSession(int minutes, const char* text = "Write the report")
    {
        auto task = addTask(today, text);
        if (!started_) {
            start();
            started_ = true;
        }
        openFor(task);
        sessions().saveSetting("duration", Value(std::to_string(minutes)));
        press(*startForm().layout(), "Start Work Session");
        EXPECT_EQ(panel().activeViewName(), "active-workSession");
        return task;
    }
    double progressWidth()
    {
        layOut();
        return element(*running().layout(), "timer_progress")->frame().width();
    }
    std::vector<std::string> sessionRows() { return column_of("SELECT task || ':' || status || ':' || ifnull(rating, '-') FROM work_sessions ORDER BY id"); }
    bool shown() { return controller_->activated(); }
    bool started_ = false;
};

} // namespace

TEST_F(RunningSessionTest, TheBarFillsFromNoneToItsWidthAndTheTimeCountsDown)
{
    startSession(2);
    auto& layout = *running().layout();
    EXPECT_EQ(inParent(*element(layout, "timer_outer")), (Rect { 125, 165, 320, 82 }));
    EXPECT_EQ(inParent(*element(layout, "task")), (Rect { 0, 70, 600, 227 }));
    EXPECT_EQ(text(layout, "task_name"), "Write the report");
    EXPECT_EQ(text(layout, "title"), "You're Working On:");
    // No sidebar toggle while a session runs.
    EXPECT_EQ(panel().hamburger()->alphaValue(), 0);
    const struct {
        std::chrono::seconds at;
        double width;
        const char* time;
    } steps[] = { { 0s, 0, "02m " }, { 60s, 160, "01m " }, { 119s, 320.0 * 119 / 120, "00m 01s" } };
    auto elapsed = 0s;
    for (const auto& step : steps) {
        loop_.advance(step.at - elapsed);
        elapsed = step.at;
        EXPECT_NEAR(progressWidth(), step.width, 0.01) << step.at.count();
        EXPECT_EQ(text(layout, "timer_basetime"), step.time);
        EXPECT_EQ(text(layout, "timer_progtime"), step.time);
    }
}

TEST_F(RunningSessionTest, ManyShowsKeepOneTickAndTheSessionEndsOnceAsFinishedWithTheOverlayBack)
{
    startSession(1);
    panel().refreshView();
    const std::size_t timers = loop_.scheduled_timer_count();
    for (int i = 0; i < 5; ++i)
        panel().refreshView();
    EXPECT_EQ(loop_.scheduled_timer_count(), timers);
    EXPECT_TRUE(running().ticking());

    // Hidden with "Get to Work": the screen stays current, the session runs on.
    press(*running().layout(), "Get to Work");
    loop_.advance(1s);
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel().activeViewName(), "active-workSession");
    loop_.advance(58s);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(sessions().activeSession().truthy());
    // Within a second of the end: ended once, finished, the finished screen on the overlay.
    loop_.advance(1s);
    layOut();
    EXPECT_TRUE(shown());
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(text(*finished().layout(), "title"), "Nice Job, Session Complete!");
    EXPECT_EQ(text(*finished().layout(), "task_name"), "Write the report");
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write the report:finished:-" }));
    EXPECT_EQ(sounds_.played.size(), 1u);
    EXPECT_FALSE(running().ticking());
    loop_.advance(5s);
    EXPECT_EQ(sounds_.played.size(), 1u);
}

TEST_F(RunningSessionTest, ASessionEndsBehindAnotherScreenAndWhenCompleteAtASwitchIntoTheScreen)
{
    startSession(1, "First");
    panel().switchPanelView("home");
    loop_.advance(60s);
    layOut();
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "First:finished:-" }));

    // A session whose time ran out while no tick followed it ends at the switch itself.
    sessions().setTask(addTask(today, "Second").record());
    ASSERT_TRUE(sessions().start());
    loop_.advance(61s);
    EXPECT_TRUE(sessions().activeSession().truthy());
    panel().switchPanelView("active-workSession");
    layOut();
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(text(*finished().layout(), "task_name"), "Second");
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "First:finished:-", "Second:finished:-" }));
}

TEST_F(RunningSessionTest, StopEarlyAndTaskCompleteEndTheSessionWithTheirTitles)
{
    auto first = startSession(25, "Write the report");
    loop_.advance(5min);
    press(*running().layout(), "Stop Early");
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(text(*finished().layout(), "title"), "Session Ended Early");
    EXPECT_FALSE(running().ticking());

    // "Task Complete!" completes the session's own task, not the one the form holds now.
    auto second = startSession(25, "Call the bank");
    sessions().setTask(first.record());
    press(*running().layout(), "Task Complete!");
    EXPECT_EQ(text(*finished().layout(), "title"), "Awesome, Task Complete!");
    EXPECT_EQ(text(*finished().layout(), "task_name"), "Call the bank");
    EXPECT_EQ(column_of("SELECT task || ':' || status FROM tasks ORDER BY id"),
        (std::vector<std::string> { "Write the report:not-done", "Call the bank:done" }));
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write the report:quit:-", "Call the bank:quit:-" }));

    // Its task deleted meanwhile: logged, and the session still ends.
    auto third = startSession(25, "Water the plants");
    ASSERT_TRUE(third.remove());
    press(*running().layout(), "Task Complete!");
    EXPECT_TRUE(log_.contains("the session's task is gone"));
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_FALSE(sessions().activeSession().truthy());
}

TEST_F(RunningSessionTest, TheRatingIsStoredByEitherButtonAndTheTitleStaysWithoutOptions)
{
    startSession(25);
    press(*running().layout(), "Stop Early");
    auto& layout = *finished().layout();
    auto bar = finished().rateSelector();
    EXPECT_EQ(inParent(*bar), (Rect { 30, 125, 510, 78 }));
    EXPECT_EQ(inParent(*element(layout, "task")), (Rect { 0, 70, 600, 227 }));
    EXPECT_EQ(panel().hamburger()->alphaValue(), 1);
    // A click 385 points in: ⌊385 ÷ 510 × 100⌋ = 75.
    mouse(qw::platform::Event::Type::LeftMouseDown, *bar, { 385, 39 });
    mouse(qw::platform::Event::Type::LeftMouseUp, *bar, { 385, 39 });
    EXPECT_EQ(bar->value(), 75);
    // The sidebar opened and closed again: the title, the session and the rating stay.
    panel().openSidebar();
    panel().closeSidebar();
    layOut();
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(text(layout, "title"), "Session Ended Early");
    EXPECT_EQ(text(layout, "task_name"), "Write the report");
    EXPECT_EQ(bar->value(), 75);
    mouse(qw::platform::Event::Type::LeftMouseDown, *bar, { 385, 39 });
    mouse(qw::platform::Event::Type::LeftMouseUp, *bar, { 385, 39 });
    press(layout, "Back to Tasks");
    EXPECT_EQ(panel().activeViewName(), "home");
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write the report:quit:75" }));

    // No click: 0; "Start Another Session" opens the form on the session's task.
    auto second = startSession(25, "Second");
    press(*running().layout(), "Stop Early");
    pressEscape();  // nothing here
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    press(layout, "Start Another Session");
    EXPECT_EQ(panel().activeViewName(), "start-workSession");
    ASSERT_TRUE(startForm().options().isDictionary());
    EXPECT_EQ(qw::app::Task(startForm().options().asDictionary().get(Value::symbol("task"))).id(), second.id());
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write the report:quit:75", "Second:quit:0" }));
}

// The rating picked stays while the finished screen shows the same session: the overlay
// hidden and shown again (the hot key, another program's window), the sidebar opened and
// closed back; either footer button stores what the bar shows. The next session's screen
// starts with an empty bar.
TEST_F(RunningSessionTest, APickedRatingStaysWhileTheScreenShowsTheSameSession)
{
    auto rate = [&](double x) {
        auto bar = finished().rateSelector();
        mouse(qw::platform::Event::Type::LeftMouseDown, *bar, { x, 39 });
        mouse(qw::platform::Event::Type::LeftMouseUp, *bar, { x, 39 });
    };
    auto hideAndShow = [&] {
        controller_->deactivateQuin();
        loop_.advance(1s);
        EXPECT_FALSE(shown());
        controller_->activateQuin();
        layOut();
        EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    };
    startSession(25);
    press(*running().layout(), "Stop Early");
    auto& layout = *finished().layout();
    auto bar = finished().rateSelector();
    rate(385);
    hideAndShow();
    EXPECT_EQ(bar->value(), 75);
    EXPECT_EQ(text(layout, "title"), "Session Ended Early");
    panel().openSidebar();
    panel().closeSidebar();
    layOut();
    hideAndShow();
    EXPECT_EQ(bar->value(), 75);
    press(layout, "Back to Tasks");
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write the report:quit:75" }));

    // Another session: the bar starts empty; a rating changed after a re-show is the one stored.
    startSession(1, "Second");
    loop_.advance(60s);
    layOut();
    ASSERT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(bar->value(), 0);
    rate(255);
    hideAndShow();
    EXPECT_EQ(bar->value(), 50);
    rate(460);
    hideAndShow();
    press(layout, "Start Another Session");
    EXPECT_EQ(panel().activeViewName(), "start-workSession");
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write the report:quit:75", "Second:finished:90" }));
}

// A rating picked on the bar and not stored is named by the quit question (Ctrl+Q and the
// status menu's Quit alike) while the finished screen is the panel's: shown, hidden on it,
// or under the sidebar opened over it. Nothing picked, a footer button's store, or leaving
// the screen through the sidebar for Today leaves it out.
TEST_F(RunningSessionTest, TheQuitQuestionNamesARatingPickedAndNotStored)
{
    using qw::platform::Application;
    using qw::platform::Event;
    qw::app::CommandKeys::install(Application::shared());
    int terminated = 0;
    Application::shared().setTerminateHandler([&] { ++terminated; });
    const std::string usual = "\nYou normally shouldn't need to quit Quindleway. You can hide it by hitting Super + Escape.\n\n";
    const std::string rating = "\nThe rating you picked for the work session has not been saved and will be lost.\n" + usual;
    const auto question = [&] { return askToQuitBothWays(); };
    const auto rate = [&](double x) {
        auto bar = finished().rateSelector();
        mouse(Event::Type::LeftMouseDown, *bar, { x, 39 });
        mouse(Event::Type::LeftMouseUp, *bar, { x, 39 });
    };

    startSession(25);
    press(*running().layout(), "Stop Early");
    ASSERT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(question(), usual) << "nothing picked";
    rate(0);
    EXPECT_EQ(question(), usual) << "0 picked, as a footer button would store it with nothing picked";
    rate(385);
    EXPECT_EQ(question(), rating);
    controller_->deactivateQuin();
    loop_.advance(1s);
    ASSERT_FALSE(shown());
    EXPECT_EQ(question(), rating) << "hidden on the finished screen";
    controller_->activateQuin();
    layOut();
    panel().openSidebar();
    layOut();
    EXPECT_EQ(question(), rating) << "the sidebar opened over it";
    panel().sidebarViewController().as<qw::app::SidebarController>().layout()->get(Value::symbol("today")).pointerAs<qw::app::QWButton>()->performClick();
    loop_.run_until_idle();
    layOut();
    ASSERT_EQ(panel().activeViewName(), "home");
    EXPECT_EQ(question(), usual) << "left through the sidebar: given up";
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write the report:quit:-" }));

    // A footer button stores it: nothing left to name.
    startSession(25, "Second");
    press(*running().layout(), "Stop Early");
    rate(255);
    EXPECT_EQ(question(), rating);
    press(*finished().layout(), "Back to Tasks");
    EXPECT_EQ(question(), usual);
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write the report:quit:-", "Second:quit:50" }));
    EXPECT_EQ(terminated, 0);
}

// "Start Another Session" opens the form on the task just worked on while it is still open;
// done or deleted meanwhile, on the first open task.
TEST_F(RunningSessionTest, StartAnotherSessionOffersTheTaskJustWorkedOnWhileItIsOpen)
{
    auto first = addTask(today, "First");
    auto second = startSession(25, "Second");
    press(*running().layout(), "Stop Early");
    press(*finished().layout(), "Start Another Session");
    ASSERT_EQ(panel().activeViewName(), "start-workSession");
    EXPECT_EQ(startForm().popUp("task_inp")->titleOfSelectedItem(), "Second");
    EXPECT_EQ(qw::app::Task(sessions().task()).id(), second.id());
    // Shown again, the form stays on it; it starts the next session for it.
    controller_->deactivateQuin();
    loop_.advance(1s);
    controller_->activateQuin();
    layOut();
    EXPECT_EQ(startForm().popUp("task_inp")->titleOfSelectedItem(), "Second");
    press(*startForm().layout(), "Start Work Session");
    ASSERT_EQ(panel().activeViewName(), "active-workSession");
    EXPECT_EQ(sessions().activeSession().as<qw::model::Record>().get_attr("task_id"), second.id());

    // Its task done by "Task Complete!": the first open task.
    press(*running().layout(), "Task Complete!");
    press(*finished().layout(), "Start Another Session");
    EXPECT_EQ(startForm().popUp("task_inp")->titleOfSelectedItem(), "First");
    EXPECT_EQ(qw::app::Task(sessions().task()).id(), first.id());

    // Its task deleted while the finished screen showed: the first open task.
    auto third = startSession(25, "Third");
    press(*running().layout(), "Stop Early");
    ASSERT_TRUE(third.remove());
    press(*finished().layout(), "Start Another Session");
    EXPECT_EQ(startForm().popUp("task_inp")->titleOfSelectedItem(), "First");
    EXPECT_EQ(qw::app::Task(sessions().task()).id(), first.id());
}

namespace {

// Names of 1, 47, 120 and 2,000 characters, with blanks and without.
std::vector<std::string> namesOfEveryLength()
{
    auto filled = [](const std::string& unit, std::size_t length) {
        std::string text;
        while (text.size() < length)
            text += unit;
        return text.substr(0, length);
    };
    return { "X", "Write the quarterly report for the finance team", filled("Quarterlyreport", 47),
        filled("Write the quarterly report for the finance team ", 120), filled("Quarterlyreport", 120),
        filled("Write the quarterly report for the finance team ", 2000), filled("Quarterlyreport", 2000) };
}

} // namespace

// The name of a session's task on the running and the finished screen: whole at the
// screen's size when it fits, else smaller on two lines at most, else cut with "…" at 18
// points; never a line cut by the view's edge, and the 4 rows above it free of ink.
TEST_F(RunningSessionTest, ATaskNameOfAnyLengthShowsWholeOrSmallerOrCutNeverCutThrough)
{
    for (const std::string& name : namesOfEveryLength()) {
        SCOPED_TRACE(std::to_string(name.size()) + (name.find(' ') == std::string::npos ? " without blanks" : " with blanks"));
        startSession(25, name.c_str());
        layOut();
        auto check = [&](qw::layout::Layout& layout, double size) {
            auto view = layout.get(Value::symbol("task_name")).pointerAs<qw::platform::TextView>();
            ASSERT_TRUE(view);
            EXPECT_EQ(view->string(), name);
            EXPECT_EQ(view->frame().height(), 60);
            const qw::platform::TextLayout shown = view->shownLayout();
            const double shownSize = shown.font().pointSize();
            EXPECT_LE(shownSize, size);
            EXPECT_GE(shownSize, 18);
            EXPECT_LE(shown.lines().size(), 2u);
            EXPECT_LE(shown.lines().back().y + shown.lines().back().height, 60 - 4) << "a line runs into the last rows";
            if (name.size() == 1) {
                EXPECT_EQ(shownSize, size) << "a short name shows smaller";
            }
            if (name.size() <= 47) {
                EXPECT_EQ(shown.text(), name) << "a name that fits smaller is cut";
            }
            if (name.size() == 2000) {
                EXPECT_EQ(shownSize, 18);
                EXPECT_EQ(shown.lines().size(), 2u);
                EXPECT_EQ(shown.text().substr(shown.text().size() - 3), "…");
            }
            if (shown.text() != name) {
                EXPECT_EQ(shownSize, 18) << "cut before the least size";
                EXPECT_EQ(shown.text().substr(shown.text().size() - 3), "…");
            }
            // Drawn: ink in the view, none in its last four rows and none at the sides of
            // what shows of it (it is 600 wide, the panel's box that clips it 592).
            auto& window = *view->window();
            window.display();
            cairo_surface_t* surface = window.surface();
            const int height = cairo_image_surface_get_height(surface);
            const qw::platform::Rect inWindow = view->convertRectToView(view->visibleRect(), nullptr);
            ASSERT_GT(inWindow.width(), 580);
            auto inked = [&](int x0, int x1, int fromTop, int toTop) {
                int rows = 0;
                for (int y = fromTop; y < toTop; ++y) {
                    const int row = height - static_cast<int>(inWindow.maxY()) + y;
                    auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) + row * cairo_image_surface_get_stride(surface));
                    bool any = false;
                    for (int x = static_cast<int>(inWindow.minX()) + x0; x < static_cast<int>(inWindow.minX()) + x1 && !any; ++x)
                        any = (pixels[x] & 0xffffff) != 0xf2f4ee; // the task box's fill
                    rows += any;
                }
                return rows;
            };
            const int width = static_cast<int>(inWindow.width());
            EXPECT_GT(inked(0, width, 0, 56), 8) << "no name drawn";
            EXPECT_EQ(inked(0, width, 56, 60), 0) << "ink in the last four rows";
            EXPECT_EQ(inked(0, 2, 0, 60) + inked(width - 2, width, 0, 60), 0) << "a line runs under a side of the panel";
        };
        check(*running().layout(), 28);
        press(*running().layout(), "Stop Early");
        ASSERT_EQ(panel().activeViewName(), "finished-workSession");
        check(*finished().layout(), 24);
        press(*finished().layout(), "Back to Tasks");
    }
}

TEST(FinishedSessionTitleTest, TheTitleFollowsTheStatus)
{
    using qw::app::FinishedWorkSessionController;
    const struct {
        Value options;
        const char* title;
    } cases[] = {
        { Value::dictionary({ { Value("status"), Value("early") } }), "Session Ended Early" },
        { Value::dictionary({ { Value("status"), Value("complete") } }), "Awesome, Task Complete!" },
        { Value::dictionary({ { Value("status"), Value("finished") } }), "Nice Job, Session Complete!" },
        { Value::dictionary({ { Value("status"), Value("other") } }), "Nice Job, Session Complete!" },
        { Value::dictionary({ { Value::symbol("status"), Value("early") } }), "Nice Job, Session Complete!" },
        { Value::dictionary(), "Nice Job, Session Complete!" },
        { Value(false), "Nice Job, Session Complete!" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinishedWorkSessionController::titleFor(c.options), c.title) << c.options.inspect();
}
