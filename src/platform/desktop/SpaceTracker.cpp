/*
 * Turns window-manager states into space-change notifications. update either applies a state at
 * once or, when the state has no active window on an unchanged desktop, defers it by the settle
 * time on the main run loop. Each update cancels the pending one first, so only the newest
 * deferred state can land.
 */
#include "platform/desktop/SpaceTracker.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/Workspace.h"

namespace qw::platform::desktop {

SpaceTracker::SpaceTracker(std::chrono::milliseconds settle) : m_settle(settle) { }

// The deferred lambda captures this, so it is cancelled here rather than left to run on a
// destroyed tracker.
SpaceTracker::~SpaceTracker() { m_pending.cancel(); }

void SpaceTracker::update(const WindowManagerState& state)
{
    m_pending.cancel();
    RunLoop* loop = RunLoop::main();
    // Without a main run loop, or before the first state, nothing is deferred and the state
    // applies at once.
    if (loop && m_started && state.activeWindow == 0 && state.currentDesktop == m_desktop) {
        m_pending = loop->schedule_once(m_settle, [this, state] { apply(state); });
        return;
    }
    apply(state);
}

void SpaceTracker::apply(const WindowManagerState& state)
{
    bool fullScreen = state.activeIsOurs ? m_fullScreen : (state.activeWindow != 0 && state.activeFullScreen);
    const bool otherDesktop = m_started && state.currentDesktop != m_desktop;
    // From one desktop to another, not a window manager coming or going.
    const bool desktopShown = otherDesktop && m_desktop && state.currentDesktop;
    // The first state only sets the starting point: m_started is still false, so changed stays
    // false and nothing is posted.
    bool changed = otherDesktop || (m_started && fullScreen != m_fullScreen);
    m_started = true;
    m_desktop = state.currentDesktop;
    m_fullScreen = fullScreen;
    if (desktopShown && m_desktopChanged)
        m_desktopChanged();
    if (changed)
        Workspace::shared().notificationCenter().post(Workspace::ActiveSpaceDidChangeNotification);
}

} // namespace qw::platform::desktop
