#pragma once

#include <functional>
#include <memory>

#include "lib/support/time/Number.h"
#include "platform/foundation/TimerHandle.h"
#include "runtime/Value.h"

namespace qw::conveniences {

// A block run later on the main run loop, once or repeatedly, with the user info it was
// given. The loop keeps the timer, and the timer its block and user info, until it is
// invalidated (a one-shot timer is, once it has fired). The block gets the timer, so a
// repeating block can stop itself. Timers wait while the loop is modal.
class BlockTimer {
public:
    using Block = std::function<void(BlockTimer&)>;

    // Schedules on RunLoop::main(); std::logic_error when no main loop is installed. A
    // negative interval counts as zero; an empty block makes a timer that does nothing.
    static std::shared_ptr<BlockTimer> schedule(const support::Number& seconds, bool repeats, Block block,
                                                runtime::Value user_info = {});

    const runtime::Value& user_info() const { return user_info_; }
    bool repeats() const { return repeats_; }
    // Seconds between firings.
    double interval() const { return interval_; }
    bool is_valid() const { return handle_.is_valid(); }
    void invalidate() { handle_.cancel(); }

private:
    BlockTimer(runtime::Value user_info, double interval, bool repeats)
        : user_info_(std::move(user_info)), interval_(interval), repeats_(repeats)
    {
    }

    platform::TimerHandle handle_;
    runtime::Value user_info_;
    double interval_;
    bool repeats_;
};

// seconds.later { … } and seconds.every { … }.
std::shared_ptr<BlockTimer> later(const support::Number& seconds, BlockTimer::Block block,
                                  runtime::Value user_info = {});
std::shared_ptr<BlockTimer> every(const support::Number& seconds, BlockTimer::Block block,
                                  runtime::Value user_info = {});

} // namespace qw::conveniences
