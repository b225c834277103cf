/*
 * Tests the conversion of X key symbols and modifier state into the platform's Event: which key
 * code and characters each key gives, how X modifier bits become the event's modifier flags, how
 * modifier keys and input-method text are handled, and the reverse lookup from key code to key
 * symbol used when grabbing a key.
 */
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "platform/controls/TextEditing.h"
#include "platform/desktop/KeyMapping.h"

namespace p = qw::platform;
namespace k = qw::platform::desktop::KeyMapping;

namespace {

TEST(KeyMapping, KeysBecomeOurKeyCodesAndCharacters)
{
    struct Case {
        unsigned keysym;
        unsigned state;
        std::uint16_t code;
        const char* characters;
    };
    // Key codes come from the key's position, not its case: a and A both give 0, z and Z both 6; a
    // symbol with no entry, like XK_eacute, gets 0xffff while its characters still come through.
    const Case cases[] = {
        {XK_a, 0, 0, "a"},
        {XK_A, k::ShiftBit, 0, "A"},
        {XK_z, 0, 6, "z"},
        {XK_Z, k::ShiftBit, 6, "Z"},
        {XK_q, 0, 12, "q"},
        {XK_exclam, k::ShiftBit, 18, "!"},
        {XK_comma, 0, 43, ","},
        {XK_Return, 0, p::KeyCode::Return, "\r"},
        {XK_KP_Enter, 0, p::KeyCode::KeypadEnter, "\x03"},
        {XK_Tab, 0, p::KeyCode::Tab, "\t"},
        {XK_Tab, k::ShiftBit, p::KeyCode::Tab, "\x19"},
        {XK_ISO_Left_Tab, k::ShiftBit, p::KeyCode::Tab, "\x19"},
        {XK_space, 0, p::KeyCode::Space, " "},
        {XK_BackSpace, 0, p::KeyCode::Delete, "\x7f"},
        {XK_Escape, 0, p::KeyCode::Escape, "\x1b"},
        {XK_Delete, 0, p::KeyCode::ForwardDelete, "\xef\x9c\xa8"},
        {XK_Left, 0, p::KeyCode::LeftArrow, "\xef\x9c\x82"},
        {XK_Up, 0, p::KeyCode::UpArrow, "\xef\x9c\x80"},
        {XK_Home, 0, p::KeyCode::Home, "\xef\x9c\xa9"},
        {XK_eacute, 0, 0xffff, "\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        p::Event e = k::keyEvent(true, c.keysym, c.state);
        EXPECT_EQ(e.type(), p::Event::Type::KeyDown);
        EXPECT_EQ(e.keyCode(), c.code);
        EXPECT_EQ(e.characters(), c.characters);
        // For every case here the characters ignoring modifiers match the characters, so a shifted
        // symbol carries its own case.
        EXPECT_EQ(e.charactersIgnoringModifiers(), c.characters);
    }
}

TEST(KeyMapping, CtrlStandsForCommandAltForOptionSuperForControlAndNumLockIsNeverReported)
{
    struct Case {
        unsigned state;
        std::uint32_t flags;
    };
    // Control becomes Command, Mod1 Option, Mod4 Control and Lock CapsLock; Mod2 gives no flag,
    // alone or combined.
    const Case cases[] = {
        {0, 0},
        {k::ControlBit, p::Event::Command},
        {k::ControlBit | k::ShiftBit, p::Event::Command | p::Event::Shift},
        {k::Mod1Bit, p::Event::Option},
        {k::LockBit, p::Event::CapsLock},
        {k::Mod2Bit, 0},
        {k::Mod2Bit | k::ControlBit, p::Event::Command},
        {k::Mod4Bit, p::Event::Control},
        {k::Mod4Bit | k::ShiftBit, p::Event::Control | p::Event::Shift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(k::modifierFlags(c.state), c.flags);
    }
    // Ctrl+C as the editing shortcuts see it: Command with "c".
    p::Event copy = k::keyEvent(true, XK_c, k::ControlBit | k::Mod2Bit);
    EXPECT_EQ(copy.modifierFlags() & p::Event::DeviceIndependentMask, p::Event::Command);
    EXPECT_EQ(copy.charactersIgnoringModifiers(), "c");
    p::Event redo = k::keyEvent(true, XK_Z, k::ControlBit | k::ShiftBit);
    EXPECT_EQ(redo.modifierFlags(), p::Event::Command | p::Event::Shift);
    // The shifted symbol Z keeps its case here too.
    EXPECT_EQ(redo.charactersIgnoringModifiers(), "Z");
}

TEST(KeyMapping, ModifierKeysChangeFlagsAndInputMethodTextReplacesTheCharacters)
{
    p::Event down = k::keyEvent(true, XK_Shift_L, 0);
    EXPECT_EQ(down.type(), p::Event::Type::FlagsChanged);
    // The flags show the state after the change: pressing Shift from state 0 sets Shift, and
    // releasing it with Shift set clears all flags.
    EXPECT_EQ(down.modifierFlags(), p::Event::Shift);
    p::Event up = k::keyEvent(false, XK_Shift_L, k::ShiftBit);
    EXPECT_EQ(up.type(), p::Event::Type::FlagsChanged);
    EXPECT_EQ(up.modifierFlags(), 0u);

    // The input method's text replaces the characters only; the key code and the unmodified
    // characters still come from XK_e.
    p::Event composed = k::keyEvent(true, XK_e, 0, false, std::string("\xc3\xa9"));
    EXPECT_EQ(composed.characters(), "\xc3\xa9");
    EXPECT_EQ(composed.charactersIgnoringModifiers(), "e");
    EXPECT_EQ(composed.keyCode(), 14);

    p::Event released = k::keyEvent(false, XK_a, 0);
    EXPECT_EQ(released.type(), p::Event::Type::KeyUp);
    // The fourth argument marks the event as a repeat.
    EXPECT_TRUE(k::keyEvent(true, XK_a, 0, true).isARepeat());
}

TEST(KeyMapping, KeyCodesMapBackToKeySymbolsForGrabbing)
{
    EXPECT_EQ(k::keysymForKeyCode(p::KeyCode::Escape), XK_Escape);
    EXPECT_EQ(k::keysymForKeyCode(p::KeyCode::Return), XK_Return);
    EXPECT_EQ(k::keysymForKeyCode(12), XK_q);
    // A key code with no key symbol gives no value.
    EXPECT_EQ(k::keysymForKeyCode(1000), std::nullopt);
}

} // namespace
