#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "app/activity/IdleTime.h"

namespace qw::app {

// What the overlay's window controller shares with the local endpoint's threads: the
// idle-time reader and the distraction flag. The endpoint sets the flag at every poll
// (last writer wins); the check loop reads it on the main thread.
class ActivityState {
public:
    explicit ActivityState(std::shared_ptr<platform::IdleTimeReader> reader = nullptr) : idler_(std::move(reader)) { }

    const IdleTime& idler() const { return idler_; }

    bool activateViaDistraction() const { return activate_via_distraction_.load(std::memory_order_acquire); }
    void setActivateViaDistraction(bool on) { activate_via_distraction_.store(on, std::memory_order_release); }
    // Reads and clears the flag in one step: a showing consumes the distraction, and a
    // poll that sets it again meanwhile is not lost.
    bool takeActivateViaDistraction() { return activate_via_distraction_.exchange(false, std::memory_order_acq_rel); }

    // How long, in seconds, the distraction a poll reports has lasted: since `since` (its
    // wall-clock start, seconds since 1970) when the report gives one, else since the
    // first poll of this distraction that reported it, on the elapsed-time clock. A poll
    // without a distraction forgets that first poll. Safe from any thread.
    double distractedFor(bool distracted, std::optional<double> since);

private:
    IdleTime idler_;
    std::atomic<bool> activate_via_distraction_ { false };
    std::mutex distraction_mutex_;
    // When a poll first reported the current distraction without its start (elapsed-time
    // clock), or nothing.
    std::optional<double> first_reported_;
};

} // namespace qw::app
