#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/services/HotKeyCenter.h"

typedef struct _GdkDisplay GdkDisplay;

namespace qw::platform::desktop {

// Global hot keys as passive key grabs on the X root window. Command stands for the
// Super key here (Command+Escape is Super+Escape), Control for Ctrl, Option for Alt. Each
// combination is also grabbed with Caps Lock and Num Lock on, so that neither stops it.
// Each press is reported to the hot-key centre once, however long the key is held, and
// never a repeat of a key held before the modifiers came. Keys pressed while a hot key is
// held go where they would go without it (to the overlay it shows, say); the hot key's own
// repeats and release come to one of our windows as keys whose press went elsewhere.
class X11HotKeyGrabber final : public HotKeyGrabber {
public:
    // `held` is told the X key code of a hot key after each press of it (true: the key was
    // pressed into the grab, not into any window of ours) and at its release (false),
    // wherever the release went.
    X11HotKeyGrabber(GdkDisplay* display, std::function<void(unsigned xKeyCode, bool down)> held = {});
    ~X11HotKeyGrabber() override;

    bool grab(std::uint16_t keyCode, std::uint32_t modifiers) override;
    void ungrab(std::uint16_t keyCode, std::uint32_t modifiers) override;

    // The X modifier state for our flags, and the flags of an X state (the lock keys left
    // out).
    unsigned xModifiers(std::uint32_t flags) const;
    std::uint32_t flags(unsigned xState) const;

public:
    // One X event from the display; answers whether it was used up here.
    bool handleXEvent(void* xevent);

private:
    struct Grab {
        std::uint16_t keyCode;
        std::uint32_t modifiers;
        unsigned xKeyCode;
        unsigned xModifiers;
    };
    unsigned modifierOf(unsigned long keysym) const;

    // Asks the server for raw key events on the root window, where it has them.
    void selectRawKeys();
    // Reads the server's raw key events: which keys are down, whoever has the keyboard.
    void rawKeyArrived(bool press, unsigned xKeyCode, unsigned long time);

    GdkDisplay* m_display;
    std::function<void(unsigned, bool)> m_heldChanged;
    // The held key let go: no longer held, and so told.
    void letGo(unsigned xKeyCode);
    unsigned m_superMask;
    unsigned m_numLockMask;
    std::vector<Grab> m_grabs;
    // The XInput extension's major opcode, where the server reports raw key events to us.
    int m_xinput = -1;
    // The keys down now, by X key code, each with the server's time of its press (raw events
    // report a press once, not its repeats).
    std::map<unsigned, unsigned long> m_down;
    // The X key codes of the hot keys held now, from the press that acted (or the repeat that
    // started a grab) to their release: a press of one of them is a repeat.
    std::vector<unsigned> m_held;
};

} // namespace qw::platform::desktop
