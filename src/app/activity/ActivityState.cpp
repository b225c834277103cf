#include "app/activity/ActivityState.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "runtime/Time.h"

namespace qw::app {

// With a given start, the result is wall-clock now minus that start, not clamped, and
// first_reported_ is left alone. Otherwise a distraction first seen at elapsed 100 s and polled
// again at 130 s gives 30.
double ActivityState::distractedFor(bool distracted, std::optional<double> since)
{
    const double elapsed_now = platform::Clock::current().elapsed_seconds();
    std::lock_guard lock(distraction_mutex_);
    if (!distracted) {
        first_reported_.reset();
        return 0;
    }
    if (since)
        return runtime::Time::now().to_f() - *since;
    if (!first_reported_)
        first_reported_ = elapsed_now;
    return std::max(0.0, elapsed_now - *first_reported_);
}

} // namespace qw::app
