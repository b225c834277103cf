/*
 * Builds the settings screen and keeps its heights in step with the chosen tab. layout() makes the
 * root view with the title, the tab strip holding the three tab layouts, and the footer, then
 * hands each tab the controller; the tab styles register each tab with the strip under a title and
 * height. addConstraints fixes the root's box once and starts the strip. updateHeight, also
 * reachable by name, moves the strip, the root and the panel together through the two constraints
 * the styles kept.
 */
#include "app/screens/settings/SettingsLayout.h"

#include "app/Globals.h"
#include "app/controls/QWTabLayout.h"
#include "app/screens/ScreenStyles.h"
#include "app/screens/settings/SettingsAutoAppearLayout.h"
#include "app/screens/settings/SettingsController.h"
#include "app/screens/settings/SettingsDistractionsLayout.h"
#include "app/screens/settings/SettingsGeneralLayout.h"
#include "app/shell/PanelController.h"
#include "lib/layout/Constraint.h"
#include "lib/layout/Registration.h"
#include "lib/layout/StyleCall.h"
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
using qw::runtime::classNamed;

} // namespace

runtime::Class& SettingsLayout::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        SettingsGeneralLayout::classObject();
        SettingsAutoAppearLayout::classObject();
        SettingsDistractionsLayout::classObject();
        auto& c = runtime::Runtime::instance().defineClass("SettingsLayout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<SettingsLayout>(k); });
        defineStyle(c, "title", &SettingsLayout::title_style);
        defineStyle(c, "settings_tabs", &SettingsLayout::settings_tabs_style);
        defineStyle(c, "settings_general", &SettingsLayout::settings_general_style);
        defineStyle(c, "settings_autoappear", &SettingsLayout::settings_autoappear_style);
        defineStyle(c, "settings_distractions", &SettingsLayout::settings_distractions_style);
        defineStyle(c, "button_footer", &SettingsLayout::button_footer_style);
        auto self = [](const Call& call) -> SettingsLayout& { return call.selfAs<SettingsLayout>(); };
        c.define("setController:", [self](const Call& call) {
            self(call).setController(call.arg(0));
            return call.arg(0);
        });
        c.define("addConstraints", [self](const Call& call) { self(call).addConstraints(); return Value(); });
        c.define("updateHeight:", [self](const Call& call) { self(call).updateHeight(call.arg(0).asFloat()); return Value(); });
        c.define("lastHeight", [self](const Call& call) { self(call).lastHeight(); return Value(); });
        return c;
    }();
    return cls;
}

void SettingsLayout::layout()
{
    // The tabs get m_controller as it is when this runs, so the controller has to be set before
    // layout() does.
    root(platform::platformClass("NSView").self(), sym("the_root"), layout::StyleCall::block([this] {
        add(platform::platformClass("NSTextView").self(), sym("title"));
        add(classNamed("QWTabLayout"), sym("settings_tabs"), layout::StyleCall::block([this] {
            add(SettingsGeneralLayout::classObject().self(), sym("settings_general"));
            add(SettingsAutoAppearLayout::classObject().self(), sym("settings_autoappear"));
            add(SettingsDistractionsLayout::classObject().self(), sym("settings_distractions"));
            // The tabs fill their pop-ups when they are given the controller.
            for (const char* tab : { "settings_distractions", "settings_autoappear", "settings_general" })
                get(sym(tab)).send(Symbol("setController:"), { m_controller });
        }));
        add(classNamed("QWButtonFooter"), sym("button_footer"));
    }));
}

void SettingsLayout::title_style()
{
    titleStyle(*this, "Quindleway Settings", { .top = titleTop, .left = 20, .width = 450, .height = 100 });
}

void SettingsLayout::settings_tabs_style()
{
    // The strip gets this layout, which is how it reaches updateHeight: by name.
    s("setLayout:", self());
    s.constraints([this] {
        s("top", tabsTop);
        s("left", 0);
        // The height constraint is kept so that updateHeight can change the strip's height after
        // it is built.
        m_tabsHeight = s("height", 262).pointerAs<layout::Constraint>();
        s("width", 600);
    });
}

// target() is the element being styled, so when a tab's style calls this, it registers that tab
// with the strip under its title and height.
void SettingsLayout::registerTab(const char* title, double height)
{
    get(sym("settings_tabs")).send(Symbol("registerTab:view:height:"), { Value(title), target(), Value(height) });
}

void SettingsLayout::settings_general_style() { registerTab("General", 302); }
void SettingsLayout::settings_autoappear_style() { registerTab("Auto-Appear", 302); }
// Distractions is 12 shorter than the other two, so switching to it shrinks the screen: 290 gives
// a root of 418 against 430.
void SettingsLayout::settings_distractions_style() { registerTab("Distractions", 290); }

void SettingsLayout::button_footer_style()
{
    s("boxType", 4);
    s("title", "");
    footerStyle(*this, m_controller, { "Done" });
}

std::shared_ptr<QWTabLayout> SettingsLayout::tabs()
{
    return get(sym("settings_tabs")).pointerAs<QWTabLayout>();
}

void SettingsLayout::addConstraints()
{
    // A second call does nothing, so the constraints and the strip's start are installed only once
    // per layout.
    if (m_constraintsAdded)
        return;
    m_constraintsAdded = true;
    s.constraints(sym("the_root"), [this] {
        s("top", 0);
        s("left", 0);
        // 400 holds until the next updateHeight; a height given before this call finds no root
        // constraint and reaches only the strip and the panel.
        m_rootHeight = s("height", 400).pointerAs<layout::Constraint>();
        s("width", 600);
    });
    get(sym("settings_distractions")).send(Symbol("addConstraints"));
    // If the strip is not a QWTabLayout, tabs() gives null and the tabs are not started.
    if (auto strip = tabs())
        strip->initTabs();
}

void SettingsLayout::updateHeight(double h)
{
    m_height = h;
    // Worked: h = 302 gives a strip of 302, a root of 430 (302 + 128) and a panel of 440 (302 +
    // 138); a constraint not yet made is skipped.
    if (m_tabsHeight)
        m_tabsHeight->equals(Value(h));
    if (m_rootHeight)
        m_rootHeight->equals(Value(h + 128));
    if (auto& panel = Globals::the_panel())
        panel->setHeight(Value(h + 138));
    // Last, the controller gives the keyboard to the shown tab; a controller that is not a
    // SettingsController is passed over.
    if (auto controller = m_controller.pointerAs<SettingsController>())
        controller->keyboardToShownTab();
}

void SettingsLayout::lastHeight()
{
    // Tests whether a height was given, not its value, so a stored 0 is applied again too.
    if (m_height)
        updateHeight(*m_height);
}

} // namespace qw::app
