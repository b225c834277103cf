#pragma once

#include <array>
#include <optional>

typedef struct _GdkDisplay GdkDisplay;

namespace qw::platform::desktop {

// Which key presses the X server marked as its own auto-repeat. GTK reads the keyboard
// through XInput 2, whose key presses carry that mark, but its key events drop it: this
// reads it off each press before GTK turns it into an event, for the host to ask about the
// event by its key and time.
class XInputKeyRepeats {
public:
    explicit XInputKeyRepeats(GdkDisplay* display);
    // Reads the events of the XInput extension that has this major opcode, handed to
    // xEventArrived by the caller: no display, no filter.
    explicit XInputKeyRepeats(int xinputOpcode) : m_display(nullptr), m_opcode(xinputOpcode) { }
    ~XInputKeyRepeats();
    XInputKeyRepeats(const XInputKeyRepeats&) = delete;
    XInputKeyRepeats& operator=(const XInputKeyRepeats&) = delete;

    // Whether the press of the server's key code at the server's time was a repeat; nothing
    // when no such press came through XInput 2 (the server lacks it, or GTK reads the core
    // events).
    std::optional<bool> isRepeat(unsigned hardwareKey, unsigned time) const;

    // Reads one X event; for the event filter.
    void xEventArrived(const void* xevent);

private:
    struct Press {
        unsigned key = 0;
        unsigned time = 0;
        bool repeat = false;
    };
    GdkDisplay* m_display;
    int m_opcode = -1;
    // The latest presses, oldest overwritten: GTK may read several events before it hands
    // the first on, never many.
    std::array<Press, 64> m_presses {};
    std::size_t m_next = 0;
};

} // namespace qw::platform::desktop
