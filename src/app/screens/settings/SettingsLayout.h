#pragma once

#include <memory>
#include <optional>

#include "lib/layout/Layout.h"

namespace qw::layout {
class Constraint;
}

namespace qw::app {

class QWTabLayout;

// The settings screen's tree: the title, the tab strip with the General, Auto-Appear and
// Distractions tabs, and the footer with "Done". The strip tells it the chosen tab's
// height (updateHeight:, by name); the screen and the panel follow that height.
class SettingsLayout : public layout::Layout {
public:
    explicit SettingsLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    void setController(runtime::Value controller) { m_controller = std::move(controller); }
    const runtime::Value& controller() const { return m_controller; }

    void layout() override;
    void title_style();
    void settings_tabs_style();
    void settings_general_style();
    void settings_autoappear_style();
    void settings_distractions_style();
    void button_footer_style();

    // Installs the root's constraints and starts the tabs, once.
    void addConstraints();
    // A tab of height h was chosen, or is shown again with the screen: the strip, the
    // screen and the panel follow, and so does the keyboard
    // (SettingsController::keyboardToShownTab).
    void updateHeight(double h);
    // Applies the height last given again; nothing before the first.
    void lastHeight();

    std::optional<double> height() const { return m_height; }
    std::shared_ptr<QWTabLayout> tabs();
    const std::shared_ptr<layout::Constraint>& rootHeight() const { return m_rootHeight; }
    const std::shared_ptr<layout::Constraint>& tabsHeight() const { return m_tabsHeight; }

    // Where the title and the tabs stand: what the screen says in the title's place keeps
    // above the tabs.
    static constexpr double titleTop = 18;
    static constexpr double tabsTop = 73;

private:
    void registerTab(const char* title, double height);

    runtime::Value m_controller;
    std::optional<double> m_height;
    std::shared_ptr<layout::Constraint> m_rootHeight;
    std::shared_ptr<layout::Constraint> m_tabsHeight;
    bool m_constraintsAdded = false;
};

} // namespace qw::app
