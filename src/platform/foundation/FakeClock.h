#pragma once

#include <atomic>
#include <chrono>

#include "platform/foundation/Clock.h"

namespace qw::platform {

// A clock that stands still until it is set or advanced. Reads are safe from any
// thread; it is set from the thread that owns it.
class FakeClock final : public Clock {
public:
    // 2024-01-01 00:00:00 UTC: a fixed, ordinary day to start tests from.
    static constexpr std::chrono::nanoseconds default_start = std::chrono::seconds(1704067200);

    explicit FakeClock(std::chrono::nanoseconds start = default_start) : now_(start.count()) {}

    std::chrono::nanoseconds now() const override
    {
        return std::chrono::nanoseconds(now_.load(std::memory_order_acquire));
    }
    void set(std::chrono::nanoseconds since_epoch) { now_.store(since_epoch.count(), std::memory_order_release); }
    void advance(std::chrono::nanoseconds by) { now_.fetch_add(by.count(), std::memory_order_acq_rel); }

private:
    std::atomic<std::chrono::nanoseconds::rep> now_;
};

} // namespace qw::platform
