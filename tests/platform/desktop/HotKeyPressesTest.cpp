#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/HotKeyPresses.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace d = qw::platform::desktop;

namespace {

constexpr int Opcode = 131;
constexpr unsigned long Root = 0x1e1;
constexpr unsigned long Overlay = 0x600006;
constexpr unsigned Super = Mod4Mask;
constexpr unsigned Escape = 9, H = 43;

// One event as the server reports it to the grabber: a raw key event of XInput 2, or a core
// key event on a window.
struct Made {
    XIRawEvent raw {};
    XEvent event {};

    static Made rawKey(bool press, unsigned key, unsigned long time)
    {
        Made m;
        m.raw.evtype = press ? XI_RawKeyPress : XI_RawKeyRelease;
        m.raw.detail = static_cast<int>(key);
        m.raw.time = time;
        m.event.xcookie.type = GenericEvent;
        m.event.xcookie.extension = Opcode;
        m.event.xcookie.evtype = m.raw.evtype;
        return m;
    }
    static Made coreKey(bool press, unsigned key, unsigned state, unsigned long time, unsigned long window = Root)
    {
        Made m;
        m.event.xkey.type = press ? KeyPress : KeyRelease;
        m.event.xkey.window = window;
        m.event.xkey.keycode = key;
        m.event.xkey.state = state;
        m.event.xkey.time = time;
        return m;
    }
};

struct Step {
    const char* what;
    Made made;
    bool usedUp;
    bool pressed;
    bool started;
    std::optional<std::pair<unsigned, bool>> held;
};

// An event and what it should say: nothing unless told.
Step step(const char* what, Made made, bool usedUp = false, bool pressed = false, bool started = false,
    std::optional<std::pair<unsigned, bool>> held = std::nullopt)
{
    return { what, made, usedUp, pressed, started, held };
}

void play(d::HotKeyPresses& presses, std::vector<Step> steps)
{
    for (Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.made.event.type == GenericEvent)
            step.made.event.xcookie.data = &step.made.raw;
        const d::HotKeyPresses::Reading reading = presses.read(step.made.event);
        EXPECT_EQ(reading.usedUp, step.usedUp);
        EXPECT_EQ(reading.pressed.has_value(), step.pressed);
        if (reading.pressed) {
            EXPECT_EQ(reading.pressed->keyCode, 53);
        }
        EXPECT_EQ(reading.started, step.started);
        EXPECT_EQ(reading.held, step.held);
    }
}

d::HotKeyPresses superEscape(int opcode = Opcode)
{
    d::HotKeyPresses presses(Root, opcode, ShiftMask | ControlMask | Mod1Mask | Super);
    presses.add({ 53, 1u << 20, Escape, Super });
    return presses;
}

} // namespace

// A press of the hot key acts once and holds its key until the release, wherever the release
// goes: the repeats that follow (with Super or, once Super is let go, without it) and a
// release on the root are used up; a release that went to a window of ours is read from the
// raw events. Caps Lock changes nothing; other keys and other windows' events are not ours.
TEST(HotKeyPresses, APressActsOnceAndHoldsItsKeyUntilItsRelease)
{
    d::HotKeyPresses presses = superEscape();
    using M = Made;
    play(presses, {
        step("Escape's raw press", M::rawKey(true, Escape, 1000)),
        step("Super+Escape", M::coreKey(true, Escape, Super, 1000), true, true, true, std::pair { Escape, true }),
        step("h pressed meanwhile, to the overlay", M::coreKey(true, H, 0, 1010, Overlay)),
        step("a repeat with Super", M::coreKey(true, Escape, Super, 1500), true, false, true),
        step("a repeat once Super is let go", M::coreKey(true, Escape, 0, 1530), true),
        step("the release on the root", M::coreKey(false, Escape, 0, 1600), true, false, false, std::pair { Escape, false }),
        step("its raw release, after", M::rawKey(false, Escape, 1600)),
        step("Super+Escape with Caps Lock", M::coreKey(true, Escape, Super | LockMask, 2000), true, true, true, std::pair { Escape, true }),
        step("its release, read from the raw events", M::rawKey(false, Escape, 2100), false, false, false, std::pair { Escape, false }),
        step("the release's core event, to the overlay", M::coreKey(false, Escape, 0, 2100, Overlay)),
        step("Escape alone on the root", M::coreKey(true, Escape, 0, 2200)),
        step("Ctrl+Escape", M::coreKey(true, Escape, ControlMask, 2300)),
        step("Super+h", M::coreKey(true, H, Super, 2400)),
    });
}

// Escape held before Super goes down: its repeat carrying Super starts the grab (the keyboard
// waits for the grabber's word) but is no press; its key is held all the same until its
// release. The next press acts. Without raw events every press acts.
TEST(HotKeyPresses, ARepeatOfAKeyHeldBeforeTheModifiersIsNoPress)
{
    d::HotKeyPresses presses = superEscape();
    using M = Made;
    play(presses, {
        step("Escape's raw press", M::rawKey(true, Escape, 1000)),
        step("its repeat once Super is down", M::coreKey(true, Escape, Super, 1660), true, false, true, std::pair { Escape, true }),
        step("its raw release", M::rawKey(false, Escape, 1800), false, false, false, std::pair { Escape, false }),
        step("the next raw press", M::rawKey(true, Escape, 2000)),
        step("the next press", M::coreKey(true, Escape, Super, 2000), true, true, true, std::pair { Escape, true }),
    });

    d::HotKeyPresses withoutRaw = superEscape(-1);
    play(withoutRaw, {
        step("a raw press of an extension not read", M::rawKey(true, Escape, 1000)),
        step("Super+Escape", M::coreKey(true, Escape, Super, 1660), true, true, true, std::pair { Escape, true }),
    });
}
