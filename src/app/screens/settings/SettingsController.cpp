/*
 * Builds the settings screen's view controller class and sends every settings pop-up through one
 * store path, saveSetting. Each entry of kActions becomes a runtime method named "<key>_action",
 * which calls saveSetting with that entry's key, pop-up id and tab; "saveSetting:" offers the same
 * call with explicit arguments. loadView makes the SettingsLayout and points m_source at it;
 * "setSource:" can point m_source elsewhere, and postSwitch points it back. The title is drawn by
 * showOwnTitle and sayWhy, both on the layout's "title" element; showOwnTitle also takes the
 * distractions tab's unread state into account.
 */
#include "app/screens/settings/SettingsController.h"

#include "app/Globals.h"
#include "app/day/Op.h"
#include "app/screens/TitleWarning.h"
#include "app/screens/settings/SettingsDistractionsLayout.h"
#include "app/screens/settings/SettingsLayout.h"
#include "app/shell/PanelController.h"
#include "platform/controls/PopUpButton.h"
#include "platform/controls/TextView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/classes/PlatformValues.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

// The pop-up actions: the key each stores, its pop-up and the settings tab it stands on.
struct PopUpAction {
    // The setting key passed to Op::saveSettingFromDropDown.
    const char* key;
    // The element id of the pop-up, looked up with get.
    const char* popup;
    // The id of the tab that holds the pop-up on this screen; used only while the source is this
    // screen's layout.
    const char* tab;
};
// Eight entries, each made into one "<key>_action" method in classObject; for the pop-up to be
// found, a tab id must name an element of SettingsLayout.
constexpr PopUpAction kActions[] = {
    { "idle", "idle_select", "settings_autoappear" },
    { "distracted_appear", "distracted_select", "settings_autoappear" },
    { "auto", "auto_select", "settings_autoappear" },
    { "startup", "startup_select", "settings_general" },
    { "dayend_hour", "dayend_hour_select", "settings_general" },
    { "dayend_minute", "dayend_minute_select", "settings_general" },
    { "dayend_ampm", "dayend_ampm_select", "settings_general" },
    { "canTrack", "canTrack_select", "settings_general" },
};

// An element id given as a symbol or a text, as a symbol (the layouts name by symbol).
Value elementId(const Value& id)
{
    // A text id such as "settings_general" becomes the symbol of the same name; symbols and any
    // other values pass through unchanged.
    if (id.isText())
        return Value::symbol(id.toText());
    return id;
}

std::string idText(const Value& id)
{
    // Symbols and texts give their name; any other value gives its inspect form.
    return id.isSymbol() || id.isText() ? id.toText() : id.inspect();
}

} // namespace

runtime::Class& SettingsController::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        // Unlike the layouts, this class derives from the platform's NSViewController class.
        auto& c = runtime::Runtime::instance().defineClass("SettingsController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<SettingsController>(k); });
        auto self = [](const Call& call) -> SettingsController& { return call.selfAs<SettingsController>(); };
        c.define("setController:", [self](const Call& call) {
            self(call).setController(call.arg(0));
            return call.arg(0);
        });
        c.define("panelHeight", [self](const Call& call) { return Value(self(call).panelHeight()); });
        c.define("postSwitch", [self](const Call& call) { self(call).postSwitch(); return Value(); });
        // An argument that is not an EventObject is ignored.
        c.define("onKeyUp:", [self](const Call& call) {
            if (auto event = call.arg(0).pointerAs<platform::EventObject>())
                self(call).onKeyUp(event->event.keyCode());
            return Value();
        });
        c.define("done_action", [self](const Call& call) { self(call).done_action(); return Value(); });
        c.define("source", [self](const Call& call) { return self(call).source(); });
        auto setSource = [self](const Call& call) {
            self(call).setSource(call.arg(0));
            return call.arg(0);
        };
        // The property-style setter and the selector-style setter share one lambda.
        c.define("source=", setSource);
        c.define("setSource:", setSource);
        c.define("saveSetting:", [self](const Call& call) {
            // Takes two or three arguments: key, pop-up id and an optional tab id, which is false
            // when missing. Fewer than two raises an ArgumentError.
            if (call.args.size() < 2)
                throw runtime::ArgumentError("wrong number of arguments (given " + std::to_string(call.args.size()) + ", expected 2..3)");
            return Value(self(call).saveSetting(idText(call.arg(0)), idText(call.arg(1)),
                call.args.size() > 2 ? call.arg(2) : Value(false)));
        });
        for (const auto& action : kActions) {
            // Each entry is captured by value and points only at string literals; for example,
            // "idle_action" stores "idle" from "idle_select" on "settings_autoappear".
            c.define(std::string(action.key) + "_action", [self, action](const Call& call) {
                self(call).saveSetting(action.key, action.popup, Value::symbol(action.tab));
                return Value();
            });
        }
        return c;
    }();
    return cls;
}

void SettingsController::loadView()
{
    // The layout is made through its runtime class and given this controller before its view
    // becomes this controller's view.
    m_layout = std::static_pointer_cast<SettingsLayout>(SettingsLayout::classObject().newInstance().objectPointer());
    m_layout->setController(self());
    m_source = Value(m_layout);
    setView(m_layout->view().pointerAs<platform::View>());
}

void SettingsController::updateViewConstraints()
{
    // The layout's constraints are added before the base class runs its own update.
    if (m_layout)
        m_layout->addConstraints();
    platform::ViewController::updateViewConstraints();
}

void SettingsController::postSwitch()
{
    if (!m_layout)
        return;
    m_layout->lastHeight();
    // Whatever source a walkthrough page set is replaced by this screen's layout at every show.
    m_source = Value(m_layout);
    // Every show reads the distracting sites, once: a list that can no longer be read is said
    // at once, instead of rows read at an earlier show standing for it.
    if (auto sites = distractions())
        sites->reloadSites();
    // Runs after the reload, so the title follows the unread state that was just read.
    showOwnTitle();
}

void SettingsController::keyboardToShownTab()
{
    // While the add-site box shows, its field gets the keyboard and nothing else is checked.
    if (auto sites = distractions(); sites && sites->boxIsShown()) {
        sites->keyboardToBox();
        return;
    }
    auto root = m_layout ? m_layout->view().pointerAs<platform::View>() : nullptr;
    auto* window = root ? root->window() : nullptr;
    auto* holder = window ? dynamic_cast<platform::View*>(window->firstResponder()) : nullptr;
    // Only a holder inside this screen that is hidden, itself or through an ancestor, loses the
    // keyboard; a visible holder, or one outside the screen, keeps it. A missing layout, window or
    // view responder stops the check early.
    if (holder && holder->isDescendantOf(*root) && holder->isHiddenOrHasHiddenAncestor())
        window->makeFirstResponder(nullptr);
}

void SettingsController::showOwnTitle()
{
    auto title = m_layout ? m_layout->get(Value::symbol("title")).pointerAs<platform::TextView>() : nullptr;
    if (!title)
        return;
    // While the distracting sites cannot be read, the title keeps saying so.
    if (auto sites = distractions(); sites && !sites->unreadText().empty())
        showWarning(*title, sites->unreadText(), SettingsLayout::tabsTop - SettingsLayout::titleTop);
    else
        showTitle(*title, defaultTitle);
}

std::shared_ptr<SettingsDistractionsLayout> SettingsController::distractions() const
{
    // Null when there is no layout or it has no settings_distractions element of this type.
    return m_layout ? m_layout->get(Value::symbol("settings_distractions")).pointerAs<SettingsDistractionsLayout>() : nullptr;
}

void SettingsController::sayWhy(const std::string& text)
{
    // Does nothing without a layout or a title; unlike showOwnTitle, it ignores the unread state.
    if (auto title = m_layout ? m_layout->get(Value::symbol("title")).pointerAs<platform::TextView>() : nullptr)
        showWarning(*title, text, SettingsLayout::tabsTop - SettingsLayout::titleTop);
}

void SettingsController::onKeyUp(std::uint16_t keyCode)
{
    // Only this one key code acts, and only after a panel controller has been set through
    // "setController:".
    if (keyCode == 53 && m_controller.isObject())
        m_controller.send(Symbol("loadAppropriatePanel"));
}

void SettingsController::done_action()
{
    // Uses the global panel, not m_controller.
    if (auto& panel = Globals::the_panel())
        panel->loadAppropriatePanel();
}

bool SettingsController::saveSetting(const std::string& key, const std::string& popupId, const Value& tabId)
{
    // Every refusal is logged with the key and answers false.
    auto refuse = [&](const std::string& why) {
        platform::Log::write("The setting " + key + " was not stored: " + why);
        return false;
    };
    Value container = m_source;
    // On this screen the pop-up is looked up in its tab; for example, "idle_select" is searched
    // for in "settings_autoappear". Any other source is searched directly.
    if (sourceIsOwnLayout()) {
        if (!tabId.truthy())
            return refuse("no settings tab was named for the pop-up " + popupId);
        container = m_layout->get(elementId(tabId));
        if (container.isNil())
            return refuse("the settings have no tab " + idText(tabId));
    }
    // A nil tab, a source that is not an object, or one that does not answer get, is refused here.
    if (!container.isObject() || !container.respondsTo(Symbol("get")))
        return refuse("no layout shows its pop-ups");
    auto popup = container.send(Symbol("get"), { Value::symbol(popupId) }).pointerAs<platform::PopUpButton>();
    if (!popup)
        return refuse("the pop-up " + popupId + " is not on the screen shown");
    const auto position = popup->indexOfSelectedItem();
    // An empty optional means no item is selected.
    if (!position)
        return refuse("the pop-up " + popupId + " has nothing selected");
    const auto& op = Globals::op();
    if (!op)
        return refuse("there are no settings");
    bool saved = false;
    try {
        // Op turns the pop-up's position, not its title, into the stored value; an ArgumentError
        // it raises counts as a refusal.
        saved = op->saveSettingFromDropDown(key, static_cast<std::int64_t>(*position));
    } catch (const runtime::ArgumentError& error) {
        return refuse(error.what());
    }
    const bool here = sourceIsOwnLayout();
    if (!saved) {
        // The pop-up shows what is stored again, and the title of its screen says why.
        const std::string why = op->saveFailureReason();
        // settingForDropDown gives the position of the stored value, so the pop-up moves back to
        // it.
        popup->selectItemAtIndex(static_cast<std::size_t>(op->settingForDropDown(key)));
        const std::string text = "The setting could not be saved: " + why + ".";
        if (here)
            sayWhy(text);
        else if (container.respondsTo(Symbol("showFailure:")))
            container.send(Symbol("showFailure:"), { Value(text) });
        return refuse(why);
    }
    // A stored setting clears any earlier failure from the title of the screen it was made on.
    if (here)
        showOwnTitle();
    else if (container.respondsTo(Symbol("showOwnTitle")))
        container.send(Symbol("showOwnTitle"));
    return true;
}

bool SettingsController::sourceIsOwnLayout() const
{
    // True only while m_source holds this screen's layout; always false before loadView.
    return m_layout && m_source.identical(Value(m_layout));
}

} // namespace qw::app
