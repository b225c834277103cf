#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/day/BackgroundWriteLog.h"
#include "platform/foundation/TimerHandle.h"
#include "runtime/Value.h"

namespace qw::platform {
class PopUpButton;
}

namespace qw::app {

// Times the user's work sessions: the four work-session settings (reminder, site
// blocking, end sound, duration) kept as one JSON text in the `KeyVal` row
// "work_sesh_settings", the task chosen for the next session, the running and the last
// finished session, and a one-second chain that refreshes the menu-bar title and sends
// the end-soon reminder while a session runs. One lives for the whole process
// (Globals::work_sesh).
//
// Everything runs on the main thread except snapshot(), which the local endpoint's
// threads read: an immutable copy of the `block` setting and the running session,
// replaced whenever either changes.
class WorkSessionController {
public:
    // What another thread may read: the `block` setting and the running session.
    struct Snapshot {
        struct Session {
            std::int64_t id = 0;
            std::string task;
            std::int64_t timer_duration = 0;
            std::string stamp;
        };
        bool blocks = false;  // the `block` setting is above 0
        std::optional<Session> active;
    };

    // The pop-up keys' stored values and labels, matched by position.
    static const std::vector<std::pair<std::string, std::vector<runtime::Value>>>& values();
    static const std::vector<std::pair<std::string, std::vector<std::string>>>& options();
    static const std::vector<runtime::Value>& values(std::string_view key);
    // {notify: 5, block: 1, sound: "ding", duration: 25}.
    static runtime::Value default_settings();

    // Ends the sessions an earlier run left "active" and loads the settings. The one-second
    // chain (on the main run loop) runs from start() to end() only.
    WorkSessionController();
    ~WorkSessionController();
    WorkSessionController(const WorkSessionController&) = delete;
    WorkSessionController& operator=(const WorkSessionController&) = delete;

    const runtime::Value& settings() const { return settings_; }
    // The running session, or false.
    const runtime::Value& activeSession() const { return active_session_; }
    // The session ended last, or false.
    const runtime::Value& finishedSession() const { return finished_session_; }
    // The task chosen for the next session, or false.
    const runtime::Value& task() const { return task_; }
    const runtime::Value& setTask(const runtime::Value& task);
    bool notified() const { return notified_; }

    // Replaces the settings by the stored row, with the defaults under it for keys it
    // lacks. A row that is not a JSON object is logged and the defaults are used.
    // Answers the row's dictionary, or nil when there is no row.
    runtime::Value loadSettings();
    // Writes the settings to the row (made when missing); answers whether it was saved.
    // A failure raises nothing: it is logged, lastFailure() says why, and the settings are
    // written again every second until the database takes them.
    bool save();
    bool saveSetting(std::string_view key, const runtime::Value& value);
    // saveSetting with the value at that position of the key's pop-up. ArgumentError,
    // with nothing stored, for a position outside the pop-up or a key without one.
    bool saveSettingFromDropDown(std::string_view key, std::int64_t index);
    // The last position of the key's pop-up whose value equals the stored one, 0 when
    // none does; nothing when the settings are not a dictionary.
    std::optional<std::int64_t> settingForDropDown(std::string_view key) const;
    // Fills the pop-up with the key's labels and selects the stored value's position (the
    // first item when it has none); with a target, the pop-up sends it "<key>_action".
    // ArgumentError, with the pop-up unchanged, for a key without a pop-up.
    void initDropDown(std::string_view key, platform::PopUpButton& popUp, const runtime::Value& target = runtime::Value()) const;
    // The duration the start form holds, exactly as typed: the next start() uses it. It is
    // stored as the "duration" setting only when a session starts with it, so a duration
    // that was refused is never remembered.
    void setDuration(const runtime::Value& typed) { typed_duration_ = typed; }
    // Drops the typed duration: the stored one holds again.
    void forgetDuration() { typed_duration_.reset(); }
    // The duration the next start() uses: the typed one, else the "duration" setting.
    runtime::Value duration() const;

    // Why the last write of the settings or of a session's record failed, in words for the
    // screen ("the disk is full"); empty before any failed.
    const std::string& lastFailure() const { return last_failure_; }
    // Whether that session's record holds changes the database has not taken yet; they
    // are written again every second until it does.
    bool unsaved(const runtime::Value& session) const;
    // Saves an ended session's record (its end, its rating). A failure raises nothing: it is
    // logged, lastFailure() says why, and the record is written again every second until
    // the database takes it. Answers whether it was saved now.
    bool saveSession(const runtime::Value& session);
    // A sentence saying what quitting now would lose (the settings or ended sessions'
    // records the database has not taken), or "" while nothing waits.
    std::string lostByQuitting() const;
    // At quit: one last write of what waits, the ended sessions' records first. It stops
    // at the first write the database refuses (each waits for another program's lock up to
    // the connection's busy timeout, also right after refused retries), and what still
    // waits is logged as lost. Answers whether nothing waits.
    bool saveBeforeQuitting();

    // The longest session start() accepts, in minutes: far beyond any real one, and small
    // enough that its seconds stay exact in a double.
    static constexpr std::int64_t longest_minutes = 1'000'000'000'000;

    // Why start() did not start a session.
    enum class StartRefusal {
        session_running,  // a session runs already
        no_task,  // no task is chosen
        duration_empty,  // the duration setting is empty or blank
        duration_not_number,  // the duration setting is no number ("abc")
        duration_too_short,  // the duration setting is under one minute
        duration_not_whole,  // the duration setting has a fraction of a minute ("1.5")
        duration_too_long,  // the duration setting is above longest_minutes
        not_saved,  // the session's record could not be saved
    };
    // What start() did: true when the session started, else the reason it did not.
    struct StartResult {
        StartResult() = default;
        StartResult(StartRefusal refused, std::string reason = {}) : refusal(refused), why(std::move(reason)) { }
        std::optional<StartRefusal> refusal;
        // For not_saved: why, in words for the screen.
        std::string why;
        explicit operator bool() const { return !refusal; }
    };

    // Starts a session for the chosen task with the current settings and duration(), sets
    // the menu-bar title and starts the one-second chain; the duration it started with is
    // then stored as the "duration" setting. It does not start
    // (and says why, in the answer and in the log) while one runs, without a chosen task,
    // with a duration that is empty or no number, with one under one minute, with a fraction of a minute or above
    // longest_minutes, or when the record cannot be saved.
    StartResult start();
    // Ends the running session: "quit" with time left, else "finished" with its sound;
    // stops the one-second chain and empties the menu-bar title. Answers whether a session
    // was ended. The ended session's record is saved as saveSession() does: one the
    // database cannot take now is kept and written again every second.
    bool end();

    // Timing runs on the elapsed-time clock from the session's start, so that setting the
    // wall clock neither ends, freezes nor lengthens it; the stamp text, a wall-clock
    // instant without offset, is only the stored and exchanged form.
    // Seconds left of the running session (negative past its end); 0 without one.
    double secondsRemaining() const;
    // Elapsed fraction of the planned length (1.0 at its end); 0 without a session.
    double percentComplete() const;
    // "25m ", "24m 59s", "00m 30s"; empty when no time is left.
    std::string timerString() const;
    static std::string timerString(double seconds);
    void playSound(const runtime::Value& sound);

    // Sets the menu-bar title now. The one-second chain of a running session calls it at
    // every tick; calling it arms nothing.
    void updateMenuitem();
    // Sends the end-soon reminder once per session when it is due.
    void checkNotification();
    // Writes the running session's completed seconds once a minute (one UPDATE of its
    // row), so that a session left by a crash or a quit keeps the time it really ran.
    void recordProgress();
    // "Session: 25m" while a session runs, else empty.
    std::string menuTitle() const;

    // Where the menu-bar title goes; nothing is set while there is no menu bar.
    void setMenuBar(std::function<void(const std::string&)> set_title) { set_menu_title_ = std::move(set_title); }

    // Safe from any thread.
    std::shared_ptr<const Snapshot> snapshot() const;

    // Ends every session still marked "active" as "quit", with the completed seconds it
    // last wrote (0 when none). Answers how many.
    static int endLeftoverSessions();

private:
    void publish();
    // One write of the settings or of a record; `why` says why it failed. Nothing raises.
    bool writeSettings(std::string& why);
    static bool writeRecord(const runtime::Value& row, std::string& why);
    // Arms the chain that writes again what the database did not take, unless it runs.
    void keepTrying();
    void retryUnsaved();
    // Arms the next tick of the chain: it refreshes the title, checks the reminder and
    // records the progress, each step guarded on its own, then arms the one after.
    void arm();
    void tick();
    // Seconds since the running session started, on the elapsed-time clock; 0 without one.
    double elapsed_seconds() const;
    // The seconds the running session has earned: its elapsed seconds, at most its planned length.
    std::int64_t completed_seconds() const;

    runtime::Value settings_;
    runtime::Value active_session_ = false;
    runtime::Value finished_session_ = false;
    runtime::Value task_ = false;
    bool notified_ = false;
    // When the running session started on the elapsed-time clock, and its completed
    // seconds last written.
    std::optional<double> started_at_;
    std::int64_t written_seconds_ = 0;
    BackgroundWriteLog progress_log_ { "the running work session's progress" };
    std::optional<runtime::Value> typed_duration_;
    std::string last_failure_;
    bool settings_unsaved_ = false;
    // Ended sessions whose records hold changes not yet stored.
    std::vector<runtime::Value> unsaved_sessions_;
    BackgroundWriteLog unsaved_log_ { "the work-session settings or an ended session" };
    platform::TimerHandle retry_;
    std::function<void(const std::string&)> set_menu_title_;
    platform::TimerHandle tick_;
    // Swapped whole under the lock; readers keep the copy they took.
    mutable std::mutex snapshot_mutex_;
    std::shared_ptr<const Snapshot> snapshot_;
};

} // namespace qw::app
