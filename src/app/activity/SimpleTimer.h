#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/TimerHandle.h"

namespace qw::app {

// One shot of a block on the main run loop. The scheduled timer holds the SimpleTimer,
// and so the block and whatever it holds, until it has fired; nothing cancels a shot.
// Repeating work schedules its next shot from inside its block.
class SimpleTimer : public std::enable_shared_from_this<SimpleTimer> {
public:
    using Block = std::function<void()>;

    // Keeps the block and schedules the shot `seconds` from now on the main run loop;
    // std::logic_error when no main loop is installed.
    platform::TimerHandle startTimer(double seconds, Block block);
    // The timer's action: marks the shot fired, then runs the block once.
    void fire();

    bool fired() const { return fired_; }
    void set_fired(bool fired) { fired_ = fired; }

private:
    Block block_;
    platform::TimerHandle timer_;
    bool fired_ = false;
};

// Runs the block once, n seconds from now (never inside the call, even for 0).
platform::TimerHandle waitSecondsAnd(std::int64_t seconds, SimpleTimer::Block block);
// Runs the block once, n milliseconds from now: n / 1000 seconds, fraction kept.
platform::TimerHandle waitMSAnd(std::int64_t milliseconds, SimpleTimer::Block block);

} // namespace qw::app
