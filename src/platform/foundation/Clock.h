#pragma once

#include <chrono>

namespace qw::platform {

// The source of the current wall-clock time. The program reads the system's; tests
// install a FakeClock, which the manual run loop moves forward.
class Clock {
public:
    virtual ~Clock() = default;

    // Nanoseconds since 1970-01-01 00:00:00 UTC.
    virtual std::chrono::nanoseconds now() const = 0;

    // The process's clock: the system clock unless another one was installed.
    static const Clock& current();
    // Installs `clock` as the process's clock, which runtime::Time::now() then reads too
    // (nullptr restores the system clock), and answers the one it replaces. Install it
    // before other threads read the time; the clock must outlive its installation.
    static const Clock* install(const Clock* clock);
};

} // namespace qw::platform
