#pragma once

#include <memory>

#include "platform/foundation/FakeClock.h"
#include "platform/foundation/RunLoop.h"

namespace qw::platform {

// A run loop for tests, on virtual time: nothing runs until the test asks, and time
// moves only when the test moves it. The loop's time is its FakeClock's elapsed time,
// which setting the clock's wall time leaves where it is. Watched sockets
// are real: each turn serves the ones that are ready, without waiting.
class ManualRunLoop final : public RunLoop {
public:
    // Uses `clock`, or a FakeClock of its own at FakeClock::default_start.
    explicit ManualRunLoop(std::shared_ptr<FakeClock> clock = nullptr);
    ~ManualRunLoop() override;

    FakeClock& clock() { return *clock_; }
    const std::shared_ptr<FakeClock>& shared_clock() const { return clock_; }
    Duration now() const override { return clock_->elapsed(); }

    // Runs turns at the current time until nothing more is due (timers scheduled with
    // no delay and work posted meanwhile included). Answers how many callbacks ran.
    std::size_t run_until_idle();

    // Waits up to `real_timeout` of real time for a watched socket to be ready, serves
    // it, then runs until idle. For tests that talk to a real socket.
    std::size_t wait_for_sockets(std::chrono::milliseconds real_timeout);

    // Moves time forward by `by`, stopping at each timer's fire time to run what is due
    // then, in order; ends with run_until_idle() at the new time.
    std::size_t advance(Duration by);

    // How long until the next timer may fire (zero when one is due), or nothing.
    std::optional<Duration> time_to_next_timer() const;

protected:
    void wake() override {}

private:
    std::shared_ptr<FakeClock> clock_;
};

} // namespace qw::platform
