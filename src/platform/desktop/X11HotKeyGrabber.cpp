/*
 * Connects passive X key grabs to the hot-key centre through a worker thread. The constructor
 * makes a hidden input-only mailbox window and an atom, installs a GDK filter for all windows, and
 * then starts the HotKeyThread. When the thread has mail it sends a client message to the mailbox,
 * and the filter passes it to handleXEvent. handleXEvent takes the mail on the main thread and
 * routes each item by kind to the centre or the hooks. Grabs and ungrabs translate our key code
 * and flags into X terms and pass along the four lock combinations.
 */
#include "platform/desktop/X11HotKeyGrabber.h"

#include "platform/desktop/KeyMapping.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/Event.h"

// After our own headers: Xlib defines macros (None, True, False, Bool) that clash with them.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace qw::platform::desktop {

namespace {
Display* xdisplay(GdkDisplay* d) { return GDK_DISPLAY_XDISPLAY(d); }
// A modifier's mask as the keyboard map has it, or the usual one where it has none.
unsigned orElse(unsigned mask, unsigned usual) { return mask ? mask : usual; }
GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer self)
{
    return static_cast<X11HotKeyGrabber*>(self)->handleXEvent(xevent) ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}
} // namespace

// The masks come from the keyboard's modifier map at construction. Super falls back to Mod4 and
// Num Lock to Mod2 when the map gives them nothing. m_display is declared first, so modifierOf can
// already use it in these initializers.
X11HotKeyGrabber::X11HotKeyGrabber(GdkDisplay* display, const OurWindows& ours, Hooks hooks)
    : m_display(display), m_hooks(std::move(hooks)), m_superMask(orElse(modifierOf(XK_Super_L), Mod4Mask)),
      m_numLockMask(orElse(modifierOf(XK_Num_Lock), Mod2Mask))
{
    Display* dpy = xdisplay(display);
    // The thread's word comes as a client message to a window of this connection that
    // nobody sees.
    XSetWindowAttributes attributes {};
    // The window is placed at -1,-1, measures 1x1, is input-only and is never mapped, so it only
    // serves as an address for client messages.
    m_mailbox = XCreateWindow(dpy, DefaultRootWindow(dpy), -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0,
                              &attributes);
    m_mailAtom = XInternAtom(dpy, "_QUINDLEWAY_HOT_KEY_MAIL", False);
    // The flush makes the window and atom exist on the server before the thread is started and can
    // send to them.
    XFlush(dpy);
    // A null window makes the filter see the events of every window, which includes the client
    // message sent to the mailbox.
    gdk_window_add_filter(nullptr, &filter, this);
    // The thread is given the display's name rather than this connection. Its modifier mask holds
    // Shift, Control, Alt and Super, without Caps Lock or Num Lock.
    m_thread = std::make_unique<HotKeyThread>(DisplayString(dpy), ours, m_mailbox, m_mailAtom,
                                              ShiftMask | ControlMask | Mod1Mask | m_superMask);
}

X11HotKeyGrabber::~X11HotKeyGrabber()
{
    // The thread is released first, before the filter and the mailbox it reports through are taken
    // away.
    m_thread.reset();
    gdk_window_remove_filter(nullptr, &filter, this);
    XDestroyWindow(xdisplay(m_display), m_mailbox);
    XFlush(xdisplay(m_display));
}

// Scans the eight modifier rows of the server's map for the keysym's key code and returns that
// row's bit. Example: Super_L found in row 6 gives 1<<6 = 64, which is Mod4Mask. The result is 0
// when the keysym has no key or no row holds it; if several rows hold it, the last one wins.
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

// Example: Command+Shift with Super on Mod4 gives 64|1 = 65.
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

// These are the four ways Caps Lock and Num Lock can be on or off, passed with every grab and
// ungrab so that a lock left on does not stop a combination.
std::vector<unsigned> X11HotKeyGrabber::locks() const { return { 0, LockMask, m_numLockMask, LockMask | m_numLockMask }; }

bool X11HotKeyGrabber::grab(std::uint16_t keyCode, std::uint32_t modifiers)
{
    // The result is false when our key code has no keysym, or when the keysym has no key on this
    // keyboard. Otherwise the thread makes the grab, and its answer is returned.
    auto keysym = KeyMapping::keysymForKeyCode(keyCode);
    unsigned code = keysym ? XKeysymToKeycode(xdisplay(m_display), *keysym) : 0;
    if (!code)
        return false;
    // The combination carries our own code and flags, which come back in each press's mail for the
    // centre, next to the X key code and X modifiers the grab uses.
    return m_thread->grab({ keyCode, modifiers, code, xModifiers(modifiers) }, locks());
}

void X11HotKeyGrabber::ungrab(std::uint16_t keyCode, std::uint32_t modifiers) { m_thread->ungrab(keyCode, modifiers, locks()); }

void X11HotKeyGrabber::hiding() { m_thread->hiding(); }

bool X11HotKeyGrabber::handleXEvent(void* xevent)
{
    const auto* event = static_cast<const XEvent*>(xevent);
    // Only the thread's client message on the mailbox is taken here; every other event returns
    // false, and the filter passes it on to GTK.
    if (event->type != ClientMessage || event->xclient.window != m_mailbox || event->xclient.message_type != m_mailAtom)
        return false;
    // The mail the thread has collected is taken in one go and delivered in the order returned;
    // returning true keeps the message itself from GTK.
    for (const HotKeyThread::Mail& mail : m_thread->takeMail())
        deliver(mail);
    return true;
}

void X11HotKeyGrabber::deliver(const HotKeyThread::Mail& mail)
{
    switch (mail.kind) {
    case HotKeyThread::Mail::Kind::Press: {
        RunLoop::run_guarded("hot key", [&] { HotKeyCenter::shared().hotKeyPressed(mail.combination.keyCode, mail.combination.modifiers); });
        // A window of ours that the press showed gets the keys typed after it once it has the
        // keyboard; otherwise they go on at once, to where the press left the keyboard.
        bool awaited = false;
        RunLoop::run_guarded("hot key keyboard", [&] { awaited = m_hooks.keyboardAwaited && m_hooks.keyboardAwaited(); });
        // The thread is answered for every press. With no keyboardAwaited hook, awaited stays
        // false, so the typed keys go on at once instead of waiting for our window.
        m_thread->word(mail.press, awaited);
        break;
    }
    case HotKeyThread::Mail::Kind::Held:
        // The hooks are optional: mail of a kind whose hook is unset is dropped.
        if (m_hooks.held)
            RunLoop::run_guarded("hot key", [&] { m_hooks.held(mail.xKeyCode, mail.down); });
        break;
    case HotKeyThread::Mail::Kind::Came:
        if (m_hooks.keyboardCame)
            RunLoop::run_guarded("hot key keyboard", [&] { m_hooks.keyboardCame(mail.window, mail.keysDown); });
        break;
    case HotKeyThread::Mail::Kind::Key:
        if (m_hooks.keyTyped)
            RunLoop::run_guarded("hot key key", [&] { m_hooks.keyTyped(mail.window, mail.key); });
        break;
    }
}

} // namespace qw::platform::desktop
