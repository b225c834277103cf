#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/views/Event.h"

namespace qw::platform {

// The keys held down in one window, and the one rule of a held key: its repeats and its
// release act only where its press acted.
//
// A key is the physical key. The record keeps each key whose press the window got, with that
// press, until its release. A repeat is handed on with the key code of its press; a release
// is handed on as its press made it (the press's key code, characters and modifiers, whatever
// Shift, Caps Lock or the layout did meanwhile). A repeat or a release of a key whose press
// went elsewhere (before the window had the keyboard, to a dialog, to another program) acts
// nowhere here. When the keyboard leaves the window every key held here is let go there; the
// keys already down when it comes back count as pressed elsewhere until their release.
//
// Events of no key (text an input method composed) and modifier keys (flags changes) pass as
// they are.
class HeldKeys {
public:
    struct Press {
        Event event;
        // Presses are numbered in the order they came: a press's identity, never reused.
        std::uint64_t order = 0;
        // Where the press acted, in the window's own terms (set with `mark`): it goes with the
        // key's release.
        std::uint32_t marks = 0;
    };

    // What a key event becomes here, or nothing; keeps a press and forgets a released key.
    std::optional<Event> take(const Event& key);
    // What `take` would answer, keeping nothing.
    std::optional<Event> judge(const Event& key) const;

    // Whether a press of the key, without the server's word on it, is its repeat: the key is
    // down already, held here or pressed elsewhere.
    bool isDown(std::uint32_t physicalKey) const { return m_held.count(physicalKey) || m_elsewhere.count(physicalKey); }
    // The keyboard went elsewhere: the keys held here are let go there.
    void keyboardLeft();
    // The keyboard came with these keys (physical keys) down: those not held here were
    // pressed elsewhere, and until their release nothing of them acts here; no other key is.
    void keyboardCame(const std::vector<std::uint32_t>& downNow);
    // A key went down elsewhere (into a grab), or was let go there: while it is down nothing
    // of it acts here.
    void downElsewhere(std::uint32_t physicalKey);
    void letGoElsewhere(std::uint32_t physicalKey) { m_elsewhere.erase(physicalKey); }

    // The press of a key held here; null when its press went elsewhere or it is let go.
    const Press* find(std::uint32_t physicalKey) const;
    // Adds marks to the press of a key held here (nothing when there is none).
    void mark(std::uint32_t physicalKey, std::uint32_t marks);
    // The keys held here, in the order they were pressed.
    std::vector<const Press*> inOrder() const;

private:
    static bool isKey(const Event& e);

    std::map<std::uint32_t, Press> m_held;
    // Keys down when the keyboard came, their presses made elsewhere.
    std::set<std::uint32_t> m_elsewhere;
    std::uint64_t m_presses = 0;
};

} // namespace qw::platform
