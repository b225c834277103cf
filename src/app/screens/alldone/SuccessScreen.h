#pragma once

#include <cstdint>
#include <memory>

#include "lib/layout/Layout.h"
#include "platform/views/ViewController.h"

namespace qw::app {

// The all-done screen's tree: the congratulation and the two ways on.
class SuccessLayout : public layout::Layout {
public:
    explicit SuccessLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    void layout() override;
    void title_style();
    void text_style();
    void footer_button_style();
    void setController(runtime::Value controller) { m_controller = std::move(controller); }

private:
    runtime::Value m_controller;
};

// The all-done screen ("success"), 280 high: "Add More Tasks" plans today, "I'm Done for
// the Day!" hides the overlay until the day end; Escape lets the panel choose.
class SuccessController : public platform::ViewController {
public:
    explicit SuccessController(runtime::Class& cls) : platform::ViewController(cls) { }
    static runtime::Class& classObject();

    void loadView() override;
    void onKeyUp(std::uint16_t keyCode);
    void add_more_tasks_action();
    void im_done_for_the_day_action();
    const std::shared_ptr<SuccessLayout>& layout() const { return m_layout; }

private:
    runtime::Value m_controller;
    std::shared_ptr<SuccessLayout> m_layout;
};

} // namespace qw::app
