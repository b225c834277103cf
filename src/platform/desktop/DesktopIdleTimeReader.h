#pragma once

#include <memory>

#include "platform/services/IdleTimeReader.h"

namespace qw::platform::desktop {

// The idle-time reader for the session the program runs in: GNOME's idle monitor on a
// Wayland session, the X server's screen-saver extension on an X11 session (or when the
// monitor is missing), and, with no display at all, time since the start. Where a
// display has no source of idle time the reader is unavailable, which is logged once.
std::shared_ptr<IdleTimeReader> make_idle_time_reader();

} // namespace qw::platform::desktop
