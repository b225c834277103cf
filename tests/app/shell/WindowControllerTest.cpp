#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/activity/SimpleTimer.h"
#include "app/day/Task.h"
#include "app/shell/CommandKeys.h"
#include "app/shell/QuinWindow.h"
#include "app/shell/QuitConfirmation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/HotKeyCenter.h"
#include "platform/views/Event.h"
#include "platform/views/Screen.h"

using namespace qw::testing;
using qw::app::Globals;
using qw::platform::Application;
using qw::platform::Event;

namespace {

class WindowControllerTest : public ShellFixture {
protected:
    // The shell gone, the settings object read again from the defaults and a fresh
    // application: the next launch() starts as the program does.
    void closeDown()
    {
        controller_.reset();
        menu_bar_.reset();
        Globals::reset();
        Globals::set_op(qw::app::Op::restore(&defaults_));
        Application::resetShared();
    }
};

void pressSuperEscape()
{
    qw::platform::HotKeyCenter::shared().hotKeyPressed(qw::platform::KeyCode::Escape, Event::Command);
}

void post(const char* name)
{
    qw::platform::Workspace::shared().notificationCenter().post(name, Value());
}

} // namespace

TEST_F(WindowControllerTest, TheLaunchShowsTheOverlayOverThePrimaryScreenAndFadesItIn)
{
    launch();
    auto window = controller_->window();
    EXPECT_EQ(window->frame(), (qw::platform::Rect { 0, 0, 1920, 1080 }));
    EXPECT_EQ(window->level(), qw::platform::WindowLevel::Floating);
    EXPECT_FALSE(window->isOpaque());
    EXPECT_EQ(window->backgroundColor(), qw::platform::Colour::device(1, 1, 1, 0.9));
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(controller_->activated());
    EXPECT_EQ(alpha(), 0.0);
    loop_.advance(75ms);
    EXPECT_GT(alpha(), 0.3);
    EXPECT_LT(alpha(), 0.7);
    // The 0.15 s curve ends at the first step after it, at 60 steps a second.
    loop_.advance(92ms);
    EXPECT_EQ(alpha(), 1.0);
    EXPECT_EQ(toggleTitle(), "Hide Quindleway");
    EXPECT_EQ(menu_bar_->toggleItem()->action(), "hide");
    EXPECT_FALSE(pendingShown());
    // The singletons of the launch.
    EXPECT_EQ(Globals::window_controller(), controller_);
    EXPECT_EQ(Globals::the_panel(), controller_->panelViewController());
    EXPECT_TRUE(Globals::float_controller());
    EXPECT_TRUE(Globals::work_sesh());
    EXPECT_EQ(Globals::activity(), activity_);
    EXPECT_EQ(controller_->panel_left(), 660);
    EXPECT_EQ(window->contentView(), controller_->contentView());
}

TEST_F(WindowControllerTest, HidingFadesOutAndHidesTheApplication200msLaterAndTheHotKeyToggles)
{
    launch();
    loop_.advance(1s);
    pressSuperEscape();
    EXPECT_FALSE(controller_->activated());
    EXPECT_EQ(controller_->lastDeactivated(), clock_->elapsed_seconds());
    EXPECT_EQ(toggleTitle(), "Hide Quindleway") << "the entry changes when the hiding is done";
    // The keyboard leaves with the hiding's start, while the overlay fades.
    EXPECT_FALSE(Application::shared().isActive());
    EXPECT_FALSE(Application::shared().takesKeys());
    loop_.advance(199ms);
    EXPECT_FALSE(Application::shared().isHidden());
    EXPECT_GT(alpha(), 0.0);
    loop_.advance(1ms);
    EXPECT_TRUE(Application::shared().isHidden());
    loop_.advance(17ms);
    EXPECT_EQ(alpha(), 0.0);
    EXPECT_EQ(toggleTitle(), "Show Quindleway");
    EXPECT_EQ(menu_bar_->toggleItem()->action(), "show");
    EXPECT_FALSE(controller_->deactivateQuin()) << "hiding a hidden overlay does nothing";

    pressSuperEscape();
    EXPECT_TRUE(controller_->activated());
    EXPECT_FALSE(Application::shared().isHidden());
    EXPECT_TRUE(Application::shared().takesKeys());
    EXPECT_EQ(toggleTitle(), "Hide Quindleway");
    loop_.advance(167ms);
    EXPECT_EQ(alpha(), 1.0);
}

TEST_F(WindowControllerTest, AShowingInsideThe200msCancelsThePendingHide)
{
    launch();
    loop_.advance(1s);
    controller_->deactivateQuin();
    loop_.advance(100ms);
    controller_->activateQuin();
    loop_.advance(1s);
    EXPECT_TRUE(controller_->activated());
    EXPECT_FALSE(Application::shared().isHidden());
    EXPECT_EQ(toggleTitle(), "Hide Quindleway");
    EXPECT_EQ(alpha(), 1.0);
}

TEST_F(WindowControllerTest, SleepWakeShowTheOverlayResignIsTheDelegatesAndTheMenuShowsAndHides)
{
    launch();
    controller_->deactivateQuin();
    loop_.advance(1s);
    post(qw::platform::Workspace::WillSleepNotification);
    EXPECT_TRUE(controller_->activated());
    controller_->deactivateQuin();
    post(qw::platform::Workspace::DidWakeNotification);
    EXPECT_TRUE(controller_->activated());
    EXPECT_FALSE(controller_->shouldPreventFutureSwitch()) << "waking is no automatic showing";

    EXPECT_TRUE(menu_bar_->toggleItem()->perform());
    EXPECT_FALSE(controller_->activated());
    loop_.advance(200ms);
    EXPECT_TRUE(menu_bar_->toggleItem()->perform());
    EXPECT_TRUE(controller_->activated());
}

TEST_F(WindowControllerTest, AScreenChangeResizesTheWindowAndAFullScreenSpacePausesShowing)
{
    launch();
    qw::platform::Screen::setScreens({ { { 0, 0, 1024, 768 }, { 0, 0, 1024, 740 } } });
    controller_->displayChanged();
    EXPECT_EQ(controller_->window()->frame(), (qw::platform::Rect { 0, 0, 1024, 768 }));
    EXPECT_EQ(controller_->panel_left(), 212);
    qw::platform::Screen::setScreens({});

    bool fullScreen = true;
    qw::platform::Workspace::shared().setFullScreenQuery([&] { return fullScreen; });
    post(qw::platform::Workspace::ActiveSpaceDidChangeNotification);
    EXPECT_TRUE(controller_->isFullScreen());
    EXPECT_LE(op().dontShowUntil(), now());
    fullScreen = false;
    post(qw::platform::Workspace::ActiveSpaceDidChangeNotification);
    EXPECT_FALSE(controller_->isFullScreen());
    EXPECT_DOUBLE_EQ(op().dontShowUntil(), now() + 90);
}

// A letter or a digit typed as such, Shift or Caps Lock giving its capital, starts a note; a
// chord of Ctrl (Command), Alt (Option) or Super (Control) with it is a shortcut, never text,
// and goes to the screen's own key handling only.
TEST_F(WindowControllerTest, ATypedLetterOrDigitOnTheHomeScreenStartsANote)
{
    struct Case {
        const char* screen;
        std::string characters;
        std::uint32_t flags;
        bool guarded;
        bool startsNote;
    };
    const Case cases[] = {
        { "home", "a", 0, false, true },
        { "home", "7", 0, false, true },
        { "home", "é", 0, false, true },
        { "home", "A", Event::Shift, false, true },
        { "home", "A", Event::CapsLock, false, true },
        { "home", "", 0, false, false }, // a dead key or a keysym without a character
        { "home", ",", 0, false, false },
        { "home", "\r", 0, false, false },
        { "home", "a b", 0, false, false },
        { "home", "a", Event::Command, false, false },
        { "home", "c", Event::Command, false, false },
        { "home", "Z", Event::Command | Event::Shift, false, false },
        { "home", "a", Event::Option, false, false },
        { "home", "a", Event::Control, false, false },
        { "home", "7", Event::Option, false, false },
        { "home", "a", 0, true, false },
        { "plan", "a", 0, false, false },
    };
    launch();
    Value home = screens_.make("home", { "onKeyUp:" });
    Value future = screens_.make("future", { "insertText:", "onKeyUp:" });
    Value plan = screens_.make("plan", { "onKeyUp:" });
    panel().addScreen("home", home);
    panel().addScreen("future", future);
    panel().addScreen("plan", plan);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " \"" + c.characters + "\" flags " + std::to_string(c.flags));
        panel().switchPanelView(c.screen);
        loop_.advance(4s);
        if (c.guarded)
            controller_->activateQuin(true);
        screens_.log.clear();
        controller_->window()->keyUp(Event::key(Event::Type::KeyUp, c.characters, c.characters, 0, c.flags));
        if (c.startsNote) {
            EXPECT_EQ(panel().activeViewName(), "future");
            ASSERT_EQ(screens_.log.size(), 2u);
            EXPECT_EQ(screens_.log[0], "future:insertText:(\"" + c.characters + "\")");
            EXPECT_EQ(screens_.log[1].rfind("future:onKeyUp:", 0), 0u);
        } else {
            EXPECT_EQ(panel().activeViewName(), c.screen);
            ASSERT_EQ(screens_.log.size(), 1u);
            EXPECT_EQ(screens_.log[0].rfind(std::string(c.screen) + ":onKeyUp:", 0), 0u);
        }
    }
}

// A key means what its press typed: whether its release starts a note, and with which
// characters, is the first press's own (its characters with the Shift and layout of then, its
// Ctrl, Alt or Super), whatever is let go first and however long the key is held. A release
// whose press went elsewhere (the quit question, another window, before a hiding) starts
// nothing, and a press that comes back from the quit question changes nothing after it.
TEST_F(WindowControllerTest, AKeyStartsTheNoteItsPressTypedWhateverIsLetGoFirstOrHeld)
{
    constexpr std::uint16_t A = 0, B = 11, E = 14, H = 4, Q = 12, T = 17, U = 32, X = 7, I = 34, Three = 20, Comma = 43, Minus = 27;
    using qw::platform::KeyCode::Return, qw::platform::KeyCode::Space;
    const auto press = [](std::uint16_t code, const std::string& text, std::uint32_t flags = 0) {
        Application::shared().sendEvent(Event::key(Event::Type::KeyDown, text, text, code, flags));
    };
    // The desktop repeats a held key as presses flagged as repeats, with the modifiers held
    // at each.
    const auto repeat = [](std::uint16_t code, const std::string& text, std::uint32_t flags = 0) {
        for (int i = 0; i < 3; ++i)
            Application::shared().sendEvent(Event::key(Event::Type::KeyDown, text, text, code, flags, true));
    };
    const auto release = [](std::uint16_t code, const std::string& text, std::uint32_t flags = 0) {
        Application::shared().sendEvent(Event::key(Event::Type::KeyUp, text, text, code, flags));
    };
    // Ctrl+Q, its question answered Cancel or left by what `whileUp` does (the Q release goes
    // to the question; the press comes back to the window once it is answered); the overlay
    // shown again by Super+Escape where the leaving hid it.
    const auto ctrlQ = [this](std::function<void()> whileUp) {
        alerts_->answer(1);
        alerts_->whilePresented = [this, whileUp](const qw::platform::Alert&) {
            loop_.advance(150ms);
            if (whileUp)
                whileUp();
        };
        Application::shared().sendEvent(Event::key(Event::Type::KeyDown, "q", "q", Q, Event::Command));
        alerts_->whilePresented = nullptr;
        loop_.advance(1s);
        if (!controller_->activated())
            pressSuperEscape();
        loop_.advance(1s);
    };
    const auto typeQ = [&] {
        press(Q, "q");
        release(Q, "q");
    };
    struct Case {
        const char* what;
        std::function<void()> keys;
        std::optional<std::string> note; // the note's text, or no note
        // The screens that got a release, in order: where the window handed each on.
        std::vector<std::string> releasesTo;
    };
    const std::vector<std::string> home { "home" }, future { "future" }, none;
    const Case cases[] = {
        { "a typed", [&] { press(A, "a"); release(A, "a"); }, "a", future },
        { "Shift+Q, Q let go first", [&] { press(Q, "Q", Event::Shift); release(Q, "Q", Event::Shift); }, "Q", future },
        { "Shift+Q, Shift let go first", [&] { press(Q, "Q", Event::Shift); release(Q, "q"); }, "Q", future },
        { "é, the layout changed before its release", [&] { press(E, "é"); release(E, "e"); }, "é", future },
        { "Ctrl+A, Ctrl let go first", [&] { press(A, "a", Event::Command); release(A, "a"); }, std::nullopt, home },
        { "Alt+A, Alt let go first", [&] { press(A, "a", Event::Option); release(A, "a"); }, std::nullopt, home },
        { "Super+A, Super let go first", [&] { press(A, "a", Event::Control); release(A, "a"); }, std::nullopt, home },
        { "Ctrl+A, A let go first", [&] { press(A, "a", Event::Command); release(A, "a", Event::Command); }, std::nullopt, home },
        { "A pressed, then Ctrl, A let go first", [&] { press(A, "a"); release(A, "a", Event::Command); }, "a", future },
        { "A held", [&] { press(A, "a"); repeat(A, "a"); release(A, "a"); }, "a", future },
        { "Ctrl+A held, Ctrl let go first",
            [&] {
                press(A, "a", Event::Command);
                repeat(A, "a", Event::Command);
                repeat(A, "a");
                release(A, "a");
            },
            std::nullopt, home },
        { "Alt+A held, Alt let go first", [&] { press(A, "a", Event::Option); repeat(A, "a"); release(A, "a"); }, std::nullopt, home },
        { "Shift+Q held, Shift let go first", [&] { press(Q, "Q", Event::Shift); repeat(Q, "q"); release(Q, "q"); }, "Q", future },
        { "A held down since before the overlay had the keyboard", [&] { repeat(A, "a"); release(A, "a"); }, std::nullopt, none },
        { "A pressed, another window took the keyboard and gave it back, A released",
            [&] {
                press(A, "a");
                auto other = std::make_shared<qw::platform::Window>(qw::platform::Rect { 0, 0, 100, 100 }, qw::platform::Window::Titled);
                other->makeKeyWindow();
                controller_->window()->makeKeyWindow();
                release(A, "a");
            },
            std::nullopt, none },
        { "Q pressed, the overlay hidden and shown, Q released",
            [&] {
                press(Q, "q");
                pressSuperEscape();
                loop_.advance(1s);
                pressSuperEscape();
                loop_.advance(1s);
                release(Q, "q");
            },
            std::nullopt, none },
        { "Ctrl+Q answered Cancel, then q", [&] { ctrlQ(nullptr); typeQ(); }, "q", future },
        { "Ctrl+Q answered Cancel, then only a release", [&] { ctrlQ(nullptr); release(Q, "q"); }, std::nullopt, none },
        { "Ctrl+Q left by Super+Escape, then q", [&] { ctrlQ([] { pressSuperEscape(); }); typeQ(); }, "q", future },
        { "Ctrl+Q left by Super+Escape twice, then q",
            [&] {
                ctrlQ([this] {
                    pressSuperEscape();
                    loop_.advance(300ms);
                    pressSuperEscape();
                });
                typeQ();
            },
            "q", future },
        { "Ctrl+Q left for another program, then q", [&] { ctrlQ([this] { controller_->deactivateQuin(); }); typeQ(); }, "q", future },
        { "Ctrl+Q answered Cancel, then Shift+Q with Shift let go first",
            [&] {
                ctrlQ(nullptr);
                press(Q, "Q", Event::Shift);
                release(Q, "q");
            },
            "Q", future },
        { "Caps Lock on, A typed", [&] { press(A, "A", Event::CapsLock); release(A, "A", Event::CapsLock); }, "A", future },
        { "Caps Lock on, A pressed, Caps Lock off before A let go",
            [&] {
                press(A, "A", Event::CapsLock);
                release(A, "a");
            },
            "A", future },
        // Typing rolls: the next key goes down before the last comes up. Every letter
        // pressed on today's list reaches the note, in the order pressed; a key pressed
        // once the note is up goes to the note's own field.
        { "h, e pressed, h let go, e let go", [&] { press(H, "h"); press(E, "e"); release(H, "h"); release(E, "e"); }, "he",
            { "future", "future" } },
        { "a, b pressed, b let go first", [&] { press(A, "a"); press(B, "b"); release(B, "b"); release(A, "a"); }, "ab",
            { "future", "future" } },
        { "q, u rolled, then i", [&] { press(Q, "q"); press(U, "u"); release(Q, "q"); release(U, "u"); press(E, "i"); release(E, "i"); },
            "qu", { "future", "future", "future" } },
        { "t, h, e rolled, e pressed once the note is up",
            [&] {
                press(T, "t");
                press(H, "h");
                release(T, "t");
                press(E, "e");
                release(H, "h");
                release(E, "e");
            },
            "th", { "future", "future", "future" } },
        { "t, h, e all down, let go in reverse",
            [&] {
                press(T, "t");
                press(H, "h");
                press(E, "e");
                release(E, "e");
                release(H, "h");
                release(T, "t");
            },
            "the", { "future", "future", "future" } },
        { "Shift+H, e rolled, Shift let go first",
            [&] {
                press(H, "H", Event::Shift);
                press(E, "e");
                release(H, "h");
                release(E, "e");
            },
            "He", { "future", "future" } },
        { "a held, Ctrl+B pressed meanwhile, a let go first",
            [&] {
                press(A, "a");
                press(B, "b", Event::Command);
                release(A, "a");
                release(B, "b");
            },
            "a", { "future", "future" } },
        { "Ctrl+A held, b rolled after it, Ctrl let go first",
            [&] {
                press(A, "a", Event::Command);
                press(B, "b");
                release(A, "a");
                release(B, "b");
            },
            "b", { "home", "future" } },
        { "h, e rolled within the typing guard of an automatic showing",
            [&] {
                controller_->preventFutureSwitch();
                press(H, "h");
                press(E, "e");
                release(H, "h");
                release(E, "e");
            },
            std::nullopt, { "home", "home" } },
        // The keyboard left while h was held (focus out, a dialog of ours, another program's
        // grab) and h was let go there: h is no key of this window any more.
        { "h held, the keyboard left and came back, then x",
            [&] {
                press(H, "h");
                controller_->window()->keyboardLeft();
                press(X, "x");
                release(X, "x");
            },
            "x", future },
        { "h held through Ctrl+Q's question, then x",
            [&] {
                press(H, "h");
                ctrlQ(nullptr);
                press(X, "x");
                release(X, "x");
            },
            "x", future },
        // A blank or a mark rolled after the note's first letter reaches the note with it; one
        // before the first letter or digit stays out, and keys that type no text stay out.
        { "I, blank rolled", [&] { press(I, "I", Event::Shift); press(Space, " "); release(I, "i"); release(Space, " "); }, "I ",
            { "future", "future" } },
        { "e, - rolled", [&] { press(E, "e"); press(Minus, "-"); release(E, "e"); release(Minus, "-"); }, "e-", { "future", "future" } },
        { "3, comma, blank rolled",
            [&] {
                press(Three, "3");
                press(Comma, ",");
                press(Space, " ");
                release(Three, "3");
                release(Comma, ",");
                release(Space, " ");
            },
            "3, ", { "future", "future", "future" } },
        { "comma held, a typed", [&] { press(Comma, ","); press(A, "a"); release(A, "a"); release(Comma, ","); }, "a",
            { "future", "future" } },
        { "a, Return rolled", [&] { press(A, "a"); press(Return, "\r"); release(A, "a"); release(Return, "\r"); }, "a",
            { "future", "future" } },
        { "a held since before the overlay had the keyboard, b rolled after it",
            [&] {
                repeat(A, "a");
                press(B, "b");
                release(A, "a");
                release(B, "b");
            },
            "b", future },
    };
    // Past the walkthrough, in the morning, with a task today: a showing comes back to
    // today's list, whichever screens an earlier test in the process has defined.
    set_local_time(2026, 12, 13, 10);
    op().saveSetting("walkthrough", 4);
    op().saveSetting("dayend_hour", 11);
    op().saveSetting("dayend_minute", 59);
    op().saveSetting("dayend_ampm", "pm");
    ASSERT_TRUE(qw::app::Task::model()
                    .create_record(Value::dictionary({ { qw::testing::sym("task"), "Write" }, { qw::testing::sym("day"), qw::app::Op::today() } }))
                    .as<qw::model::Record>()
                    .save());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launch();
        qw::app::CommandKeys::install(Application::shared());
        Value home = screens_.make("home", { "onKeyUp:" });
        Value future = screens_.make("future", { "insertText:", "onKeyUp:" });
        panel().addScreen("home", home);
        panel().addScreen("future", future);
        panel().switchPanelView("home");
        loop_.advance(4s);
        ASSERT_EQ(panel().activeViewName(), "home");
        screens_.log.clear();
        c.keys();
        ASSERT_TRUE(controller_->activated());
        std::vector<std::string> inserted;
        for (const std::string& entry : screens_.log)
            if (entry.rfind("future:insertText:", 0) == 0)
                inserted.push_back(entry);
        std::vector<std::string> releasesTo;
        for (const std::string& entry : screens_.log)
            if (const auto hook = entry.find(":onKeyUp:"); hook != std::string::npos)
                releasesTo.push_back(entry.substr(0, hook));
        EXPECT_EQ(releasesTo, c.releasesTo);
        if (c.note) {
            EXPECT_EQ(panel().activeViewName(), "future");
            EXPECT_EQ(inserted, std::vector<std::string> { "future:insertText:(\"" + *c.note + "\")" });
        } else {
            EXPECT_EQ(panel().activeViewName(), "home");
            EXPECT_TRUE(inserted.empty());
        }
        closeDown();
    }
}

// A held key repeats only where its press acted: into the screen it was pressed on, never
// after a press that went elsewhere, and not into the note that a key pressed on today's list
// began once that note has taken the list's place.
TEST_F(WindowControllerTest, AHeldKeyRepeatsOnlyWhereItsPressActed)
{
    // What reaches the first responder: each key press, "+" for a repeat.
    struct Recorder : qw::platform::View {
        Recorder() : View(qw::platform::Rect { 0, 0, 10, 10 }) { }
        bool acceptsFirstResponder() const override { return true; }
        void keyDown(const Event& e) override { typed += e.characters() + (e.isARepeat() ? "+" : ""); }
        std::string typed;
    };
    constexpr std::uint16_t A = 0, E = 14, H = 4, I = 34;
    const auto key = [](Event::Type type, std::uint16_t code, const std::string& text, bool repeat = false) {
        Application::shared().sendEvent(Event::key(type, text, text, code, 0, repeat));
    };
    launch();
    Value home = screens_.make("home", { "onKeyUp:" });
    Value future = screens_.make("future", { "insertText:", "onKeyUp:" });
    panel().addScreen("home", home);
    panel().addScreen("future", future);
    panel().switchPanelView("home");
    loop_.advance(4s);
    auto window = controller_->window();
    auto recorder = std::make_shared<Recorder>();
    window->contentView()->addSubview(recorder);
    ASSERT_TRUE(window->makeFirstResponder(recorder.get()));

    key(Event::Type::KeyDown, A, "a");
    key(Event::Type::KeyDown, A, "a", true);
    key(Event::Type::KeyDown, A, "a", true);
    EXPECT_EQ(recorder->typed, "aa+a+") << "a key pressed on today's list repeats there";
    key(Event::Type::KeyDown, E, "e", true);
    EXPECT_EQ(recorder->typed, "aa+a+") << "a key whose press went elsewhere repeats nowhere";

    // h and e rolled: h's release begins the note with both; e, still held, repeats nowhere.
    key(Event::Type::KeyDown, H, "h");
    key(Event::Type::KeyDown, E, "e");
    key(Event::Type::KeyUp, H, "h");
    ASSERT_EQ(panel().activeViewName(), "future");
    ASSERT_TRUE(window->makeFirstResponder(recorder.get()));
    recorder->typed.clear();
    key(Event::Type::KeyDown, E, "e", true);
    key(Event::Type::KeyDown, E, "e", true);
    key(Event::Type::KeyDown, I, "i");
    key(Event::Type::KeyDown, I, "i", true);
    EXPECT_EQ(recorder->typed, "ii+") << "the rolled e repeated into the note";
    recorder->removeFromSuperview();
}

TEST_F(WindowControllerTest, TheTypingGuardLastsThreeSecondsFromAnAutomaticShowing)
{
    launch();
    controller_->activateQuin(true);
    EXPECT_TRUE(controller_->shouldPreventFutureSwitch());
    loop_.advance(2999ms);
    EXPECT_TRUE(controller_->shouldPreventFutureSwitch());
    loop_.advance(1ms);
    EXPECT_FALSE(controller_->shouldPreventFutureSwitch());
}

// Without a service nothing could ever be sent: nobody is asked, nothing is queued.
TEST_F(WindowControllerTest, WithoutAnAnalyticsServiceNobodyIsAskedAndNothingIsQueued)
{
    launch();
    for (int i = 0; i < 3; ++i) {
        loop_.advance(400s);
        controller_->deactivateQuin();
        loop_.advance(1s);
        controller_->activateQuin();
    }
    EXPECT_TRUE(alerts_->shown().empty());
    EXPECT_TRUE(op().getVal("askedForAnalytics").isNil());
    EXPECT_TRUE(op().events().asList().empty()) << "the showings queued their screen switches";
}

TEST_F(WindowControllerTest, TheConsentQuestionComesAfter300sOnceAndItsFadeRunsUnderIt)
{
    configureAnalytics();
    launch();
    // Measured in elapsed time: a clock set forward does not bring it sooner.
    clock_->set(clock_->now() + std::chrono::hours(1));
    loop_.advance(300s);
    controller_->deactivateQuin();
    controller_->activateQuin();
    EXPECT_TRUE(alerts_->shown().empty()) << "not at 300 s";
    loop_.advance(1s);
    controller_->deactivateQuin();
    loop_.advance(1s);

    bool programTimerRan = false;
    double alphaUnderAlert = -1;
    alerts_->answer(1);
    alerts_->whilePresented = [&](const qw::platform::Alert&) {
        qw::app::waitSecondsAnd(0, [&] { programTimerRan = true; });
        loop_.advance(1s);
        alphaUnderAlert = alpha();
    };
    controller_->activateQuin();
    ASSERT_EQ(alerts_->shown().size(), 1u);
    const auto& shown = alerts_->shown()[0];
    EXPECT_EQ(shown.messageText, "Will you help improve Quindleway?");
    EXPECT_EQ(shown.buttonTitles, (std::vector<std::string> { "Sure Dalvio, no problem!", "No thanks, I don't want to help." }));
    EXPECT_EQ(shown.informativeText,
        "\nHey! Quindleway creator Dalvio Brennet here.\n\n"
        "Will you allow us to send *anonymous* analytics data about how you're using Quindleway?\n\n"
        "This won't include any of your personal data or your identity, just how you're using Quindleway so we can improve.\n\n"
        "Thank you!\n\n");
    EXPECT_EQ(alphaUnderAlert, 1.0) << "the fade stopped behind the alert";
    EXPECT_FALSE(programTimerRan) << "the program's own timers wait";
    loop_.run_until_idle();
    EXPECT_TRUE(programTimerRan);
    EXPECT_EQ(op().setting("canTrack"), Value(false));
    EXPECT_EQ(op().getVal("askedForAnalytics"), Value("1"));

    // Never again, also not after a relaunch.
    controller_->activateQuin(true);
    controller_.reset();
    Globals::reset();
    Globals::set_op(qw::app::Op::restore(&defaults_));
    configureAnalytics();
    launch();
    loop_.advance(400s);
    controller_->deactivateQuin();
    controller_->activateQuin();
    EXPECT_EQ(alerts_->shown().size(), 1u);
    EXPECT_NE(qw::app::WindowController::consentInformativeText("help@example.org")
                  .find("\n\nIf you have any questions, email me at help@example.org\n\nThank you!\n\n"),
        std::string::npos);
}

// Leaving closes the quit questions and only them: the consent question, asked before the
// status menu's "Quit" asked under it, waits for its answer still and takes it; the status
// menu's question asked under Ctrl+Q's goes with it, and nothing quits.
TEST_F(WindowControllerTest, LeavingClosesEveryQuitQuestionAndNoOtherQuestion)
{
    struct Case {
        const char* first; // the question asked first
        bool consentAnswered;
    };
    for (const Case c : { Case { "the consent question", true }, Case { "Ctrl+Q", false } }) {
        SCOPED_TRACE(c.first);
        configureAnalytics();
        launch();
        qw::app::CommandKeys::install(Application::shared());
        bool terminated = false;
        Application::shared().setTerminateHandler([&] { terminated = true; });
        loop_.advance(301s);
        std::vector<std::string> asked;
        int depth = 0;
        alerts_->answer(1); // the consent question's: "No thanks"
        alerts_->whilePresented = [&](const qw::platform::Alert& alert) {
            asked.push_back(alert.messageText());
            if (++depth == 1) {
                loop_.advance(150ms);
                menu_bar_->menu()->items()[2]->perform(); // the status menu's "Quit", under it
            } else {
                loop_.advance(150ms);
                pressSuperEscape();
                loop_.advance(300ms);
            }
            --depth;
        };
        if (std::string(c.first) == "Ctrl+Q")
            Application::shared().sendEvent(Event::key(Event::Type::KeyDown, "q", "q", 12, Event::Command));
        else
            controller_->activateQuin();
        alerts_->whilePresented = nullptr;
        loop_.advance(1s);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1], "Are you sure you want to quit Quindleway?");
        EXPECT_FALSE(terminated) << "the program quit";
        EXPECT_FALSE(qw::app::QuitConfirmation::asking());
        EXPECT_FALSE(controller_->activated()) << "Super+Escape did not hide the overlay";
        if (c.consentAnswered) {
            EXPECT_EQ(op().setting("canTrack").inspect(), "false") << "the consent question did not take its answer";
        }
        closeDown();
    }
}

// Leaving the overlay while the quit question is up (Super+Escape, or the focus gone to
// another program's window or desktop) answers the question as Cancel: nothing quits, and
// the overlay hides at once, under the question, not once somebody answers it. A second
// press shows it again.
TEST_F(WindowControllerTest, LeavingWhileTheQuitQuestionIsUpCancelsItAndHidesAtOnce)
{
    struct Case {
        const char* leaving;
        std::function<void()> leave;
        int presses;
        bool shownAfter;
    };
    const Case cases[] = {
        { "Super+Escape", [] { pressSuperEscape(); }, 0, false },
        { "Super+Escape twice", [] { pressSuperEscape(); }, 1, true },
        // What the application's delegate does when the application resigns.
        { "the focus elsewhere", [this] { controller_->deactivateQuin(); }, 0, false },
        { "the focus elsewhere, then Super+Escape", [this] { controller_->deactivateQuin(); }, 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaving);
        launch();
        loop_.advance(1s);
        bool hiddenUnder = false;
        double alphaUnder = -1;
        alerts_->whilePresented = [&](const qw::platform::Alert&) {
            loop_.advance(150ms);
            c.leave();
            loop_.advance(300ms);
            hiddenUnder = Application::shared().isHidden() && !controller_->activated();
            alphaUnder = alpha();
            for (int i = 0; i < c.presses; ++i) {
                pressSuperEscape();
                loop_.advance(150ms);
            }
        };
        EXPECT_FALSE(qw::app::QuitConfirmation::ask()) << "the question was not answered as Cancel";
        alerts_->whilePresented = nullptr;
        EXPECT_TRUE(hiddenUnder) << "still shown while the question was up";
        EXPECT_EQ(alphaUnder, 0.0);
        EXPECT_FALSE(qw::app::QuitConfirmation::asking());
        loop_.advance(1s);
        EXPECT_EQ(controller_->activated(), c.shownAfter);
        EXPECT_EQ(Application::shared().isHidden(), !c.shownAfter);
        EXPECT_EQ(alpha(), c.shownAfter ? 1.0 : 0.0);
        closeDown();
    }

    // Cancel answered without leaving keeps the overlay shown.
    launch();
    loop_.advance(1s);
    alerts_->answer(1);
    EXPECT_FALSE(qw::app::QuitConfirmation::ask());
    loop_.advance(1s);
    EXPECT_TRUE(controller_->activated());
    EXPECT_FALSE(Application::shared().isHidden());
    closeDown();

    // Hidden by the hot key just before the menu's Quit: the hiding ends under the question.
    launch();
    loop_.advance(1s);
    pressSuperEscape();
    bool hiddenUnder = false;
    alerts_->answer(1);
    alerts_->whilePresented = [&](const qw::platform::Alert&) {
        loop_.advance(300ms);
        hiddenUnder = Application::shared().isHidden();
    };
    qw::app::QuitConfirmation::ask();
    EXPECT_TRUE(hiddenUnder);
    EXPECT_FALSE(controller_->activated());
}

// With the overlay hidden, the status menu's quit question waits for its answer whatever
// Super+Escape does meanwhile; the presses wait for the answer too: one shows the overlay
// once "Cancel" answers, two leave it hidden.
TEST_F(WindowControllerTest, SuperEscapeUnderTheMenusQuitQuestionWhileHiddenWaitsForTheAnswer)
{
    for (const int presses : { 1, 2, 3 }) {
        SCOPED_TRACE(presses);
        launch();
        loop_.advance(1s);
        controller_->deactivateQuin();
        loop_.advance(1s);
        ASSERT_TRUE(Application::shared().isHidden());
        bool hiddenUnder = true;
        alerts_->answer(1);
        alerts_->whilePresented = [&](const qw::platform::Alert&) {
            for (int i = 0; i < presses; ++i) {
                loop_.advance(150ms);
                pressSuperEscape();
            }
            loop_.advance(1s);
            hiddenUnder = !controller_->activated() && Application::shared().isHidden() && qw::app::QuitConfirmation::asking();
        };
        menu_bar_->menu()->items()[2]->perform();
        alerts_->whilePresented = nullptr;
        EXPECT_TRUE(hiddenUnder) << "the question went or the overlay showed under it";
        loop_.advance(1s);
        EXPECT_EQ(controller_->activated(), presses % 2 == 1);
        EXPECT_EQ(Application::shared().isHidden(), presses % 2 == 0);
        closeDown();
    }
}
