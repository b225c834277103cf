#pragma once

#include <memory>

#include "lib/layout/Layout.h"

namespace qw::layout {
class Constraint;
}

namespace qw::app {

// The home screen's tree: the title, the day picker after its text, the day's task list
// and the footer with "Start typing to write a Future Note".
class HomeLayout : public layout::Layout {
public:
    explicit HomeLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    void layout() override;
    void title_style();
    void picker_style();
    void task_list_style();
    void button_footer_style();
    // Installs the three constraint sets once: picker, task list, title.
    void addConstraints();

    const runtime::Value& controller() const { return m_controller; }
    void setController(runtime::Value controller) { m_controller = std::move(controller); }
    const std::shared_ptr<layout::Constraint>& iconLeft() const { return m_iconLeft; }
    const std::shared_ptr<layout::Constraint>& heightCnsrt() const { return m_heightCnsrt; }

    // Where the title and the task list stand: a message in the title's place keeps above
    // the list.
    static constexpr double titleTop = 18;
    static constexpr double listTop = 72;

private:
    runtime::Value m_controller;
    bool m_constraintsAdded = false;
    std::shared_ptr<layout::Constraint> m_iconLeft;
    std::shared_ptr<layout::Constraint> m_heightCnsrt;
};

} // namespace qw::app
