#pragma once

#include <functional>
#include <vector>

#include "platform/desktop/DesktopGeometry.h"
#include "platform/views/Screen.h"

typedef struct _GdkDisplay GdkDisplay;

namespace qw::platform::desktop {

// The monitors as our screens: the primary monitor first (the first monitor where the X
// server names none as primary), frames in global coordinates, visible frames without
// the panels. Every change of the monitors updates the screens and the coordinate
// mapping and then calls `changed`.
class ScreenMonitor {
public:
    ScreenMonitor(GdkDisplay* display, std::function<void(const DesktopGeometry&)> changed);
    ~ScreenMonitor();
    ScreenMonitor(const ScreenMonitor&) = delete;
    ScreenMonitor& operator=(const ScreenMonitor&) = delete;

    // Reads the monitors and stores the screens; answers the mapping they give.
    DesktopGeometry refresh();

    // The screens for monitors given in GDK coordinates (frame and work area each),
    // the primary one at `primary`.
    struct Monitor {
        Rect frame;
        Rect workArea;
        std::string name;
    };
    static std::vector<Screen> screensFor(const std::vector<Monitor>& monitors, size_t primary);

private:
    static void onChange(void* self);

    GdkDisplay* m_display;
    std::function<void(const DesktopGeometry&)> m_changed;
};

} // namespace qw::platform::desktop
