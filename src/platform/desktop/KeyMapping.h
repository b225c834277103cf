#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/views/Event.h"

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

// The event of a key press or release; modifier keys make FlagsChanged events. With
// `committed` the characters are that text (what an input method typed for the key).
Event keyEvent(bool press, unsigned keysym, unsigned state, bool isRepeat = false,
               const std::optional<std::string>& committed = std::nullopt);

} // namespace KeyMapping

} // namespace qw::platform::desktop
