/*
 * Drives the inherited run-loop turns by hand: run_until_idle() repeats turns at a fixed time, and
 * advance() steps the FakeClock from one due timer to the next.
 */
#include "platform/foundation/ManualRunLoop.h"

#include <algorithm>
#include <stdexcept>

namespace qw::platform {

namespace {

// Turns in a row at one instant before the loop gives up: something re-arms itself
// with no delay forever.
constexpr int turn_limit = 100000;

} // namespace

ManualRunLoop::ManualRunLoop(std::shared_ptr<FakeClock> clock)
    : clock_(clock ? std::move(clock) : std::make_shared<FakeClock>())
{
}

ManualRunLoop::~ManualRunLoop() = default;

std::size_t ManualRunLoop::run_until_idle()
{
    std::size_t ran = 0;
    // Each round polls sockets without waiting. The loop stops once no timer is due, nothing is
    // posted and no socket was served, and throws after turn_limit more turns.
    for (int turns = 0;; ++turns) {
        const std::size_t served = poll_sockets(std::chrono::milliseconds(0));
        ran += served;
        const auto next = next_fire_time();
        const bool timer_due = next && *next <= now();
        if (!timer_due && !has_posted_work() && served == 0)
            return ran;
        if (turns == turn_limit)
            throw std::runtime_error("ManualRunLoop: work keeps rescheduling itself without delay");
        ran += run_turn();
    }
}

std::size_t ManualRunLoop::advance(Duration by)
{
    // A negative step counts as zero. From 0 by 10s, with timers at 3s and 7s, the clock stops at
    // 3 and then 7, running each, then moves to 10.
    const Duration target = now() + std::max(by, Duration::zero());
    std::size_t ran = run_until_idle();
    for (;;) {
        const auto next = next_fire_time();
        if (!next || *next > target)
            break;
        if (*next > now())
            clock_->advance(*next - now());
        ran += run_until_idle();
    }
    if (now() < target)
        clock_->advance(target - now());
    return ran + run_until_idle();
}

std::size_t ManualRunLoop::wait_for_sockets(std::chrono::milliseconds real_timeout)
{
    const std::size_t served = poll_sockets(real_timeout);
    return served + run_until_idle();
}

std::optional<RunLoop::Duration> ManualRunLoop::time_to_next_timer() const
{
    const auto next = next_fire_time();
    if (!next)
        return std::nullopt;
    return std::max(*next - now(), Duration::zero());
}

} // namespace qw::platform
