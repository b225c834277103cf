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
// A modifier's mask as the keyboard map has it, or the usual one where it has none.
unsigned orElse(unsigned mask, unsigned usual) { return mask ? mask : usual; }
GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer self)
{
    return static_cast<X11HotKeyGrabber*>(self)->handleXEvent(xevent) ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}
} // namespace

X11HotKeyGrabber::X11HotKeyGrabber(GdkDisplay* display, Hooks hooks)
    : m_display(display), m_hooks(std::move(hooks)), m_superMask(orElse(modifierOf(XK_Super_L), Mod4Mask)),
      m_numLockMask(orElse(modifierOf(XK_Num_Lock), Mod2Mask)),
      m_presses(rootOf(display), selectRawKeys(), ShiftMask | ControlMask | Mod1Mask | m_superMask)
{
    gdk_window_add_filter(nullptr, &filter, this);
}

int X11HotKeyGrabber::selectRawKeys()
{
    Display* dpy = xdisplay(m_display);
    int opcode = 0, event = 0, error = 0;
    // GDK has told the server which version of XInput 2 it speaks; asking again for another
    // is an error. A server without XInput 2 refuses the selection below.
    if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error))
        return -1;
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
    return gdk_x11_display_error_trap_pop(m_display) == 0 ? opcode : -1;
}

X11HotKeyGrabber::~X11HotKeyGrabber()
{
    gdk_window_remove_filter(nullptr, &filter, this);
    letTheKeyboardGo();
    const auto grabs = m_presses.combinations();
    for (const HotKeyPresses::Combination& g : grabs)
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
    // Without them, every key event of the grab comes to the root. The keyboard is frozen
    // at the press: the server keeps the keys typed after it until we let it go.
    const Bool ownerEvents = m_presses.rawKeys() ? True : False;
    gdk_x11_display_error_trap_push(m_display);
    for (unsigned lock : locks)
        XGrabKey(dpy, static_cast<int>(code), mods | lock, rootOf(m_display), ownerEvents, GrabModeAsync, GrabModeSync);
    if (gdk_x11_display_error_trap_pop(m_display) != 0) {
        // Another client holds the combination: let go of whatever part we got.
        gdk_x11_display_error_trap_push(m_display);
        for (unsigned lock : locks)
            XUngrabKey(dpy, static_cast<int>(code), mods | lock, rootOf(m_display));
        gdk_x11_display_error_trap_pop_ignored(m_display);
        return false;
    }
    m_presses.add({ keyCode, modifiers, code, mods });
    return true;
}

void X11HotKeyGrabber::ungrab(std::uint16_t keyCode, std::uint32_t modifiers)
{
    const auto& grabs = m_presses.combinations();
    auto it = std::find_if(grabs.begin(), grabs.end(),
                           [&](const HotKeyPresses::Combination& g) { return g.keyCode == keyCode && g.modifiers == modifiers; });
    if (it == grabs.end())
        return;
    Display* dpy = xdisplay(m_display);
    const unsigned locks[] = {0, LockMask, m_numLockMask, LockMask | m_numLockMask};
    gdk_x11_display_error_trap_push(m_display);
    for (unsigned lock : locks)
        XUngrabKey(dpy, static_cast<int>(it->xKeyCode), it->xModifiers | lock, rootOf(m_display));
    gdk_x11_display_error_trap_pop_ignored(m_display);
    m_presses.remove(keyCode, modifiers);
}

void X11HotKeyGrabber::letTheKeyboardGo()
{
    m_keeping = false;
    m_patience.cancel();
    m_look.cancel();
    // Nothing happens unless the keyboard waits for us.
    XAllowEvents(xdisplay(m_display), AsyncKeyboard, CurrentTime);
    XFlush(xdisplay(m_display));
}

bool X11HotKeyGrabber::handleXEvent(void* xevent)
{
    const HotKeyPresses::Reading reading = m_presses.read(*static_cast<const XEvent*>(xevent));
    // The server holds the keyboard from a press that starts a grab. The press acts first; a
    // question it asks meanwhile would wait for keys that do not come, so the keyboard is
    // let go within the patience whatever happens.
    if (reading.started)
        if (RunLoop* loop = RunLoop::main()) {
            m_keeping = true;
            m_patience.cancel();
            m_patience = loop->schedule_once(keyboardPatience, [this] { letTheKeyboardGo(); }, RunLoop::Modes::DefaultAndModal);
        }
    RunLoop::run_guarded("hot key", [&] {
        if (reading.pressed)
            HotKeyCenter::shared().hotKeyPressed(reading.pressed->keyCode, reading.pressed->modifiers);
        if (reading.held && m_hooks.held)
            m_hooks.held(reading.held->first, reading.held->second);
    });
    if (reading.started && !m_keeping) {
        // Without a run loop to wait on (or let go meanwhile, under a question).
        letTheKeyboardGo();
    } else if (reading.started) {
        // A window of ours that the press showed gets the keys typed after it once it has the
        // keyboard; otherwise they go on at once, to where the press left the keyboard (given
        // back by a hiding, say).
        bool awaited = false;
        RunLoop::run_guarded("hot key keyboard", [&] { awaited = reading.pressed && m_hooks.keyboardAwaited && m_hooks.keyboardAwaited(); });
        if (!awaited) {
            letTheKeyboardGo();
        } else if (RunLoop* loop = RunLoop::main()) {
            // The keys go on once the window has the keyboard. GTK learns of it only from an
            // event the server holds back with the keys: the server is asked.
            m_look = loop->schedule_repeating(keyboardLook, [this] {
                bool arrived = false;
                RunLoop::run_guarded("hot key keyboard", [&] { arrived = m_hooks.keyboardArrived && m_hooks.keyboardArrived(); });
                if (arrived)
                    letTheKeyboardGo();
            }, RunLoop::Modes::DefaultAndModal);
        }
    }
    return reading.usedUp;
}

} // namespace qw::platform::desktop
