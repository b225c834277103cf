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
    // "Add Site": opens the box over the tab and gives its field the focus.
    void addSite();
    // "Remove Site": removes the selected row's entry; nothing without a selection. An
    // entry the store does not let go of stays in the list, and the settings' title says
    // why.
    void removeSite();
    // Shows the stored entries as the list's rows; when they cannot be read, the rows stay
    // as they are (logged).
    void reloadSites();
    // The settings' title line, above the tabs: why a change of the list could not be
    // stored, or its own text again.
    void sayWhy(const std::string& text);
    void showOwnTitle();

    std::shared_ptr<QWList> list();
    std::shared_ptr<SettingsAddSiteLayout> addShell();

private:
    void showStoredSites(QWList& sites);

    runtime::Value m_controller;
    bool m_constraintsAdded = false;
};

} // namespace qw::app
