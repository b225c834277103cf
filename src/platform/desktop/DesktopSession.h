#pragma once

#include <memory>

namespace qw::platform {
class AlertPresenter;
}

namespace qw::platform::desktop {

class DesktopContext;
class SpaceTracker;

// Connects the program to the Linux desktop for as long as it lives. With an X display
// (GTK is kept to X11; under Wayland that is XWayland): every window of ours gets its GTK
// window, the screens follow the monitors, the pasteboard the clipboard, hot keys are
// grabbed, the workspace hears of desktop and full-screen changes and of sleep and wake,
// carets blink as the desktop's settings say, and the application resigns active when the
// focus leaves our windows. Without a display (no DISPLAY, one that cannot be opened, or
// GDK_BACKEND leaving out X11) the program runs headless on the GLib loop: nothing of this
// is set up and that is logged once, saying why. The main run loop must be installed first.
class DesktopSession {
public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool hasDisplay() const { return m_parts != nullptr; }
    // The shared state of the window hosts; nullptr when headless.
    DesktopContext* context() const;
    // Reads the window manager's state again now (tests do, instead of waiting).
    void refreshWindowManagerState();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    std::shared_ptr<AlertPresenter> m_headlessPrevious;
};

} // namespace qw::platform::desktop
