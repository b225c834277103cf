#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/SocketWatch.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/TimerHandle.h"

namespace qw::platform {

// The main thread's run loop: timers, work posted from any thread, and the modal state.
//
// A turn runs the work posted before it began, in order, then the timers that are
// due, in the order of their fire times (timers due at the same time in the order they
// were scheduled). Nothing scheduled during a turn runs in that same turn, so a timer
// never fires inside the call that scheduled it. While the loop is modal (a modal alert
// is up) timers wait, except those scheduled to run in the modal state too (fades, the
// caret); posted work still runs. Watched sockets are served whenever they are ready,
// modal or not. Every callback runs guarded: an exception
// is caught and logged, and the loop carries on.
//
// Everything except post() belongs to the loop's thread.
class RunLoop {
public:
    using Duration = std::chrono::nanoseconds;
    using Work = std::function<void()>;
    // The states in which a timer may fire: only outside the modal state (the program's
    // own timers), or also while a modal alert is up (what keeps the screen alive).
    enum class Modes { Default, DefaultAndModal };

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;
    virtual ~RunLoop();

    // A timer that fires once, `delay` from now (a negative delay counts as zero).
    TimerHandle schedule_once(Duration delay, Timer::Block block, Modes modes = Modes::Default);
    TimerHandle schedule_once(Duration delay, Work work, Modes modes = Modes::Default);
    // A timer that fires every `interval` until it is cancelled. When the loop falls
    // behind (a modal alert, a long callback) it fires once and then keeps its rhythm.
    TimerHandle schedule_repeating(Duration interval, Timer::Block block, Modes modes = Modes::Default);
    TimerHandle schedule_repeating(Duration interval, Work work, Modes modes = Modes::Default);

    // Queues work for the next turn. Safe from any thread.
    void post(Work work);

    // Calls `handler` with what the socket is ready for, whenever it is ready for one of
    // `events` (or has an error or hang-up), until the returned watch is cancelled or
    // destroyed. The handler may change or cancel any watch, its own included.
    SocketWatch watch_socket(int fd, unsigned events, SocketWatch::Handler handler);
    std::size_t socket_watch_count() const { return watches_.size(); }

    // Modal state, nestable: timers of the default modes wait until the outermost modal
    // state is left, and the ones that came due meanwhile fire on the next turn after
    // that.
    void enter_modal();
    void leave_modal();
    bool is_modal() const { return modal_depth_ > 0; }

    // The loop's own time, which timers are measured in (not the wall clock).
    virtual Duration now() const = 0;

    std::size_t scheduled_timer_count() const { return timers_.size(); }

    // Runs `work`, catching and logging whatever it throws; `what` names the callback
    // in the log entry. For every callback that a loop or an event source runs.
    static void run_guarded(std::string_view what, const std::function<void()>& work) noexcept;

    // The process's main loop, or nullptr. The program installs its GLib loop, tests a
    // manual one; a loop uninstalls itself when it is destroyed.
    static RunLoop* main();
    static RunLoop* install_main(RunLoop* loop);

protected:
    RunLoop() = default;

    // Runs one turn; answers how many callbacks ran.
    std::size_t run_turn();
    // The loop time of the earliest timer that may fire in the current state, or nothing
    // when there is none.
    std::optional<Duration> next_fire_time() const;
    bool has_posted_work() const;

    // Hooks for a loop that waits on the watched sockets itself.
    virtual void socket_watch_added(SocketWatch::State&) {}
    virtual void socket_watch_changed(SocketWatch::State&) {}
    virtual void socket_watch_removed(SocketWatch::State&) {}
    const std::vector<std::shared_ptr<SocketWatch::State>>& socket_watches() const { return watches_; }
    // Runs a watch's handler, guarded, unless the watch was cancelled meanwhile.
    static void dispatch_socket(const std::shared_ptr<SocketWatch::State>& watch, unsigned ready);
    // Waits up to `timeout` (zero: not at all) for a watched socket to be ready and runs
    // the handlers of the ready ones; answers how many ran.
    std::size_t poll_sockets(std::chrono::milliseconds timeout);
    // SocketWatch events from poll(2) events (GLib's conditions have the same values).
    static unsigned socket_events(unsigned poll_events);

    // Called when the loop may have to run sooner than it planned: new posted work
    // (from any thread, with the post lock held), a new or cancelled timer, leaving the
    // modal state.
    virtual void wake() = 0;

private:
    friend class Timer;
    friend class SocketWatch;

    using Key = std::pair<Duration, std::uint64_t>;

    TimerHandle schedule(Duration delay, bool repeats, Modes modes, Timer::Block block);
    bool may_fire(const Timer& timer) const;
    void insert(const std::shared_ptr<Timer>& timer);
    void unschedule(Timer& timer);
    void fire(const std::shared_ptr<Timer>& timer);
    void unwatch(SocketWatch::State& watch);
    void rewatch(SocketWatch::State& watch, unsigned events);

    std::map<Key, std::shared_ptr<Timer>> timers_;
    std::uint64_t next_sequence_ = 0;
    int modal_depth_ = 0;

    mutable std::mutex post_mutex_;
    std::deque<Work> posted_;

    std::vector<std::shared_ptr<SocketWatch::State>> watches_;
};

} // namespace qw::platform
