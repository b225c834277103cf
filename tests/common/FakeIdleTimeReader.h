#pragma once

#include <atomic>
#include <cstdint>

#include "platform/services/IdleTimeReader.h"

namespace qw::platform {

// An idle time that tests set; safe to read from any thread.
class FakeIdleTimeReader final : public IdleTimeReader {
public:
    explicit FakeIdleTimeReader(std::uint64_t nanoseconds = 0) : idle_(nanoseconds) { }

    std::uint64_t idle_nanoseconds() override { return idle_.load(std::memory_order_acquire); }
    void set(std::uint64_t nanoseconds) { idle_.store(nanoseconds, std::memory_order_release); }
    // Whole units of 2^30 nanoseconds, the unit the program compares idle time in.
    void set_units(std::uint64_t units) { set(units << 30); }

private:
    std::atomic<std::uint64_t> idle_;
};

} // namespace qw::platform
