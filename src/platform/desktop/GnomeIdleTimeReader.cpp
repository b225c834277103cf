/*
 * Reads the idle time from GNOME's idle monitor with a synchronous GetIdletime call on the session
 * bus. open connects and keeps the reader only if a first, unlogged query answers.
 * idle_nanoseconds then queries on every call and turns milliseconds into nanoseconds.
 */
#include "platform/desktop/GnomeIdleTimeReader.h"

#include <atomic>

#include <gio/gio.h>

#include "platform/foundation/Log.h"

namespace qw::platform::desktop {

namespace {

constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr int kTimeoutMs = 500;

// Shared by every reader and thread: exchange lets only the first failing call write the log line.
std::atomic<bool> failure_logged { false };

} // namespace

std::unique_ptr<GnomeIdleTimeReader> GnomeIdleTimeReader::open()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return nullptr;
    }
    auto reader = std::unique_ptr<GnomeIdleTimeReader>(new GnomeIdleTimeReader(bus));
    std::uint64_t milliseconds = 0;
    // A monitor that does not answer gives no reader; the discarded reader's destructor releases
    // the connection.
    if (!reader->query(milliseconds, false))
        return nullptr;
    return reader;
}

GnomeIdleTimeReader::GnomeIdleTimeReader(GDBusConnection* bus) : bus_(bus) { }

GnomeIdleTimeReader::~GnomeIdleTimeReader()
{
    g_object_unref(bus_);
}

bool GnomeIdleTimeReader::query(std::uint64_t& milliseconds, bool log_failure)
{
    GError* error = nullptr;
    // A synchronous call is safe from any thread; GDBus serialises it on the connection.
    GVariant* reply = g_dbus_connection_call_sync(bus_, kService, kPath, kService, "GetIdletime", nullptr,
        G_VARIANT_TYPE("(t)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &error);
    if (!reply) {
        if (log_failure && !failure_logged.exchange(true))
            Log::write(std::string("idle time: GNOME's idle monitor does not answer: ") + error->message);
        g_clear_error(&error);
        return false;
    }
    guint64 value = 0;
    g_variant_get(reply, "(t)", &value);
    g_variant_unref(reply);
    milliseconds = value;
    return true;
}

std::uint64_t GnomeIdleTimeReader::idle_nanoseconds()
{
    std::uint64_t milliseconds = 0;
    if (!query(milliseconds, true))
        return 0;
    // For example, 1500 ms becomes 1'500'000'000 ns; a failed query reads as 0, no idle time.
    return milliseconds * 1'000'000u;
}

} // namespace qw::platform::desktop
