#pragma once

#include "platform/controls/CaretBlink.h"

typedef struct _GtkSettings GtkSettings;

namespace qw::platform::desktop {

// Gives every caret of ours the desktop's blinking: GTK's gtk-cursor-blink,
// gtk-cursor-blink-time and gtk-cursor-blink-timeout (which GTK takes from the desktop's
// settings daemon or its settings.ini, and defaults itself), read at start and again
// whenever one of them changes. At its end the carets go back to what they followed before.
class CaretSettingsMonitor {
public:
    explicit CaretSettingsMonitor(GtkSettings* settings);
    ~CaretSettingsMonitor();
    CaretSettingsMonitor(const CaretSettingsMonitor&) = delete;
    CaretSettingsMonitor& operator=(const CaretSettingsMonitor&) = delete;

    static CaretBlink read(GtkSettings* settings);

private:
    static void onChange(void* self);

    GtkSettings* m_settings;
    CaretBlink m_previous;
};

} // namespace qw::platform::desktop
