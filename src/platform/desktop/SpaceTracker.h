#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/foundation/TimerHandle.h"

namespace qw::platform::desktop {

// What the window manager reports (EWMH): the current desktop and the active window,
// whether that window is full screen and whether it is one of ours.
struct WindowManagerState {
    std::optional<long> currentDesktop;
    unsigned long activeWindow = 0;
    bool activeFullScreen = false;
    bool activeIsOurs = false;
};

// Turns the window manager's state into the workspace's "active space changed"
// notification and the full-screen query. A change of the current desktop is a space
// change; so is the active window of another application entering or leaving full
// screen (or the focus moving between such a window and an ordinary one). Our own
// windows never count: while one of them is active, the full-screen judgement stays what
// it was. The first state is taken as the starting point and posts nothing.
//
// Window managers clear the active window for a moment while the focus moves from one
// window to another: a state without an active window on the same desktop is only taken
// once it has lasted `settle`, on the main run loop; a newer state replaces it.
class SpaceTracker {
public:
    explicit SpaceTracker(std::chrono::milliseconds settle = std::chrono::milliseconds(250));
    ~SpaceTracker();
    SpaceTracker(const SpaceTracker&) = delete;
    SpaceTracker& operator=(const SpaceTracker&) = delete;

    void update(const WindowManagerState& state);
    // Called when the window manager shows another desktop, before the space change is posted.
    void onDesktopChange(std::function<void()> handler) { m_desktopChanged = std::move(handler); }
    bool isFullScreenSpaceActive() const { return m_fullScreen; }

private:
    void apply(const WindowManagerState& state);

    std::chrono::milliseconds m_settle;
    TimerHandle m_pending;
    bool m_started = false;
    std::optional<long> m_desktop;
    bool m_fullScreen = false;
    std::function<void()> m_desktopChanged;
};

} // namespace qw::platform::desktop
