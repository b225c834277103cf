#pragma once

#include <functional>

#include "platform/desktop/SpaceTracker.h"

typedef struct _GdkDisplay GdkDisplay;

namespace qw::platform::desktop {

// Watches the window manager's EWMH properties: the current desktop and the active
// window on the root window, and the state (full screen or not) of the active window.
// Every change is read into a WindowManagerState and handed to the space tracker.
class EwmhMonitor {
public:
    using IsOurs = std::function<bool(unsigned long)>;

    EwmhMonitor(GdkDisplay* display, SpaceTracker& tracker, IsOurs isOurs);
    ~EwmhMonitor();
    EwmhMonitor(const EwmhMonitor&) = delete;
    EwmhMonitor& operator=(const EwmhMonitor&) = delete;

    // Reads the properties now and hands them on.
    WindowManagerState read();
    void refresh();

public:
    // One X event from the display; answers whether it was used up here.
    bool handleXEvent(void* xevent);

private:
    void watch(unsigned long window);

    GdkDisplay* m_display;
    SpaceTracker& m_tracker;
    IsOurs m_isOurs;
    unsigned long m_currentDesktopAtom, m_activeWindowAtom, m_stateAtom, m_fullScreenAtom;
    unsigned long m_watched = 0;
};

} // namespace qw::platform::desktop
