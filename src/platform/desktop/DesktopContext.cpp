#include "platform/desktop/DesktopContext.h"

#include <algorithm>
#include <optional>

#include "platform/desktop/GtkWindowHost.h"
#include "platform/desktop/X11Properties.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"

// After our own headers: Xlib defines macros (None, True, False, Bool) that clash with them.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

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

// The window that the window manager names as its own on the root (_NET_SUPPORTING_WM_CHECK),
// as long as that window names itself too; nothing when no window manager says so (none
// runs, or the one that set the property has gone).
std::optional<::Window> windowManagerCheck(GdkDisplay* display)
{
    Display* dpy = GDK_DISPLAY_XDISPLAY(display);
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    auto named = [&](::Window on) -> std::optional<::Window> {
        const auto window = longProperty(display, on, check, XA_WINDOW);
        if (!window || window->size() != 1)
            return std::nullopt;
        return static_cast<::Window>(window->front());
    };
    const std::optional<::Window> window = named(DefaultRootWindow(dpy));
    if (window && named(*window) == window)
        return window;
    return std::nullopt;
}

// The parent of a window, or nothing when the window is gone.
std::optional<unsigned long> parentOf(Display* dpy, unsigned long window)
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

} // namespace

DesktopContext::DesktopContext(GdkDisplay* display, FocusTracker& focus)
    : m_display(display), m_focus(focus), m_keyRepeats(display)
{
}

KeyMapping::ServerKey DesktopContext::serverKey(const GdkEventKey& event) const
{
    const bool press = event.type == GDK_KEY_PRESS;
    KeyMapping::ServerKey key { press, event.hardware_keycode, event.keyval, event.state, std::nullopt };
    if (press)
        key.serverRepeat = m_keyRepeats.isRepeat(event.hardware_keycode, event.time);
    return key;
}

std::vector<std::uint32_t> DesktopContext::keysDown() const
{
    std::vector<std::uint32_t> down;
    if (!m_display || !GDK_IS_X11_DISPLAY(m_display))
        return down;
    char keys[32] = {};
    XQueryKeymap(GDK_DISPLAY_XDISPLAY(m_display), keys);
    for (unsigned code = 0; code < 256; ++code)
        if (keys[code / 8] & (1 << (code % 8)))
            down.push_back(KeyMapping::physicalKey(code));
    return down;
}

void DesktopContext::hotKeyHeld(unsigned hardwareKey, bool down)
{
    const std::uint32_t key = KeyMapping::physicalKey(hardwareKey);
    for (HeldKeys* record : m_keyRecords)
        down ? record->downElsewhere(key) : record->letGoElsewhere(key);
}

void DesktopContext::removeKeyRecord(HeldKeys& record)
{
    m_keyRecords.erase(std::remove(m_keyRecords.begin(), m_keyRecords.end(), &record), m_keyRecords.end());
}

OurWindows::Found DesktopContext::place(Display* dpy, unsigned long focus) const
{
    const OurWindows::Desktop desktop { DefaultRootWindow(dpy), windowManagerCheck(m_display),
        xcb_get_setup(XGetXCBConnection(dpy))->resource_id_mask };
    return m_ours.place(focus, desktop, [dpy](unsigned long window) { return parentOf(dpy, window); });
}

void DesktopContext::rememberTheKeyboardsWindow()
{
    Display* dpy = GDK_DISPLAY_XDISPLAY(m_display);
    gdk_x11_display_error_trap_push(m_display);
    const OurWindows::Found found = place(dpy, inputFocus(dpy));
    // Moving between our own windows (a question and the window under it) changes nothing.
    // The window manager's own windows and no window at all are nobody's keyboard.
    if (found.place != OurWindows::Place::Ours)
        m_keyboardsWindow = found.place == OurWindows::Place::Program ? found.window : 0;
    gdk_x11_display_error_trap_pop_ignored(m_display);
}

void DesktopContext::giveTheKeyboardBack()
{
    Display* dpy = GDK_DISPLAY_XDISPLAY(m_display);
    gdk_x11_display_error_trap_push(m_display);
    XWindowAttributes attributes {};
    if (m_keyboardsWindow && place(dpy, inputFocus(dpy)).place == OurWindows::Place::Ours
        && XGetWindowAttributes(dpy, m_keyboardsWindow, &attributes) && attributes.map_state == IsViewable) {
        // The server moves the focus at once: the next key goes there, not to a window of ours
        // fading away. The window manager learns of it from the window's focus-in. Made
        // before the hot key's thread looks where the focus is.
        XSetInputFocus(dpy, m_keyboardsWindow, RevertToParent, CurrentTime);
        XSync(dpy, False);
    }
    gdk_x11_display_error_trap_pop_ignored(m_display);
    if (m_hiding)
        m_hiding();
}

bool DesktopContext::keyboardAwaited() const
{
    const Application& application = Application::shared();
    if (!application.takesKeys() || application.isHidden())
        return false;
    // Without a compositor a window fading in is mapped only at the fade's first step.
    for (GtkWindowHost* host : m_hosts)
        if (auto w = host->window(); w && w->isVisible() && w->isKeyWindow() && !host->hasFocus())
            return true;
    return false;
}

void DesktopContext::keyboardCame(unsigned long xid, const std::vector<unsigned>& keysDown)
{
    std::vector<std::uint32_t> down;
    for (unsigned code : keysDown)
        down.push_back(KeyMapping::physicalKey(code));
    for (GtkWindowHost* host : m_hosts)
        if (host->xid() == xid) {
            host->keyboardCame(down);
            return;
        }
}

void DesktopContext::keyTyped(unsigned long xid, const HotKeyThread::Key& key)
{
    GdkWindow* target = nullptr;
    for (GtkWindowHost* host : m_hosts)
        if (host->xid() == xid)
            target = gtk_widget_get_window(host->widget());
    for (GtkWidget* dialog : m_dialogs)
        if (GdkWindow* w = gtk_widget_get_window(dialog); w && GDK_WINDOW_XID(w) == xid)
            target = w;
    if (!target)
        return;
    // The event GDK makes of a key event of the server.
    GdkKeymap* keymap = gdk_keymap_get_for_display(m_display);
    GdkEvent* event = gdk_event_new(key.press ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    event->key.window = GDK_WINDOW(g_object_ref(target));
    event->key.send_event = FALSE;
    event->key.time = static_cast<guint32>(key.time);
    event->key.hardware_keycode = static_cast<guint16>(key.keyCode);
    event->key.group = static_cast<guint8>(gdk_x11_keymap_get_group_for_state(keymap, key.state));
    auto state = static_cast<GdkModifierType>(key.state);
    guint keyval = GDK_KEY_VoidSymbol;
    gdk_keymap_translate_keyboard_state(keymap, key.keyCode, state, event->key.group, &keyval, nullptr, nullptr, nullptr);
    gdk_keymap_add_virtual_modifiers(keymap, &state);
    event->key.state = state;
    event->key.keyval = keyval;
    event->key.is_modifier = gdk_x11_keymap_key_is_modifier(keymap, key.keyCode) ? 1 : 0;
    char text[8] = {};
    if (const gunichar c = gdk_keyval_to_unicode(keyval); c >= 0x20 && c != 0x7f)
        g_unichar_to_utf8(c, text);
    event->key.string = g_strdup(text);
    event->key.length = static_cast<gint>(std::char_traits<char>::length(text));
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(m_display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
}

bool DesktopContext::hasCompositor() const
{
    GdkScreen* screen = gdk_display_get_default_screen(m_display);
    return screen && gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen);
}

void DesktopContext::addHost(GtkWindowHost* host)
{
    m_hosts.push_back(host);
    m_ours.add(host->xid());
}

void DesktopContext::removeHost(GtkWindowHost* host)
{
    m_ours.remove(host->xid());
    m_hosts.erase(std::remove(m_hosts.begin(), m_hosts.end(), host), m_hosts.end());
}

namespace {
unsigned long xidOf(GtkWidget* widget)
{
    GdkWindow* w = gtk_widget_get_window(widget);
    return w ? GDK_WINDOW_XID(w) : 0;
}
} // namespace

void DesktopContext::addDialog(GtkWidget* dialog)
{
    m_dialogs.push_back(dialog);
    m_ours.add(xidOf(dialog));
}

void DesktopContext::removeDialog(GtkWidget* dialog)
{
    m_ours.remove(xidOf(dialog));
    m_dialogs.erase(std::remove(m_dialogs.begin(), m_dialogs.end(), dialog), m_dialogs.end());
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
    const OurWindows::Found found = place(dpy, inputFocus(dpy));
    gdk_x11_display_error_trap_pop_ignored(m_display);
    switch (found.place) {
    case OurWindows::Place::Ours:
        return FocusTracker::Focus::Ours;
    case OurWindows::Place::Program:
    case OurWindows::Place::Gone:
        // Any other window is another program's, framed or not (a launcher's or a pop-up
        // menu's); so is one that cannot be placed, whose keys may well go to a program
        // hidden behind ours.
        return FocusTracker::Focus::Elsewhere;
    case OurWindows::Place::NoProgram:
        break;
    }
    // In no program's window: the window manager moving the focus (a closed window's focus
    // goes to its parent, the window manager's frame, until the window manager gives it to
    // the next window), or holding it itself between two windows. That is only on the way
    // back to a window of ours while one is still on the screen: the window manager takes
    // them all off when it shows another desktop or iconifies them.
    return anyWindowOnTheScreen() ? FocusTracker::Focus::Nowhere : FocusTracker::Focus::Elsewhere;
}

bool DesktopContext::anyWindowOnTheScreen() const
{
    for (GtkWindowHost* host : m_hosts)
        if (host->isOnTheScreen())
            return true;
    for (GtkWidget* dialog : m_dialogs)
        if (gtk_widget_get_visible(dialog))
            return true;
    return false;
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
