/*
 * Turns GDK's monitors into the program's screens. `refresh` reads each monitor's frame, work area
 * and model. `screensFor` orders them primary first and converts every rectangle through a
 * DesktopGeometry built from the primary's frame, and the result goes to Screen::setScreens.
 * Display and screen change signals run `onChange`, which refreshes and then passes the new
 * mapping to the callback.
 */
#include "platform/desktop/ScreenMonitor.h"

#include <gdk/gdk.h>

#include "platform/foundation/RunLoop.h"

namespace qw::platform::desktop {

ScreenMonitor::ScreenMonitor(GdkDisplay* display, std::function<void(const DesktopGeometry&)> changed)
    : m_display(display), m_changed(std::move(changed))
{
    // The swapped connection passes `this` as the first argument, which `onChange` takes as its
    // data.
    g_signal_connect_swapped(display, "monitor-added", G_CALLBACK(onChange), this);
    g_signal_connect_swapped(display, "monitor-removed", G_CALLBACK(onChange), this);
    GdkScreen* screen = gdk_display_get_default_screen(display);
    g_signal_connect_swapped(screen, "monitors-changed", G_CALLBACK(onChange), this);
    g_signal_connect_swapped(screen, "size-changed", G_CALLBACK(onChange), this);
}

ScreenMonitor::~ScreenMonitor()
{
    // Disconnecting by this pointer removes all four handlers, so no signal reaches a destroyed
    // monitor.
    g_signal_handlers_disconnect_by_data(m_display, this);
    g_signal_handlers_disconnect_by_data(gdk_display_get_default_screen(m_display), this);
}

std::vector<Screen> ScreenMonitor::screensFor(const std::vector<Monitor>& monitors, size_t primary)
{
    std::vector<Screen> screens;
    if (monitors.empty())
        return screens;
    // An out-of-range index falls back to the first monitor; primary 3 with two monitors becomes
    // 0.
    if (primary >= monitors.size())
        primary = 0;
    // Every frame and work area is mapped relative to the primary monitor's frame.
    DesktopGeometry geometry(monitors[primary].frame);
    auto add = [&](const Monitor& m) {
        screens.emplace_back(geometry.fromGdk(m.frame), geometry.fromGdk(m.workArea), m.name);
    };
    add(monitors[primary]);
    // The remaining monitors keep GDK's order.
    for (size_t i = 0; i < monitors.size(); ++i)
        if (i != primary)
            add(monitors[i]);
    return screens;
}

DesktopGeometry ScreenMonitor::refresh()
{
    std::vector<Monitor> monitors;
    size_t primary = 0;
    // When GDK names no primary monitor, nothing matches below and `primary` stays 0.
    GdkMonitor* primaryMonitor = gdk_display_get_primary_monitor(m_display);
    for (int i = 0; i < gdk_display_get_n_monitors(m_display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(m_display, i);
        GdkRectangle frame, work;
        gdk_monitor_get_geometry(monitor, &frame);
        gdk_monitor_get_workarea(monitor, &work);
        const char* model = gdk_monitor_get_model(monitor);
        if (monitor == primaryMonitor)
            primary = monitors.size();
        monitors.push_back({Rect(frame.x, frame.y, frame.width, frame.height),
                            Rect(work.x, work.y, work.width, work.height), model ? model : ""});
    }
    Screen::setScreens(screensFor(monitors, primary));
    // Repeats screensFor's fallback so the mapping answered matches the one the screens were built
    // with; with no monitors it is the default mapping.
    return monitors.empty() ? DesktopGeometry() : DesktopGeometry(monitors[primary < monitors.size() ? primary : 0].frame);
}

void ScreenMonitor::onChange(void* data)
{
    auto* self = static_cast<ScreenMonitor*>(data);
    RunLoop::run_guarded("screens changed", [self] {
        // The callback runs after the screens are stored, so it sees the new ones.
        DesktopGeometry geometry = self->refresh();
        if (self->m_changed)
            self->m_changed(geometry);
    });
}

} // namespace qw::platform::desktop
