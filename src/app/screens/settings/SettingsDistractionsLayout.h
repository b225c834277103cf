#pragma once

#include <memory>
#include <string>

#include "lib/layout/Layout.h"

namespace qw::app {

class QWList;
class SettingsAddSiteLayout;

// The settings' "Distractions" tab (Settings_Distractions_Layout): the list of
// distracting sites with "Add Site", which opens the add-site box over the tab, and
// "Remove Site", shown while a row is selected. Every change is stored at once, and the
// rows are then read back from what was stored.
class SettingsDistractionsLayout : public layout::Layout {
public:
    explicit SettingsDistractionsLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    void setController(runtime::Value controller) { m_controller = std::move(controller); }
    void layout() override;
    void sites_label_style();
    void sites_select_style();
    void add_site_style();
    void remove_site_style();
    void add_shell_style();
    void label_styles();

    // Installs the add-site box's place, once.
    void addConstraints();
    // "Add Site": opens the box over the tab and gives its field the keyboard, with the text
    // it kept selected.
    void addSite();
    // Whether the add-site box shows: open, on the tab shown.
    bool boxIsShown();
    // Gives the box's field the keyboard with the caret after its text, so that typing goes
    // on from what the person began; a field that has it already keeps its caret where it is.
    void keyboardToBox();
    // "Remove Site": removes the site of the selected row, wherever the stored list has it
    // now; nothing without a selection. An entry the store does not let go of stays in the
    // list, and the settings' title says why.
    void removeSite();
    // Shows the stored entries as the list's rows; a selected row stays on its site, and
    // no row is selected once its site is gone. When they cannot be read the list shows
    // none, and the settings' title says why until a later read succeeds.
    void reloadSites();
    // Selects the row of `site` (the last one that shows it) and scrolls it into view.
    void showSite(const std::string& site);
    // What the settings' title says while the stored entries cannot be read; empty while
    // the rows are the stored entries.
    std::string unreadText() const;
    // The settings' title line, above the tabs: why a change of the list could not be
    // stored, or its own text again.
    void sayWhy(const std::string& text);
    void showOwnTitle();

    std::shared_ptr<QWList> list();
    std::shared_ptr<SettingsAddSiteLayout> addShell();

private:
    // False when the entries could not be read (why kept in m_unread).
    bool showStoredSites(QWList& sites);

    runtime::Value m_controller;
    std::string m_unread;
    bool m_constraintsAdded = false;
};

} // namespace qw::app
