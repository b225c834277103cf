#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/foundation/TimerHandle.h"

namespace qw::platform::desktop {

// Decides when the application stops being active: when another program has taken the
// keyboard focus from every window of ours (our windows and our alert dialogs). Focus
// moving between two of our windows arrives as a focus-out followed by a focus-in, so a
// focus-out is only judged a short while later, on the main run loop, by asking where the
// focus is then. A focus-out that comes while the application is not active (its windows
// hidden) is judged only if the application is still not active then: one that became
// active meanwhile (shown again, its window not yet focused) has nothing to resign.
//
// The focus can also be on no program's window for a while: a closed dialog's focus goes
// back to its window through the window manager, which takes its time on a busy machine.
// That is no loss of the focus; it is judged again every `settle` until the focus lands
// or the application is no longer active, and counts as lost only when it has landed
// nowhere for `patience`.
//
// The window manager taking our windows out of sight (showing another desktop, unmapping
// or iconifying them) is a loss of the focus at once, wherever the focus is meanwhile.
//
// A modal alert does not hold the judgement back: the person may leave while a question
// is up, and the program decides what becomes of the question then.
class FocusTracker {
public:
    // Where the keyboard focus is: in a window of ours, in no program's window (the
    // window manager moving it, or holding it while nothing has it), or in another
    // program's window.
    enum class Focus { Ours, Nowhere, Elsewhere };
    using Query = std::function<Focus()>;

    explicit FocusTracker(Query whereIsTheFocus, std::chrono::milliseconds settle = std::chrono::milliseconds(100),
                          std::chrono::milliseconds patience = std::chrono::seconds(5));
    ~FocusTracker();
    FocusTracker(const FocusTracker&) = delete;
    FocusTracker& operator=(const FocusTracker&) = delete;

    // A window of ours got the focus: the application becomes active, unless a hiding of
    // the program's own gave the keyboard up.
    void focusEntered();
    // A window of ours lost it.
    void focusLeft();
    // The window manager took our windows out of sight.
    void windowsTakenAway();

private:
    void judge();
    void judgeLater();

    Query m_where;
    std::chrono::milliseconds m_settle;
    std::chrono::milliseconds m_patience;
    TimerHandle m_pending;
    // Whether the application was active when the pending focus-out came.
    bool m_leftWhileActive = false;
    // The loop's time at which the focus was first found nowhere, while it stays there.
    std::optional<std::chrono::nanoseconds> m_nowhereSince;
};

} // namespace qw::platform::desktop
