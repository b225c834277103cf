#include "platform/desktop/EwmhMonitor.h"

#include <optional>
#include <vector>

#include "platform/desktop/X11Properties.h"
#include "platform/foundation/RunLoop.h"

// After our own headers: Xlib defines macros (None, True, False, Bool) that clash with them.
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qw::platform::desktop {

namespace {

GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer self)
{
    static_cast<EwmhMonitor*>(self)->handleXEvent(xevent);
    return GDK_FILTER_CONTINUE;
}

} // namespace

EwmhMonitor::EwmhMonitor(GdkDisplay* display, SpaceTracker& tracker, IsOurs isOurs)
    : m_display(display), m_tracker(tracker), m_isOurs(std::move(isOurs))
{
    Display* dpy = GDK_DISPLAY_XDISPLAY(display);
    m_currentDesktopAtom = XInternAtom(dpy, "_NET_CURRENT_DESKTOP", False);
    m_activeWindowAtom = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    m_stateAtom = XInternAtom(dpy, "_NET_WM_STATE", False);
    m_fullScreenAtom = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    gdk_window_set_events(root, GdkEventMask(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(nullptr, &filter, this);
    m_tracker.update(read());
}

EwmhMonitor::~EwmhMonitor()
{
    gdk_window_remove_filter(nullptr, &filter, this);
    watch(0);
}

WindowManagerState EwmhMonitor::read()
{
    WindowManagerState state;
    unsigned long root = DefaultRootWindow(GDK_DISPLAY_XDISPLAY(m_display));
    if (auto desktop = longProperty(m_display, root, m_currentDesktopAtom, XA_CARDINAL); desktop && !desktop->empty())
        state.currentDesktop = desktop->front();
    if (auto active = longProperty(m_display, root, m_activeWindowAtom, XA_WINDOW); active && !active->empty())
        state.activeWindow = static_cast<unsigned long>(active->front());
    if (state.activeWindow)
        state.activeIsOurs = m_isOurs && m_isOurs(state.activeWindow);
    // Watched before its state is read: a change the server makes after the read comes as
    // an event, one made before it is in what is read. Read first, a change in between
    // (the window made full screen just as it became active) would be lost for good.
    watch(state.activeIsOurs ? 0 : state.activeWindow);
    if (state.activeWindow)
        if (auto atoms = longProperty(m_display, state.activeWindow, m_stateAtom, XA_ATOM))
            for (long atom : *atoms)
                if (static_cast<unsigned long>(atom) == m_fullScreenAtom)
                    state.activeFullScreen = true;
    return state;
}

void EwmhMonitor::refresh() { m_tracker.update(read()); }

void EwmhMonitor::watch(unsigned long window)
{
    if (window == m_watched)
        return;
    Display* dpy = GDK_DISPLAY_XDISPLAY(m_display);
    // Property changes of another client's window reach us only when we ask for them;
    // our own windows are never asked for here, as that would replace GDK's event mask.
    // A window id is reused once its client has gone, also by a window of ours made
    // since: the mask is only taken back from a window that is still not ours, else our
    // window would get no events at all (not even the one the server time waits for).
    if (m_watched && !(m_isOurs && m_isOurs(m_watched))) {
        gdk_x11_display_error_trap_push(m_display);
        XSelectInput(dpy, m_watched, NoEventMask);
        gdk_x11_display_error_trap_pop_ignored(m_display);
    }
    m_watched = 0;
    if (!window)
        return;
    // Its destruction too, so that a gone window is forgotten; a window that is gone
    // already is not remembered.
    gdk_x11_display_error_trap_push(m_display);
    XSelectInput(dpy, window, PropertyChangeMask | StructureNotifyMask);
    if (gdk_x11_display_error_trap_pop(m_display) == 0)
        m_watched = window;
}

bool EwmhMonitor::handleXEvent(void* xevent)
{
    EwmhMonitor* self = this;
    auto* ev = static_cast<XEvent*>(xevent);
    if (ev->type == DestroyNotify && ev->xdestroywindow.window == self->m_watched) {
        self->m_watched = 0;
        return false;
    }
    if (ev->type != PropertyNotify)
        return false;
    unsigned long root = DefaultRootWindow(GDK_DISPLAY_XDISPLAY(self->m_display));
    const XPropertyEvent& p = ev->xproperty;
    bool relevant = (p.window == root && (p.atom == self->m_currentDesktopAtom || p.atom == self->m_activeWindowAtom)) ||
                    (p.window == self->m_watched && p.atom == self->m_stateAtom);
    if (relevant)
        RunLoop::run_guarded("window manager state", [self] { self->refresh(); });
    return false;
}

} // namespace qw::platform::desktop
