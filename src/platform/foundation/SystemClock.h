#pragma once

#include "platform/foundation/Clock.h"

namespace qw::platform {

// The system's clocks: CLOCK_REALTIME for the wall clock, CLOCK_BOOTTIME for elapsed time.
class SystemClock final : public Clock {
public:
    std::chrono::nanoseconds now() const override;
    std::chrono::nanoseconds elapsed() const override;

    static const SystemClock& shared();
};

} // namespace qw::platform
