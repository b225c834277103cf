/*
 * Defines the home screen's layout class. Four children are added by name, each styled by the
 * method registered under the same name. addConstraints places three of them with fixed values.
 * The picker's left constraint and the task list's height constraint are kept and handed to those
 * children so they can later move or resize themselves. The footer's single button targets the
 * controller given through setController:.
 */
#include "app/screens/home/HomeLayout.h"

#include <cmath>

#include "app/screens/tasklist/QWTaskListDatePicker.h"
#include "lib/layout/Constraint.h"
#include "lib/layout/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"
#include "platform/views/Screen.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Symbol;
using runtime::Value;

namespace {

using qw::runtime::classNamed;
// Channels are given as bytes, with alpha defaulting to 1.
Value colour(double r, double g, double b, double a = 1) { return platform::colourValue(platform::Colour::from_bytes(r, g, b, a)); }
using qw::runtime::sym;

} // namespace

runtime::Class& HomeLayout::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("HomeLayout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<HomeLayout>(k); });
        defineStyle(c, "title", &HomeLayout::title_style);
        defineStyle(c, "picker", &HomeLayout::picker_style);
        defineStyle(c, "task_list", &HomeLayout::task_list_style);
        defineStyle(c, "button_footer", &HomeLayout::button_footer_style);
        // Both are runtime selectors, so runtime callers as well as C++ code can set the
        // controller and add constraints.
        c.define("setController:", [](const runtime::Call& call) {
            call.selfAs<HomeLayout>().setController(call.arg(0));
            return call.arg(0);
        });
        c.define("addConstraints", [](const runtime::Call& call) {
            call.selfAs<HomeLayout>().addConstraints();
            return Value();
        });
        return c;
    }();
    return cls;
}

void HomeLayout::layout()
{
    add(platform::platformClass("NSTextView").self(), sym("title"));
    // Custom children are looked up by class name in the runtime; the title is a platform text
    // view.
    add(classNamed("QWTaskListDatePicker"), sym("picker"));
    add(classNamed("QWTaskListView"), sym("task_list"));
    add(classNamed("QWButtonFooter"), sym("button_footer"));
}

void HomeLayout::title_style()
{
    s("insertText", "What You're Doing Today");
    s("editable", false);
    s("selectable", false);
    s("font", platform::fontValue(platform::Font::title(24)));
    s("textColor", colour(190, 203, 185));
}

void HomeLayout::picker_style()
{
    s("fillColor", colour(253, 253, 253));
    s("baseLeft", 20);
    s("paddingLeft", 20);
    // The picker receives the title child itself, which HomeController's picker setup relies on to
    // place the calendar after the title's text.
    s("title", get(sym("title")));
}

void HomeLayout::task_list_style()
{
    s("controller", m_controller);
    // Whole 75-point steps of half the screen, 50 points each, less 25.
    const double screen = platform::Screen::mainScreen().frame().height();
    // For a 900-point screen: 900 / 2 = 450, 450 / 75 = 6 steps, 6 × 50 = 300, less 25 gives 275.
    s("maxHeight", std::floor(screen / 2 / 75) * 50 - 25);
}

void HomeLayout::button_footer_style()
{
    s("width", 600);
    s("height", 55);
    s("left", 0);
    s("bottom", 0);
    s("boxType", static_cast<std::int64_t>(4));
    s("title", "");
    // The note screen is titled "Future Note": the footer names it so, and keeps the action the
    // note has always answered.
    s("addButton:", Value::dictionary({ { sym("text"), Value("Start typing to write a Future Note") }, { sym("target"), m_controller },
                                        { sym("action"), Value("start_typing_to_write_a_zaradidazo_action") } }));
    // Sent after the button is added, so the footer draws with it.
    s("drawButtons");
}

void HomeLayout::addConstraints()
{
    // Guarded so that repeated updateViewConstraints calls do not add duplicate constraints or
    // hand the children new ones.
    if (m_constraintsAdded)
        return;
    constraints(sym("picker"), layout::StyleCall::block([this] {
        s("top", 29);
        // The constraint returned for "left" is kept, so the picker can change its own offset from
        // 300.
        m_iconLeft = s("left", 300).pointerAs<layout::Constraint>();
        s("width", 20);
        s("height", 19);
    }));
    get(sym("picker")).send(Symbol("setLeftConstraint:"), { platform::objectValue(m_iconLeft) });
    constraints(sym("task_list"), layout::StyleCall::block([this] {
        s("left", 0);
        s("top", listTop);
        s("width", 590);
        // Starts at 100. The kept constraint lets the list set its own height later.
        m_heightCnsrt = s("height", 100).pointerAs<layout::Constraint>();
    }));
    get(sym("task_list")).send(Symbol("setHeightCnsrt:"), { platform::objectValue(m_heightCnsrt) });
    constraints(sym("title"), layout::StyleCall::block([this] {
        // With the title at 18 and the list at 72, the title line, or a message in its place, has
        // 54 points.
        s("top", titleTop);
        s("left", 20);
        s("width", 450);
        s("height", 100);
    }));
    // Set only after all three sets are in, so the flag means every constraint exists.
    m_constraintsAdded = true;
}

} // namespace qw::app
