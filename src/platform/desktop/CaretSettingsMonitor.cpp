/*
 * Keeps CaretBlink's current setting in step with GTK's cursor-blink settings for as long as a
 * monitor lives. The constructor takes a reference to the GtkSettings, saves the setting in force,
 * connects the three property notifications and applies the current values. Each notification
 * rereads all three settings, and the destructor disconnects, drops the reference and restores the
 * saved setting.
 */
#include "platform/desktop/CaretSettingsMonitor.h"

#include <gtk/gtk.h>

#include "platform/foundation/RunLoop.h"

namespace qw::platform::desktop {

CaretSettingsMonitor::CaretSettingsMonitor(GtkSettings* settings)
    : m_settings(GTK_SETTINGS(g_object_ref(settings))), m_previous(CaretBlink::current())
{
    for (const char* signal : { "notify::gtk-cursor-blink", "notify::gtk-cursor-blink-time", "notify::gtk-cursor-blink-timeout" })
        g_signal_connect_swapped(m_settings, signal, G_CALLBACK(onChange), this);
    CaretBlink::setCurrent(read(m_settings));
}

CaretSettingsMonitor::~CaretSettingsMonitor()
{
    g_signal_handlers_disconnect_by_data(m_settings, this);
    g_object_unref(m_settings);
    CaretBlink::setCurrent(m_previous);
}

CaretBlink CaretSettingsMonitor::read(GtkSettings* settings)
{
    gboolean blinks = TRUE;
    gint cycle = 1200;
    gint timeout = 10;
    g_object_get(settings, "gtk-cursor-blink", &blinks, "gtk-cursor-blink-time", &cycle, "gtk-cursor-blink-timeout", &timeout, nullptr);
    return { blinks != FALSE, std::chrono::milliseconds(cycle), std::chrono::seconds(timeout) };
}

void CaretSettingsMonitor::onChange(void* data)
{
    auto* self = static_cast<CaretSettingsMonitor*>(data);
    // All three values are reread, whichever of them changed, and the update runs through
    // RunLoop::run_guarded.
    RunLoop::run_guarded("caret settings changed", [self] { CaretBlink::setCurrent(read(self->m_settings)); });
}

} // namespace qw::platform::desktop
