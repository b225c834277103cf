#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/layout/Layout.h"
#include "platform/views/ViewController.h"

namespace qw::platform {
class PopUpButton;
class TextView;
}

namespace qw::app {

class QWNiceTextField;

// The start form's tree: three rows (the task, the duration with its "minutes" suffix,
// the three options) over the footer's one button.
class StartWorkSessionLayout : public layout::Layout {
public:
    explicit StartWorkSessionLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    void layout() override;
    void setController(runtime::Value controller) { m_controller = std::move(controller); }

    void label_style();
    void inp_style();
    void inp_style(double width);
    void row_style();
    void row_alt_style();
    void title_style();
    void task_style();
    void task_label_style();
    void task_inp_style();
    void duration_style();
    void duration_label_style();
    void duration_inp_style();
    void duration_inp_label_style();
    void extra_style();
    void block_label_style();
    void block_inp_style();
    void notify_label_style();
    void notify_inp_style();
    void sound_label_style();
    void sound_inp_style();
    void button_footer_style();

private:
    // The label style at its own left edge.
    void labelAt(double left);
    // A row's style at its top.
    void rowAt(double top);
    // What the duration's number and its "minutes" suffix share: rounded boxes of one
    // height whose texts stand at one height.
    void durationPartAt(double left, double width, const runtime::Value& fill, const runtime::Value& text);
    void fillDropDown(const char* key);

    runtime::Value m_controller;
};

// The start form ("start-workSession", 360 high): which of today's open tasks, how many
// minutes, and the three options. Each option is stored at once (one the database does not
// take is said on the title line, used all the same and stored later); the duration is
// stored when a session starts with it, and every opening but a re-show shows the stored one. The row shown in the
// task pop-up is always the task handed to the work-session controller, so a session
// starts on what the form shows. A start that is refused leaves the form up: the title
// says why a duration it cannot use is refused and the duration is selected for
// retyping, a day without open tasks lets the panel choose a screen, and a session
// already running is shown.
class StartWorkSessionController : public platform::ViewController {
public:
    explicit StartWorkSessionController(runtime::Class& cls) : platform::ViewController(cls) { }
    static runtime::Class& classObject();

    void preSwitch(const runtime::Value& options);
    void loadView() override;
    void syncTaskSelect();
    void onKeyUp(std::uint16_t keyCode);

    void start_work_session_action();
    void task_action();
    void block_action() { dropDownAction("block"); }
    void notify_action() { dropDownAction("notify"); }
    void sound_action();
    void controlTextDidChange(const runtime::Value& notification);

    // Today's open tasks as read at the last switch, in their order.
    const runtime::Value& tasks() const { return m_tasks; }
    const runtime::Value& options() const { return m_options; }
    const std::shared_ptr<StartWorkSessionLayout>& layout() const { return m_layout; }
    std::shared_ptr<platform::PopUpButton> popUp(const char* id) const;
    std::shared_ptr<QWNiceTextField> durationField() const;

private:
    void dropDownAction(const char* key);
    // Says on the title line that an option the person chose is not stored yet.
    void saidIfUnsaved(bool saved);
    // Hands the task of that row to the work-session controller (none without one).
    void handOver(std::optional<std::size_t> index);
    std::shared_ptr<platform::TextView> title() const;
    // Says on the title line why nothing started; opening the form puts the title back.
    void sayWhy(const std::string& text);

    runtime::Value m_options = runtime::Value(false);
    runtime::Value m_tasks = runtime::Value::list();
    runtime::Value m_controller;
    std::shared_ptr<StartWorkSessionLayout> m_layout;
};

} // namespace qw::app
