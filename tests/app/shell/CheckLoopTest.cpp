#include <functional>

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/sqlite/Database.h"
#include "platform/views/Event.h"
#include "platform/views/Screen.h"

using namespace qw::testing;
using qw::app::Globals;

namespace {

// The overlay launched, then hidden; the check loop runs each second from there.
class CheckLoopTest : public ShellFixture {
protected:
    void launchAndHide(Value idle, Value interval)
    {
        op().saveSetting("idle", idle);
        op().saveSetting("auto", interval);
        launch();
        loop_.advance(1s);
        controller_->deactivateQuin();
        loop_.advance(200ms);
    }
    // Runs the ticks of the next `seconds` seconds; answers whether the overlay showed.
    bool shownWithin(std::chrono::seconds seconds)
    {
        for (auto left = seconds; left > 0s; left -= 1s) {
            loop_.advance(1s);
            if (controller_->activated())
                return true;
        }
        return false;
    }
    // The overlay launched on the plan screen, whose day is 2026-12-13.
    void launchOnThePlanScreen()
    {
        launch();
        Value plan = screens_.make("plan", { "day" });
        panel().addScreen("plan", plan);
        panel().switchPanelView("plan");
    }
    std::vector<std::string> planningSeconds()
    {
        return column_of("SELECT time_planning FROM planning_stats WHERE day = '2026-12-13'");
    }
    // The person's input as the overlay's window receives it.
    static void give(const qw::platform::Event& event) { qw::platform::Application::shared().sendEvent(event); }
};

} // namespace

TEST_F(CheckLoopTest, TheIdleRuleIsStrictAndShowsWithTheTypingGuard)
{
    launchAndHide(15, 0);
    setIdle(900);
    EXPECT_FALSE(shownWithin(3s));
    EXPECT_FALSE(pendingShown());
    setIdle(901);
    EXPECT_TRUE(shownWithin(1s));
    EXPECT_TRUE(controller_->shouldPreventFutureSwitch());
}

TEST_F(CheckLoopTest, TheIntervalCountsDownAndWaitsForEightIdleSeconds)
{
    launchAndHide(0, 30);
    setIdle(0);
    loop_.advance(1s);
    EXPECT_TRUE(pendingShown());
    EXPECT_EQ(pendingTitle(), "Appearing In: 29 minutes 59 seconds");
    loop_.advance(1798s);
    EXPECT_EQ(pendingTitle(), "Appearing In: 1 second");
    EXPECT_FALSE(controller_->activated());
    // The interval has passed while the user keeps typing: no countdown is left to show.
    EXPECT_FALSE(shownWithin(5s));
    EXPECT_FALSE(pendingShown());
    setIdle(8);
    EXPECT_FALSE(shownWithin(2s));
    setIdle(9);
    EXPECT_TRUE(shownWithin(1s));
    EXPECT_FALSE(pendingShown()) << "the showing took the countdown away";
}

TEST_F(CheckLoopTest, NothingShowsOverAFullScreenWindowNorBeforeTheDoNotShowTime)
{
    launchAndHide(1, 1);
    qw::platform::Workspace::shared().setFullScreenQuery([] { return true; });
    qw::platform::Workspace::shared().notificationCenter().post(qw::platform::Workspace::ActiveSpaceDidChangeNotification, Value());
    setIdle(10000);
    EXPECT_FALSE(shownWithin(200s));

    qw::platform::Workspace::shared().setFullScreenQuery([] { return false; });
    qw::platform::Workspace::shared().notificationCenter().post(qw::platform::Workspace::ActiveSpaceDidChangeNotification, Value());
    const std::string countdown = pendingTitle();
    EXPECT_FALSE(shownWithin(89s)) << "a desktop switch holds automatic showing for 90 s";
    EXPECT_EQ(pendingTitle(), countdown) << "the countdown keeps its last text meanwhile";
    EXPECT_TRUE(shownWithin(2s));
}

// Where idle time cannot be read the idle rule is off; the interval still shows the
// overlay, its typing guard letting it through.
TEST_F(CheckLoopTest, WithoutAnIdleSourceOnlyTheIdleRuleIsOff)
{
    activity_ = std::make_shared<qw::app::ActivityState>(std::make_shared<qw::platform::UnavailableIdleTimeReader>());
    launchAndHide(1, 3);
    EXPECT_FALSE(shownWithin(179s)) << "shown by an idle time nobody can read";
    EXPECT_TRUE(shownWithin(2s)) << "the interval rule stopped too";
    EXPECT_TRUE(controller_->shouldPreventFutureSwitch());
}

// The interval since the overlay was hidden and the hold after a desktop switch are
// durations: setting the clock an hour either way changes neither.
TEST_F(CheckLoopTest, SettingTheClockNeitherShortensNorLengthensTheInterval)
{
    for (const int jump : { 3600, -3600 }) {
        launchAndHide(0, 30);
        setIdle(20);
        clock_->set(clock_->now() + std::chrono::seconds(jump));
        loop_.advance(1s);
        EXPECT_FALSE(controller_->activated()) << jump;
        EXPECT_EQ(pendingTitle(), "Appearing In: 29 minutes 59 seconds") << jump;
        EXPECT_FALSE(shownWithin(1798s)) << jump;
        EXPECT_TRUE(shownWithin(2s)) << jump;

        controller_->deactivateQuin();
        qw::platform::Workspace::shared().notificationCenter().post(qw::platform::Workspace::ActiveSpaceDidChangeNotification, Value());
        clock_->set(clock_->now() + std::chrono::seconds(jump));
        activity_->setActivateViaDistraction(true);
        EXPECT_FALSE(shownWithin(89s)) << jump << ": the switch holds showing for 90 s";
        EXPECT_TRUE(shownWithin(2s)) << jump;
        controller_.reset();
    }
}

TEST_F(CheckLoopTest, ADistractionShowsOnceItsHoldHasPassedAndIsUsedUp)
{
    launchAndHide(0, 0);
    setIdle(20);
    activity_->setActivateViaDistraction(true);
    op().dontShowFor(100);
    EXPECT_FALSE(shownWithin(99s));
    EXPECT_TRUE(shownWithin(2s));
    EXPECT_FALSE(activity_->activateViaDistraction());
    EXPECT_TRUE(controller_->shouldPreventFutureSwitch());
    // Hidden again without a new report: it stays hidden.
    controller_->deactivateQuin();
    EXPECT_FALSE(shownWithin(30s));
}

TEST_F(CheckLoopTest, AShowingByTheIdleRuleEndsTheTickAndClearsTheDistraction)
{
    launchAndHide(1, 30);
    setIdle(61);
    activity_->setActivateViaDistraction(true);
    loop_.advance(1s);
    EXPECT_TRUE(controller_->activated());
    EXPECT_FALSE(pendingShown()) << "the interval rule did not run after the showing";
    EXPECT_FALSE(activity_->activateViaDistraction());
    controller_->deactivateQuin();
    setIdle(0);
    EXPECT_FALSE(shownWithin(30s)) << "the distraction was used up";
}

TEST_F(CheckLoopTest, SettingsOfAnotherKindNeverShowAndAreLoggedOnce)
{
    launchAndHide(Value("15"), Value::list({ 30 }));
    setIdle(100000);
    EXPECT_FALSE(shownWithin(5s));
    EXPECT_FALSE(pendingShown());
    int idleLines = 0, autoLines = 0;
    for (const auto& line : log_.entries()) {
        idleLines += line.find("\"idle\"") != std::string::npos;
        autoLines += line.find("\"auto\"") != std::string::npos;
    }
    EXPECT_EQ(idleLines, 1);
    EXPECT_EQ(autoLines, 1);
}

// Another program holds the keyboard while the overlay shows: the system's idle time
// tells whether somebody is planning.
TEST_F(CheckLoopTest, WhileAnotherProgramHasTheKeyboardThePlanScreenCountsBySystemIdleTimeAndStopsOnceHidden)
{
    launchOnThePlanScreen();
    qw::platform::Application::shared().deactivate();
    auto seconds = [&] { return planningSeconds(); };
    setIdle(119);
    loop_.advance(3s);
    EXPECT_EQ(seconds(), std::vector<std::string> { "3" });
    setIdle(120);
    loop_.advance(3s);
    EXPECT_EQ(seconds(), std::vector<std::string> { "3" });
    setIdle(5);
    controller_->deactivateQuin();
    loop_.advance(3s);
    EXPECT_EQ(seconds(), std::vector<std::string> { "3" });
}

// Another program holds the database: the seconds counted meanwhile are stored with the
// first write that works again, the failure is logged once, and no tick waits long.
TEST_F(CheckLoopTest, PlanningSecondsCountedWhileTheDatabaseIsHeldAreStoredLater)
{
    launch();
    adapter_->set_busy_timeout(std::chrono::milliseconds(20));
    Value plan = screens_.make("plan", { "day" });
    panel().addScreen("plan", plan);
    panel().switchPanelView("plan");
    auto seconds = [&] { return column_of("SELECT time_planning FROM planning_stats WHERE day = '2026-12-13'"); };
    setIdle(5);
    loop_.advance(2s);
    ASSERT_EQ(seconds(), std::vector<std::string> { "2" });
    {
        qw::model::Database other(adapter_->db_path());
        other.exec("BEGIN EXCLUSIVE;");
        loop_.advance(4s);
        EXPECT_EQ(seconds(), std::vector<std::string> { "2" });
        other.exec("ROLLBACK;");
    }
    loop_.advance(1s);
    EXPECT_EQ(seconds(), std::vector<std::string> { "7" });
    std::size_t failures = 0;
    for (const auto& line : log_.entries())
        failures += line.find("Could not store the planning time (the database is in use by another program)") != std::string::npos;
    EXPECT_EQ(failures, 1u);
    EXPECT_TRUE(log_.contains("Stored the planning time again"));
}

// The overlay holds the keyboard and covers the screen, so every input reaches the
// program: the plan screen's count asks the system for its idle time once, where the
// program starts to see the input, and from then on goes by the input the program sees,
// stopping 120 units of 2^30 ns (128.85 s) after the last one.
TEST_F(CheckLoopTest, ThePlanScreenCountsByTheInputTheProgramSeesWithoutAskingTheSystemEachSecond)
{
    using qw::platform::Event;
    launchOnThePlanScreen();
    setIdle(5);
    loop_.advance(10s);
    EXPECT_EQ(planningSeconds(), std::vector<std::string> { "10" });
    EXPECT_EQ(idle_->queries(), 1u) << "the system was asked each second";
    // The system's last input came 5.37 s before the first tick: the tick 124 s after it
    // is the last one counted.
    loop_.advance(120s);
    EXPECT_EQ(planningSeconds(), std::vector<std::string> { "124" });
    // Entering the window is no input (the overlay appearing under the pointer sends it).
    loop_.advance(500ms);
    give(Event::mouse(Event::Type::MouseEntered, { 300, 300 }, 0, 0));
    loop_.advance(2s);
    EXPECT_EQ(planningSeconds(), std::vector<std::string> { "124" });
    // A pointer move, then a key, each count the next 129 ticks again.
    give(Event::mouse(Event::Type::MouseMoved, { 310, 300 }, 0, 0));
    loop_.advance(135s);
    EXPECT_EQ(planningSeconds(), std::vector<std::string> { "253" });
    give(Event::key(Event::Type::KeyDown, "a", "a", 0));
    loop_.advance(135s);
    EXPECT_EQ(planningSeconds(), std::vector<std::string> { "382" });
    EXPECT_EQ(idle_->queries(), 1u) << "the system was asked while the program saw every input";
}

// Where input can pass the program by, the system is asked at every tick; once the
// program sees every input again it asks once more, for what came meanwhile.
TEST_F(CheckLoopTest, ThePlanScreenAsksTheSystemEachSecondWhereInputCanPassTheProgramBy)
{
    using qw::platform::Application;
    using qw::platform::Screen;
    struct Case {
        const char* what;
        std::function<void()> lose, regain;
        std::uint64_t askedWhileLost;
    };
    const Case cases[] = {
        { "another program holds the keyboard", [] { Application::shared().deactivate(); },
            [] { Application::shared().activateIgnoringOtherApps(true); }, 3 },
        { "a second screen beside the overlay's takes the pointer",
            [] { Screen::setScreens({ Screen({ 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 }), Screen({ 1920, 0, 1280, 1024 }, { 1920, 0, 1280, 1024 }) }); },
            [] { Screen::setScreens({}); }, 3 },
        // Its dialog had the keyboard while the loop waited.
        { "a modal question", [] { qw::platform::Alert().runModal(); }, [] { }, 1 },
    };
    launchOnThePlanScreen();
    setIdle(0);
    loop_.advance(2s);
    ASSERT_EQ(idle_->queries(), 1u);
    for (const Case& c : cases) {
        std::uint64_t before = idle_->queries();
        c.lose();
        loop_.advance(3s);
        EXPECT_EQ(idle_->queries() - before, c.askedWhileLost) << c.what;
        before = idle_->queries();
        c.regain();
        loop_.advance(3s);
        EXPECT_EQ(idle_->queries() - before, c.askedWhileLost == 1 ? 0u : 1u) << c.what;
    }
    EXPECT_EQ(planningSeconds(), std::vector<std::string> { "20" }) << "the system's idle time of 0 counted every tick";
}
