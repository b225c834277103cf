#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace qw::platform {

class RunLoop;

// A timer scheduled on a RunLoop. The loop keeps the timer, and the timer keeps its
// block and everything the block holds, until it is cancelled, or, for a one-shot timer,
// until it has fired. Timers belong to the thread of their loop.
class Timer {
public:
    using Block = std::function<void(Timer&)>;

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Stops the timer and lets go of its block (after the block returns when it is
    // running). Safe from inside the block, more than once, and after the loop is gone.
    void cancel();

    // True until the timer is cancelled, a one-shot timer has fired or its loop is gone.
    bool is_valid() const { return valid_; }
    bool repeats() const { return repeats_; }
    // Whether it also fires while its loop is modal.
    bool runsWhileModal() const { return runs_while_modal_; }
    std::chrono::nanoseconds interval() const { return interval_; }
    // When the timer fires next, in its loop's time (RunLoop::now()).
    std::chrono::nanoseconds fire_time() const { return due_; }

private:
    friend class RunLoop;

    Timer(RunLoop* loop, std::chrono::nanoseconds interval, bool repeats, Block block);
    void release_block();

    RunLoop* loop_;
    Block block_;
    std::chrono::nanoseconds interval_;
    std::chrono::nanoseconds due_{0};
    std::uint64_t sequence_ = 0;
    bool repeats_;
    bool runs_while_modal_ = false;
    bool valid_ = true;
    bool running_ = false;
};

} // namespace qw::platform
