#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <string>

#include <poll.h>

#include "platform/foundation/Log.h"

namespace qw::platform {

namespace {

std::atomic<RunLoop*> g_main{nullptr};

// A repeating timer's shortest interval: it keeps a zero interval from spinning.
constexpr RunLoop::Duration minimum_repeat_interval = std::chrono::microseconds(100);

} // namespace

RunLoop::~RunLoop()
{
    RunLoop* self = this;
    g_main.compare_exchange_strong(self, nullptr);
    // Timers that outlive the loop become invalid and let go of their blocks. All of
    // them are detached first: what a block holds may cancel other timers as it goes,
    // and those must no longer reach this half-destroyed loop.
    auto timers = std::move(timers_);
    timers_.clear();
    for (auto& [key, timer] : timers) {
        timer->loop_ = nullptr;
        timer->valid_ = false;
    }
    for (auto& [key, timer] : timers) {
        if (!timer->running_)
            timer->release_block();
    }
    // Watches end with the loop; their handles then do nothing.
    for (auto& watch : std::exchange(watches_, {})) {
        watch->loop = nullptr;
        watch->handler = nullptr;
    }
}

TimerHandle RunLoop::schedule_once(Duration delay, Timer::Block block, Modes modes)
{
    return schedule(delay, false, modes, std::move(block));
}

TimerHandle RunLoop::schedule_once(Duration delay, Work work, Modes modes)
{
    return schedule(delay, false, modes, [work = std::move(work)](Timer&) { work(); });
}

TimerHandle RunLoop::schedule_repeating(Duration interval, Timer::Block block, Modes modes)
{
    return schedule(std::max(interval, minimum_repeat_interval), true, modes, std::move(block));
}

TimerHandle RunLoop::schedule_repeating(Duration interval, Work work, Modes modes)
{
    return schedule_repeating(interval, [work = std::move(work)](Timer&) { work(); }, modes);
}

TimerHandle RunLoop::schedule(Duration delay, bool repeats, Modes modes, Timer::Block block)
{
    delay = std::max(delay, Duration::zero());
    std::shared_ptr<Timer> timer(new Timer(this, delay, repeats, std::move(block)));
    timer->runs_while_modal_ = modes == Modes::DefaultAndModal;
    timer->due_ = now() + delay;
    timer->sequence_ = next_sequence_++;
    insert(timer);
    wake();
    return TimerHandle(timer);
}

void RunLoop::insert(const std::shared_ptr<Timer>& timer)
{
    timers_.emplace(Key{timer->due_, timer->sequence_}, timer);
}

void RunLoop::unschedule(Timer& timer)
{
    timers_.erase(Key{timer.due_, timer.sequence_});
    wake();
}

void RunLoop::post(Work work)
{
    std::lock_guard lock(post_mutex_);
    posted_.push_back(std::move(work));
    wake();
}

void RunLoop::enter_modal()
{
    ++modal_depth_;
}

void RunLoop::leave_modal()
{
    if (modal_depth_ == 0)
        return;
    if (--modal_depth_ == 0)
        wake();
}

bool RunLoop::has_posted_work() const
{
    std::lock_guard lock(post_mutex_);
    return !posted_.empty();
}

bool RunLoop::may_fire(const Timer& timer) const
{
    return !is_modal() || timer.runs_while_modal_;
}

std::optional<RunLoop::Duration> RunLoop::next_fire_time() const
{
    for (const auto& [key, timer] : timers_) {
        if (may_fire(*timer))
            return key.first;
    }
    return std::nullopt;
}

std::size_t RunLoop::run_turn()
{
    std::size_t ran = 0;

    // Posted work is taken one item at a time, so that a nested loop (a modal alert
    // run from inside a callback) finds the rest still queued and in order.
    std::size_t queued;
    {
        std::lock_guard lock(post_mutex_);
        queued = posted_.size();
    }
    for (; queued > 0; --queued) {
        Work work;
        {
            std::lock_guard lock(post_mutex_);
            if (posted_.empty())
                break;
            work = std::move(posted_.front());
            posted_.pop_front();
        }
        run_guarded("posted work", work);
        ++ran;
    }

    const std::uint64_t turn_start = next_sequence_;
    const Duration time = now();
    // Timers fire in the order of their fire times; while modal, the ones that must
    // wait are stepped over. A firing may change the set, so each search starts afresh.
    for (;;) {
        auto first = timers_.begin();
        while (first != timers_.end() && first->first.first <= time && !may_fire(*first->second))
            ++first;
        if (first == timers_.end() || first->first.first > time || first->first.second >= turn_start)
            break;
        std::shared_ptr<Timer> timer = first->second;
        timers_.erase(first);
        fire(timer);
        ++ran;
    }
    return ran;
}

void RunLoop::fire(const std::shared_ptr<Timer>& timer)
{
    if (!timer->repeats_) {
        // A one-shot timer is done once it fires; it keeps its block only while it runs.
        timer->valid_ = false;
        timer->loop_ = nullptr;
    }
    timer->running_ = true;
    run_guarded("timer", [&timer] {
        if (timer->block_)
            timer->block_(*timer);
    });
    timer->running_ = false;

    if (timer->repeats_ && timer->valid_ && timer->loop_ == this) {
        const Duration time = now();
        Duration due = timer->due_ + timer->interval_;
        if (due <= time) {
            const auto missed = (time - due) / timer->interval_ + 1;
            due += missed * timer->interval_;
        }
        timer->due_ = due;
        insert(timer);
        wake();
    } else {
        timer->release_block();
    }
}

void RunLoop::run_guarded(std::string_view what, const std::function<void()>& work) noexcept
{
    try {
        work();
    } catch (const std::exception& error) {
        try {
            Log::write(std::string("Exception in ") + std::string(what) + ": " + error.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            Log::write(std::string("Exception in ") + std::string(what) + ": unknown exception");
        } catch (...) {
        }
    }
}

SocketWatch RunLoop::watch_socket(int fd, unsigned events, SocketWatch::Handler handler)
{
    auto watch = std::make_shared<SocketWatch::State>();
    watch->loop = this;
    watch->fd = fd;
    watch->events = events & (SocketWatch::readable | SocketWatch::writable);
    watch->handler = std::move(handler);
    watches_.push_back(watch);
    socket_watch_added(*watch);
    wake();
    return SocketWatch(watch);
}

void RunLoop::unwatch(SocketWatch::State& watch)
{
    auto at = std::find_if(watches_.begin(), watches_.end(), [&](const auto& w) { return w.get() == &watch; });
    if (at == watches_.end())
        return;
    // Kept alive until the end of this call: the handler being removed may be running.
    std::shared_ptr<SocketWatch::State> keep = *at;
    watches_.erase(at);
    socket_watch_removed(watch);
    watch.loop = nullptr;
    watch.handler = nullptr;
    wake();
}

void RunLoop::rewatch(SocketWatch::State& watch, unsigned events)
{
    events &= SocketWatch::readable | SocketWatch::writable;
    if (watch.events == events)
        return;
    watch.events = events;
    socket_watch_changed(watch);
    wake();
}

void RunLoop::dispatch_socket(const std::shared_ptr<SocketWatch::State>& watch, unsigned ready)
{
    ready &= watch->events | SocketWatch::error;
    if (!watch->loop || !watch->handler || ready == SocketWatch::none)
        return;
    // A copy: the handler may cancel its own watch, which lets go of the original.
    SocketWatch::Handler handler = watch->handler;
    run_guarded("socket watch", [&] { handler(ready); });
}

std::size_t RunLoop::poll_sockets(std::chrono::milliseconds timeout)
{
    if (watches_.empty())
        return 0;
    std::vector<std::shared_ptr<SocketWatch::State>> watched = watches_;
    std::vector<pollfd> fds;
    fds.reserve(watched.size());
    for (const auto& w : watched) {
        short wanted = 0;
        if (w->events & SocketWatch::readable)
            wanted |= POLLIN;
        if (w->events & SocketWatch::writable)
            wanted |= POLLOUT;
        fds.push_back(pollfd{w->fd, wanted, 0});
    }
    int ms = static_cast<int>(std::max<std::int64_t>(0, timeout.count()));
    int n;
    do {
        n = ::poll(fds.data(), fds.size(), ms);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return 0;
    std::size_t ran = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        const unsigned ready = socket_events(fds[i].revents);
        if (ready == SocketWatch::none)
            continue;
        dispatch_socket(watched[i], ready);
        ++ran;
    }
    return ran;
}

unsigned RunLoop::socket_events(unsigned poll_events)
{
    unsigned ready = SocketWatch::none;
    if (poll_events & POLLIN)
        ready |= SocketWatch::readable;
    if (poll_events & POLLOUT)
        ready |= SocketWatch::writable;
    if (poll_events & (POLLERR | POLLHUP | POLLNVAL))
        ready |= SocketWatch::error;
    return ready;
}

RunLoop* RunLoop::main()
{
    return g_main.load(std::memory_order_acquire);
}

RunLoop* RunLoop::install_main(RunLoop* loop)
{
    return g_main.exchange(loop, std::memory_order_acq_rel);
}

} // namespace qw::platform
