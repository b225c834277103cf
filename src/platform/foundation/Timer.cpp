#include "platform/foundation/Timer.h"

#include <utility>

#include "platform/foundation/RunLoop.h"

namespace qw::platform {

Timer::Timer(RunLoop* loop, std::chrono::nanoseconds interval, bool repeats, Block block)
    : loop_(loop)
    , block_(std::move(block))
    , interval_(interval)
    , repeats_(repeats)
{
}

void Timer::cancel()
{
    if (!valid_)
        return;
    valid_ = false;
    if (loop_) {
        RunLoop* loop = std::exchange(loop_, nullptr);
        loop->unschedule(*this);
    }
    if (!running_)
        release_block();
}

void Timer::release_block()
{
    // The block's captures may cancel other timers as they are destroyed: move it out
    // first so that this timer is consistent while that happens.
    Block dead = std::move(block_);
    block_ = nullptr;
}

} // namespace qw::platform
