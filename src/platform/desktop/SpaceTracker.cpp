#include "platform/desktop/SpaceTracker.h"

#include "platform/services/Workspace.h"

namespace qw::platform::desktop {

void SpaceTracker::update(const WindowManagerState& state)
{
    bool fullScreen = state.activeIsOurs ? m_fullScreen : (state.activeWindow != 0 && state.activeFullScreen);
    bool changed = m_started && (state.currentDesktop != m_desktop || fullScreen != m_fullScreen);
    m_started = true;
    m_desktop = state.currentDesktop;
    m_fullScreen = fullScreen;
    if (changed)
        Workspace::shared().notificationCenter().post(Workspace::ActiveSpaceDidChangeNotification);
}

} // namespace qw::platform::desktop
