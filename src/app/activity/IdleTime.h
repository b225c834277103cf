#pragma once

#include <cstdint>
#include <memory>

#include "platform/services/IdleTimeReader.h"

namespace qw::app {

// How long the user has not touched the keyboard, mouse or trackpad. Safe from any thread.
class IdleTime {
public:
    // Reads the system's idle time unless given another reader.
    explicit IdleTime(std::shared_ptr<platform::IdleTimeReader> reader = nullptr);

    // Whether the idle time can be read here; when not, timeIdle() is 0 and the rules that
    // need it are off.
    bool available() const { return reader_->available(); }
    // Nanoseconds since the last input event.
    std::uint64_t timeIdle() const { return reader_->idle_nanoseconds(); }
    // timeIdle shifted right by 30 bits: units of 2^30 ns, about 1.074 s each. Every idle
    // threshold of the program is compared with this number.
    std::uint64_t secondsIdle() const { return timeIdle() >> 30; }

private:
    std::shared_ptr<platform::IdleTimeReader> reader_;
};

} // namespace qw::app
