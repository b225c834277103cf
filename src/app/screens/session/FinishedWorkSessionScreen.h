#pragma once

#include <memory>

#include "lib/layout/Layout.h"
#include "platform/views/ViewController.h"

namespace qw::app {

class QWRatingSelector;

// The finished session's tree: the title, the task box with the task's name, the
// question and the rating bar, and the footer's two ways on.
class FinishedWorkSessionLayout : public layout::Layout {
public:
    explicit FinishedWorkSessionLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    void layout() override;
    void setController(runtime::Value controller) { m_controller = std::move(controller); }

    void title_style();
    void task_style();
    void task_name_style();
    void rate_label_style();
    void rate_selector_style();
    void button_footer_style();

private:
    runtime::Value m_controller;
};

// The screen after a session ("finished-workSession", 360 high): how it ended, its task,
// and a rating from 0 to 100 stored on the session by either footer button. Shown again
// without options (the sidebar closed onto it), it keeps its last title and session.
class FinishedWorkSessionController : public platform::ViewController {
public:
    explicit FinishedWorkSessionController(runtime::Class& cls) : platform::ViewController(cls) { }
    static runtime::Class& classObject();

    void preSwitch(const runtime::Value& options);
    void loadView() override;
    void refresh();
    void syncTitle();
    void syncTaskName();

    void back_to_tasks_action();
    void start_another_session_action();

    static std::string titleFor(const runtime::Value& options);
    const runtime::Value& options() const { return m_options; }
    const runtime::Value& finishedSession() const { return m_finishedSession; }
    const std::shared_ptr<FinishedWorkSessionLayout>& layout() const { return m_layout; }
    std::shared_ptr<QWRatingSelector> rateSelector() const;

private:
    void storeRating();

    runtime::Value m_options = runtime::Value(false);
    runtime::Value m_finishedSession = runtime::Value(false);
    runtime::Value m_controller;
    std::shared_ptr<FinishedWorkSessionLayout> m_layout;
};

} // namespace qw::app
