#pragma once

#include <memory>

#include "lib/layout/Layout.h"
#include "platform/foundation/TimerHandle.h"
#include "app/shell/UnsavedWork.h"
#include "platform/views/ViewController.h"

namespace qw::platform {
class TextView;
}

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
// without options (the sidebar closed onto it), it keeps its last title and session; shown
// again for the same session, it keeps the rating picked. "Start Another Session" opens
// the start form on the task just worked on.
// A session the database has not taken (its end, its rating) is kept by the work-session
// controller and written again every second; until then the title line says so in red,
// and a footer button whose rating was not stored stays once to say it.
// A rating picked and not stored is named by the quit question while this is the panel's
// screen (the overlay hidden on it or the sidebar opened over it included): quitting drops
// it, as leaving the screen another way does.
class FinishedWorkSessionController : public platform::ViewController, public UnsavedWork {
public:
    explicit FinishedWorkSessionController(runtime::Class& cls) : platform::ViewController(cls) { }
    static runtime::Class& classObject();

    void preSwitch(const runtime::Value& options);
    void loadView() override;
    // Shows the title and the task name; the rating bar empties only for another session.
    void refresh(bool anotherSession);
    void syncTitle();
    void syncTaskName();

    void back_to_tasks_action();
    void start_another_session_action();

    static std::string titleFor(const runtime::Value& options);
    const runtime::Value& options() const { return m_options; }
    const runtime::Value& finishedSession() const { return m_finishedSession; }
    const std::shared_ptr<FinishedWorkSessionLayout>& layout() const { return m_layout; }
    std::shared_ptr<QWRatingSelector> rateSelector() const;
    std::string lostByQuitting() const override;

    ~FinishedWorkSessionController() override { m_watch.cancel(); }

private:
    // Answers whether the footer button goes on.
    bool storeRating();
    // The options that open the start form on the task of the session just ended (the form
    // shows its first open task when that one is done or gone); false without one.
    runtime::Value taskJustWorkedOn() const;
    std::shared_ptr<platform::TextView> title() const;
    bool sessionUnsaved() const;
    void sayUnsaved(const std::string& text);
    void watchUntilSaved();

    runtime::Value m_options = runtime::Value(false);
    runtime::Value m_finishedSession = runtime::Value(false);
    runtime::Value m_controller;
    std::shared_ptr<FinishedWorkSessionLayout> m_layout;
    bool m_ratingRefused = false;
    platform::TimerHandle m_watch;
};

} // namespace qw::app
