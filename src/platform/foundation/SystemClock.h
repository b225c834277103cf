#pragma once

#include "platform/foundation/Clock.h"

namespace qw::platform {

// The real-time clock of the system (CLOCK_REALTIME).
class SystemClock final : public Clock {
public:
    std::chrono::nanoseconds now() const override;

    static const SystemClock& shared();
};

} // namespace qw::platform
