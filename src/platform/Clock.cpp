/*
 * A process-wide clock override: install swaps a clock in atomically and returns the previous one,
 * and current falls back to the system clock when none is set.
 */
#include "platform/Clock.h"

#include <atomic>

#include "platform/SystemClock.h"

namespace qw::platform {

namespace {

std::atomic<const Clock*> g_installed{nullptr};

} // namespace

const Clock& Clock::current()
{
    const Clock* clock = g_installed.load(std::memory_order_acquire);
    return clock ? *clock : SystemClock::shared();
}

const Clock* Clock::install(const Clock* clock)
{
    return g_installed.exchange(clock, std::memory_order_acq_rel);
}

} // namespace qw::platform
