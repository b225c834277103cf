#pragma once

#include <atomic>
#include <chrono>

#include "platform/foundation/Clock.h"

namespace qw::platform {

// A clock that stands still until it is set or advanced. Advancing it is time passing:
// both the wall clock and the elapsed time move. Setting it is setting the wall clock:
// elapsed time stays. Reads are safe from any thread; it is set from the thread that
// owns it.
class FakeClock final : public Clock {
public:
    // 2024-01-01 00:00:00 UTC: a fixed, ordinary day to start tests from.
    static constexpr std::chrono::nanoseconds default_start = std::chrono::seconds(1704067200);
    // Where elapsed time starts: a machine that has been up for a while, and far from
    // any wall-clock reading, so that mixing the two shows.
    static constexpr std::chrono::nanoseconds elapsed_start = std::chrono::seconds(5000);

    explicit FakeClock(std::chrono::nanoseconds start = default_start) : now_(start.count()), elapsed_(elapsed_start.count()) {}

    std::chrono::nanoseconds now() const override
    {
        return std::chrono::nanoseconds(now_.load(std::memory_order_acquire));
    }
    std::chrono::nanoseconds elapsed() const override
    {
        return std::chrono::nanoseconds(elapsed_.load(std::memory_order_acquire));
    }
    // Sets the wall clock, as a person or a time service does.
    void set(std::chrono::nanoseconds since_epoch) { now_.store(since_epoch.count(), std::memory_order_release); }
    // Lets `by` pass (a negative `by` counts as none for elapsed time).
    void advance(std::chrono::nanoseconds by)
    {
        now_.fetch_add(by.count(), std::memory_order_acq_rel);
        if (by.count() > 0)
            elapsed_.fetch_add(by.count(), std::memory_order_acq_rel);
    }

private:
    std::atomic<std::chrono::nanoseconds::rep> now_;
    std::atomic<std::chrono::nanoseconds::rep> elapsed_;
};

} // namespace qw::platform
