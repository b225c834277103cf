/*
 * Reads a window property of 32-bit items under a GDK X error trap and copies it into a vector,
 * freeing Xlib's buffer on every path.
 */
#include "platform/desktop/X11Properties.h"

// After our own headers: Xlib defines macros (None, True, False, Bool) that clash with them.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>

namespace qw::platform::desktop {

std::optional<std::vector<long>> longProperty(GdkDisplay* display, unsigned long window, unsigned long property,
                                              unsigned long type)
{
    Display* dpy = GDK_DISPLAY_XDISPLAY(display);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(display);
    // Offset 0 and length 64 count 32-bit units, so at most 64 items are read; False leaves the
    // property in place on the window.
    int status = XGetWindowProperty(dpy, window, property, 0, 64, False, type, &actualType, &format, &count, &after,
                                    &data);
    // The trap is popped before the result is examined, so an X error, such as one from a vanished
    // window, is swallowed and counted as a failure.
    bool failed = gdk_x11_display_error_trap_pop(display) != 0;
    if (failed || status != Success || !data || format != 32 || actualType != type) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    // Xlib returns format-32 items as C longs, even where long is 64 bits, which is why they are
    // read as long rather than as 32-bit integers.
    auto* items = reinterpret_cast<long*>(data);
    std::vector<long> out(items, items + count);
    XFree(data);
    return out;
}

} // namespace qw::platform::desktop
