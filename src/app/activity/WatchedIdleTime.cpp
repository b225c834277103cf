/*
 * Counts idle time from the application's own input record while it sees all input. The system
 * idle time is read only once per stretch of that record to seed the starting point; otherwise the
 * system count is passed through.
 */
#include "app/activity/WatchedIdleTime.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/views/Application.h"

namespace qw::app {

std::uint64_t WatchedIdleTime::secondsIdle(const IdleTime& system, bool seesAllInput)
{
    if (!seesAllInput) {
        start_.reset();
        return system.secondsIdle();
    }
    const auto& app = platform::Application::shared();
    const auto now = platform::Clock::current().elapsed();
    // A new break count means a new stretch, so the seed is taken again.
    if (!start_ || start_->breaks != app.inputRecordBreaks())
        start_ = Start { app.inputRecordBreaks(), now - std::chrono::nanoseconds(system.timeIdle()) };
    auto last = start_->lastInput;
    if (const auto seen = app.lastInputAt())
        last = std::max(last, *seen);
    // Shifting by 30 divides by 2^30 ns, matching the system reader's units; a negative gap counts
    // as 0.
    return static_cast<std::uint64_t>(std::max(std::chrono::nanoseconds(0), now - last).count()) >> 30;
}

} // namespace qw::app
