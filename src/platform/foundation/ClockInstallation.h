#pragma once

#include "platform/foundation/Clock.h"

namespace qw::platform {

// Installs a clock for as long as it lives, then puts the previous one back.
class ClockInstallation {
public:
    explicit ClockInstallation(const Clock& clock) : previous_(Clock::install(&clock)) {}
    ~ClockInstallation() { Clock::install(previous_); }
    ClockInstallation(const ClockInstallation&) = delete;
    ClockInstallation& operator=(const ClockInstallation&) = delete;

private:
    const Clock* previous_;
};

} // namespace qw::platform
