#pragma once

#include <memory>

#include "platform/foundation/Timer.h"

namespace qw::platform {

// A caller's hold on a scheduled timer. Dropping the handle does not cancel the timer;
// a handle may outlive the timer's firing and its loop.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<Timer> timer) : timer_(std::move(timer)) {}

    void cancel()
    {
        if (timer_)
            timer_->cancel();
    }
    bool is_valid() const { return timer_ && timer_->is_valid(); }
    // The timer itself, or nullptr for an empty handle.
    Timer* timer() const { return timer_.get(); }

private:
    std::shared_ptr<Timer> timer_;
};

} // namespace qw::platform
