/*
 * Turns X key symbols and modifier state into the program's Event values. A key code is looked up
 * first in the table of special keys, then in the US-layout table of printable keys, after folding
 * letter case and shifted symbols onto the unshifted key. keysymForKeyCode walks the same two
 * tables the other way. keyEvent builds press and release events from the characters and flags
 * found here, and turns modifier keys into flag changes that carry the state after the key. Every
 * table is searched linearly, and the first matching entry wins.
 */
#include "platform/desktop/KeyMapping.h"

#include <gdk/gdk.h>
#include <X11/keysym.h>

#include <array>
#include <utility>

#include "platform/controls/TextEditing.h"

namespace qw::platform::desktop::KeyMapping {

namespace {

// Key codes of the US layout's positions, by the character of the key unshifted.
constexpr std::array<std::pair<char, std::uint16_t>, 47> printable{{
    {'a', 0},   {'s', 1},   {'d', 2},   {'f', 3},   {'h', 4},   {'g', 5},   {'z', 6},   {'x', 7},
    {'c', 8},   {'v', 9},   {'b', 11},  {'q', 12},  {'w', 13},  {'e', 14},  {'r', 15},  {'y', 16},
    {'t', 17},  {'1', 18},  {'2', 19},  {'3', 20},  {'4', 21},  {'6', 22},  {'5', 23},  {'=', 24},
    {'9', 25},  {'7', 26},  {'-', 27},  {'8', 28},  {'0', 29},  {']', 30},  {'o', 31},  {'u', 32},
    {'[', 33},  {'i', 34},  {'p', 35},  {'l', 37},  {'j', 38},  {'\'', 39}, {'k', 40},  {';', 41},
    {'\\', 42}, {',', 43},  {'/', 44},  {'n', 45},  {'m', 46},  {'.', 47},  {'`', 50},
}};

// One non-printable key: its symbol, the program's key code, and the character it types. A
// character of 0 makes characters() answer empty, as the modifier rows do.
struct Special {
    unsigned keysym;
    std::uint16_t code;
    char32_t character; // 0: none
};

// Function keys type the characters of the private-use range that editors test for.
constexpr std::array<Special, 31> specials{{
    {XK_Return, KeyCode::Return, U'\r'},
    {XK_KP_Enter, KeyCode::KeypadEnter, U'\x03'},
    {XK_Tab, KeyCode::Tab, U'\t'},
    {XK_ISO_Left_Tab, KeyCode::Tab, U'\x19'},
    {XK_space, KeyCode::Space, U' '},
    {XK_BackSpace, KeyCode::Delete, U'\x7f'},
    {XK_Escape, KeyCode::Escape, U'\x1b'},
    {XK_Delete, KeyCode::ForwardDelete, U'\xf728'},
    {XK_KP_Delete, KeyCode::ForwardDelete, U'\xf728'},
    {XK_Left, KeyCode::LeftArrow, U'\xf702'},
    {XK_KP_Left, KeyCode::LeftArrow, U'\xf702'},
    {XK_Right, KeyCode::RightArrow, U'\xf703'},
    {XK_KP_Right, KeyCode::RightArrow, U'\xf703'},
    {XK_Down, KeyCode::DownArrow, U'\xf701'},
    {XK_KP_Down, KeyCode::DownArrow, U'\xf701'},
    {XK_Up, KeyCode::UpArrow, U'\xf700'},
    {XK_KP_Up, KeyCode::UpArrow, U'\xf700'},
    {XK_Home, KeyCode::Home, U'\xf729'},
    {XK_KP_Home, KeyCode::Home, U'\xf729'},
    {XK_End, KeyCode::End, U'\xf72b'},
    {XK_KP_End, KeyCode::End, U'\xf72b'},
    {XK_Page_Up, KeyCode::PageUp, U'\xf72c'},
    {XK_Page_Down, KeyCode::PageDown, U'\xf72d'},
    {XK_Shift_L, 56, 0},
    {XK_Shift_R, 60, 0},
    {XK_Control_L, 59, 0},
    {XK_Control_R, 62, 0},
    {XK_Alt_L, 58, 0},
    {XK_Alt_R, 61, 0},
    {XK_Super_L, 55, 0},
    {XK_Caps_Lock, 57, 0},
}};

// Keys not found here fall through to the printable table in keyCode and to GDK's conversion in
// characters.
const Special* special(unsigned keysym)
{
    for (const Special& s : specials)
        if (s.keysym == keysym)
            return &s;
    return nullptr;
}

// The buffer is zeroed and bigger than the longest UTF-8 sequence GDK writes. Only the count of
// bytes written is kept, so U'\t' gives one byte.
std::string utf8(char32_t c)
{
    char buffer[8] = {};
    int n = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
    return std::string(buffer, static_cast<size_t>(n));
}

// The modifier bit a modifier key itself sets.
unsigned stateBitOf(unsigned keysym)
{
    // Meta keys count as Alt here, and Super_R as Super, though the specials table has neither.
    // Their key code therefore falls through to keyCode's printable search and comes out 0xffff.
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R: return ShiftBit;
    case XK_Control_L:
    case XK_Control_R: return ControlBit;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return Mod1Bit;
    case XK_Super_L:
    case XK_Super_R: return Mod4Bit;
    case XK_Caps_Lock: return LockBit;
    default: return 0;
    }
}

} // namespace

// Mod2Bit (NumLock) has no flag, so it never reaches an event. For example, state 0x5 (Shift and
// Control) gives Shift and Command.
std::uint32_t modifierFlags(unsigned state)
{
    std::uint32_t flags = 0;
    if (state & ShiftBit)
        flags |= Event::Shift;
    if (state & LockBit)
        flags |= Event::CapsLock;
    if (state & ControlBit)
        flags |= Event::Command;
    if (state & Mod1Bit)
        flags |= Event::Option;
    if (state & Mod4Bit)
        flags |= Event::Control;
    return flags;
}

// The symbol is lowercased before conversion, so 'A' gives 'a' and then 0. '!' folds to '1' and
// gives 18. No fold target is itself a fold source, so at most one substitution happens.
std::uint16_t keyCode(unsigned keysym)
{
    if (const Special* s = special(keysym))
        return s->code;
    gunichar c = gdk_keyval_to_unicode(gdk_keyval_to_lower(keysym));
    // Shifted symbols of the number row and punctuation keys sit on the unshifted key.
    static constexpr std::pair<char, char> shifted[] = {
        {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'^', '6'}, {'&', '7'}, {'*', '8'},
        {'(', '9'}, {')', '0'}, {'_', '-'}, {'+', '='}, {'{', '['}, {'}', ']'}, {'|', '\\'}, {':', ';'},
        {'"', '\''}, {'<', ','}, {'>', '.'}, {'?', '/'}, {'~', '`'},
    };
    for (auto [from, to] : shifted)
        if (c == static_cast<gunichar>(from))
            c = static_cast<gunichar>(to);
    for (auto [ch, code] : printable)
        if (c == static_cast<gunichar>(ch))
            return code;
    return 0xffff;
}

// The first matching row wins, so Tab gives XK_Tab and not ISO_Left_Tab. Arrows and ForwardDelete
// give the main keys and not the keypad ones. Codes in neither table, such as 10 or 0xffff, give
// nothing.
std::optional<unsigned> keysymForKeyCode(std::uint16_t code)
{
    for (const Special& s : specials)
        if (s.code == code)
            return s.keysym;
    for (auto [ch, c] : printable)
        if (c == code)
            return gdk_unicode_to_keyval(static_cast<guint32>(ch));
    return std::nullopt;
}

// For printable keys the state is not used. The symbol already reflects the layout and shift, so
// keysym 'A' types "A".
std::string characters(unsigned keysym, unsigned state)
{
    if (const Special* s = special(keysym)) {
        if (!s->character)
            return {};
        // Shift+Tab types the same "\x19" as an ISO_Left_Tab symbol.
        if (keysym == XK_Tab && (state & ShiftBit))
            return "\x19";
        return utf8(s->character);
    }
    gunichar c = gdk_keyval_to_unicode(keysym);
    if (c == 0)
        return {};
    return utf8(c);
}

// Num_Lock has no state bit but still counts as a modifier key.
bool isModifierKey(unsigned keysym) { return stateBitOf(keysym) != 0 || keysym == XK_Num_Lock; }

Event keyEvent(bool press, unsigned keysym, unsigned state, bool isRepeat, const std::optional<std::string>& committed)
{
    if (isModifierKey(keysym)) {
        // The state of a modifier key's own event is the one before it; the flags
        // reported are the ones after it.
        unsigned bit = stateBitOf(keysym);
        // Caps Lock toggles its bit on the press and leaves it on the release. Other modifiers set
        // their bit on the press and clear it on the release. Shift_L pressed with state 0 gives
        // 1, which is Shift. For Num_Lock the bit is 0, so the state is left as it was.
        unsigned after = keysym == XK_Caps_Lock ? (press ? state ^ bit : state) : (press ? state | bit : state & ~bit);
        return Event::key(Event::Type::FlagsChanged, "", "", keyCode(keysym), modifierFlags(after));
    }
    std::string plain = characters(keysym, state);
    // The first text is the committed text when one is given. The second is always the key's own
    // characters.
    return Event::key(press ? Event::Type::KeyDown : Event::Type::KeyUp, committed.value_or(plain), plain,
                      keyCode(keysym), modifierFlags(state), isRepeat);
}

Event keyEvent(const ServerKey& key, const HeldKeys& held, const std::optional<std::string>& committed)
{
    const std::uint32_t physical = physicalKey(key.hardwareKey);
    // Only a press can be a repeat, and the server's own mark wins. Otherwise `held` must not yet
    // count this press, or every press would read as a repeat.
    const bool repeat = key.press && key.serverRepeat.value_or(held.isDown(physical));
    Event e = keyEvent(key.press, key.keysym, key.state, repeat, committed);
    e.setPhysicalKey(physical);
    return e;
}

} // namespace qw::platform::desktop::KeyMapping
