#include "app/screens/alldone/SuccessScreen.h"

#include "app/Globals.h"
#include "app/day/Op.h"
#include "app/shell/PanelController.h"
#include "app/shell/WindowController.h"
#include "lib/layout/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

Value colour(double r, double g, double b) { return platform::colourValue(platform::Colour::from_bytes(r, g, b)); }
Value sym(const char* name) { return Value::symbol(name); }

} // namespace

runtime::Class& SuccessLayout::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("SuccessLayout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<SuccessLayout>(k); });
        defineStyle(c, "title", &SuccessLayout::title_style);
        defineStyle(c, "text", &SuccessLayout::text_style);
        defineStyle(c, "footer_button", &SuccessLayout::footer_button_style);
        return c;
    }();
    return cls;
}

void SuccessLayout::layout()
{
    add(platform::platformClass("NSTextView").self(), sym("title"));
    add(platform::platformClass("NSTextView").self(), sym("text"));
    add(runtime::Runtime::instance().classNamed("QWButtonFooter").self(), sym("footer_button"));
}

void SuccessLayout::title_style()
{
    s("insertText", "You've Completed All Your Tasks!");
    s("editable", false);
    s("font", platform::fontValue(platform::Font::title(24)));
    s("textColor", colour(190, 203, 185));
    s.constraints([this] {
        s("top", 15);
        s("width", 500);
        s("left", 18);
        s("height", 55);
    });
}

void SuccessLayout::text_style()
{
    s("insertText",
        "Congrats, you've completed all your tasks for the day! Pretty impressive.\n\nYou can either add more tasks or you can tell "
        "Quindleway to leave you alone until it's time to plan for tomorrow.");
    s("editable", false);
    s("font", platform::fontValue(platform::Font::named("Avenir Next", 16).value_or(platform::Font::system(16))));
    s("textColor", colour(165, 165, 165));
    s.constraints([this] {
        s("top", 70);
        s("width", 500);
        s("left", 18);
        s("height", 200);
    });
}

void SuccessLayout::footer_button_style()
{
    s("width", 600);
    s("height", 55);
    s("left", 0);
    s("bottom", 0);
    s("addButton:", Value::dictionary({ { sym("text"), Value("Add More Tasks") }, { sym("target"), m_controller } }));
    s("addButton:", Value::dictionary({ { sym("text"), Value("I'm Done for the Day!") }, { sym("target"), m_controller } }));
    s("drawButtons");
}

runtime::Class& SuccessController::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& c = runtime::Runtime::instance().defineClass("SuccessController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<SuccessController>(k); });
        auto self = [](const Call& call) -> SuccessController& { return call.selfAs<SuccessController>(); };
        c.define("setController:", [self](const Call& call) {
            self(call).m_controller = call.arg(0);
            return call.arg(0);
        });
        c.define("panelHeight", [](const Call&) { return Value(280); });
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
    m_layout = std::static_pointer_cast<SuccessLayout>(SuccessLayout::classObject().newInstance().objectPointer());
    m_layout->setController(self());
    setView(m_layout->view().pointerAs<platform::View>());
}

void SuccessController::onKeyUp(std::uint16_t keyCode)
{
    if (keyCode == 53 && m_controller.isObject())
        m_controller.send(Symbol("loadAppropriatePanel"));
}

void SuccessController::add_more_tasks_action()
{
    if (auto& panel = Globals::the_panel())
        panel->switchPanelView("plan", Value::dictionary({ { Value::symbol("day"), Value("today") } }));
}

void SuccessController::im_done_for_the_day_action()
{
    if (auto& window = Globals::window_controller())
        window->deactivateQuin();
    if (auto& op = Globals::op())
        op->dontShowUntilTomorrow();
    if (auto& panel = Globals::the_panel())
        panel->loadAppropriatePanel();
}

} // namespace qw::app
