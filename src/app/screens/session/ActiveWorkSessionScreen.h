#pragma once

#include <memory>

#include "lib/layout/Layout.h"
#include "platform/foundation/TimerHandle.h"
#include "platform/views/ViewController.h"

namespace qw::layout {
class Constraint;
}

namespace qw::app {

// The running session's tree: the task's name and, over the task box, the countdown bar
// whose progress box (its width kept as `progress`) shows a light copy of the time on
// the filled part over the dark copy on the rest.
class ActiveWorkSessionLayout : public layout::Layout {
public:
    explicit ActiveWorkSessionLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    void layout() override;
    void setController(runtime::Value controller) { m_controller = std::move(controller); }
    const std::shared_ptr<layout::Constraint>& progress() const { return m_progress; }
    void setProgress(std::shared_ptr<layout::Constraint> progress) { m_progress = std::move(progress); }

    void title_style();
    void task_style();
    void task_name_style();
    void timer_outer_style();
    void timer_basetime_style();
    void timer_progress_style();
    void timer_progtime_style();
    void button_footer_style();

private:
    void time_text(double r, double g, double b);

    runtime::Value m_controller;
    std::shared_ptr<layout::Constraint> m_progress;
};

// The running session ("active-workSession", 360 high): the task and the countdown,
// refreshed at once at every show and then every second by one tick, re-armed in place,
// that stops when no session runs. The tick that finds the session at its end ends it,
// shows the finished screen and brings the overlay back, whether this screen is shown,
// behind another one or hidden.
class ActiveWorkSessionController : public platform::ViewController {
public:
    explicit ActiveWorkSessionController(runtime::Class& cls) : platform::ViewController(cls) { }
    ~ActiveWorkSessionController() override;
    static runtime::Class& classObject();

    void preSwitch();
    void loadView() override;
    void syncSession();
    void syncTaskName();
    void syncTimer();

    void get_to_work_action();
    void stop_early_action();
    void task_complete_action();

    const runtime::Value& activeSession() const { return m_activeSession; }
    const std::shared_ptr<ActiveWorkSessionLayout>& layout() const { return m_layout; }
    // Whether the next tick is armed.
    bool ticking() const { return m_tick.is_valid(); }

private:
    void finish(const char* status);

    runtime::Value m_activeSession = runtime::Value(false);
    runtime::Value m_controller;
    std::shared_ptr<ActiveWorkSessionLayout> m_layout;
    platform::TimerHandle m_tick;
};

} // namespace qw::app
