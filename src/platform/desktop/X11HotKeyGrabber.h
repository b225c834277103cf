#pragma once

#include <cstdint>
#include <vector>

#include "platform/services/HotKeyCenter.h"

typedef struct _GdkDisplay GdkDisplay;

namespace qw::platform::desktop {

// Global hot keys as passive key grabs on the X root window. Command stands for the
// Super key here (Command+Escape is Super+Escape), Control for Ctrl, Option for Alt. Each
// combination is also grabbed with Caps Lock and Num Lock on, so that neither stops it.
// Each press is reported to the hot-key centre once, however long the key is held.
class X11HotKeyGrabber final : public HotKeyGrabber {
public:
    explicit X11HotKeyGrabber(GdkDisplay* display);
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

    GdkDisplay* m_display;
    unsigned m_superMask;
    unsigned m_numLockMask;
    std::vector<Grab> m_grabs;
    // The X key codes of the hot keys held now, from the press that started their grab to
    // their release; a press of one of them is a repeat. The release is not lost: the
    // grab lasts until it and reports it to us (see grab), and only a keyboard grab of
    // our own made meanwhile could end it sooner. Were a release ever lost, the key's next
    // press would pass for a repeat, but that press starts the grab again and its release
    // ends the mark: one press would go unheard, never the hot key for good. Asking the
    // server's key map (XQueryKeymap) at a press would not tell more: the key is down at a
    // repeat and at a new press alike.
    std::vector<unsigned> m_held;
};

} // namespace qw::platform::desktop
