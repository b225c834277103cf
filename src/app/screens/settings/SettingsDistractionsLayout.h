#pragma once

#include <memory>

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
    // "Remove Site": removes the selected row's entry; nothing without a selection.
    void removeSite();
    // Shows the stored entries as the list's rows.
    void reloadSites();

    std::shared_ptr<QWList> list();
    std::shared_ptr<SettingsAddSiteLayout> addShell();

private:
    runtime::Value m_controller;
    bool m_constraintsAdded = false;
};

} // namespace qw::app
