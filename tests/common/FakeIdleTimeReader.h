#pragma once

#include <atomic>
#include <cstdint>

#include "platform/services/IdleTimeReader.h"

namespace qw::platform {

// An idle time that tests set, which counts how often it is read; safe to read from any
// thread.
class FakeIdleTimeReader final : public IdleTimeReader {
public:
    explicit FakeIdleTimeReader(std::uint64_t nanoseconds = 0) : idle_(nanoseconds) { }

    std::uint64_t idle_nanoseconds() override
    {
        queries_.fetch_add(1, std::memory_order_relaxed);
        return idle_.load(std::memory_order_acquire);
    }
    // How many times the idle time has been read.
    std::uint64_t queries() const { return queries_.load(std::memory_order_relaxed); }
    void set(std::uint64_t nanoseconds) { idle_.store(nanoseconds, std::memory_order_release); }
    // Whole units of 2^30 nanoseconds, the unit the program compares idle time in.
    void set_units(std::uint64_t units) { set(units << 30); }

private:
    std::atomic<std::uint64_t> idle_;
    std::atomic<std::uint64_t> queries_ { 0 };
};

} // namespace qw::platform
