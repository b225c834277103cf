#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/desktop/KeyboardHold.h"

namespace d = qw::platform::desktop;
using Hold = d::KeyboardHold;
using Focus = Hold::Focus;
using Step = Hold::Step;
using namespace std::chrono_literals;

namespace {

// One thing that happens to the hold at a time (ms), and the step expected right after it.
struct Happening {
    const char* what;
    long at;
    enum { Press, Hiding, WordOurs, WordNothing, Look } kind;
    std::optional<Focus> focus;
    std::optional<Step> step;
    std::uint64_t press = 1;
};

using Kind = decltype(Happening::kind);

Happening h(const char* what, long at, Kind kind, std::optional<Focus> focus = std::nullopt, std::optional<Step> step = std::nullopt,
            std::uint64_t press = 1)
{
    return { what, at, kind, focus, step, press };
}

void play(const char* name, std::vector<Happening> happenings)
{
    SCOPED_TRACE(name);
    Hold hold;
    for (const Happening& e : happenings) {
        SCOPED_TRACE(e.what);
        const Hold::Time now(e.at);
        switch (e.kind) {
        case Happening::Press: hold.pressed(now, e.press); break;
        case Happening::Hiding: hold.hiding(now); break;
        case Happening::WordOurs: hold.word(e.press, true); break;
        case Happening::WordNothing: hold.word(e.press, false); break;
        case Happening::Look: break;
        }
        if (!e.step)
            continue;
        EXPECT_TRUE(hold.holding());
        EXPECT_EQ(hold.asksTheFocus(), e.focus.has_value());
        EXPECT_EQ(hold.step(now, e.focus), *e.step);
        EXPECT_EQ(hold.holding(), *e.step == Step::Keep);
    }
}

} // namespace

// A press keeps the keys until the program's word, and then for as long as the word says, but
// never past half a second from the press: a main thread that never answers, or answers late,
// keeps nobody's keyboard longer.
TEST(KeyboardHold, APressKeepsTheKeysUntilTheWordAndNeverPastTheBound)
{
    using H = Happening;
    play("the word: nothing waits", {
        h("press", 0, H::Press, std::nullopt, Step::Keep),
        h("no word yet", 100, H::Look, std::nullopt, Step::Keep),
        h("nothing awaited", 120, H::WordNothing, std::nullopt, Step::LetGo),
    });
    play("the word: our window waits", {
        h("press", 0, H::Press),
        h("ours awaited", 40, H::WordOurs, Focus::Program, Step::Keep),
        h("the window manager between", 60, H::Look, Focus::Nowhere, Step::Keep),
        h("the focus in ours", 80, H::Look, Focus::Ours, Step::Arrived),
    });
    play("no word ever", {
        h("press", 0, H::Press),
        h("just before the bound", 499, H::Look, std::nullopt, Step::Keep),
        h("the bound", 500, H::Look, std::nullopt, Step::LetGo),
    });
    play("the focus never comes", {
        h("press", 0, H::Press),
        h("ours awaited late", 450, H::WordOurs, Focus::Program, Step::Keep),
        h("the bound", 500, H::Look, Focus::Program, Step::LetGo),
    });
    play("the focus comes at the bound", {
        h("press", 0, H::Press),
        h("ours awaited", 10, H::WordOurs, Focus::Nowhere, Step::Keep),
        h("the bound, ours has it", 500, H::Look, Focus::Ours, Step::Arrived),
    });
    play("a word about an earlier press", {
        h("press 2", 0, H::Press, std::nullopt, std::nullopt, 2),
        h("the word on press 1", 10, H::WordNothing, std::nullopt, Step::Keep, 1),
        h("the word on press 2", 20, H::WordNothing, std::nullopt, Step::LetGo, 2),
    });
}

// A hiding keeps the keys for another program's window: the window manager's own windows
// and no window are not one, and the window going away leaves them nowhere at the bound. A
// hiding the press began outlasts the press's word.
TEST(KeyboardHold, AHidingKeepsTheKeysForAnotherProgramsWindow)
{
    using H = Happening;
    play("a hiding alone", {
        h("hiding", 0, H::Hiding, Focus::Ours, Step::Keep),
        h("the window manager's", 150, H::Look, Focus::Nowhere, Step::Keep),
        h("another program's", 210, H::Look, Focus::Program, Step::LetGo),
    });
    play("a hiding that the press began", {
        h("press", 0, H::Press),
        h("the press hides", 5, H::Hiding, Focus::Ours, Step::Keep),
        h("its word: nothing awaited", 6, H::WordNothing, Focus::Ours, Step::Keep),
        h("given back", 8, H::Look, Focus::Program, Step::LetGo),
    });
    play("nobody takes the keyboard", {
        h("hiding", 0, H::Hiding),
        h("the bound", 500, H::Look, Focus::Nowhere, Step::LetGo),
    });
    Hold hold;
    EXPECT_TRUE(hold.hiding(Hold::Time(0))) << "nothing held: a grab is to be made";
    EXPECT_FALSE(hold.hiding(Hold::Time(1))) << "held already";
}

// The thread sleeps until the next step is due: the bound while the word is awaited, a look's
// interval while the focus is, at once once there is nothing to wait for; never while nothing
// is held.
TEST(KeyboardHold, TheNextStepIsDueWhenSomethingCanChange)
{
    Hold hold;
    EXPECT_EQ(hold.due(0ms), std::nullopt);
    hold.pressed(100ms, 1);
    EXPECT_EQ(hold.due(100ms), 600ms);
    hold.word(1, true);
    EXPECT_EQ(hold.due(200ms), 200ms) << "the focus is asked at once";
    EXPECT_EQ(hold.step(200ms, Focus::Program), Step::Keep);
    EXPECT_EQ(hold.due(201ms), 205ms) << "then a look's interval after the last look";
    EXPECT_EQ(hold.due(205ms), 205ms);
    EXPECT_EQ(hold.step(597ms, Focus::Program), Step::Keep);
    EXPECT_EQ(hold.due(598ms), 600ms) << "never past the bound";
    hold.pressed(1000ms, 2);
    hold.word(2, false);
    EXPECT_EQ(hold.due(1001ms), 1001ms);
}
