/*
 * Builds the sidebar and the controller that switches panels from it. SidebarLayout puts four icon
 * buttons, a stats title, the stats text and a divider in a rounded box. Each button's action is
 * its id plus _action, which SidebarController answers by sending switchPanelView: with a panel
 * name to its own controller. Before a switch, preSwitch: takes a reference height and panelHeight
 * derives the sidebar's height from it; postSwitch then sizes the divider from that height and
 * refreshes the stats.
 */
#include "app/screens/sidebar/SidebarScreen.h"

#include "app/Globals.h"
#include "app/controls/Palette.h"
#include "app/controls/QWButton.h"
#include "app/controls/QWButtonCell.h"
#include "app/day/Op.h"
#include "app/shell/PanelController.h"
#include "lib/layout/Constraint.h"
#include "lib/layout/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/Box.h"
#include "platform/controls/TextView.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"
#include "platform/views/View.h"
#include "platform/graphics/Image.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

using palette_detail::rgb;
// A colour from three channels, wrapped as a value the style setters take.
Value sidebarColour(double r, double g, double b) { return platform::colourValue(rgb(r, g, b)); }
using qw::runtime::sym;
// Uses the system font at weight 600 when the named face is not available.
platform::Font demiBold(double size) { return platform::Font::named("Avenir Next Demi Bold", size).value_or(platform::Font::system(size, 600)); }

} // namespace

runtime::Class& SidebarLayout::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("SidebarLayout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<SidebarLayout>(k); });
        defineStyle(c, "today", &SidebarLayout::today_style);
        defineStyle(c, "plan_today", &SidebarLayout::plan_today_style);
        defineStyle(c, "plan_tmrw", &SidebarLayout::plan_tmrw_style);
        defineStyle(c, "settings", &SidebarLayout::settings_style);
        defineStyle(c, "stats_title", &SidebarLayout::stats_title_style);
        defineStyle(c, "stats", &SidebarLayout::stats_style);
        defineStyle(c, "divider", &SidebarLayout::divider_style);
        return c;
    }();
    return cls;
}

void SidebarLayout::layout()
{
    // The box is unnamed; it is styled here after root() returns it, not through a style method.
    Value box = root(platform::platformClass("NSBox").self(), Value(), layout::StyleCall::block([this] {
        const Value button = runtime::Runtime::instance().classNamed("QWButton").self();
        add(button, sym("today"));
        add(button, sym("plan_today"));
        add(button, sym("plan_tmrw"));
        add(button, sym("settings"));
        add(platform::platformClass("NSTextView").self(), sym("stats_title"));
        add(platform::platformClass("NSTextView").self(), sym("stats"));
        add(runtime::Runtime::instance().classNamed("QWBox").self(), sym("divider"));
    }));
    auto& b = box.as<platform::Box>();
    b.setBoxType(platform::Box::Custom);
    b.setTitle("");
    b.setCornerRadius(14);
    // The same colour is the buttons' rest and press colour in button_style, so the buttons blend
    // with the box.
    b.setFillColor(rgb(249, 248, 244));
    b.setBorderType(platform::Box::NoBorder);
    b.setContentViewMargins({ 0, 0 });
}

void SidebarLayout::button_style(const std::string& id, const std::string& title)
{
    // Every button is 280 by 55 against the right edge; its own style adds only the top.
    s.constraints([this] {
        s("width", 280);
        s("height", 55);
        s("right", 0);
    });
    auto& button = target().as<QWButton>();
    button.setAttributedTitle(platform::AttributedString(title, { demiBold(24), rgb(134, 144, 121), std::nullopt }));
    // The controller is read when the style runs; with no object controller, the button has no
    // target.
    button.setTarget(m_controller.isObject() ? m_controller.objectPointer() : nullptr);
    // The id names the action: "plan_tomorrow" gives plan_tomorrow_action, one of the actions
    // SidebarController defines, and the icon sidebar_icon_plan_tomorrow.
    button.setAction(id + "_action");
    button.qwCell()->setHighlightColor(rgb(249, 248, 244));
    button.qwCell()->setOriginalColor(rgb(249, 248, 244));
    button.cell()->setImage(platform::imageFrom(platform::platformClass("NSImage").self().send(Symbol("imageNamed:"), { Value("sidebar_icon_" + id) })));
    button.cell()->setImagePosition(2);
    button.setImageRect(platform::Rect { 0, 14, 32, 32 });
    button.setBordered(false);
    button.cell()->setButtonType(platform::ButtonCell::MomentaryPushIn);
    // The button rests at 0.8 opacity and goes to full while the pointer is over it.
    button.setAlphaValue(0.8);
    button.setOnMouseEnter([](QWButton& b) { b.setAlphaValue(1.0); });
    button.setOnMouseExit([](QWButton& b) { b.setAlphaValue(0.8); });
}

void SidebarLayout::today_style()
{
    button_style("today", "Today");
    // The tops step by 55, the button height, so the four buttons stack with no gap: 48, 103, 158,
    // 213.
    s.constraints([this] { s("top", 48); });
}

void SidebarLayout::plan_today_style()
{
    button_style("plan_today", "Plan Today");
    s.constraints([this] { s("top", 103); });
}

void SidebarLayout::plan_tmrw_style()
{
    // The id is plan_tomorrow though the element is named plan_tmrw; the action and the icon
    // follow the id.
    button_style("plan_tomorrow", "Plan Tomorrow");
    s.constraints([this] { s("top", 158); });
}

void SidebarLayout::settings_style()
{
    button_style("settings", "Settings");
    s.constraints([this] { s("top", 213); });
}

void SidebarLayout::stats_title_style()
{
    s("font", platform::fontValue(demiBold(20)));
    s("textColor", sidebarColour(188, 194, 180));
    // The title's text is set here once; the stats text below is filled by the controller in
    // postSwitch.
    s("insertText", "Today's Stats");
    s("alignCenter");
    s("editable", false);
    s("backgroundColor", platform::colourValue(platform::Colour::clear()));
    s("drawsBackground", false);
    s.constraints([this] {
        s("left", 20);
        s("top", 46);
        s("width", 240);
        s("height", 40);
    });
}

void SidebarLayout::stats_style()
{
    s("font", platform::fontValue(demiBold(18)));
    s("textColor", sidebarColour(188, 194, 180));
    s("backgroundColor", platform::colourValue(platform::Colour::clear()));
    s("drawsBackground", false);
    s("editable", false);
    s.constraints([this] {
        s("left", 20);
        s("top", 85);
        s("width", 240);
        s("height", 300);
    });
}

void SidebarLayout::divider_style()
{
    s("fillColor", sidebarColour(224, 231, 216));
    s.constraints([this] {
        s("width", 1);
        s("top", 20);
        // The height constraint is kept so that postSwitch can set it from the panel's height.
        m_dividerHeight = s("height", 300).pointerAs<layout::Constraint>();
        // At 283 the divider lies just right of the stats column, which spans 20 to 260.
        s("left", 283);
    });
}

runtime::Class& SidebarController::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& c = runtime::Runtime::instance().defineClass("SidebarController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<SidebarController>(k); });
        auto self = [](const Call& call) -> SidebarController& { return call.selfAs<SidebarController>(); };
        c.define("preSwitch:", [self](const Call& call) { self(call).preSwitch(call.arg(0)); return Value(); });
        c.define("setController:", [self](const Call& call) {
            // Stored as given, with no check; go() later sends to it only when it is an object.
            self(call).m_controller = call.arg(0);
            return call.arg(0);
        });
        c.define("panelHeight", [self](const Call& call) { return Value(self(call).panelHeight()); });
        c.define("postSwitch", [self](const Call& call) { self(call).postSwitch(); return Value(); });
        c.define("onKeyUp:", [self](const Call& call) {
            // An argument that is not an event object is ignored.
            if (auto event = call.arg(0).pointerAs<platform::EventObject>())
                self(call).onKeyUp(event->event.keyCode());
            return Value();
        });
        c.define("today_action", [self](const Call& call) { self(call).go("home"); return Value(); });
        c.define("plan_today_action", [self](const Call& call) {
            // Both plan actions open the same panel and tell it the day under the day key.
            self(call).go("plan", Value::dictionary({ { Value::symbol("day"), Value("today") } }));
            return Value();
        });
        c.define("plan_tomorrow_action", [self](const Call& call) {
            self(call).go("plan", Value::dictionary({ { Value::symbol("day"), Value("tomorrow") } }));
            return Value();
        });
        c.define("settings_action", [self](const Call& call) { self(call).go("settings"); return Value(); });
        return c;
    }();
    return cls;
}

void SidebarController::preSwitch(const Value& options)
{
    // Anything but a dictionary gives false, which panelHeight treats as no reference.
    m_refHeight = options.isDictionary() ? options.asDictionary().get(Value("refHeight")) : Value(false);
}

double SidebarController::panelHeight()
{
    // Never below 320: a reference of 400 gives 410, one of 300 or 320 gives 320, and false gives
    // 320. The result is kept for postSwitch.
    m_height = m_refHeight.isNumber() && m_refHeight.asFloat() > 320 ? m_refHeight.asFloat() + 10 : 320;
    return m_height;
}

void SidebarController::loadView()
{
    // The cast holds because the class's allocator makes a SidebarLayout.
    m_layout = std::static_pointer_cast<SidebarLayout>(SidebarLayout::classObject().newInstance().objectPointer());
    m_layout->setController(self());
    setView(m_layout->view().pointerAs<platform::View>());
    // There is no reference height until the first preSwitch:.
    m_refHeight = Value(false);
}

void SidebarController::postSwitch()
{
    if (!m_layout)
        return;
    // The divider is 50 shorter than the height the last panelHeight call stored: 320 gives 270.
    if (m_layout->dividerHeight())
        m_layout->dividerHeight()->equals(Value(m_height - 50));
    auto stats = m_layout->get(sym("stats")).pointerAs<platform::TextView>();
    // The stats text is replaced on every switch; without Op, it keeps what it had.
    if (stats && Globals::op())
        stats->setString(Globals::op()->dailyStatsString());
}

void SidebarController::onKeyUp(std::uint16_t keyCode)
{
    // Key code 53 closes the sidebar through the panel; every other key is ignored.
    if (keyCode == 53) {
        if (auto& panel = Globals::the_panel())
            panel->closeSidebar();
    }
}

void SidebarController::go(const std::string& name, const Value& options)
{
    // With no object controller, the switch is dropped.
    if (m_controller.isObject())
        m_controller.send(Symbol("switchPanelView:"), { Value(name), options });
}

} // namespace qw::app
