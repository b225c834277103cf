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
    if (wayland_session()) {
        if (auto gnome = GnomeIdleTimeReader::open())
            return gnome;
        Log::write("idle time: a Wayland session without GNOME's idle monitor; reading the X server instead");
    }
    if (is_set("DISPLAY")) {
        if (auto x11 = X11IdleTimeReader::open())
            return x11;
        Log::write("idle time: the X server has no screen-saver extension");
    }
    Log::write("idle time: no display; all time since the start counts as idle");
    return std::make_shared<SinceStartIdleTimeReader>();
}

} // namespace qw::platform::desktop
