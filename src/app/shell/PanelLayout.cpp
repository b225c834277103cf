/*
 * Registers PanelLayout as a runtime class built on Layout and builds the panel's own view tree.
 * classObject defines the class once, on its first call, with an allocator, the "panel" and
 * "hamburger" styles and the controller accessors that the object model calls. layout() makes a
 * faint rounded QWBox root holding the white `panel` box and the `hamburger` toggle, each added
 * under the symbol its style was defined with. Since hamburger_style reads m_controller as the
 * toggle's target, setController must run before the toggle is styled, or the target is whatever
 * m_controller holds then.
 */
#include "app/shell/PanelLayout.h"

#include "platform/classes/PlatformValues.h"
#include "platform/controls/Box.h"
#include "platform/controls/ButtonCell.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Colour.h"
#include "platform/views/View.h"
#include "lib/layout/Registration.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Symbol;
using runtime::Value;

namespace {

// Looks a class up by name in the runtime and hands back its class object as a value, fit for
// root, add and sent messages.
Value classValue(const char* name)
{
    return runtime::Runtime::instance().classNamed(name).self();
}

} // namespace

runtime::Class& PanelLayout::classObject()
{
    // A function-local static set by a lambda: the class is defined only on the first call, and
    // later calls return the same class.
    static runtime::Class& cls = [] () -> runtime::Class& {
        // The layout library is registered before a class is defined on top of Layout.
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("PanelLayout", &Layout::classObject());
        // Lets the runtime create PanelLayout objects when the class is instantiated by name.
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<PanelLayout>(k); });
        defineStyle(c, "panel", &PanelLayout::panel_style);
        defineStyle(c, "hamburger", &PanelLayout::hamburger_style);
        c.define("setController:", [](const runtime::Call& call) {
            call.selfAs<PanelLayout>().setController(call.arg(0));
            // The setter answers its argument.
            return call.arg(0);
        });
        c.define("controller", [](const runtime::Call& call) { return call.selfAs<PanelLayout>().controller(); });
        return c;
    }();
    return cls;
}

void PanelLayout::layout()
{
    Value frame = root(classValue("QWBox"), Value(), layout::StyleCall::block([this] {
        add(classValue("QWBox"), Value::symbol("panel"));
        add(classValue("QWHamburger"), Value::symbol("hamburger"));
    }));
    // The root takes the full 600 × 400 panel size, with a nearly transparent black fill.
    frame.send(Symbol("setCornerRadius:"), { Value(14) });
    frame.send(Symbol("setFillColor:"), { platform::colourValue(platform::Colour::device(0, 0, 0, 0.02)) });
    frame.send(Symbol("setFrame:"), { platform::rectValue({ 0, 0, panel_width, panel_height }) });
    // Opaqueness only helps drawing where the box has a say in it.
    if (frame.respondsTo(Symbol("setOpaque:")))
        frame.send(Symbol("setOpaque:"), { Value(true) });
    frame.send(Symbol("setWantsLayer:"), { Value(false) });
}

void PanelLayout::panel_style()
{
    s("cornerRadius", 11);
    s("fillColor", platform::colourValue(platform::Colour::white()));
    s("borderType", static_cast<std::int64_t>(platform::Box::LineBorder));
    s("borderWidth", 1);
    s("borderColor", platform::colourValue(platform::Colour::device(0, 0, 0, 0.1)));
}

void PanelLayout::hamburger_style()
{
    // Each styling makes a new cell of its own.
    s("cell", classValue("QWHamburgerCell").send(Symbol("new")));
    s("translatesAutoresizingMaskIntoConstraints", false);
    s("subviews", Value::list());
    s("buttonType", static_cast<std::int64_t>(platform::ButtonCell::MomentaryLight));
    s("image", platform::platformClass("NSImage").self().send(Symbol("imageNamed:"), { Value("Hamburger") }));
    // A new cell is titled "Button"; the toggle shows its image alone.
    s("title", "");
    s("bordered", false);
    // The action names PanelController's sidebar_toggle_action, which toggles the sidebar.
    s("target", m_controller);
    s("action", "sidebar_toggle_action");
}

} // namespace qw::app
