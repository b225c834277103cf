#pragma once

#include <functional>

#include "platform/foundation/NotificationCenter.h"

namespace qw::platform {

// The desktop around the program: its own notification centre for what the session
// reports (sleep and wake, changes of the current workspace or of a full-screen
// window), and whether another application's full-screen window is active. The desktop
// host feeds it; headless nothing is posted and no full-screen window is ever active.
class Workspace {
public:
    static constexpr const char* WillSleepNotification = "NSWorkspaceWillSleepNotification";
    static constexpr const char* DidWakeNotification = "NSWorkspaceDidWakeNotification";
    // Posted when the current workspace changes and when the active window of another
    // application enters or leaves full screen.
    static constexpr const char* ActiveSpaceDidChangeNotification = "NSWorkspaceActiveSpaceDidChangeNotification";

    static Workspace& shared();

    NotificationCenter& notificationCenter() { return m_center; }

    // Whether the active window belongs to another application and is full screen.
    bool isFullScreenSpaceActive() const { return m_fullScreenQuery ? m_fullScreenQuery() : false; }
    // Installed by the desktop host; an empty query answers false again.
    void setFullScreenQuery(std::function<bool()> query) { m_fullScreenQuery = std::move(query); }

private:
    NotificationCenter m_center;
    std::function<bool()> m_fullScreenQuery;
};

} // namespace qw::platform
