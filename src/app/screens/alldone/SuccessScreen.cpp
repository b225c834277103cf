/*
 * Builds the all-done screen from two runtime classes. SuccessLayout styles a title, a body text
 * and a footer with two buttons. SuccessController owns that layout and exposes its actions to the
 * runtime by selector name. Its loadView creates the layout, gives it the controller for the
 * footer, and installs the layout's view as its own. The panel controller stored through
 * setController: is used only for Escape. The two actions reach the panel, window and day state
 * through Globals instead.
 */
#include "app/screens/alldone/SuccessScreen.h"

#include "app/Globals.h"
#include "app/day/Op.h"
#include "app/screens/ScreenStyles.h"
#include "app/shell/PanelController.h"
#include "app/shell/WindowController.h"
#include "lib/layout/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

using qw::runtime::sym;

} // namespace

runtime::Class& SuccessLayout::classObject()
{
    // A function-local static, so the runtime class is defined once however often classObject is
    // called. registerLibrary is called before SuccessLayout is derived from Layout's class.
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("SuccessLayout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<SuccessLayout>(k); });
        // The style names are the same symbols that layout() gives its children.
        defineStyle(c, "title", &SuccessLayout::title_style);
        defineStyle(c, "text", &SuccessLayout::text_style);
        defineStyle(c, "footer_button", &SuccessLayout::footer_button_style);
        return c;
    }();
    return cls;
}

void SuccessLayout::layout()
{
    // Children are added in this order: two text views, then the footer, each named by the symbol
    // its style is registered under.
    add(platform::platformClass("NSTextView").self(), sym("title"));
    add(platform::platformClass("NSTextView").self(), sym("text"));
    add(runtime::Runtime::instance().classNamed("QWButtonFooter").self(), sym("footer_button"));
}

void SuccessLayout::title_style()
{
    // The box runs from 15 to 70 (15 + 55), and the body text below starts at 70.
    titleStyle(*this, "You've Completed All Your Tasks!", { .top = 15, .left = 18, .width = 500, .height = 55 });
}

void SuccessLayout::text_style()
{
    s("insertText",
        "Congrats, you've completed all your tasks for the day! Pretty impressive.\n\nYou can either add more tasks or you can tell "
        "Quindleway to leave you alone until it's time to plan for tomorrow.");
    // Read-only, so the text view only displays the message.
    s("editable", false);
    s("font", faceValue("Avenir Next", 16));
    s("textColor", rgbValue(165, 165, 165));
    placeStyle(*this, { .top = 70, .left = 18, .width = 500, .height = 200 });
}

void SuccessLayout::footer_button_style()
{
    // m_controller is the SuccessController passed in from its loadView. The two labels are given
    // in this order.
    footerStyle(*this, m_controller, { "Add More Tasks", "I'm Done for the Day!" });
}

runtime::Class& SuccessController::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& c = runtime::Runtime::instance().defineClass("SuccessController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<SuccessController>(k); });
        auto self = [](const Call& call) -> SuccessController& { return call.selfAs<SuccessController>(); };
        // Stores the panel controller and returns that same value as the selector's result.
        c.define("setController:", [self](const Call& call) {
            self(call).m_controller = call.arg(0);
            return call.arg(0);
        });
        // A fixed height, unlike home's, which follows its list.
        c.define("panelHeight", [](const Call&) { return Value(280); });
        // Arguments that are not EventObject pointers are ignored, and the call still returns nil.
        c.define("onKeyUp:", [self](const Call& call) {
            if (auto event = call.arg(0).pointerAs<platform::EventObject>())
                self(call).onKeyUp(event->event.keyCode());
            return Value();
        });
        c.define("add_more_tasks_action", [self](const Call& call) { self(call).add_more_tasks_action(); return Value(); });
        c.define("im_done_for_the_day_action", [self](const Call& call) { self(call).im_done_for_the_day_action(); return Value(); });
        return c;
    }();
    return cls;
}

void SuccessController::loadView()
{
    // m_layout keeps the layout alive for as long as the controller lives.
    m_layout = std::static_pointer_cast<SuccessLayout>(SuccessLayout::classObject().newInstance().objectPointer());
    m_layout->setController(self());
    setView(m_layout->view().pointerAs<platform::View>());
}

void SuccessController::onKeyUp(std::uint16_t keyCode)
{
    // Only Escape (53) acts, and only after a panel controller has been set. It leaves the choice
    // of screen to the panel.
    if (keyCode == 53 && m_controller.isObject())
        m_controller.send(Symbol("loadAppropriatePanel"));
}

void SuccessController::add_more_tasks_action()
{
    // Opens the plan screen with an options dictionary whose day is "today".
    if (auto& panel = Globals::the_panel())
        panel->switchPanelView("plan", Value::dictionary({ { Value::symbol("day"), Value("today") } }));
}

void SuccessController::im_done_for_the_day_action()
{
    // Each step runs only if its global exists. Panel selection comes last, after
    // dontShowUntilTomorrow has been called.
    if (auto& window = Globals::window_controller())
        window->deactivateQuin();
    if (auto& op = Globals::op())
        op->dontShowUntilTomorrow();
    if (auto& panel = Globals::the_panel())
        panel->loadAppropriatePanel();
}

} // namespace qw::app
