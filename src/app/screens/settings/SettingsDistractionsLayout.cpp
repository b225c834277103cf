/*
 * Runs the Distracting Sites tab: a list of the stored sites, Add Site and Remove Site buttons,
 * and the add-site box, which starts hidden. addSite hides the list and buttons and shows the box;
 * the box's own closePanel reverses that. Every change to the store is followed by reloadSites. It
 * reads the stored entries through showStoredSites and keeps in m_unread the reason they could not
 * be read, which the controller's title reports. No title is drawn here: sayWhy and showOwnTitle
 * forward to the SettingsController given through "setController:".
 */
#include "app/screens/settings/SettingsDistractionsLayout.h"

#include "app/Globals.h"
#include "app/controls/QWList.h"
#include "app/controls/QWNiceTextField.h"
#include "app/controls/QWTextField.h"
#include "app/day/Op.h"
#include "app/day/SaveFailure.h"
#include "app/screens/settings/DistractingSites.h"
#include "app/screens/settings/SettingsAddSiteLayout.h"
#include "app/screens/settings/SettingsController.h"
#include "app/screens/ScreenStyles.h"
#include "app/screens/settings/SettingsStyles.h"
#include "lib/layout/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

using qw::runtime::sym;

} // namespace

runtime::Class& SettingsDistractionsLayout::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        // The add-site box's runtime class is registered along with this one.
        SettingsAddSiteLayout::classObject();
        auto& c = runtime::Runtime::instance().defineClass("Settings_Distractions_Layout", &Layout::classObject());
        c.setAllocator(
            [](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<SettingsDistractionsLayout>(k); });
        defineStyle(c, "sites_label", &SettingsDistractionsLayout::sites_label_style);
        defineStyle(c, "sites_select", &SettingsDistractionsLayout::sites_select_style);
        defineStyle(c, "add_site", &SettingsDistractionsLayout::add_site_style);
        defineStyle(c, "remove_site", &SettingsDistractionsLayout::remove_site_style);
        defineStyle(c, "add_shell", &SettingsDistractionsLayout::add_shell_style);
        auto self = [](const Call& call) -> SettingsDistractionsLayout& { return call.selfAs<SettingsDistractionsLayout>(); };
        c.define("setController:", [self](const Call& call) {
            self(call).setController(call.arg(0));
            return call.arg(0);
        });
        c.define("label_styles", [self](const Call& call) { self(call).label_styles(); return Value(); });
        // Styles the current element as a site button from its label text alone.
        c.define("button_styles:", [self](const Call& call) {
            siteButtonStyle(self(call), call.arg(0).toText());
            return Value();
        });
        c.define("addConstraints", [self](const Call& call) { self(call).addConstraints(); return Value(); });
        c.define("addSite:", [self](const Call& call) { self(call).addSite(); return Value(); });
        c.define("removeSite:", [self](const Call& call) { self(call).removeSite(); return Value(); });
        return c;
    }();
    return cls;
}

void SettingsDistractionsLayout::layout()
{
    add(platform::platformClass("NSTextView").self(), sym("sites_label"));
    add(runtime::Runtime::instance().classNamed("QWList").self(), sym("sites_select"));
    add(runtime::Runtime::instance().classNamed("QWButton").self(), sym("add_site"));
    add(runtime::Runtime::instance().classNamed("QWButton").self(), sym("remove_site"));
    // The box is a nested layout, added last.
    add(SettingsAddSiteLayout::classObject().self(), sym("add_shell"));
}

void SettingsDistractionsLayout::label_styles() { settingsLabelStyle(*this); }

void SettingsDistractionsLayout::sites_label_style()
{
    s("insertText", "Your Distracting Sites");
    label_styles();
    // The top is set inside a constraints block rather than as a plain style value.
    s.constraints([this] { s("top", 20); });
}

void SettingsDistractionsLayout::sites_select_style()
{
    // The rows are read at every show of the settings (SettingsController::postSwitch), the
    // first one, which builds the tab, included.
    placeStyle(*this, { .top = 45, .left = 0, .width = 350, .height = 162 });
}

void SettingsDistractionsLayout::add_site_style()
{
    // The list runs from top 45 down to 207, so both buttons start at 207: Add Site at left 0,
    // Remove Site at left 100.
    siteButtonStyle(*this, "Add Site", "addSite:", 207, 0);
}

void SettingsDistractionsLayout::remove_site_style()
{
    // The list is then told that this element, the one being styled, is its remove button.
    siteButtonStyle(*this, "Remove Site", "removeSite:", 207, 100);
    get(sym("sites_select")).send(Symbol("setRemoveBtn:"), { target() });
}

void SettingsDistractionsLayout::add_shell_style()
{
    // The box starts hidden; addSite shows it.
    s("hidden", true);
    // The box keeps only a weak link back to this tab; shared_from_this needs this tab to be owned
    // by a shared_ptr, as the allocator makes it.
    if (auto shell = get(sym("add_shell")).pointerAs<SettingsAddSiteLayout>())
        shell->setParent(std::static_pointer_cast<SettingsDistractionsLayout>(shared_from_this()));
}

void SettingsDistractionsLayout::addConstraints()
{
    // The flag makes sure the box's constraints are added at most once, however often this is
    // called.
    if (m_constraintsAdded)
        return;
    m_constraintsAdded = true;
    // The box is 350 by 180, placed at top 0 and left 65 within the tab.
    s.constraints(sym("add_shell"), [this] {
        s("width", 350);
        s("height", 180);
        s("top", 0);
        s("left", 65);
    });
}

std::shared_ptr<QWList> SettingsDistractionsLayout::list() { return get(sym("sites_select")).pointerAs<QWList>(); }

std::shared_ptr<SettingsAddSiteLayout> SettingsDistractionsLayout::addShell()
{
    return get(sym("add_shell")).pointerAs<SettingsAddSiteLayout>();
}

void SettingsDistractionsLayout::addSite()
{
    auto shell = addShell();
    if (!shell)
        return;
    // Without a view, the box stays as it was, but the tab's elements are still hidden below.
    if (auto box = shell->view().pointerAs<platform::View>())
        box->setHidden(false);
    // The box keeps the site typed last; it opens with that text selected, so that typing
    // a new site replaces it instead of running on from its end.
    if (auto field = shell->field())
        field->field()->selectText();
    // These are the same four ids that SettingsAddSiteLayout::closePanel shows again.
    for (const char* id : { "sites_select", "add_site", "remove_site", "sites_label" }) {
        if (auto view = get(sym(id)).pointerAs<platform::View>())
            view->setHidden(true);
    }
}

bool SettingsDistractionsLayout::boxIsShown()
{
    auto shell = addShell();
    auto box = shell ? shell->view().pointerAs<platform::View>() : nullptr;
    // Being hidden through an ancestor also counts as not shown, for example when the whole tab is
    // hidden.
    return box && !box->isHiddenOrHasHiddenAncestor();
}

void SettingsDistractionsLayout::keyboardToBox()
{
    auto shell = addShell();
    auto input = shell ? shell->field() : nullptr;
    if (!input)
        return;
    auto& field = *input->field();
    auto* window = field.window();
    // Returns early when there is no window, when the field already has the keyboard, or when the
    // window refuses to give it; only a new focus moves the caret.
    if (!window || window->firstResponder() == &field || !window->makeFirstResponder(&field))
        return;
    // A zero-length range at the text's length puts the caret after the text, with nothing
    // selected.
    field.setSelectedRange(field.stringValue().size(), 0);
}

void SettingsDistractionsLayout::removeSite()
{
    auto sites = list();
    if (!sites || !Globals::op())
        return;
    // A negative row means nothing is selected, so nothing is removed.
    const std::int64_t row = sites->selectedRow();
    if (row < 0)
        return;
    DistractingSites stored(*Globals::op());
    // The site the row shows, which another program may have moved in the stored list
    // since the rows were read.
    const auto change = stored.remove(sites->data(), static_cast<std::size_t>(row));
    // The rows are read back from the store, so that they are what it holds; when they
    // cannot be read, the title says so (reloadSites) instead.
    reloadSites();
    // When the list could not be read, reloadSites has already put that reason in the title, and
    // the removal's result would overwrite it.
    if (!m_unread.empty())
        return;
    // An unchanged result leaves the title as it was.
    if (change == DistractingSites::Change::failed)
        sayWhy("The site could not be removed: " + stored.failure() + ". The list shows what is stored.");
    else if (change == DistractingSites::Change::stored)
        showOwnTitle();
}

void SettingsDistractionsLayout::reloadSites()
{
    auto sites = list();
    if (!sites)
        return;
    // Taken before the read, since showStoredSites either clears m_unread or sets it.
    const bool wasUnread = !m_unread.empty();
    // A failed read puts its reason in the title; a good read after a failed one restores the
    // title; a good read after a good one leaves it alone.
    if (!showStoredSites(*sites))
        sayWhy(unreadText());
    else if (wasUnread)
        showOwnTitle();
}

void SettingsDistractionsLayout::showSite(const std::string& site)
{
    auto sites = list();
    if (!sites)
        return;
    const auto& rows = sites->data();
    // Counts down from the last row, so among equal rows the last is selected; when nothing
    // matches, the selection stays as it was.
    for (std::size_t row = rows.size(); row-- > 0;) {
        if (rows[row] == site) {
            sites->selectRow(static_cast<std::int64_t>(row));
            return;
        }
    }
}

bool SettingsDistractionsLayout::showStoredSites(QWList& sites)
{
    // With no settings there is nothing to read; this counts as a good read and leaves m_unread as
    // it is.
    if (!Globals::op())
        return true;
    try {
        // Rows that are already the stored entries stay as they are, with their selection.
        // Otherwise a selected row follows its site to where it stands now, or goes with it;
        // the list is not scrolled to it.
        auto entries = DistractingSites(*Globals::op()).entries();
        if (entries != sites.data()) {
            const std::int64_t selected = sites.selectedRow();
            // followRow is asked only when a row is selected; its empty answer clears the
            // selection, shown as -1.
            const auto follows = selected < 0 ? std::nullopt : DistractingSites::followRow(sites.data(), entries, static_cast<std::size_t>(selected));
            sites.setData(std::move(entries));
            sites.selectRowInPlace(follows ? static_cast<std::int64_t>(*follows) : -1);
        }
        // A good read ends any earlier unread state.
        m_unread.clear();
        return true;
    } catch (const std::exception& failure) {
        platform::Log::write(std::string("The distracting sites could not be read: ") + failure.what());
        // Rows read earlier may no longer be what is stored: none are shown rather than
        // rows a removal would not find.
        m_unread = saveFailureReason(&failure);
        sites.setData({});
        return false;
    }
}

std::string SettingsDistractionsLayout::unreadText() const
{
    // Empty while the sites can be read, which is how SettingsController::showOwnTitle chooses the
    // default title.
    if (m_unread.empty())
        return {};
    return "The distracting sites could not be read: " + m_unread + ". The list shows none.";
}

void SettingsDistractionsLayout::sayWhy(const std::string& text)
{
    // Without a controller set through "setController:", nothing is shown.
    if (auto controller = m_controller.pointerAs<SettingsController>())
        controller->sayWhy(text);
}

void SettingsDistractionsLayout::showOwnTitle()
{
    if (auto controller = m_controller.pointerAs<SettingsController>())
        controller->showOwnTitle();
}

} // namespace qw::app
