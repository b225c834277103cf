/*
 * Reports system sleep and wake. `start` asks GIO for the system bus asynchronously, and
 * `connected` subscribes to logind's PrepareForSleep signal. Each signal posts WillSleep (argument
 * true) or DidWake (false) to the workspace notification center. A heap Pending record carries the
 * monitor pointer to the asynchronous reply, and the destructor clears that pointer so a reply
 * arriving later is dropped.
 */
#include "platform/desktop/SleepMonitor.h"

#include <gio/gio.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Workspace.h"

namespace qw::platform::desktop {

namespace {
void logUnreachableOnce(const std::string& why)
{
    // Static and atomic, so the bus failure is logged once per process across all monitors.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        Log::write("sleep and wake: no system bus (" + why + "); will-sleep and did-wake are not reported");
}
} // namespace

SleepMonitor::~SleepMonitor()
{
    // Pending is not freed here; `connected` deletes it whenever the reply arrives.
    if (m_pending)
        m_pending->monitor = nullptr;
    if (m_connection) {
        if (m_subscription)
            g_dbus_connection_signal_unsubscribe(m_connection, m_subscription);
        g_object_unref(m_connection);
    }
}

void SleepMonitor::start()
{
    // A second start is ignored while a request is waiting or a connection exists.
    if (m_pending || m_connection)
        return;
    m_pending = new Pending{this};
    g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, &SleepMonitor::connected, m_pending);
}

void SleepMonitor::connected(GObject*, GAsyncResult* result, void* data)
{
    auto* pending = static_cast<Pending*>(data);
    SleepMonitor* self = pending->monitor;
    // Freed first, exactly once per g_bus_get; `self` was read from it just before.
    delete pending;
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_finish(result, &error);
    // Cleared before the failure check so a later `start` can try again after a failed connection.
    if (self)
        self->m_pending = nullptr;
    if (!connection) {
        logUnreachableOnce(error ? error->message : "unknown error");
        g_clear_error(&error);
        return;
    }
    // The monitor was destroyed while waiting, so the connection's reference is released.
    if (!self) {
        g_object_unref(connection);
        return;
    }
    self->m_connection = connection;
    // Filters on sender, interface, member and path; `self` is the user data with no destroy
    // notify, which the destructor's unsubscribe covers.
    self->m_subscription = g_dbus_connection_signal_subscribe(
        connection, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
        "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &SleepMonitor::signal, self, nullptr);
}

void SleepMonitor::signal(GDBusConnection*, const char*, const char*, const char*, const char* member,
                          GVariant* parameters, void*)
{
    RunLoop::run_guarded("sleep signal", [&] { handleSignal(member, parameters); });
}

void SleepMonitor::handleSignal(const char* member, GVariant* parameters)
{
    // Anything other than PrepareForSleep carrying a single boolean is ignored.
    if (!member || std::strcmp(member, "PrepareForSleep") != 0 || !parameters ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")))
        return;
    gboolean start = FALSE;
    g_variant_get(parameters, "(b)", &start);
    Workspace::shared().notificationCenter().post(start ? Workspace::WillSleepNotification
                                                        : Workspace::DidWakeNotification);
}

} // namespace qw::platform::desktop
