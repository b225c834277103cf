#pragma once

#include <chrono>

namespace qw::platform {

// The sources of the current time: the wall clock, for instants and times of day, and
// the elapsed-time clock, for how long something has lasted. The program reads the
// system's; tests install a FakeClock, which the manual run loop moves forward.
class Clock {
public:
    virtual ~Clock() = default;

    // Nanoseconds since 1970-01-01 00:00:00 UTC. Setting the system's clock (by hand or
    // by a time service) moves it either way.
    virtual std::chrono::nanoseconds now() const = 0;
    // Nanoseconds since an unspecified fixed instant, counting on while the machine
    // sleeps; setting the wall clock never moves it. Only differences of two readings
    // mean something.
    virtual std::chrono::nanoseconds elapsed() const = 0;
    // elapsed() in seconds.
    double elapsed_seconds() const { return std::chrono::duration<double>(elapsed()).count(); }

    // The process's clock: the system clock unless another one was installed.
    static const Clock& current();
    // Installs `clock` as the process's clock, which runtime::Time::now() then reads too
    // (nullptr restores the system clock), and answers the one it replaces. Install it
    // before other threads read the time; the clock must outlive its installation.
    static const Clock* install(const Clock* clock);
};

} // namespace qw::platform
