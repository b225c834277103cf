#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/desktop/HotKeyThread.h"
#include "platform/services/HotKeyCenter.h"

typedef struct _GdkDisplay GdkDisplay;

namespace qw::platform::desktop {

class OurWindows;

// Global hot keys as passive key grabs on the X root window. Command stands for the
// Super key here (Command+Escape is Super+Escape), Control for Ctrl, Option for Alt. Each
// combination is also grabbed with Caps Lock and Num Lock on, so that neither stops it.
// Each press is reported to the hot-key centre once, however long the key is held, and
// never a repeat of a key held before the modifiers came (see HotKeyPresses).
//
// The grabs belong to a thread of their own (HotKeyThread), which holds the keyboard from a
// press until the press has acted here: a hiding gives the keyboard away meanwhile (to the
// window that had it before, or to the one the window manager focuses next), and the keys
// typed after the press go there; a showing waits for the window manager to give the overlay
// the keyboard, and the keys typed meanwhile reach the overlay in the order typed. Half a
// second after the press the keyboard goes on in any case, whatever the main thread does.
class X11HotKeyGrabber final : public HotKeyGrabber {
public:
    struct Hooks {
        // Told the X key code of a hot key after each press of it (true) and at its release
        // (false).
        std::function<void(unsigned xKeyCode, bool down)> held;
        // Whether a window of ours waits for the keyboard (shown to take it, not focused
        // yet): the keys typed after a press are kept for it.
        std::function<bool()> keyboardAwaited;
        // The keyboard came to a window of ours (its X id), as the server says before GTK
        // has read it, with the X key codes down then.
        std::function<void(unsigned long window, const std::vector<unsigned>& keysDown)> keyboardCame;
        // A key typed while a hot key was down, for the window of ours that had the keyboard.
        std::function<void(unsigned long window, const HotKeyThread::Key& key)> keyTyped;
    };
    X11HotKeyGrabber(GdkDisplay* display, const OurWindows& ours, Hooks hooks = {});
    ~X11HotKeyGrabber() override;

    bool grab(std::uint16_t keyCode, std::uint32_t modifiers) override;
    void ungrab(std::uint16_t keyCode, std::uint32_t modifiers) override;
    // A hiding began: what is typed from now on is for another program.
    void hiding();

    // The X modifier state for our flags.
    unsigned xModifiers(std::uint32_t flags) const;

    // One X event of the main connection: the thread's word that mail has come is used up here.
    bool handleXEvent(void* xevent);

private:
    unsigned modifierOf(unsigned long keysym) const;
    std::vector<unsigned> locks() const;
    void deliver(const HotKeyThread::Mail& mail);

    GdkDisplay* m_display;
    Hooks m_hooks;
    unsigned m_superMask;
    unsigned m_numLockMask;
    unsigned long m_mailbox = 0;
    unsigned long m_mailAtom = 0;
    std::unique_ptr<HotKeyThread> m_thread;
};

} // namespace qw::platform::desktop
