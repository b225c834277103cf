/*
 * Picks an idle-time reader from the environment alone: GNOME's idle monitor when the session
 * looks like Wayland, else the X server's screen-saver extension when DISPLAY is set, else a
 * fallback reader, logging the reason whenever it falls back.
 */
#include "platform/desktop/DesktopIdleTimeReader.h"

#include <cstdlib>
#include <string_view>

#include "platform/desktop/GnomeIdleTimeReader.h"
#include "platform/desktop/X11IdleTimeReader.h"
#include "platform/foundation/Log.h"

namespace qw::platform::desktop {

namespace {

bool is_set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Either sign counts: XDG_SESSION_TYPE exactly "wayland", or a non-empty WAYLAND_DISPLAY.
bool wayland_session()
{
    const char* type = std::getenv("XDG_SESSION_TYPE");
    if (type && std::string_view(type) == "wayland")
        return true;
    return is_set("WAYLAND_DISPLAY");
}

} // namespace

std::shared_ptr<IdleTimeReader> make_idle_time_reader()
{
    const bool wayland = wayland_session();
    if (wayland) {
        if (auto gnome = GnomeIdleTimeReader::open())
            return gnome;
        Log::write("idle time: a Wayland session without GNOME's idle monitor; reading the X server instead");
    }
    // Under Wayland this is reached only when GNOME's monitor did not open, so a set DISPLAY is
    // the next source tried.
    if (is_set("DISPLAY")) {
        if (auto x11 = X11IdleTimeReader::open())
            return x11;
        Log::write("idle time: the X server has no screen-saver extension; the overlay does not appear by idle time");
        return std::make_shared<UnavailableIdleTimeReader>();
    }
    if (wayland) {
        Log::write("idle time: no idle service in this Wayland session; the overlay does not appear by idle time");
        return std::make_shared<UnavailableIdleTimeReader>();
    }
    // Reached only with neither a Wayland session nor DISPLAY.
    Log::write("idle time: no display; all time since the start counts as idle");
    return std::make_shared<SinceStartIdleTimeReader>();
}

} // namespace qw::platform::desktop
