#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "app/activity/IdleTime.h"

namespace qw::app {

// The idle time for a rule asked once a second while the overlay shows. Where the
// program sees every input there is (the overlay has the keyboard and the pointer has
// nowhere else to go) it comes from the program's own record of input, and the system is
// asked only once where that record starts, for the input given before; elsewhere the
// system is asked each time. Main thread only.
class WatchedIdleTime {
public:
    // Units of 2^30 ns since the last input, as IdleTime::secondsIdle counts them;
    // `seesAllInput` tells whether the program sees every input now.
    std::uint64_t secondsIdle(const IdleTime& system, bool seesAllInput);

private:
    // The last input known where the program's record started, and which stretch of that
    // record it belongs to (the application's count of breaks then).
    struct Start {
        std::uint64_t breaks;
        std::chrono::nanoseconds lastInput;
    };
    std::optional<Start> start_;
};

} // namespace qw::app
