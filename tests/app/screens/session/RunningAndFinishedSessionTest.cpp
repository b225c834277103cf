#include <chrono>
#include <string>
#include <vector>

#include "app/controls/QWRatingSelector.h"
#include "app/screens/session/SessionFixture.h"
#include "lib/layout/Constraint.h"
#include "lib/model/Record.h"
#include "platform/controls/TextView.h"

using namespace qw::testing;
using namespace std::chrono_literals;
using qw::platform::Rect;
using qw::runtime::Value;

namespace {

const char* today = "2026-12-13";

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
    // The sidebar opened and closed again: the title and the session stay, the bar empties.
    panel().openSidebar();
    panel().closeSidebar();
    layOut();
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    EXPECT_EQ(text(layout, "title"), "Session Ended Early");
    EXPECT_EQ(text(layout, "task_name"), "Write the report");
    EXPECT_EQ(bar->value(), 0);
    mouse(qw::platform::Event::Type::LeftMouseDown, *bar, { 385, 39 });
    mouse(qw::platform::Event::Type::LeftMouseUp, *bar, { 385, 39 });
    press(layout, "Back to Tasks");
    EXPECT_EQ(panel().activeViewName(), "home");
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write the report:quit:75" }));

    // No click: 0; "Start Another Session" opens the form without options.
    startSession(25, "Second");
    press(*running().layout(), "Stop Early");
    pressEscape();  // nothing here
    EXPECT_EQ(panel().activeViewName(), "finished-workSession");
    press(layout, "Start Another Session");
    EXPECT_EQ(panel().activeViewName(), "start-workSession");
    EXPECT_FALSE(startForm().options().truthy());
    EXPECT_EQ(sessionRows(), (std::vector<std::string> { "Write the report:quit:75", "Second:quit:0" }));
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
