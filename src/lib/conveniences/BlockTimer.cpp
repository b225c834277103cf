#include "lib/conveniences/BlockTimer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "platform/foundation/RunLoop.h"

namespace qw::conveniences {

std::shared_ptr<BlockTimer> BlockTimer::schedule(const support::Number& seconds, bool repeats, Block block,
                                                 runtime::Value user_info)
{
    platform::RunLoop* loop = platform::RunLoop::main();
    if (!loop)
        throw std::logic_error("no main run loop to schedule a timer on");
    double interval = std::max(0.0, seconds.to_f());
    auto delay = std::chrono::nanoseconds(std::llround(interval * 1e9));
    std::shared_ptr<BlockTimer> timer(new BlockTimer(std::move(user_info), interval, repeats));
    // The platform timer keeps the block and with it this timer; it lets both go when
    // it is cancelled or, for a one-shot timer, after it has fired.
    auto fire = [timer, block = std::move(block)](platform::Timer&) {
        if (block)
            block(*timer);
    };
    timer->handle_ = repeats ? loop->schedule_repeating(delay, std::move(fire)) : loop->schedule_once(delay, std::move(fire));
    return timer;
}

std::shared_ptr<BlockTimer> later(const support::Number& seconds, BlockTimer::Block block, runtime::Value user_info)
{
    return BlockTimer::schedule(seconds, false, std::move(block), std::move(user_info));
}

std::shared_ptr<BlockTimer> every(const support::Number& seconds, BlockTimer::Block block, runtime::Value user_info)
{
    return BlockTimer::schedule(seconds, true, std::move(block), std::move(user_info));
}

} // namespace qw::conveniences
