#include "platform/desktop/XInputKeyRepeats.h"

// After our own headers: Xlib defines macros (None, True, False, Bool) that clash with them.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace qw::platform::desktop {

namespace {
GdkFilterReturn readKeyRepeats(GdkXEvent* xevent, GdkEvent*, gpointer self)
{
    static_cast<XInputKeyRepeats*>(self)->xEventArrived(xevent);
    return GDK_FILTER_CONTINUE;
}
} // namespace

XInputKeyRepeats::XInputKeyRepeats(GdkDisplay* display) : m_display(display)
{
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return;
    int event = 0, error = 0;
    if (!XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "XInputExtension", &m_opcode, &event, &error))
        m_opcode = -1;
    // A filter of every window's events sees XInput's events with their data read.
    gdk_window_add_filter(nullptr, &readKeyRepeats, this);
}

XInputKeyRepeats::~XInputKeyRepeats()
{
    if (m_display && GDK_IS_X11_DISPLAY(m_display))
        gdk_window_remove_filter(nullptr, &readKeyRepeats, this);
}

void XInputKeyRepeats::xEventArrived(const void* xevent)
{
    const auto* event = static_cast<const XEvent*>(xevent);
    if (m_opcode < 0 || event->type != GenericEvent || event->xcookie.extension != m_opcode
        || event->xcookie.evtype != XI_KeyPress || !event->xcookie.data)
        return;
    const auto* press = static_cast<const XIDeviceEvent*>(event->xcookie.data);
    m_presses[m_next] = { static_cast<unsigned>(press->detail), static_cast<unsigned>(press->time),
        (press->flags & XIKeyRepeat) != 0 };
    m_next = (m_next + 1) % m_presses.size();
}

std::optional<bool> XInputKeyRepeats::isRepeat(unsigned hardwareKey, unsigned time) const
{
    // The newest first: a key's presses at one time are one press.
    for (std::size_t i = 0; i < m_presses.size(); ++i) {
        const Press& p = m_presses[(m_next + m_presses.size() - 1 - i) % m_presses.size()];
        if (p.key != 0 && p.key == hardwareKey && p.time == time)
            return p.repeat;
    }
    return std::nullopt;
}

} // namespace qw::platform::desktop
