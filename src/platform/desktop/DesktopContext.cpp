#include "platform/desktop/DesktopContext.h"

#include <algorithm>

#include "platform/desktop/GtkWindowHost.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"

// After our own headers: Xlib defines macros (None, True, False, Bool) that clash with them.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qw::platform::desktop {

DesktopContext::DesktopContext(GdkDisplay* display, FocusTracker& focus) : m_display(display), m_focus(focus) {}

bool DesktopContext::hasCompositor() const
{
    GdkScreen* screen = gdk_display_get_default_screen(m_display);
    return screen && gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen);
}

void DesktopContext::addHost(GtkWindowHost* host) { m_hosts.push_back(host); }

void DesktopContext::removeHost(GtkWindowHost* host)
{
    m_hosts.erase(std::remove(m_hosts.begin(), m_hosts.end(), host), m_hosts.end());
}

void DesktopContext::addDialog(GtkWidget* dialog) { m_dialogs.push_back(dialog); }

void DesktopContext::removeDialog(GtkWidget* dialog)
{
    m_dialogs.erase(std::remove(m_dialogs.begin(), m_dialogs.end(), dialog), m_dialogs.end());
}

bool DesktopContext::isOurs(unsigned long xid) const
{
    if (xid == 0)
        return false;
    for (GtkWindowHost* host : m_hosts)
        if (host->xid() == xid)
            return true;
    for (GtkWidget* dialog : m_dialogs)
        if (GdkWindow* w = gtk_widget_get_window(dialog); w && GDK_WINDOW_XID(w) == xid)
            return true;
    return false;
}

void DesktopContext::closeDialogs()
{
    // A copy: answering a dialog ends its nested loop only once control returns to it,
    // but its owner may remove it from the list at any time.
    const std::vector<GtkWidget*> dialogs = m_dialogs;
    for (GtkWidget* dialog : dialogs)
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
}

bool DesktopContext::anyWindowFocused() const
{
    for (GtkWindowHost* host : m_hosts)
        if (host->hasFocus())
            return true;
    for (GtkWidget* dialog : m_dialogs)
        if (gtk_widget_get_visible(dialog) && gtk_window_has_toplevel_focus(GTK_WINDOW(dialog)))
            return true;
    return false;
}

FocusTracker::Focus DesktopContext::whereIsTheFocus() const
{
    if (anyWindowFocused())
        return FocusTracker::Focus::Ours;
    Display* dpy = GDK_DISPLAY_XDISPLAY(m_display);
    const ::Window root = DefaultRootWindow(dpy);
    gdk_x11_display_error_trap_push(m_display);
    ::Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(dpy, &focus, &revertTo);
    // The window the window manager names as active, when it names one.
    bool named = false;
    ::Window active = 0;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, root, XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW, &type,
                           &format, &items, &after, &data) == Success
        && type == XA_WINDOW && format == 32) {
        named = true;
        if (data && items == 1)
            active = static_cast<::Window>(*reinterpret_cast<long*>(data));
    }
    if (data)
        XFree(data);
    // The window that has the focus and its ancestors: one of ours, or the active one.
    FocusTracker::Focus where = FocusTracker::Focus::Nowhere;
    for (::Window w = focus; w > PointerRoot && w != root;) {
        if (isOurs(w)) {
            where = FocusTracker::Focus::Ours;
            break;
        }
        if (named && w == active) {
            where = FocusTracker::Focus::Elsewhere;
            break;
        }
        ::Window parent = 0, top = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, w, &top, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        w = parent;
    }
    gdk_x11_display_error_trap_pop_ignored(m_display);
    // Another window that has the focus is another program's, unless the window manager
    // names another one as active: then it is still moving the focus (a closed window's
    // focus goes to its parent, the window manager's frame, until the window manager gives
    // it to the next window), or it holds the focus itself between two windows.
    if (where == FocusTracker::Focus::Nowhere && !named && focus > PointerRoot && focus != root)
        where = FocusTracker::Focus::Elsewhere;
    return where;
}

GtkWidget* DesktopContext::dialogParent() const
{
    auto key = Application::shared().keyWindow();
    GtkWidget* fallback = nullptr;
    for (GtkWindowHost* host : m_hosts) {
        if (!host->isMapped())
            continue;
        if (key && host->window() == key)
            return host->widget();
        if (!fallback)
            fallback = host->widget();
    }
    return fallback;
}

unsigned DesktopContext::serverTime() const
{
    // Asking costs a round trip, which waits behind the window manager and the compositor
    // just while a window is being shown (a showing asks more than once). Both clocks count
    // milliseconds: an answer of a moment ago, moved on by the time since it came, is
    // still the server's time, at most a round trip behind it and never ahead of it.
    const std::int64_t now = g_get_monotonic_time();
    if (m_serverTimeAt && now - m_serverTimeAt < 1'000'000)
        return m_serverTime + static_cast<unsigned>((now - m_serverTimeAt) / 1000);
    for (GtkWindowHost* host : m_hosts)
        if (GdkWindow* w = gtk_widget_get_window(host->widget())) {
            m_serverTime = gdk_x11_get_server_time(w);
            m_serverTimeAt = g_get_monotonic_time();
            return m_serverTime;
        }
    return GDK_CURRENT_TIME;
}

} // namespace qw::platform::desktop
