#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/views/Event.h"
#include "platform/views/HeldKeys.h"

namespace qw::platform::desktop {

// The one place where X key symbols and modifier states become the program's key codes,
// characters and modifier flags. Ctrl stands for Command (the in-window shortcuts are
// Ctrl+C and friends), Alt for Option, Super for Control (a chord of the desktop's, which
// types no text); NumLock is never reported. Key codes are the
// program's own (the positions it tests by number: Return 36, Escape 53, arrows …).
namespace KeyMapping {

// Modifier bits as in an X or GDK event state.
enum StateBit : unsigned {
    ShiftBit = 1u << 0,
    LockBit = 1u << 1,
    ControlBit = 1u << 2,
    Mod1Bit = 1u << 3, // Alt
    Mod2Bit = 1u << 4, // NumLock
    Mod4Bit = 1u << 6, // Super
};

// The flags of an event whose modifier state is `state`.
std::uint32_t modifierFlags(unsigned state);
// The key code for a key symbol (letters and digits of either case by their position on
// a US keyboard); 0xffff when the key has none.
std::uint16_t keyCode(unsigned keysym);
// The key symbol that produces a key code, for grabbing; nothing when unknown.
std::optional<unsigned> keysymForKeyCode(std::uint16_t keyCode);
// The text a key symbol types: its character, or the fixed character of a function key
// (arrows, Home, End, Delete … in the private-use range; Return "\r", Tab "\t",
// Shift+Tab "\x19", BackSpace "\x7f", Escape "\x1b"). Empty for modifiers and keys
// without one.
std::string characters(unsigned keysym, unsigned state);
// Whether the key symbol is a modifier key itself (Shift, Control, Alt, Super, Caps Lock).
bool isModifierKey(unsigned keysym);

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

// The physical key of a server's key code, as events name it: never one of our key codes.
constexpr std::uint32_t physicalKey(unsigned hardwareKey) { return 0x10000u | hardwareKey; }

// The event of a server's key for a window whose held keys are `held`, named by its physical
// key. Without the server's word, a press of a key that is down already is its repeat.
Event keyEvent(const ServerKey& key, const HeldKeys& held, const std::optional<std::string>& committed = std::nullopt);

// The event of a key press or release; modifier keys make FlagsChanged events. With
// `committed` the characters are that text (what an input method typed for the key).
Event keyEvent(bool press, unsigned keysym, unsigned state, bool isRepeat = false,
               const std::optional<std::string>& committed = std::nullopt);

} // namespace KeyMapping

} // namespace qw::platform::desktop
