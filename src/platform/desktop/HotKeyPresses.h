#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// Xlib's event, without its macros (None, True, False), which clash with our headers.
typedef union _XEvent XEvent;

namespace qw::platform::desktop {

// What the X events that reach the root window say about the hot keys grabbed there; no
// display, so that a table of made-up events can ask it.
//
// - The keys down are read from the server's raw key events (a press once, never its
//   repeats), whoever has the keyboard: a press of a hot key whose key has been down since
//   an earlier time is the repeat of a key held before the modifiers came, no press.
// - A hot key is held from the press that acted (or the repeat that started the grab) to
//   its release: the server repeats it as presses without releases between them, and once
//   the modifiers are let go first, the repeats and the release carry none. Each is used up
//   here. The release is read from the raw events too: with owner events it goes to the
//   window that has the keyboard, not to the root.
// - A press of a combination starts the grab's hold on the keyboard (see `started`).
class HotKeyPresses {
public:
    struct Combination {
        // Our key code and modifier flags, and the server's key code and modifier state.
        std::uint16_t keyCode = 0;
        std::uint32_t modifiers = 0;
        unsigned xKeyCode = 0;
        unsigned xModifiers = 0;
    };

    // What one event said.
    struct Reading {
        // The event was about a hot key (its press, repeat or release): nobody else's.
        bool usedUp = false;
        // A press of the hot key: its action runs.
        std::optional<Combination> pressed;
        // The press of a combination that the server may have made the start of its grab:
        // the keyboard waits for the grabber's word (a grab made with the keyboard frozen).
        bool started = false;
        // A hot key's key went down into its grab (true) or was let go (false): the server's
        // key code.
        std::optional<std::pair<unsigned, bool>> held;
    };

    // `root` is the root window's id; `xinputOpcode` the XInput extension's major opcode (-1
    // without raw events); `significant` the modifier bits a combination is told apart by
    // (Shift, Control, Alt, Super: not the lock keys).
    HotKeyPresses(unsigned long root, int xinputOpcode, unsigned significant);

    void add(const Combination& combination) { m_combinations.push_back(combination); }
    void remove(std::uint16_t keyCode, std::uint32_t modifiers);
    const std::vector<Combination>& combinations() const { return m_combinations; }
    bool rawKeys() const { return m_xinput >= 0; }
    // Whether a hot key's key is held now.
    bool holding() const { return !m_held.empty(); }

    Reading read(const XEvent& event);

private:
    std::optional<std::pair<unsigned, bool>> letGo(unsigned xKeyCode);

    unsigned long m_root;
    int m_xinput;
    unsigned m_significant;
    std::vector<Combination> m_combinations;
    // The keys down now, by X key code, each with the server's time of its press.
    std::map<unsigned, unsigned long> m_down;
    // The X key codes of the hot keys held now.
    std::vector<unsigned> m_held;
};

} // namespace qw::platform::desktop
