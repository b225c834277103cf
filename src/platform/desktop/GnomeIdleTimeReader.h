#pragma once

#include <cstdint>
#include <memory>

#include "platform/services/IdleTimeReader.h"

typedef struct _GDBusConnection GDBusConnection;

namespace qw::platform::desktop {

// Idle time from GNOME's idle monitor (org.gnome.Mutter.IdleMonitor) on the session bus:
// the reader of a Wayland session, where X11 sees only the input of X11 programs.
class GnomeIdleTimeReader final : public IdleTimeReader {
public:
    // A reader when the session bus answers and the monitor gives an idle time, else nothing.
    static std::unique_ptr<GnomeIdleTimeReader> open();
    ~GnomeIdleTimeReader() override;

    // Nanoseconds since the last input event; 0 when the call fails (logged once).
    std::uint64_t idle_nanoseconds() override;

private:
    explicit GnomeIdleTimeReader(GDBusConnection* bus);
    bool query(std::uint64_t& milliseconds, bool log_failure);

    GDBusConnection* bus_;
};

} // namespace qw::platform::desktop
