#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "platform/views/Event.h"

namespace qw::platform::desktop {

// One key event as the X server reports it.
struct ServerKey {
    bool press = true;
    // The server's key code: the physical key, whatever the layout makes of it.
    unsigned hardwareKey = 0;
    unsigned keysym = 0;
    // The modifier state before the event, as in the X event.
    unsigned state = 0;
    // For a press: whether the server marked it as its auto-repeat of a held key (XInput 2
    // does); nothing where the server said nothing about it.
    std::optional<bool> serverRepeat;
};

// The key events of one window, as its host hands them on. A key is the physical key: its
// press, its repeats and its release carry one physical key and the key code its press had,
// whatever Shift, Caps Lock or the layout did in between. A held key's repeats act only where
// its press acted: a repeat is handed on only when this window got the key's press and has
// kept the keyboard since; so is a release. A key pressed before the window had the keyboard,
// in one of our dialogs or in another program types, confirms and closes nothing here,
// however long it is held. Modifier keys are handed on always: they only say which
// modifiers are down.
class KeyStream {
public:
    // The event the window gets, or nothing.
    std::optional<Event> take(const ServerKey& key);
    // The keyboard went elsewhere (the focus left, a dialog of ours took it): the keys
    // pressed here are let go there.
    void keyboardLeft() { m_pressed.clear(); }

    // The physical key of a server's key code, as events name it: never one of our key codes.
    static std::uint32_t physicalKey(unsigned hardwareKey) { return 0x10000u | hardwareKey; }

private:
    // The keys whose press this window got and that are not let go yet: the key code each
    // press had.
    std::map<unsigned, std::uint16_t> m_pressed;
};

} // namespace qw::platform::desktop
