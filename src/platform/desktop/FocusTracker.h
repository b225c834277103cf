#pragma once

#include <chrono>
#include <functional>

#include "platform/foundation/TimerHandle.h"

namespace qw::platform::desktop {

// Decides when the application stops being active: when the keyboard focus has left
// every window of ours (our windows and our alert dialogs). Focus moving between two of
// our windows arrives as a focus-out followed by a focus-in, so a focus-out is only
// judged a short while later, on the main run loop, by asking whether any window of ours
// has the focus then. A focus-out that comes while the application is not active (its
// windows hidden) is judged only if the application is still not active then: one that
// became active meanwhile (shown again, its window not yet focused) has nothing to resign.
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
    // Whether the application was active when the pending focus-out came.
    bool m_leftWhileActive = false;
};

} // namespace qw::platform::desktop
