/*
 * Reads the user's idle time through the screen-saver extension on an X connection of the reader's
 * own. open returns nothing rather than a reader that could not work, and the destructor closes
 * the connection.
 */
#include "platform/desktop/X11IdleTimeReader.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace qw::platform::desktop {

std::unique_ptr<X11IdleTimeReader> X11IdleTimeReader::open(const std::string& display_name)
{
    Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
    if (!display)
        return nullptr;
    int event_base = 0;
    int error_base = 0;
    // The display is closed again when the extension is missing, since no reader will own it.
    if (!XScreenSaverQueryExtension(display, &event_base, &error_base)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<X11IdleTimeReader>(new X11IdleTimeReader(display));
}

X11IdleTimeReader::X11IdleTimeReader(Display* display) : display_(display) { }

X11IdleTimeReader::~X11IdleTimeReader()
{
    XCloseDisplay(display_);
}

std::uint64_t X11IdleTimeReader::idle_nanoseconds()
{
    // Under the lock, each query and its reply form one unit for callers on several threads.
    std::lock_guard lock(mutex_);
    XScreenSaverInfo info {};
    if (!XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), &info))
        return 0;
    // The extension reports milliseconds, so 1500 ms idle gives 1,500,000,000 ns. The cast comes
    // before the multiplication so that the product is computed in 64 bits.
    return static_cast<std::uint64_t>(info.idle) * 1'000'000u;
}

} // namespace qw::platform::desktop
