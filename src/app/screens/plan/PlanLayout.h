#pragma once

#include <string>

#include "lib/layout/Layout.h"

namespace qw::app {

// The plan screen's form: the title, the task, actions and why fields, and the footer
// with "Save Task" and "Done Adding Tasks".
class PlanLayout : public layout::Layout {
public:
    explicit PlanLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    void layout() override;
    void title_style();
    void inp_style();
    void task_inp_style();
    void clarify_inp_style();
    void why_inp_style();
    void button_footer_style();

    // Keeps the controller and takes its day word for the title and the placeholder.
    void setController(runtime::Value controller);
    static std::string taskPlaceholder(const std::string& dayStr);

    // The title's size, and where the title and the task field stand: a failure text in the
    // title's place keeps above the field.
    static constexpr double titleSize = 24;
    static constexpr double titleTop = 18;
    static constexpr double taskTop = 70;

private:
    runtime::Value m_controller;
    std::string m_dayStr;
};

} // namespace qw::app
