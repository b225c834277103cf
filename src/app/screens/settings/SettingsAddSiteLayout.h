#pragma once

#include <memory>

#include "lib/layout/Layout.h"

namespace qw::app {

class QWNiceTextField;
class SettingsDistractionsLayout;

// The white box in which a distracting site is typed (Settings_AddSite_Layout). "Add
// Site" or Return stores the typed site when it is new, "Cancel" stores nothing; either
// closes the box and shows the tab's list and buttons again. The field keeps its text.
// A site the store does not take keeps the box open, its text in the field, and the
// settings' title says why; Return tries again. The field has the keyboard only while the
// box shows.
class SettingsAddSiteLayout : public layout::Layout {
public:
    explicit SettingsAddSiteLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    void setParent(const std::shared_ptr<SettingsDistractionsLayout>& parent) { m_parent = parent; }
    void layout() override;
    void title_style();
    void descr_style();
    void site_inp_style();
    void add_site_style();
    void cancel_style();

    void addCurrentSite();
    void closePanel();

    std::shared_ptr<QWNiceTextField> field();

private:
    std::weak_ptr<SettingsDistractionsLayout> m_parent;
    // The settings' title says why a site was not added.
    bool m_saidWhy = false;
};

} // namespace qw::app
