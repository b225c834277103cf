/*
 * Schedules one-shot blocks on the main run loop, with helpers that turn whole seconds or
 * milliseconds into the delay.
 */
#include "app/activity/SimpleTimer.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "platform/foundation/RunLoop.h"

namespace qw::app {

platform::TimerHandle SimpleTimer::startTimer(double seconds, Block block)
{
    platform::RunLoop* loop = platform::RunLoop::main();
    if (!loop)
        throw std::logic_error("no main run loop to schedule a timer on");
    block_ = std::move(block);
    // The delay is rounded to whole nanoseconds: 1.5 s gives 1,500,000,000 ns.
    const auto delay = std::chrono::nanoseconds(std::llround(seconds * 1e9));
    // The lambda keeps the SimpleTimer alive through shared_from_this, which needs the object to
    // be owned by a shared_ptr, as the helpers' make_shared provides.
    timer_ = loop->schedule_once(delay, [self = shared_from_this()] { self->fire(); });
    return timer_;
}

void SimpleTimer::fire()
{
    fired_ = true;
    if (block_)
        block_();
}

platform::TimerHandle waitSecondsAnd(std::int64_t seconds, SimpleTimer::Block block)
{
    return std::make_shared<SimpleTimer>()->startTimer(static_cast<double>(seconds), std::move(block));
}

platform::TimerHandle waitMSAnd(std::int64_t milliseconds, SimpleTimer::Block block)
{
    return std::make_shared<SimpleTimer>()->startTimer(static_cast<double>(milliseconds) / 1000.0, std::move(block));
}

} // namespace qw::app
