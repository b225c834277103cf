#include "platform/desktop/X11HotKeyGrabber.h"

#include <algorithm>

#include "platform/desktop/KeyMapping.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/Event.h"

// After our own headers: Xlib defines macros (None, True, False, Bool) that clash with them.
#include <gdk/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace qw::platform::desktop {

namespace {
Display* xdisplay(GdkDisplay* d) { return GDK_DISPLAY_XDISPLAY(d); }
::Window rootOf(GdkDisplay* d) { return DefaultRootWindow(xdisplay(d)); }
GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer self)
{
    return static_cast<X11HotKeyGrabber*>(self)->handleXEvent(xevent) ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}
} // namespace

X11HotKeyGrabber::X11HotKeyGrabber(GdkDisplay* display, std::function<void(unsigned, bool)> held)
    : m_display(display), m_heldChanged(std::move(held))
{
    m_superMask = modifierOf(XK_Super_L);
    if (!m_superMask)
        m_superMask = Mod4Mask;
    m_numLockMask = modifierOf(XK_Num_Lock);
    if (!m_numLockMask)
        m_numLockMask = Mod2Mask;
    selectRawKeys();
    gdk_window_add_filter(nullptr, &filter, this);
}

void X11HotKeyGrabber::selectRawKeys()
{
    Display* dpy = xdisplay(m_display);
    int opcode = 0, event = 0, error = 0;
    // GDK has told the server which version of XInput 2 it speaks; asking again for another
    // is an error. A server without XInput 2 refuses the selection below.
    if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error))
        return;
    // Raw events of every device: while a grab of ours lasts the server reports the master
    // keyboard's to nobody else, its keyboards' still to us. GDK selects events of every
    // device on the root too, and a selection replaces the last one for that device: ours
    // is added to GDK's.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    int count = 0;
    gdk_x11_display_error_trap_push(m_display);
    if (XIEventMask* masks = XIGetSelectedEvents(dpy, rootOf(m_display), &count)) {
        for (int i = 0; i < count; ++i)
            if (masks[i].deviceid == XIAllDevices)
                for (int b = 0; b < masks[i].mask_len && b < static_cast<int>(sizeof bits); ++b)
                    bits[b] |= masks[i].mask[b];
        XFree(masks);
    }
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask { XIAllDevices, static_cast<int>(sizeof bits), bits };
    XISelectEvents(dpy, rootOf(m_display), &mask, 1);
    if (gdk_x11_display_error_trap_pop(m_display) == 0)
        m_xinput = opcode;
}

X11HotKeyGrabber::~X11HotKeyGrabber()
{
    gdk_window_remove_filter(nullptr, &filter, this);
    auto grabs = m_grabs;
    for (const Grab& g : grabs)
        ungrab(g.keyCode, g.modifiers);
}

unsigned X11HotKeyGrabber::modifierOf(unsigned long keysym) const
{
    Display* dpy = xdisplay(m_display);
    ::KeyCode code = XKeysymToKeycode(dpy, keysym);
    if (!code)
        return 0;
    unsigned mask = 0;
    XModifierKeymap* map = XGetModifierMapping(dpy);
    for (int mod = 0; mod < 8 && map; ++mod)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[mod * map->max_keypermod + k] == code)
                mask = 1u << mod;
    if (map)
        XFreeModifiermap(map);
    return mask;
}

unsigned X11HotKeyGrabber::xModifiers(std::uint32_t f) const
{
    unsigned x = 0;
    if (f & Event::Command)
        x |= m_superMask;
    if (f & Event::Control)
        x |= ControlMask;
    if (f & Event::Option)
        x |= Mod1Mask;
    if (f & Event::Shift)
        x |= ShiftMask;
    return x;
}

std::uint32_t X11HotKeyGrabber::flags(unsigned state) const
{
    std::uint32_t f = 0;
    if (state & m_superMask)
        f |= Event::Command;
    if (state & ControlMask)
        f |= Event::Control;
    if (state & Mod1Mask)
        f |= Event::Option;
    if (state & ShiftMask)
        f |= Event::Shift;
    return f;
}

bool X11HotKeyGrabber::grab(std::uint16_t keyCode, std::uint32_t modifiers)
{
    auto keysym = KeyMapping::keysymForKeyCode(keyCode);
    Display* dpy = xdisplay(m_display);
    unsigned code = keysym ? XKeysymToKeycode(dpy, *keysym) : 0;
    if (!code)
        return false;
    unsigned mods = xModifiers(modifiers);
    const unsigned locks[] = {0, LockMask, m_numLockMask, LockMask | m_numLockMask};
    // With owner events: while the grab lasts (from the press to the key's release) a key
    // event for one of our windows goes there as usual, so that what is typed while the hot
    // key is still down reaches the overlay it showed; the hot key's repeats and release come
    // there too, keys whose press went elsewhere. The release is read from the raw events.
    // Without them, every key event of the grab comes to the root.
    const Bool ownerEvents = m_xinput >= 0 ? True : False;
    gdk_x11_display_error_trap_push(m_display);
    for (unsigned lock : locks)
        XGrabKey(dpy, static_cast<int>(code), mods | lock, rootOf(m_display), ownerEvents, GrabModeAsync, GrabModeAsync);
    if (gdk_x11_display_error_trap_pop(m_display) != 0) {
        // Another client holds the combination: let go of whatever part we got.
        gdk_x11_display_error_trap_push(m_display);
        for (unsigned lock : locks)
            XUngrabKey(dpy, static_cast<int>(code), mods | lock, rootOf(m_display));
        gdk_x11_display_error_trap_pop_ignored(m_display);
        return false;
    }
    m_grabs.push_back({keyCode, modifiers, code, mods});
    return true;
}

void X11HotKeyGrabber::ungrab(std::uint16_t keyCode, std::uint32_t modifiers)
{
    auto it = std::find_if(m_grabs.begin(), m_grabs.end(),
                           [&](const Grab& g) { return g.keyCode == keyCode && g.modifiers == modifiers; });
    if (it == m_grabs.end())
        return;
    Display* dpy = xdisplay(m_display);
    const unsigned locks[] = {0, LockMask, m_numLockMask, LockMask | m_numLockMask};
    gdk_x11_display_error_trap_push(m_display);
    for (unsigned lock : locks)
        XUngrabKey(dpy, static_cast<int>(it->xKeyCode), it->xModifiers | lock, rootOf(m_display));
    gdk_x11_display_error_trap_pop_ignored(m_display);
    m_grabs.erase(it);
}

void X11HotKeyGrabber::rawKeyArrived(bool press, unsigned xKeyCode, unsigned long time)
{
    if (press) {
        m_down[xKeyCode] = time;
    } else {
        m_down.erase(xKeyCode);
        letGo(xKeyCode);
    }
}

void X11HotKeyGrabber::letGo(unsigned xKeyCode)
{
    const auto held = std::find(m_held.begin(), m_held.end(), xKeyCode);
    if (held == m_held.end())
        return;
    m_held.erase(held);
    if (m_heldChanged)
        RunLoop::run_guarded("hot key let go", [&] { m_heldChanged(xKeyCode, false); });
}

bool X11HotKeyGrabber::handleXEvent(void* xevent)
{
    auto* ev = static_cast<XEvent*>(xevent);
    if (ev->type == GenericEvent && m_xinput >= 0 && ev->xcookie.extension == m_xinput && ev->xcookie.data
        && (ev->xcookie.evtype == XI_RawKeyPress || ev->xcookie.evtype == XI_RawKeyRelease)) {
        const auto* raw = static_cast<const XIRawEvent*>(ev->xcookie.data);
        rawKeyArrived(ev->xcookie.evtype == XI_RawKeyPress, static_cast<unsigned>(raw->detail), raw->time);
        return false;
    }
    if (ev->type != KeyPress && ev->type != KeyRelease)
        return false;
    if (ev->xkey.window != rootOf(m_display))
        return false;
    const unsigned code = ev->xkey.keycode;
    // A held hot key is ours until its release, whatever the modifiers: the server repeats
    // it as presses without releases between them (GDK turns on detectable auto-repeat),
    // and once Super is let go first, the repeats and the release carry no Super.
    if (std::find(m_held.begin(), m_held.end(), code) != m_held.end()) {
        if (ev->type == KeyRelease)
            letGo(code);
        return true;
    }
    unsigned state = ev->xkey.state & ~(LockMask | m_numLockMask);
    for (const Grab& g : m_grabs) {
        if (g.xKeyCode != code || g.xModifiers != (state & (ShiftMask | ControlMask | Mod1Mask | m_superMask)))
            continue;
        if (ev->type == KeyPress) {
            m_held.push_back(code);
            // A repeat of a key held since before the modifiers went down starts the grab,
            // but it is no press of the hot key.
            const auto down = m_down.find(code);
            const bool repeat = down != m_down.end() && down->second != ev->xkey.time;
            std::uint16_t keyCode = g.keyCode;
            std::uint32_t modifiers = g.modifiers;
            RunLoop::run_guarded("hot key", [&] {
                if (!repeat)
                    HotKeyCenter::shared().hotKeyPressed(keyCode, modifiers);
                if (m_heldChanged)
                    m_heldChanged(code, true);
            });
        }
        return true;
    }
    return false;
}

} // namespace qw::platform::desktop
