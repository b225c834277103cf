#pragma once

#include <chrono>
#include <functional>

#include "platform/foundation/TimerHandle.h"

namespace qw::platform::desktop {

// Decides when the application stops being active: when the keyboard focus has left
// every window of ours (our windows and our alert dialogs). Focus moving between two of
// our windows arrives as a focus-out followed by a focus-in, so a focus-out is only
// judged a short while later, on the main run loop, by asking whether any window of ours
// has the focus then.
class FocusTracker {
public:
    using Query = std::function<bool()>;

    explicit FocusTracker(Query anyWindowOfOursFocused,
                          std::chrono::milliseconds settle = std::chrono::milliseconds(100));
    ~FocusTracker();
    FocusTracker(const FocusTracker&) = delete;
    FocusTracker& operator=(const FocusTracker&) = delete;

    // A window of ours got the focus: the application becomes active.
    void focusEntered();
    // A window of ours lost it.
    void focusLeft();

private:
    void judge();

    Query m_anyFocused;
    std::chrono::milliseconds m_settle;
    TimerHandle m_pending;
};

} // namespace qw::platform::desktop
