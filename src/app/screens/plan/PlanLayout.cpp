/*
 * Builds the plan screen's form as a layout class known to the runtime: layout() adds a title text
 * view, three QWNiceTextField inputs and a button footer, and each element's style method then
 * sets it up. The styles read m_controller and the m_dayStr taken from it, so the title, the task
 * placeholder, every input's delegate and target, and both footer buttons get whatever
 * setController stored before they run. The three inputs share inp_style, so Return in any of them
 * sends enter_action to the controller.
 */
#include "app/screens/plan/PlanLayout.h"

#include "app/controls/QWNiceTextField.h"
#include "app/controls/QWTextField.h"
#include "lib/layout/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Symbol;
using runtime::Value;

namespace {

using qw::runtime::classNamed;
Value planColour(double r, double g, double b) { return platform::colourValue(platform::Colour::from_bytes(r, g, b)); }
using qw::runtime::sym;

// Casting to unsigned char keeps std::tolower defined for bytes above 127, such as those of UTF-8
// text.
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

runtime::Class& PlanLayout::classObject()
{
    // The class is built once, on first call, as a function-local static; registerLibrary runs
    // before it is defined under Layout's class object.
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("PlanLayout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<PlanLayout>(k); });
        // Each style name must match a name given to add() in layout() for the method to be
        // applied to that element.
        defineStyle(c, "title", &PlanLayout::title_style);
        defineStyle(c, "task_inp", &PlanLayout::task_inp_style);
        defineStyle(c, "clarify_inp", &PlanLayout::clarify_inp_style);
        defineStyle(c, "why_inp", &PlanLayout::why_inp_style);
        defineStyle(c, "button_footer", &PlanLayout::button_footer_style);
        // Lets runtime message sends set the controller; the call answers with the controller it
        // was given.
        c.define("setController:", [](const runtime::Call& call) {
            call.selfAs<PlanLayout>().setController(call.arg(0));
            return call.arg(0);
        });
        return c;
    }();
    return cls;
}

void PlanLayout::setController(Value controller)
{
    m_controller = std::move(controller);
    // Only an object that answers dayStr changes m_dayStr; otherwise the previous word stays,
    // empty on a fresh layout. A controller answering "Tomorrow" gives the title "Plan for
    // Tomorrow".
    if (m_controller.isObject() && m_controller.respondsTo(Symbol("dayStr")))
        m_dayStr = m_controller.send(Symbol("dayStr")).toText();
}

std::string PlanLayout::taskPlaceholder(const std::string& dayStr)
{
    // For "Tomorrow" this gives "What’s an important task you’ll accomplish tomorrow?", with curly
    // apostrophes.
    return "What\u2019s an important task you\u2019ll accomplish " + lower(dayStr) + "?";
}

void PlanLayout::layout()
{
    add(platform::platformClass("NSTextView").self(), sym("title"));
    add(classNamed("QWNiceTextField"), sym("task_inp"));
    add(classNamed("QWNiceTextField"), sym("clarify_inp"));
    add(classNamed("QWNiceTextField"), sym("why_inp"));
    add(classNamed("QWButtonFooter"), sym("button_footer"));
}

void PlanLayout::title_style()
{
    s("insertText", "Plan for " + m_dayStr);
    s("editable", false);
    s("font", platform::fontValue(platform::Font::title(titleSize)));
    s("textColor", planColour(190, 203, 185));
    s.constraints([this] {
        s("height", 55);
        s("width", 450);
        s("left", 20);
        s("top", titleTop);
    });
}

// Shared by the three inputs: the controller is each field's delegate and target. The font falls
// back to the 19-point system font when Avenir Next cannot be loaded.
void PlanLayout::inp_style()
{
    s("delegate", m_controller);
    s("setTarget:", m_controller);
    s("action", "enter_action");
    s("translatesAutoresizingMaskIntoConstraints", false);
    s("fillColor", planColour(251, 250, 244));
    s("textColor", planColour(134, 144, 121));
    s("font", platform::fontValue(platform::Font::named("Avenir Next", 19).value_or(platform::Font::system(19))));
    s("bordered", false);
    s("cornerRadius", 5);
    s("updateFieldFrame");
}

namespace {

// The placeholder is set on the text field inside the QWNiceTextField, not on the wrapper.
void placeholder(const Value& field, const std::string& text)
{
    field.as<QWNiceTextField>().field()->setPlaceholderString(text);
}

} // namespace

void PlanLayout::task_inp_style()
{
    inp_style();
    placeholder(target(), taskPlaceholder(m_dayStr));
    s.constraints([this] {
        s("height", 40);
        s("width", 550);
        s("left", 20);
        s("top", taskTop);
    });
}

void PlanLayout::clarify_inp_style()
{
    inp_style();
    placeholder(target(), "Clarify the actions you'll take to get started.");
    s.constraints([this] {
        s("height", 40);
        s("width", 550);
        s("left", 20);
        // Fields are 40 high and 47 apart: the task field spans 70 to 110, actions starts at 117
        // and why at 164, leaving 7 points between each.
        s("top", 117);
    });
}

void PlanLayout::why_inp_style()
{
    inp_style();
    placeholder(target(), "Why is this important to accomplish?");
    s.constraints([this] {
        s("height", 40);
        s("width", 550);
        s("left", 20);
        s("top", 164);
    });
}

void PlanLayout::button_footer_style()
{
    // The footer spans the full 600 width at the bottom; both buttons are added before drawButtons
    // and target the controller.
    s("width", 600);
    s("height", 55);
    s("bottom", 0);
    s("left", 0);
    s("addButton:", Value::dictionary({ { sym("text"), Value("Save Task") }, { sym("target"), m_controller } }));
    s("addButton:", Value::dictionary({ { sym("text"), Value("Done Adding Tasks") }, { sym("target"), m_controller } }));
    s("drawButtons");
}

} // namespace qw::app
