/*
 * Keeps the process's clock in one atomic pointer: current() falls back to the system clock while
 * it is null, and install() swaps it and points runtime::Time at the installed clock or clears
 * that hook.
 */
#include "platform/foundation/Clock.h"

#include <atomic>

#include "platform/foundation/SystemClock.h"
#include "runtime/Time.h"

namespace qw::platform {

namespace {

// Null means that no clock is installed.
std::atomic<const Clock*> g_installed{nullptr};

} // namespace

const Clock& Clock::current()
{
    const Clock* clock = g_installed.load(std::memory_order_acquire);
    return clock ? *clock : SystemClock::shared();
}

const Clock* Clock::install(const Clock* clock)
{
    const Clock* previous = g_installed.exchange(clock, std::memory_order_acq_rel);
    // The runtime's Time::now() reads the installed clock while there is one.
    if (clock)
        runtime::Time::set_clock([] { return Clock::current().now().count(); });
    else
        runtime::Time::set_clock(nullptr);
    return previous;
}

} // namespace qw::platform
