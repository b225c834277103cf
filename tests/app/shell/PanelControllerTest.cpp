/*
 * Tests the panel controller that swaps screens inside the overlay. Screens are registered by
 * name. A switch runs the will-switch hooks, then each hook the screen defines in a fixed order,
 * sizes the inner panel from the screen's height, and records a "view" analytics event.
 * loadAppropriatePanel and refreshView pick the screen from walkthrough progress, the day's tasks
 * and the day end. setHeight places the window on the primary screen and keeps the menu toggle in
 * its corner. The toggle also opens and closes the sidebar. The tests also cover unknown names,
 * failing hooks and switches asked for from inside a hook, which run later on the loop.
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/day/Task.h"
#include "app/shell/FloatController.h"
#include "app/shell/PanelLayout.h"
#include "lib/model/Record.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/Button.h"
#include "platform/graphics/Image.h"
#include "platform/views/View.h"

using namespace qw::testing;
using qw::app::Globals;
using qw::platform::Rect;
using qw::runtime::Symbol;

namespace {

// Every hook a fake screen can define; screens_.make records each call in screens_.log as
// "screen:hook(arg)".
const std::vector<std::string> all_hooks = { "preSwitch:", "setController:", "panelHeight", "recommendedFirstResponder",
    "setOpts:", "updateViewConstraints", "postSwitch" };

class PanelControllerTest : public ShellFixture {
protected:
    void SetUp() override
    {
        // Before the day end (9 pm) of 13 December.
        op().saveSetting("dayend_hour", 9);
        // The day end is 9 pm and the clock reads 10 am on 13 December, so tasks dated that day
        // are today's and the day is not yet over.
        op().saveSetting("dayend_minute", 0);
        op().saveSetting("dayend_ampm", "pm");
        set_local_time(2026, 12, 13, 10);
        configureAnalytics();
        launch();
        // The launch shows the program's own screens, so their log entries are cleared and their
        // events are counted out for viewEvents.
        screens_.log.clear();
        eventsOfTheLaunch_ = op().events().asList().size();
    }

    void addTask(const char* day, const char* status = "not-done")
    {
        // ASSERT_TRUE in a void helper only returns from the helper; the calling test keeps
        // running.
        Value task = qw::app::Task::model().create_record(Value::dictionary({ { sym("task"), "Write" }, { sym("day"), day },
            { sym("status"), status } }));
        ASSERT_TRUE(task.as<qw::model::Record>().save());
    }

    // The screens the test switched to, as the analytics events name them; the program's
    // own screens that the launch showed are not counted.
    std::vector<std::string> viewEvents()
    {
        std::vector<std::string> names;
        const auto& events = op().events().asList();
        // Starts after the events the launch recorded, so only this test's switches appear.
        for (std::size_t i = eventsOfTheLaunch_; i < events.size(); ++i) {
            const Value& event = events[i];
            if (event.asDictionary().fetch("name") == Value("view"))
                names.push_back(event.asDictionary().fetch("properties").asDictionary().fetch("view").toText());
        }
        return names;
    }

    std::shared_ptr<qw::platform::View> root() { return panel().view(); }

    std::size_t eventsOfTheLaunch_ = 0;
};

} // namespace

TEST_F(PanelControllerTest, ASwitchRunsTheWillSwitchHookThenTheScreensHooksInOrder)
{
    // The screen asks for 290, and the inner panel gets 8 less, 282, which matches the 4-point
    // margins seen in the setHeight cases.
    Value plan = screens_.make("plan", all_hooks, Value(290));
    panel().addScreen("plan", plan);
    panel().addWillSwitchHook([&] { screens_.log.push_back("will switch"); });
    panel().switchPanelView("plan", Value::dictionary({ { sym("day"), "tomorrow" } }));
    EXPECT_EQ(screens_.log, (std::vector<std::string> { "will switch", "plan:preSwitch:({day: \"tomorrow\"})",
        "plan:setController:(" + panel().self().inspect() + ")", "plan:panelHeight", "plan:recommendedFirstResponder",
        "plan:setOpts:({tasks: []})", "plan:updateViewConstraints", "plan:postSwitch" }));
    // Checks the 282 above rather than the 290 the screen asked for.
    EXPECT_EQ(panel().getHeight(), 282);
    EXPECT_TRUE(panel().activeView().identical(plan));
    EXPECT_EQ(panel().activeViewName(), "plan");
    auto view = plan.send(Symbol("view")).pointerAs<qw::platform::View>();
    EXPECT_EQ(view->superview(), panel().panel().get());
    EXPECT_EQ(view->frame(), (Rect { 0, 0, 592, 282 }));
    EXPECT_EQ(viewEvents(), std::vector<std::string> { "plan" });

    // A screen without hooks takes the default height and replaces the one shown.
    Value bare = screens_.make("success", {});
    panel().addScreen("success", bare);
    panel().switchPanelView("success");
    // A screen without panelHeight gets the default root height of 400, so 392 inside.
    EXPECT_EQ(panel().getHeight(), 392);
    EXPECT_EQ(view->superview(), nullptr);
    // The old screen's view is removed rather than stacked, so the panel holds one subview.
    EXPECT_EQ(panel().panel()->subviews().size(), 1u);
    EXPECT_EQ(viewEvents(), (std::vector<std::string> { "plan", "success" }));
}

TEST_F(PanelControllerTest, PreSwitchIsCalledInTheFormTheScreenHas)
{
    struct Case {
        std::vector<std::string> hooks;
        bool options;
        std::string call;
    };
    // A screen with only "preSwitch" always gets the bare call. One with only "preSwitch:" gets
    // the options, or nil when they are false. With both defined, the options decide which form is
    // called.
    const Case cases[] = {
        { { "preSwitch:" }, true, "s:preSwitch:({\"status\" => \"early\"})" },
        { { "preSwitch" }, true, "s:preSwitch" },
        { { "preSwitch" }, false, "s:preSwitch" },
        { { "preSwitch:" }, false, "s:preSwitch:(nil)" },
        { { "preSwitch", "preSwitch:" }, false, "s:preSwitch" },
        { { "preSwitch", "preSwitch:" }, true, "s:preSwitch:({\"status\" => \"early\"})" },
    };
    for (const Case& c : cases) {
        panel().addScreen("s", screens_.make("s", c.hooks));
        screens_.log.clear();
        panel().switchPanelView("s", c.options ? Value::dictionary({ { Value("status"), "early" } }) : Value(false));
        EXPECT_EQ(screens_.log, std::vector<std::string> { c.call });
    }
}

TEST_F(PanelControllerTest, LoadAppropriatePanelChoosesTheScreen)
{
    // This walkthrough has six pages: the fixture's user, who reached the fifth, has one to go.
    for (const char* name : { "home", "plan", "walkthrough" })
        panel().addScreen(name, screens_.make(name, { "numberOfSections" }));
    // The walkthrough is chosen first, before any task check.
    panel().loadAppropriatePanel();
    EXPECT_EQ(panel().activeViewName(), "walkthrough") << "while the walkthrough is unfinished";
    op().saveSetting("walkthrough", 5);

    panel().loadAppropriatePanel();
    // Plan is chosen while there is no task today; a task for today, even a done one, leads to
    // home.
    EXPECT_EQ(panel().activeViewName(), "plan") << "no task today";
    addTask("2026-12-13", "done");
    panel().loadAppropriatePanel();
    EXPECT_EQ(panel().activeViewName(), "home") << "a task today, even a done one";
    // The chosen screen's options list today's tasks, the done one included.
    EXPECT_EQ(panel().opts().asDictionary().fetch(sym("tasks")).asList().size(), 1u);

    // 10 pm is past the 9 pm day end, so the choice looks at the 14th, which has no task until the
    // next line adds one.
    set_local_time(2026, 12, 13, 22);
    panel().loadAppropriatePanel();
    EXPECT_EQ(panel().activeViewName(), "plan") << "past the day end with nothing for tomorrow";
    addTask("2026-12-14");
    panel().loadAppropriatePanel();
    EXPECT_EQ(panel().activeViewName(), "home");
}

TEST_F(PanelControllerTest, RefreshViewChoosesAgainOnHomeAndElseRepeatsTheLastSwitch)
{
    for (const char* name : { "home", "plan" })
        panel().addScreen(name, screens_.make(name, { "preSwitch:" }));
    panel().switchPanelView("plan", Value::dictionary({ { sym("day"), "tomorrow" } }));
    screens_.log.clear();
    // Off the home screen, refreshView repeats the last switch with the same options.
    panel().refreshView();
    EXPECT_EQ(screens_.log, std::vector<std::string> { "plan:preSwitch:({day: \"tomorrow\"})" });
    addTask("2026-12-13");
    panel().switchPanelView("home");
    set_local_time(2026, 12, 14, 10);
    // On home it chooses again; the 14th has no task, since the only one is dated the 13th.
    panel().refreshView();
    EXPECT_EQ(panel().activeViewName(), "plan") << "a new day without tasks";
}

TEST_F(PanelControllerTest, SetHeightPlacesThePanelAndTheToggleStaysInItsCorner)
{
    struct Case {
        Value height;
        Rect root;
        double inner;
    };
    // The primary screen is 1920 × 1080: the panel's middle at 58 % of its height.
    const Case cases[] = {
        { Value(400), { 660, 426.4, 600, 400 }, 392 },
        { Value(280), { 660, 486.4, 600, 280 }, 272 },
        { Value(291), { 660, 481.4, 600, 291 }, 283 },
        { Value(), { 660, 426.4, 600, 400 }, 392 },
        { Value(-5), { 660, 426.4, 600, 400 }, 392 },
        { Value(std::nan("")), { 660, 426.4, 600, 400 }, 392 },
        { Value("tall"), { 660, 426.4, 600, 400 }, 392 },
    };
    // The root is 600 wide on the 1920-wide screen, so x is 660. y is 58 % of 1080, 626.4, less
    // half the height in whole points: 400 gives 426.4 and 291 gives 626.4 − 145 = 481.4. A
    // missing, negative, NaN or text height falls back to 400, and the inner panel is always 8
    // less.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height.inspect());
        panel().setHeight(c.height);
        EXPECT_NEAR(root()->frame().origin.x, c.root.origin.x, 1e-9);
        EXPECT_NEAR(root()->frame().origin.y, c.root.origin.y, 1e-9);
        EXPECT_EQ(root()->frame().size, c.root.size);
        EXPECT_EQ(panel().panel()->frame(), (Rect { 4, 4, 592, c.inner }));
        EXPECT_EQ(panel().getHeight(), c.inner);
        root()->layoutSubtreeIfNeeded();
        // The toggle stays 53 points under the root's height whatever that height is, but only
        // after layout has run.
        EXPECT_EQ(panel().hamburger()->frame(), (Rect { 550, c.root.size.height - 53, 22, 22 }));
    }
    panel().setHeight(Value(280));
    panel().centerPanel();
    // centerPanel takes the screen's middle, 540, less half the inner height, 272 / 2 = 136,
    // giving 404.
    EXPECT_DOUBLE_EQ(root()->frame().origin.y, 540 - 136);
    EXPECT_EQ(root()->frame().size.height, 280);
}

TEST_F(PanelControllerTest, TheToggleShowsAndActsOnEveryScreenButTheWalkthroughAndARunningSession)
{
    for (const char* name : { "home", "walkthrough", "active-workSession", "settings" })
        panel().addScreen(name, screens_.make(name, {}));
    // The same button wrapped as a runtime object, so its target and action can be read through
    // selectors.
    auto toggle = qw::platform::objectValue(panel().hamburger());
    // The menu button: the program's own, its image alone, no border, its action by name.
    auto button = std::dynamic_pointer_cast<qw::platform::Button>(panel().hamburger());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->objectClass().name(), "QWHamburger");
    EXPECT_EQ(button->cell()->objectClass().name(), "QWHamburgerCell");
    EXPECT_EQ(button->cell()->title(), "");
    ASSERT_TRUE(button->cell()->image());
    EXPECT_EQ(button->cell()->image()->size(), (qw::platform::Size { 22, 22 }));
    EXPECT_FALSE(button->cell()->isBordered());
    EXPECT_EQ(toggle.send(Symbol("action")).toText(), "sidebar_toggle_action");
    for (const char* name : { "home", "walkthrough", "settings", "active-workSession" }) {
        panel().switchPanelView(name);
        const bool hidden = std::string(name) == "walkthrough" || std::string(name) == "active-workSession";
        // On the walkthrough and a running session the toggle is made invisible and also loses its
        // target, so a click does nothing there.
        EXPECT_EQ(panel().hamburger()->alphaValue(), hidden ? 0.0 : 1.0) << name;
        EXPECT_EQ(toggle.send(Symbol("target")).identical(panel().self()), !hidden) << name;
    }
}

TEST_F(PanelControllerTest, TheSidebarOpensWithTheHeightAndClosesBackWithoutOptions)
{
    Value sidebar = screens_.make("sidebar", { "preSwitch:" });
    Value plan = screens_.make("plan", { "preSwitch:" });
    panel().addScreen("sidebar", sidebar);
    panel().addScreen("plan", plan);
    // The sidebar was never opened, so closing it switches nowhere.
    panel().closeSidebar();
    EXPECT_TRUE(screens_.log.empty()) << "never opened: nothing to close";
    panel().switchPanelView("plan", Value::dictionary({ { sym("day"), "tomorrow" } }));
    screens_.log.clear();
    panel().sidebar_toggle_action();
    EXPECT_EQ(panel().activeViewName(), "sidebar");
    panel().sidebar_toggle_action();
    EXPECT_EQ(panel().activeViewName(), "plan");
    // The sidebar gets the current inner height, 392, as refHeight. Closing it returns to plan
    // with nil options, not the "tomorrow" ones of the earlier switch.
    EXPECT_EQ(screens_.log, (std::vector<std::string> { "sidebar:preSwitch:({\"refHeight\" => 392.0})", "plan:preSwitch:(nil)" }));
    screens_.log.clear();
    panel().closeSidebar();
    EXPECT_TRUE(screens_.log.empty());
}

TEST_F(PanelControllerTest, AnUnknownNameOrAFailingHookEndsThatSwitchAndTheNextWorks)
{
    panel().addScreen("home", screens_.make("home", {}));
    panel().switchPanelView("home");
    panel().setHeight(Value(280));
    // The height is reset to the default before the name lookup fails, so the 280 set above is
    // lost. The second unknown switch is not logged again.
    panel().switchPanelView("nowhere");
    panel().switchPanelView("nowhere");
    EXPECT_EQ(panel().activeViewName(), "home");
    EXPECT_EQ(panel().getHeight(), 392) << "the default height, then the switch stops";
    int logged = 0;
    for (const auto& line : log_.entries())
        logged += line.find("\"nowhere\"") != std::string::npos;
    EXPECT_EQ(logged, 1);

    auto& cls = qw::runtime::Runtime::instance().defineClass("FailingScreen", &qw::platform::platformClass("NSViewController"));
    // A hook that throws ends that switch: the error message is logged, home stays active, and no
    // view event is recorded for it.
    cls.define("panelHeight", [](const qw::runtime::Call&) -> Value { throw std::runtime_error("no height"); });
    panel().addScreen("failing", cls.newInstance());
    panel().switchPanelView("failing");
    EXPECT_EQ(panel().activeViewName(), "home");
    EXPECT_TRUE(log_.contains("no height"));
    panel().switchPanelView("home");
    EXPECT_EQ(panel().activeViewName(), "home");
    // Only the two switches to home that completed left view events.
    EXPECT_EQ(viewEvents(), (std::vector<std::string> { "home", "home" }));
}

TEST_F(PanelControllerTest, ASwitchAskedForInAHookShowsItsScreenAfterTheOuterOne)
{
    auto& cls = qw::runtime::Runtime::instance().defineClass("RedirectingScreen", &qw::platform::platformClass("NSViewController"));
    // A switch asked for from postSwitch does not run nested; outer stays active until the loop
    // runs the queued switch.
    cls.define("postSwitch", [this](const qw::runtime::Call&) {
        screens_.log.push_back("outer:postSwitch");
        panel().switchPanelView("inner");
        return Value();
    });
    panel().addScreen("outer", cls.newInstance());
    panel().addScreen("inner", screens_.make("inner", { "setController:" }));
    panel().switchPanelView("outer");
    EXPECT_EQ(panel().activeViewName(), "outer");
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "inner");
    // One entry for outer's postSwitch and one for inner's setController:.
    EXPECT_EQ(screens_.log.size(), 2u);
    EXPECT_EQ(viewEvents(), (std::vector<std::string> { "outer", "inner" }));
}

