#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace qw::platform {

// How long the user has not touched the keyboard or the pointer. Readers answer from
// any thread, several at once: the main loop and the local endpoint's handlers read the
// same reader.
class IdleTimeReader {
public:
    virtual ~IdleTimeReader() = default;

    // Nanoseconds since the last input event.
    virtual std::uint64_t idle_nanoseconds() = 0;
    // Whether this reader knows the idle time at all; one that does not answers 0.
    virtual bool available() const { return true; }

    // The reader the program installed at start, else one that counts from the start of
    // the process (without a display there is no input, so it is all idle time).
    static std::shared_ptr<IdleTimeReader> system();
    static void install(std::shared_ptr<IdleTimeReader> reader);
};

// The reader where idle time cannot be read (an X server without the screen-saver
// extension, a Wayland session without a supported idle service): it knows nothing, and
// the rules that need the idle time are off.
class UnavailableIdleTimeReader final : public IdleTimeReader {
public:
    std::uint64_t idle_nanoseconds() override { return 0; }
    bool available() const override { return false; }
};

// Counts every moment since its creation as idle: the reader of a session with no display.
class SinceStartIdleTimeReader final : public IdleTimeReader {
public:
    SinceStartIdleTimeReader() : start_(std::chrono::steady_clock::now()) { }
    std::uint64_t idle_nanoseconds() override;

private:
    std::chrono::steady_clock::time_point start_;
};

} // namespace qw::platform
