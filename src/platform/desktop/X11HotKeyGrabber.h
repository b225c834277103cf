#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/desktop/HotKeyPresses.h"
#include "platform/foundation/TimerHandle.h"
#include "platform/services/HotKeyCenter.h"

typedef struct _GdkDisplay GdkDisplay;

namespace qw::platform::desktop {

// Global hot keys as passive key grabs on the X root window. Command stands for the
// Super key here (Command+Escape is Super+Escape), Control for Ctrl, Option for Alt. Each
// combination is also grabbed with Caps Lock and Num Lock on, so that neither stops it.
// Each press is reported to the hot-key centre once, however long the key is held, and
// never a repeat of a key held before the modifiers came (see HotKeyPresses).
//
// The keys follow what the hot key does. The grab holds the keyboard from its press: the
// server keeps every key typed after it until the grabber lets go, so that the press acts
// first. A hiding gives the keyboard away meanwhile (to the window that had it before), and
// the keys typed after the press go there; a showing waits for the window manager to give
// the overlay the keyboard (the server is asked), for half a second at most, and the keys
// typed meanwhile reach the overlay in the order typed. Keys pressed while a hot key is
// still down go where they would go without it (to a window of ours that has the keyboard;
// to nobody else); the hot key's own repeats and release come to one of our windows as keys
// whose press went elsewhere, or to the root, where they are used up.
class X11HotKeyGrabber final : public HotKeyGrabber {
public:
    struct Hooks {
        // Told the X key code of a hot key after each press of it (true: the key was pressed
        // into the grab, not into any window of ours) and at its release (false), wherever
        // the release went.
        std::function<void(unsigned xKeyCode, bool down)> held;
        // Whether a window of ours waits for the keyboard (shown to take it, not focused
        // yet): the keys typed after a press are kept for it.
        std::function<bool()> keyboardAwaited;
        // Whether a window of ours has the keyboard now, as the server says; the window is told.
        std::function<bool()> keyboardArrived;
    };
    X11HotKeyGrabber(GdkDisplay* display, Hooks hooks = {});
    ~X11HotKeyGrabber() override;

    bool grab(std::uint16_t keyCode, std::uint32_t modifiers) override;
    void ungrab(std::uint16_t keyCode, std::uint32_t modifiers) override;

    // The X modifier state for our flags, and the flags of an X state (the lock keys left
    // out).
    unsigned xModifiers(std::uint32_t flags) const;
    std::uint32_t flags(unsigned xState) const;

    // How long the keys typed after a showing press wait for the keyboard to arrive at most,
    // and how often the server is asked meanwhile whether it has.
    static constexpr std::chrono::milliseconds keyboardPatience { 500 };
    static constexpr std::chrono::milliseconds keyboardLook { 5 };

public:
    // One X event from the display; answers whether it was used up here.
    bool handleXEvent(void* xevent);

private:
    unsigned modifierOf(unsigned long keysym) const;

    // Asks the server for raw key events on the root window, where it has them; answers the
    // XInput extension's opcode, or -1.
    int selectRawKeys();
    // The keyboard goes on: the keys the server kept are handed on to whoever has the
    // keyboard now.
    void letTheKeyboardGo();

    GdkDisplay* m_display;
    Hooks m_hooks;
    unsigned m_superMask;
    unsigned m_numLockMask;
    HotKeyPresses m_presses;
    // Whether the keys typed after a press are kept for a window of ours, and the bound.
    bool m_keeping = false;
    TimerHandle m_patience;
    TimerHandle m_look;
};

} // namespace qw::platform::desktop
