#include <gtest/gtest.h>

#include <stdexcept>

#include "app/controls/Registration.h"
#include "app/screens/PlanningFixture.h"
#include "app/screens/plan/QWTaskListLayoutView.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "app/screens/tasklist/QWTaskRowView.h"
#include "app/shell/FloatController.h"
#include "common/FakeHtmlEngine.h"
#include "common/FixedTextMeasurer.h"
#include "lib/conveniences/Registration.h"
#include "platform/classes/PlatformValues.h"

using namespace qw::testing;
using qw::app::Globals;
using qw::runtime::Symbol;

namespace {

// The shell's switches and hint boxes where something is asked for, or let go, while
// a switch or a page load is still under way: the real panel, the planning screens and
// real hint boxes on the fake HTML engine.
class ShellCases : public PlanningFixture {
protected:
    ShellCases()
    {
        qw::conveniences::registerLibrary();
        qw::layout::registerLibrary();
        qw::app::registerControls();
        oldMeasurer_ = qw::platform::TextMeasurer::install(std::make_shared<qw::platform::FixedTextMeasurer>(0.5, 1.25));
        oldEngine_ = qw::platform::HtmlEngine::install(std::make_shared<qw::platform::FakeHtmlEngine>());
    }
    ~ShellCases() override
    {
        // The panel and its screens hold each other (each screen has the panel as its
        // controller) and live as long as the program: here they stay until exit too.
        if (auto& panel = Globals::the_panel())
            livingPanels().push_back(panel);
        qw::platform::HtmlEngine::install(oldEngine_);
        qw::platform::TextMeasurer::install(oldMeasurer_);
    }

    // A screen of the object model whose postSwitch runs `then`.
    Value screen(const std::string& className, std::function<void()> then)
    {
        auto& cls = qw::runtime::Runtime::instance().defineClass(className, &qw::platform::platformClass("NSViewController"));
        cls.define("postSwitch", [then](const qw::runtime::Call&) {
            then();
            return Value();
        });
        return cls.newInstance();
    }
    // A hint box as a task row makes it: created, placed beside the row, shown.
    Value hint(const std::string& text, bool hideOthers = false)
    {
        Value box = Globals::float_controller()->create(text, hideOthers);
        EXPECT_TRUE(box.isObject());
        box.send(Symbol("positionRelativeTo:edge:x:y:"), { Value(panel().view()), Value("right"), Value(10), Value(0) });
        box.send(Symbol("show"));
        return box;
    }
    static std::vector<std::shared_ptr<qw::app::PanelController>>& livingPanels()
    {
        // Never destroyed: the leak check runs after the static destructors.
        static auto* panels = new std::vector<std::shared_ptr<qw::app::PanelController>>;
        return *panels;
    }
    static bool onScreen(const Value& box) { return box.pointerAs<qw::platform::View>()->superview() != nullptr; }

    std::shared_ptr<const qw::platform::TextMeasurer> oldMeasurer_;
    std::shared_ptr<qw::platform::HtmlEngine> oldEngine_;
};

} // namespace

TEST_F(ShellCases, ASwitchAskedForInsideAHook)
{
    addTask("2026-12-13", "Write");
    start();
    loop_.run_until_idle();
    ASSERT_EQ(panel().activeViewName(), "home");

    // A hook asks for the plan screen and then fails: its own switch ends, the plan
    // screen still comes after it. (Its list box, made in that switch, is dropped by the
    // next switch before its first fill.)
    panel().addScreen("failing", screen("CasesFailingScreen", [this] {
        panel().switchPanelView("plan", Value::dictionary({ { Value::symbol("day"), Value("tomorrow") } }));
        throw std::runtime_error("the hook failed");
    }));
    panel().switchPanelView("failing");
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "plan");

    // A hook replaces its own screen and asks for a switch back to it: the replaced
    // controller finishes its switch, the new one is shown after it.
    panel().addScreen("replacing", screen("CasesReplacingScreen", [this] {
        panel().addScreen("replacing", screen("CasesReplacementScreen", [] { }));
        panel().switchPanelView("replacing");
    }));
    panel().switchPanelView("replacing");
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "replacing");
    EXPECT_EQ(panel().activeView().classOf().name(), "CasesReplacementScreen");

    // Switches asked for by a will-switch hook and by the screen they lead to, in a
    // chain, end on the last one asked.
    bool asked = false;
    panel().addWillSwitchHook([&] {
        if (!asked) {
            asked = true;
            panel().switchPanelView("relay");
        }
    });
    panel().addScreen("relay", screen("CasesRelayScreen", [this] { panel().switchPanelView("home"); }));
    panel().switchPanelView("replacing");
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "home");
    loop_.advance(std::chrono::milliseconds(10));

    // The panel and its window let go before the asked-for switch ran.
    panel().addScreen("leaving", screen("CasesLeavingScreen", [this] { panel().switchPanelView("home"); }));
    panel().switchPanelView("leaving");
    livingPanels().push_back(Globals::the_panel());
    controller_.reset();
    Globals::reset();
    loop_.run_until_idle();
}

TEST_F(ShellCases, ALoadingHintBoxDroppedByASwitch)
{
    addTask("2026-12-13", "Write", "not-done", Value("open the draft"), Value("it is due"));
    start();
    layOut();
    ASSERT_EQ(panel().activeViewName(), "home");

    // The pointer rests on a row of the home screen's list: its hint starts loading and
    // the switch to the plan screen drops it, the row keeping it, before the page is
    // there; the plan screen makes its own list box in that switch.
    auto& row = *home().taskList()->taskViews().at(0);
    row.mouseEntered(qw::platform::Event::mouse(qw::platform::Event::Type::MouseEntered, { 0, 0 }));
    ASSERT_EQ(Globals::float_controller()->floats().size(), 1u);
    const Value rowHint = Globals::float_controller()->floats().back();
    EXPECT_TRUE(onScreen(rowHint));
    panel().switchPanelView("plan", Value::dictionary({ { Value::symbol("day"), Value("today") } }));
    EXPECT_FALSE(onScreen(rowHint));
    loop_.advance(std::chrono::milliseconds(10));
    layOut();
    EXPECT_FALSE(onScreen(rowHint)) << "a finished load does not bring a dropped box back";
    row.mouseExited(qw::platform::Event::mouse(qw::platform::Event::Type::MouseExited, { 0, 0 }));
    const Value listBox = plan().taskFloat();
    ASSERT_TRUE(listBox.isObject());
    EXPECT_TRUE(onScreen(listBox));

    // A box dropped while loading, with nothing keeping it: the load ends on nothing.
    hint("<p>Gone</p>");
    panel().switchPanelView("home");
    EXPECT_FALSE(onScreen(listBox));
    loop_.run_until_idle();

    // A box that waits for a new one's page before it goes: the switch that drops the
    // loading new box takes the waiting one from the screen too.
    panel().switchPanelView("home");
    const Value waiting = hint("<p>First</p>");
    loop_.run_until_idle();
    const Value loading = hint("<p>Second</p>", true);
    EXPECT_TRUE(onScreen(waiting));
    panel().switchPanelView("home");
    EXPECT_FALSE(onScreen(waiting));
    EXPECT_FALSE(onScreen(loading));
    EXPECT_TRUE(Globals::float_controller()->toHide().empty());
    loop_.run_until_idle();
    EXPECT_FALSE(onScreen(waiting));
    EXPECT_FALSE(onScreen(loading));
}

TEST_F(ShellCases, TheWalkthroughPastItsLastPage)
{
    // Far beyond the last page: the replay stops there; every later step leaves the
    // walkthrough, also while the overlay is hidden and shown in between.
    op().saveSetting("walkthrough", 99);
    start();
    panel().switchPanelView("walkthrough");
    loop_.run_until_idle();
    Value walkthrough = panel().walkthroughViewController();
    ASSERT_TRUE(walkthrough.isObject());
    for (int i = 0; i < 3; ++i) {
        walkthrough.send(Symbol("nextSection"));
        controller_->deactivateQuin();
        loop_.advance(std::chrono::milliseconds(300));
        controller_->activateQuin();
        loop_.run_until_idle();
    }
    EXPECT_NE(panel().activeViewName(), "walkthrough");
}
