#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/KeyMapping.h"
#include "platform/views/HeldKeys.h"

namespace p = qw::platform;
namespace k = qw::platform::desktop::KeyMapping;

namespace {

// The server's key codes of a few keys (evdev), as an X server of today numbers them.
constexpr unsigned Key2 = 11, KeyA = 38, KeyE = 26, KeyKP1 = 87, Key1 = 10, KeyShift = 50;

k::ServerKey press(unsigned key, unsigned keysym, unsigned state = 0, std::optional<bool> repeat = false)
{
    return { true, key, keysym, state, repeat };
}
k::ServerKey release(unsigned key, unsigned keysym, unsigned state = 0) { return { false, key, keysym, state, std::nullopt }; }

// What the window got: "down"/"repeat"/"up" with characters, key code and physical key; "-"
// for nothing.
std::string seen(const std::optional<p::Event>& e)
{
    if (!e)
        return "-";
    std::string kind = e->type() == p::Event::Type::KeyUp ? "up" : e->type() == p::Event::Type::FlagsChanged ? "flags" : e->isARepeat() ? "repeat" : "down";
    return kind + " " + e->characters() + " " + std::to_string(e->keyCode()) + " #" + std::to_string(e->physicalKey() & 0xffff);
}

// The server's key events as a window's record of held keys takes them. One physical key is
// one key from its press to its release, whatever the layout or Shift made of it between; a
// repeat or a release acts only where its press acted, with the server's repeat mark or
// without it.
TEST(ServerKeys, AKeyIsThePhysicalKeyAndItsRepeatsActOnlyWhereItsPressActed)
{
    struct Case {
        const char* what;
        std::vector<k::ServerKey> keys;
        std::vector<std::string> seen;
        // Before the first key: the keyboard came with these keys down.
        std::vector<unsigned> downWhenArrived = {};
        // After the first key: the keyboard left (a dialog of ours or another program took it).
        bool keyboardLeftAfterFirst = false;
        // After the first key: the keyboard came again with these keys down.
        std::optional<std::vector<unsigned>> cameAfterFirst = std::nullopt;
    };
    const Case cases[] = {
        { "a French 2: Shift+2, Shift let go first, the release is the 2 pressed",
            { press(KeyShift, XK_Shift_L), press(Key2, XK_2, k::ShiftBit), release(KeyShift, XK_Shift_L, k::ShiftBit), release(Key2, XK_eacute) },
            { "flags  56 #50", "down 2 19 #11", "flags  56 #50", "up 2 19 #11" } },
        { "é pressed on a French layout, the layout US at its release",
            { press(Key2, XK_eacute), release(Key2, XK_2) },
            { "down é 65535 #11", "up é 65535 #11" } },
        { "a held here: the server's repeats, then the release",
            { press(KeyA, XK_a), press(KeyA, XK_a, 0, true), press(KeyA, XK_a, 0, true), release(KeyA, XK_a) },
            { "down a 0 #38", "repeat a 0 #38", "repeat a 0 #38", "up a 0 #38" } },
        { "a held when the window got the keyboard, the server marking its repeats",
            { press(KeyA, XK_a, 0, true), press(KeyA, XK_a, 0, true), release(KeyA, XK_a) },
            { "-", "-", "-" }, { KeyA } },
        { "a held when the window got the keyboard, the server saying nothing of repeats",
            { press(KeyA, XK_a, 0, std::nullopt), press(KeyA, XK_a, 0, std::nullopt), release(KeyA, XK_a),
                press(KeyA, XK_a, 0, std::nullopt), release(KeyA, XK_a) },
            { "-", "-", "-", "down a 0 #38", "up a 0 #38" }, { KeyA } },
        { "a held when the window got the keyboard, then pressed anew as the server says",
            { press(KeyA, XK_a, 0, false), release(KeyA, XK_a) },
            { "down a 0 #38", "up a 0 #38" }, { KeyA } },
        { "e held here, then the keyboard left",
            { press(KeyE, XK_e), press(KeyE, XK_e, 0, true), release(KeyE, XK_e) },
            { "down e 14 #26", "-", "-" }, {}, true },
        { "a down when the keyboard came, let go where its release did not come, then pressed without the server's word",
            { press(KeyE, XK_e, 0, std::nullopt), press(KeyA, XK_a, 0, std::nullopt), release(KeyA, XK_a) },
            { "down e 14 #26", "down a 0 #38", "up a 0 #38" }, { KeyA }, false, std::vector<unsigned> { KeyE } },
        { "without the server's word, a press of a key down here is its repeat",
            { press(KeyA, XK_a, 0, std::nullopt), press(KeyA, XK_a, 0, std::nullopt), release(KeyA, XK_a) },
            { "down a 0 #38", "repeat a 0 #38", "up a 0 #38" } },
        { "the keypad's 1 and the row's 1 held together are two keys",
            { press(KeyKP1, XK_KP_1), press(Key1, XK_1), release(KeyKP1, XK_KP_End), release(Key1, XK_1) },
            { "down 1 18 #87", "down 1 18 #10", "up 1 18 #87", "up 1 18 #10" } },
        { "a modifier's release goes on wherever it was pressed",
            { release(KeyShift, XK_Shift_L, k::ShiftBit) },
            { "flags  56 #50" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p::HeldKeys held;
        std::vector<std::uint32_t> down;
        for (unsigned key : c.downWhenArrived)
            down.push_back(k::physicalKey(key));
        held.keyboardCame(down);
        std::vector<std::string> got;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            got.push_back(seen(held.take(k::keyEvent(c.keys[i], held))));
            if (i == 0 && c.keyboardLeftAfterFirst)
                held.keyboardLeft();
            if (i == 0 && c.cameAfterFirst) {
                std::vector<std::uint32_t> downNow;
                for (unsigned key : *c.cameAfterFirst)
                    downNow.push_back(k::physicalKey(key));
                held.keyboardCame(downNow);
            }
        }
        EXPECT_EQ(got, c.seen);
    }
}

} // namespace
