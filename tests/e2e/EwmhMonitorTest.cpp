#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>

#include "platform/desktop/EwmhMonitor.h"
#include "platform/desktop/SpaceTracker.h"
#include "XSession.h"

// After our own headers: Xlib's macros clash with them.
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace std::chrono_literals;
namespace d = qw::platform::desktop;

// The window manager makes the newly active window full screen at the moment the monitor
// turns to it (here: while the monitor asks whether the window it leaves is ours, after it
// has read which window is active). The monitor still learns that the active window is
// full screen, from what it reads or from the change's event; it must not miss both.
TEST(EwmhMonitor, AFullScreenChangeWhileTheMonitorTurnsToTheActiveWindowIsNotLost)
{
    ASSERT_TRUE(XSession::shared().start()) << XSession::shared().failure();
    gdk_set_allowed_backends("x11");
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // A connection of the monitor's own (nobody else selects events on it) and one that
    // plays the window manager.
    GdkDisplay* display = gdk_display_open(XSession::shared().display().c_str());
    ASSERT_NE(display, nullptr);
    Display* wm = XOpenDisplay(XSession::shared().display().c_str());
    ASSERT_NE(wm, nullptr);
    const Window root = DefaultRootWindow(wm);
    const Atom activeAtom = XInternAtom(wm, "_NET_ACTIVE_WINDOW", False);
    const Atom stateAtom = XInternAtom(wm, "_NET_WM_STATE", False);
    Atom fullScreen = XInternAtom(wm, "_NET_WM_STATE_FULLSCREEN", False);
    const Window left = XCreateSimpleWindow(wm, root, 0, 0, 10, 10, 0, 0, 0);
    const Window video = XCreateSimpleWindow(wm, root, 0, 0, 10, 10, 0, 0, 0);
    auto activate = [&](Window window) {
        XChangeProperty(wm, root, activeAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&window), 1);
        XSync(wm, False);
    };
    activate(left);
    bool changeDue = false;
    {
        d::SpaceTracker tracker(0ms);
        d::EwmhMonitor monitor(display, tracker, [&](unsigned long window) {
            if (changeDue && window == left) {
                changeDue = false;
                XChangeProperty(wm, video, stateAtom, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&fullScreen), 1);
                XSync(wm, False);
            }
            return false;
        });
        // Its interest in the root window's changes has reached the server.
        gdk_display_sync(display);
        ASSERT_FALSE(tracker.isFullScreenSpaceActive());
        changeDue = true;
        activate(video);
        EXPECT_TRUE(eventually([&] { return tracker.isFullScreenSpaceActive(); }, 5s))
            << "the full screen of the active window was missed";
        EXPECT_FALSE(changeDue) << "the change was not made while the monitor turned to the window";
    }
    XDestroyWindow(wm, left);
    XDestroyWindow(wm, video);
    XCloseDisplay(wm);
    gdk_display_close(display);
}
