#include "platform/desktop/DesktopContext.h"

#include <algorithm>
#include <optional>

#include "platform/desktop/GtkWindowHost.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"

// After our own headers: Xlib defines macros (None, True, False, Bool) that clash with them.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qw::platform::desktop {

namespace {

// The window that has the keyboard focus, as the X server says: None, PointerRoot or a window.
::Window inputFocus(Display* dpy)
{
    ::Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(dpy, &focus, &revertTo);
    return focus;
}

// The window the window manager names as active (0 for none), or nothing when it names
// none at all: no window manager that says so runs.
std::optional<::Window> activeWindow(Display* dpy)
{
    std::optional<::Window> active;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &items, &after, &data) == Success
        && type == XA_WINDOW && format == 32)
        active = data && items == 1 ? static_cast<::Window>(*reinterpret_cast<long*>(data)) : 0;
    if (data)
        XFree(data);
    return active;
}

// The parent of a window, or nothing when the window is gone.
std::optional<::Window> parentOf(Display* dpy, ::Window window)
{
    ::Window parent = 0, top = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, window, &top, &parent, &children, &count))
        return std::nullopt;
    if (children)
        XFree(children);
    return parent;
}

// Where the focus is by the window that has it and its ancestors: in one of ours, in the
// active one, or elsewhere.
FocusTracker::Focus focusAlongAncestors(const DesktopContext& context, Display* dpy, ::Window focus,
                                        std::optional<::Window> active)
{
    const ::Window root = DefaultRootWindow(dpy);
    for (::Window w = focus; w > PointerRoot && w != root;) {
        if (context.isOurs(w))
            return FocusTracker::Focus::Ours;
        if (active && w == *active)
            return FocusTracker::Focus::Elsewhere;
        const std::optional<::Window> parent = parentOf(dpy, w);
        if (!parent)
            break;
        w = *parent;
    }
    // Another window that has the focus is another program's, unless the window manager
    // names another one as active: then it is still moving the focus (a closed window's
    // focus goes to its parent, the window manager's frame, until the window manager gives
    // it to the next window), or it holds the focus itself between two windows.
    if (!active && focus > PointerRoot && focus != root)
        return FocusTracker::Focus::Elsewhere;
    return FocusTracker::Focus::Nowhere;
}

} // namespace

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
    gdk_x11_display_error_trap_push(m_display);
    const ::Window focus = inputFocus(dpy);
    const std::optional<::Window> active = activeWindow(dpy);
    const FocusTracker::Focus where = focusAlongAncestors(*this, dpy, focus, active);
    gdk_x11_display_error_trap_pop_ignored(m_display);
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
