/*
 * Reads POSIX clocks as nanosecond durations: wall time from CLOCK_REALTIME, and elapsed time from
 * CLOCK_BOOTTIME, which keeps counting while the system is suspended.
 */
#include "platform/foundation/SystemClock.h"

#include <ctime>

namespace qw::platform {

namespace {

std::chrono::nanoseconds read(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    // For example, 2 s and 500000000 ns give 2500000000 ns.
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

} // namespace

std::chrono::nanoseconds SystemClock::now() const
{
    return read(CLOCK_REALTIME);
}

std::chrono::nanoseconds SystemClock::elapsed() const
{
    return read(CLOCK_BOOTTIME);
}

const SystemClock& SystemClock::shared()
{
    static const SystemClock clock;
    return clock;
}

} // namespace qw::platform
