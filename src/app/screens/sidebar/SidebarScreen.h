#pragma once

#include <memory>
#include <string>

#include "lib/layout/Layout.h"
#include "platform/views/ViewController.h"

namespace qw::layout {
class Constraint;
}

namespace qw::app {

// The sidebar's tree: today's statistics on the left, a divider, and the menu buttons
// "Today", "Plan Today", "Plan Tomorrow" and "Settings" on the right.
class SidebarLayout : public layout::Layout {
public:
    explicit SidebarLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    void layout() override;
    void button_style(const std::string& id, const std::string& title);
    void today_style();
    void plan_today_style();
    void plan_tmrw_style();
    void settings_style();
    void stats_title_style();
    void stats_style();
    void divider_style();

    void setController(runtime::Value controller) { m_controller = std::move(controller); }
    const std::shared_ptr<layout::Constraint>& dividerHeight() const { return m_dividerHeight; }

private:
    runtime::Value m_controller;
    std::shared_ptr<layout::Constraint> m_dividerHeight;
};

// The sidebar ("sidebar"): as high as the screen it was opened over plus 10, at least
// 320; its statistics and divider are renewed at every switch to it; Escape closes it.
class SidebarController : public platform::ViewController {
public:
    explicit SidebarController(runtime::Class& cls) : platform::ViewController(cls) { }
    static runtime::Class& classObject();

    void preSwitch(const runtime::Value& options);
    double panelHeight();
    void postSwitch();
    void loadView() override;
    void onKeyUp(std::uint16_t keyCode);
    void go(const std::string& name, const runtime::Value& options = runtime::Value(false));

    const std::shared_ptr<SidebarLayout>& layout() const { return m_layout; }
    double height() const { return m_height; }

private:
    std::shared_ptr<SidebarLayout> m_layout;
    runtime::Value m_controller;
    runtime::Value m_refHeight = runtime::Value(false);
    double m_height = 320;
};

} // namespace qw::app
