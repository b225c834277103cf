#include <gtest/gtest.h>

#include <optional>

#include "platform/desktop/XInputKeyRepeats.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace d = qw::platform::desktop;

namespace {

constexpr int Opcode = 131;

// An XInput 2 key event as Xlib hands it on once its data is read.
struct Cookie {
    XIDeviceEvent data {};
    XEvent event {};
    Cookie(int evtype, unsigned key, unsigned time, bool repeat, int extension = Opcode)
    {
        data.evtype = evtype;
        data.detail = static_cast<int>(key);
        data.time = time;
        data.flags = repeat ? XIKeyRepeat : 0;
        event.xcookie.type = GenericEvent;
        event.xcookie.extension = extension;
        event.xcookie.evtype = evtype;
        event.xcookie.data = &data;
    }
};

// The server's repeat mark is read off each XInput 2 key press, and a key event is asked
// about by its key and time: the newest press of the key at that time answers; releases,
// other extensions' events and events without their data say nothing; the oldest of more
// than 64 presses is forgotten.
TEST(XInputKeyRepeats, APressIsAskedAboutByItsKeyAndTime)
{
    d::XInputKeyRepeats repeats(Opcode);
    const auto arrive = [&](const Cookie& c) { repeats.xEventArrived(&c.event); };
    arrive(Cookie(XI_KeyPress, 38, 1000, false));
    arrive(Cookie(XI_KeyPress, 38, 1030, true));
    arrive(Cookie(XI_KeyPress, 26, 1030, false));
    arrive(Cookie(XI_KeyRelease, 40, 1040, false));
    arrive(Cookie(XI_KeyPress, 41, 1050, true, Opcode + 1));
    Cookie noData(XI_KeyPress, 42, 1060, true);
    noData.event.xcookie.data = nullptr;
    arrive(noData);

    struct Case {
        const char* what;
        unsigned key, time;
        std::optional<bool> repeat;
    };
    const Case cases[] = {
        { "a's press", 38, 1000, false },
        { "a's repeat", 38, 1030, true },
        { "e pressed at the time of a's repeat", 26, 1030, false },
        { "a at a time it was not pressed", 38, 1010, std::nullopt },
        { "a release", 40, 1040, std::nullopt },
        { "another extension's event", 41, 1050, std::nullopt },
        { "an event without its data", 42, 1060, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(repeats.isRepeat(c.key, c.time), c.repeat);
    }

    // A press repeated at one time: the newest mark answers.
    arrive(Cookie(XI_KeyPress, 38, 1000, true));
    EXPECT_EQ(repeats.isRepeat(38, 1000), true);
    for (unsigned i = 0; i < 64; ++i)
        arrive(Cookie(XI_KeyPress, 50, 2000 + i, false));
    EXPECT_EQ(repeats.isRepeat(38, 1000), std::nullopt) << "more than 64 presses later";
    EXPECT_EQ(repeats.isRepeat(50, 2000), false);
}

// Without XInput on the display nothing is read.
TEST(XInputKeyRepeats, WithoutTheExtensionNothingIsRead)
{
    d::XInputKeyRepeats repeats(-1);
    Cookie c(XI_KeyPress, 38, 1000, true, -1);
    repeats.xEventArrived(&c.event);
    EXPECT_EQ(repeats.isRepeat(38, 1000), std::nullopt);
}

} // namespace
