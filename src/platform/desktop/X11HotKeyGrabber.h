#pragma once

#include <cstdint>
#include <vector>

#include "platform/services/HotKeyCenter.h"

typedef struct _GdkDisplay GdkDisplay;

namespace qw::platform::desktop {

// Global hot keys as passive key grabs on the X root window. Command stands for the
// Super key here (Command+Escape is Super+Escape), Control for Ctrl, Option for Alt. Each
// combination is also grabbed with Caps Lock and Num Lock on, so that neither stops it.
// Presses are reported to the hot-key centre.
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
};

} // namespace qw::platform::desktop
