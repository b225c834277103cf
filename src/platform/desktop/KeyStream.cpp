/*
 * Turns the server's key events into window events: modifier keys pass straight through, and other
 * keys are matched against the presses recorded in m_pressed.
 */
#include "platform/desktop/KeyStream.h"

#include "platform/desktop/KeyMapping.h"

namespace qw::platform::desktop {

std::optional<Event> KeyStream::take(const ServerKey& key)
{
    // Modifier keys skip m_pressed, so their presses and releases are handed on even when pressed
    // elsewhere.
    if (KeyMapping::isModifierKey(key.keysym)) {
        Event e = KeyMapping::keyEvent(key.press, key.keysym, key.state);
        e.setPhysicalKey(physicalKey(key.hardwareKey));
        return e;
    }
    const auto pressed = m_pressed.find(key.hardwareKey);
    const bool pressedHere = pressed != m_pressed.end();
    // A release hands on the key code its press had and forgets the key; one with no recorded
    // press is dropped.
    if (!key.press) {
        if (!pressedHere)
            return std::nullopt;
        Event e = KeyMapping::keyEvent(false, key.keysym, key.state);
        e.setKeyCode(pressed->second);
        e.setPhysicalKey(physicalKey(key.hardwareKey));
        m_pressed.erase(pressed);
        return e;
    }
    // Without the server's word, a press of a key pressed here and not let go is its repeat.
    const bool repeat = key.serverRepeat.value_or(pressedHere);
    // The server's repeat of a key pressed before this window had the keyboard is dropped.
    if (repeat && !pressedHere)
        return std::nullopt;
    Event e = KeyMapping::keyEvent(true, key.keysym, key.state, repeat);
    // A repeat keeps its press's key code, whatever the modifiers now give.
    if (repeat)
        e.setKeyCode(pressed->second);
    else
        m_pressed[key.hardwareKey] = e.keyCode();
    e.setPhysicalKey(physicalKey(key.hardwareKey));
    return e;
}

} // namespace qw::platform::desktop
