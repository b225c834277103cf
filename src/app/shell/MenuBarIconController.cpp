/*
 * Registers MenuBarIconController with the runtime and builds the status item and its menu. make
 * must build the menu before the icon, because the icon is handed the menu. Each entry targets the
 * controller through shared_from_this, so it has to be owned by a shared_ptr first. The toggle
 * entry's title and action swap between show and hide as the overlay is activated or deactivated.
 * The countdown entry is retitled or hidden by updatePending.
 */
#include "app/shell/MenuBarIconController.h"

#include <cmath>

#include "app/Globals.h"
#include "app/shell/QuitConfirmation.h"
#include "app/shell/WindowController.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/StatusBar.h"
#include "platform/controls/StatusItem.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Value;

namespace {

// Looks the image up by name through NSImage's imageNamed:, so it comes from the application's
// resources.
std::shared_ptr<platform::Image> bundleImage(const char* name)
{
    return platform::imageFrom(platform::platformClass("NSImage").self().send(runtime::Symbol("imageNamed:"), { Value(name) }));
}

} // namespace

runtime::Class& MenuBarIconController::classObject()
{
    // The class is defined once, on the first call. updatePending: takes a second argument that
    // defaults to true when omitted.
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& c = runtime::Runtime::instance().defineClass("MenuBarIconController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<MenuBarIconController>(k); });
        auto self = [](const Call& call) -> MenuBarIconController& { return call.selfAs<MenuBarIconController>(); };
        c.define("show", [self](const Call& call) { self(call).show(); return Value(); });
        c.define("hide", [self](const Call& call) { self(call).hide(); return Value(); });
        c.define("quit", [self](const Call& call) { self(call).quit(); return Value(); });
        c.define("setTitle:", [self](const Call& call) { self(call).setTitle(call.arg(0).toText()); return Value(); });
        c.define("setActivated", [self](const Call& call) { self(call).setActivated(); return Value(); });
        c.define("setDeactivated", [self](const Call& call) { self(call).setDeactivated(); return Value(); });
        c.define("hidePending", [self](const Call& call) { self(call).hidePending(); return Value(); });
        c.define("updatePending:", [self](const Call& call) {
            self(call).updatePending(call.arg(0).asFloat(), call.args.size() < 2 || call.arg(1).truthy());
            return Value();
        });
        return c;
    }();
    return cls;
}

MenuBarIconController::MenuBarIconController(runtime::Class& cls) : platform::ViewController(cls) { }

std::shared_ptr<MenuBarIconController> MenuBarIconController::make()
{
    auto controller = std::make_shared<MenuBarIconController>(classObject());
    // The menu first: the item shows it.
    controller->buildMenu();
    controller->buildIcon();
    return controller;
}

std::shared_ptr<platform::MenuItem> MenuBarIconController::menuItem(const std::string& title, const std::string& action)
{
    auto item = std::make_shared<platform::MenuItem>(title, action, "");
    // shared_from_this requires that the controller is already owned by a shared_ptr, which make
    // ensures; calling this on a controller not held by a shared_ptr fails.
    item->setTarget(std::static_pointer_cast<runtime::Object>(shared_from_this()));
    return item;
}

void MenuBarIconController::buildMenu()
{
    // Entries are added in display order: countdown, toggle, Quit.
    m_menu = std::make_shared<platform::Menu>("Quindleway");
    // This placeholder title is replaced by updatePending before the countdown is shown with a
    // time.
    m_pendingItem = menuItem("Appearing in: ", "nada:");
    m_menu->addItem(m_pendingItem);
    m_toggleItem = menuItem("Show Quindleway", "show");
    m_menu->addItem(m_toggleItem);
    m_menu->addItem(menuItem("Quit", "quit"));
}

void MenuBarIconController::buildIcon()
{
    // A variable-length item grows to fit the image plus any title set by setTitle.
    m_icon = platform::StatusBar::system().statusItemWithLength(platform::StatusItem::VariableLength);
    m_image = bundleImage("MenuIcon.png");
    m_imageHighlight = bundleImage("MenuIconHighlight.png");
    m_icon->setEnabled(true);
    m_icon->setMenu(m_menu);
    m_icon->setHighlightMode(true);
    m_icon->setImage(m_image);
    // The highlight image is shown while the menu is open, since highlight mode is on.
    m_icon->setAlternateImage(m_imageHighlight);
}

void MenuBarIconController::setTitle(const std::string& title)
{
    m_icon->setTitle(title);
}

void MenuBarIconController::setActivated()
{
    // setDeactivated does not unhide the countdown; it comes back only when updatePending next has
    // a non-empty text.
    m_pendingItem->setHidden(true);
    m_toggleItem->setTitle("Hide Quindleway");
    m_toggleItem->setAction("hide");
}

void MenuBarIconController::setDeactivated()
{
    m_toggleItem->setTitle("Show Quindleway");
    m_toggleItem->setAction("show");
}

void MenuBarIconController::hidePending()
{
    // Because show is false, the seconds value is never read and the entry is simply hidden.
    updatePending(1000, false);
}

// Hours and minutes are taken only when strictly over 3600 and 60. Examples: 3725 gives "1 hour 2
// minutes 5 seconds"; exactly 3600 gives "60 minutes " with a trailing space; 0.3 rounds to "0
// seconds"; zero, negatives, NaN and infinity give "".
std::string MenuBarIconController::pendingText(double s)
{
    if (!std::isfinite(s))
        return "";
    std::string text;
    if (s > 3600) {
        const auto h = static_cast<long long>(std::floor(s / 3600));
        text += std::to_string(h) + (h == 1 ? " hour " : " hours ");
        s = std::fmod(s, 3600);
    }
    if (s > 60) {
        const auto m = static_cast<long long>(std::floor(s / 60));
        text += std::to_string(m) + (m == 1 ? " minute " : " minutes ");
        s = std::fmod(s, 60);
    }
    if (s > 0) {
        const auto n = static_cast<long long>(std::round(s));
        text += std::to_string(n) + (n == 1 ? " second" : " seconds");
    }
    return text;
}

void MenuBarIconController::updatePending(double seconds, bool show)
{
    // An empty text, from show being false or from pendingText, hides the entry instead of showing
    // a bare label.
    const std::string text = show ? pendingText(seconds) : "";
    if (text.empty()) {
        m_pendingItem->setHidden(true);
        return;
    }
    m_pendingItem->setTitle("Appearing In: " + text);
    m_pendingItem->setHidden(false);
}

void MenuBarIconController::show()
{
    // Does nothing when no window controller is registered yet.
    if (auto& controller = Globals::window_controller())
        controller->activateQuin();
}

void MenuBarIconController::hide()
{
    if (auto& controller = Globals::window_controller())
        controller->deactivateQuin();
}

void MenuBarIconController::quit()
{
    QuitConfirmation::ask();
}

} // namespace qw::app
