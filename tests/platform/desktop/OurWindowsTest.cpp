#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "platform/desktop/OurWindows.h"

namespace d = qw::platform::desktop;
using Place = d::OurWindows::Place;

// Where a focus window stands, on a made-up tree: our overlay (0x600006) with a child GDK
// gave the keyboard to, another program's window framed by the window manager (whose ids
// share the base 0x400000 with its check window), a window that went meanwhile.
TEST(OurWindows, AFocusWindowIsOursAnotherProgramsNoProgramsOrGone)
{
    constexpr unsigned long root = 0x1e1, overlay = 0x600006, child = 0x600010, frame = 0x400020, editor = 0xa00002,
                            wmCheck = 0x400001, gone = 0xb00001;
    const std::map<unsigned long, unsigned long> parents { { overlay, root }, { child, overlay }, { frame, root }, { editor, frame } };
    const d::OurWindows::ParentOf parentOf = [&](unsigned long w) -> std::optional<unsigned long> {
        const auto it = parents.find(w);
        return it == parents.end() ? std::nullopt : std::optional(it->second);
    };
    d::OurWindows ours;
    ours.add(overlay);
    const d::OurWindows::Desktop desktop { root, wmCheck, 0x1fffff };
    struct Case {
        const char* what;
        unsigned long focus;
        Place place;
        unsigned long window;
    };
    const Case cases[] = {
        { "none", 0, Place::NoProgram, 0 },
        { "pointer root", 1, Place::NoProgram, 0 },
        { "the root", root, Place::NoProgram, 0 },
        { "our overlay", overlay, Place::Ours, overlay },
        { "a child of our overlay", child, Place::Ours, overlay },
        { "the window manager's frame", frame, Place::NoProgram, 0 },
        { "the editor", editor, Place::Program, editor },
        { "a window gone", gone, Place::Gone, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const d::OurWindows::Found found = ours.place(c.focus, desktop, parentOf);
        EXPECT_EQ(found.place, c.place);
        EXPECT_EQ(found.window, c.window);
    }
    // Without a window manager its frame is just another window on the way up.
    EXPECT_EQ(ours.place(frame, { root, std::nullopt, 0x1fffff }, parentOf).place, Place::Program);
    ours.remove(overlay);
    EXPECT_EQ(ours.place(child, desktop, parentOf).place, Place::Program) << "a window no longer ours is another program's";
}
