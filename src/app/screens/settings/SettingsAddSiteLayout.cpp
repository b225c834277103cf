/*
 * Registers the add-site box's runtime class, builds its five elements and handles adding a site
 * or cancelling. The class object is made once, on first use, and maps each element id to its
 * style method and each action selector to addCurrentSite or closePanel. Both paths share two
 * pieces of state: the weak parent link that the distractions tab sets through setParent:, and
 * m_saidWhy. addCurrentSite raises m_saidWhy when the store refuses a site, and closePanel lowers
 * it when it puts back the settings' title. closePanel shows again what
 * SettingsDistractionsLayout::addSite hid, so both must name the same four element ids.
 */
#include "app/screens/settings/SettingsAddSiteLayout.h"

#include "app/Globals.h"
#include "app/controls/Palette.h"
#include "app/controls/QWNiceTextField.h"
#include "app/controls/QWTextField.h"
#include "app/day/Op.h"
#include "app/screens/settings/DistractingSites.h"
#include "app/screens/settings/SettingsDistractionsLayout.h"
#include "app/screens/ScreenStyles.h"
#include "app/screens/settings/SettingsStyles.h"
#include "lib/layout/Registration.h"
#include "platform/classes/PlatformValues.h"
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

runtime::Class& SettingsAddSiteLayout::classObject()
{
    // The lambda runs once, at the first call, as a function-local static; every later call
    // returns the same class.
    static runtime::Class& cls = [] () -> runtime::Class& {
        // The layout library is registered before this class is defined on top of Layout.
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("Settings_AddSite_Layout", &Layout::classObject());
        // The allocator makes each new instance of this runtime class a C++ SettingsAddSiteLayout.
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<SettingsAddSiteLayout>(k); });
        // Each style name is the symbol that layout() uses as an element id, which ties the
        // element to its style method.
        defineStyle(c, "title", &SettingsAddSiteLayout::title_style);
        defineStyle(c, "descr", &SettingsAddSiteLayout::descr_style);
        defineStyle(c, "site_inp", &SettingsAddSiteLayout::site_inp_style);
        defineStyle(c, "add_site", &SettingsAddSiteLayout::add_site_style);
        defineStyle(c, "cancel", &SettingsAddSiteLayout::cancel_style);
        auto self = [](const Call& call) -> SettingsAddSiteLayout& { return call.selfAs<SettingsAddSiteLayout>(); };
        // Answers its argument, as a setter does.
        c.define("setParent:", [self](const Call& call) {
            self(call).setParent(call.arg(0).pointerAs<SettingsDistractionsLayout>());
            return call.arg(0);
        });
        // Styles the current element as a site button from its label text alone, through the
        // siteButtonStyle overload that takes no action or place.
        c.define("button_styles:", [self](const Call& call) {
            siteButtonStyle(self(call), call.arg(0).toText());
            return Value();
        });
        // addSite: and cancel: are the selectors that the field and the buttons send;
        // addCurrentSite and closePanel run the same calls under their own names.
        c.define("addSite:", [self](const Call& call) { self(call).addCurrentSite(); return Value(); });
        c.define("cancel:", [self](const Call& call) { self(call).closePanel(); return Value(); });
        c.define("addCurrentSite", [self](const Call& call) { self(call).addCurrentSite(); return Value(); });
        c.define("closePanel", [self](const Call& call) { self(call).closePanel(); return Value(); });
        return c;
    }();
    return cls;
}

void SettingsAddSiteLayout::layout()
{
    // The root QWBox holds the five elements added inside the block, in this order; each id
    // selects the style of the same name.
    Value box = root(runtime::Runtime::instance().classNamed("QWBox").self(), Value(), layout::StyleCall::block([this] {
        add(platform::platformClass("NSTextView").self(), sym("title"));
        add(platform::platformClass("NSTextView").self(), sym("descr"));
        add(runtime::Runtime::instance().classNamed("QWNiceTextField").self(), sym("site_inp"));
        add(runtime::Runtime::instance().classNamed("QWButton").self(), sym("add_site"));
        add(runtime::Runtime::instance().classNamed("QWButton").self(), sym("cancel"));
    }));
    // The fill colour is sent to the box once root has returned it, so the box is white behind its
    // elements.
    box.send(runtime::Symbol("setFillColor:"), { platform::colourValue(Palette::White) });
}

void SettingsAddSiteLayout::title_style()
{
    // Placed at the box's top left, above the description (top 40) and the field (top 80).
    titleStyle(*this, "Add a Distracting Site", { .top = 12, .left = 16, .width = 450, .height = 100 }, TitleAlignment::Left, 18);
}

void SettingsAddSiteLayout::descr_style()
{
    // A text view used as a label: its text goes in once through insertText, and editable is off
    // so that it cannot be changed.
    s("insertText", "Enter a website that distracts you below. It can include a specific subdomain or path.");
    s("editable", false);
    s("font", faceValue("Avenir Next", 14));
    s("textColor", platform::colourValue(Palette::Sage));
    placeStyle(*this, { .top = 40, .left = 16, .width = 310, .height = 90 });
}

void SettingsAddSiteLayout::site_inp_style()
{
    // The placeholder is set on the inner text field; when the target is not a QWNiceTextField,
    // this step is skipped.
    if (auto input = target().pointerAs<QWNiceTextField>())
        input->field()->setPlaceholderString("Type a site here");
    // Return in the field sends addSite: to this layout, the same action as the Add Site button.
    s("setTarget:", self());
    s("setAction:", "addSite:");
    s("fillColor", platform::colourValue(Palette::Paper));
    s("textColor", platform::colourValue(Palette::Sage));
    s("font", faceValue("Avenir Next", 15));
    s("bordered", false);
    s("cornerRadius", 3);
    s("updateFieldFrame");
    placeStyle(*this, { .top = 80, .left = 20, .width = 310, .height = 30 });
}

void SettingsAddSiteLayout::add_site_style()
{
    // Both buttons sit at top 118, below the field: Add Site at left 230, Cancel at left 120.
    siteButtonStyle(*this, "Add Site", "addSite:", 118, 230);
}

void SettingsAddSiteLayout::cancel_style()
{
    siteButtonStyle(*this, "Cancel", "cancel:", 118, 120);
}

std::shared_ptr<QWNiceTextField> SettingsAddSiteLayout::field() { return get(sym("site_inp")).pointerAs<QWNiceTextField>(); }

void SettingsAddSiteLayout::addCurrentSite()
{
    // With no field or no settings, nothing is tried and the box simply closes.
    auto input = field();
    auto parent = m_parent.lock();
    if (input && Globals::op()) {
        DistractingSites sites(*Globals::op());
        const std::string typed = input->field()->stringValue();
        // change tells whether the stored list was changed, left unchanged, or failed to be
        // written; added holds the entries that were added, and the last of them is shown.
        const auto [change, added] = sites.add(typed);
        // The rows are read back from what was stored, so that they are the stored entries;
        // the last site added is selected and scrolled into view, so that "Remove Site",
        // shown when the box closes, acts on a row in sight.
        if (parent && change != DistractingSites::Change::unchanged)
            parent->reloadSites();
        // showSite searches from the bottom, so the row selected is the last one equal to that
        // site.
        if (parent && !added.empty())
            parent->showSite(added.back());
        if (change == DistractingSites::Change::failed) {
            // The box stays open with the site in its field, which keeps the keyboard:
            // Return tries again.
            m_saidWhy = true;
            if (parent)
                parent->sayWhy("The site could not be added: " + sites.failure() + ". Return tries again.");
            // The field asks for the keyboard again, so that Return in it retries.
            input->send(Symbol("becomeFirstResponder"));
            return;
        }
    }
    // An unchanged or stored result closes the box, just as Cancel does.
    closePanel();
}

void SettingsAddSiteLayout::closePanel()
{
    // The box is this layout's own view; hiding it also hides the field.
    if (auto box = view().pointerAs<platform::View>())
        box->setHidden(true);
    // The field, hidden with the box, gives up the keyboard: keys typed then would change a
    // site nobody sees, and Return would add it.
    if (auto input = field()) {
        auto& text = *input->field();
        // The keyboard is taken away only when the field itself holds it in its own window; any
        // other holder keeps it.
        if (auto* window = text.window(); window && window->firstResponder() == &text)
            window->makeFirstResponder(nullptr);
    }
    auto parent = m_parent.lock();
    // Without a live parent there are no tab elements to show and no title to restore.
    if (!parent)
        return;
    // What the title said about a site that could not be added is over with the box.
    if (m_saidWhy) {
        m_saidWhy = false;
        parent->showOwnTitle();
    }
    // These are the same four ids that SettingsDistractionsLayout::addSite hides when it opens the
    // box.
    for (const char* id : { "sites_select", "add_site", "remove_site", "sites_label" }) {
        if (auto element = parent->get(sym(id)).pointerAs<platform::View>())
            element->setHidden(false);
    }
}

} // namespace qw::app
