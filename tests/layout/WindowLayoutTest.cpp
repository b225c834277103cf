/*
 * Tests for window layouts, whose root element is a window rather than a view. Screens installs a
 * fixed set of screens for one test. Stage makes a layout from one shared class, places its window
 * at a known frame and calls a frame helper by name inside a context opened on that window.
 * otherWindow makes a second window that placements can refer to. The cases check the frames the
 * helpers set and the values they return, placements that only compute a frame, error messages,
 * and frame autosaving into user defaults on a run loop driven by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "layout/LayoutTestSupport.h"
#include "lib/layout/NSWindowHelpers.h"
#include "lib/layout/WindowLayout.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using platform::Rect;
using platform::Window;

namespace {

// Shorthand for building list values in the case tables.
Value list(std::initializer_list<Value> items) { return Value::list(items); }

// Builds an options dictionary keyed by symbols, the form in which the helpers take their options.
Value windowDict(std::initializer_list<std::pair<const char*, Value>> entries)
{
    Value d = Value::dictionary();
    for (const auto& [key, value] : entries)
        d.asDictionary().set(Value::symbol(key), value);
    return d;
}

// The screens for one test, the default one again afterwards.
struct Screens {
    explicit Screens(std::vector<Rect> frames)
    {
        std::vector<platform::Screen> screens;
        // Each screen is built with the same rectangle for both of its constructor arguments.
        for (const Rect& f : frames)
            screens.emplace_back(f, f);
        platform::Screen::setScreens(std::move(screens));
    }
    // Installs an empty list again, so later tests are not measured against this test's screens.
    ~Screens() { platform::Screen::setScreens({}); }
};

using WindowLayoutClass = TestLayoutClassOf<WindowLayout>;

// A window layout whose window is at (100, 100, 400, 300) on one 1440 × 900 screen;
// style calls are made in a context on the window.
struct Stage {
    Screens screens;
    std::shared_ptr<WindowLayout> layout;
    std::shared_ptr<Window> window;

    explicit Stage(std::vector<Rect> screenFrames = {{0, 0, 1440, 900}}, Rect frame = {100, 100, 400, 300})
        : screens(std::move(screenFrames))
    {
        // Made once and shared by every Stage; its layout method names the root win, and that root
        // is the window.
        static WindowLayoutClass cls = [] {
            WindowLayoutClass c;
            c.layout([](WindowLayout& l) { l.root(sym("win")); });
            return c;
        }();
        layout = cls.make();
        window = layout->window().pointerAs<Window>();
        // The frame is set after make, so every case starts from the same window position.
        window->setFrame(frame);
    }

    Value on(const char* name, std::vector<Value> args)
    {
        Value result;
        // Helpers act on the element of the open context, so the call is wrapped in a context on
        // the window; apply takes the helper name, its arguments and nil.
        layout->context(Value(window), block([&] { result = layout->apply(name, args, Value()); }));
        return result;
    }
};

std::shared_ptr<Window> otherWindow(Rect frame)
{
    // Made through the NSWindow class with alloc and then init, not through a layout.
    Value made = platform::platformClass("NSWindow").self().send(runtime::Symbol("alloc")).send(runtime::Symbol("init"));
    auto window = made.pointerAs<Window>();
    window->setFrame(frame);
    return window;
}

TEST(WindowLayout, TheDefaultRootIsAnEmptyTitledWindowHoldingTheChildrenInItsContentView)
{
    WindowLayoutClass cls;
    cls.layout([](WindowLayout& l) {
        l.root(sym("win"), Value(), block([&l] { l.add(nsview(), sym("body")); }));
    });
    auto layout = cls.make();
    Value window = layout->window();
    auto w = window.pointerAs<Window>();
    ASSERT_TRUE(w);
    EXPECT_EQ(layout->window(), window);
    // The default window starts with a zero frame and a titled, closable, miniaturizable and
    // resizable style.
    EXPECT_EQ(w->frame(), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(w->styleMask(), Window::Titled | Window::Closable | Window::Miniaturizable | Window::Resizable);
    auto body = viewOf(layout->get(sym("body")));
    // Children of the root go into the window's content view, not into the window itself.
    EXPECT_EQ(body->superview(), w->contentView().get());

    // A child of a view inside the window goes into that view; removing takes it out
    // of whatever holds it.
    Value inner;
    layout->context(Value(body), block([&] { inner = layout->add(nsview(), sym("inner")); }));
    EXPECT_EQ(viewOf(inner)->superview(), body.get());
    layout->remove(sym("inner"));
    EXPECT_EQ(viewOf(inner)->superview(), nullptr);

    // A layout class that targets its own window class gets one of those.
    WindowLayoutClass custom;
    auto& rt = runtime::Runtime::instance();
    // An anonymous subclass of NSWindow, registered as the target class of a layout class, makes
    // that layout's window() return an instance of the subclass.
    runtime::Class& own = rt.anonymousClass(&platform::platformClass("NSWindow"));
    BaseLayout::registerTargets(custom.cls(), own);
    EXPECT_EQ(&rt.classOf(custom.make()->window()), &own);
}

// One helper case: the helper name, the amount passed, the frame expected afterwards and the value
// the helper should return.
struct Setter {
    const char* name;
    Value amount;
    Rect frame;
    Value result;
};

TEST(WindowLayout, FrameHelpersMeasureAgainstTheWindowsScreen)
{
    // On one 1440 × 900 screen with a 400 × 300 window at (100, 100): right 1440 puts x at 1440 −
    // 400 = 1040, center_x 720 at 720 − 200 = 520, and top 900 puts y at 600. Percentages take the
    // screen's size, so "50% - 20" is 720 − 20 = 700 and 33% of 1440, which is 475.2, is set as
    // 475.
    const Setter cases[] = {
        {"x", Value(20), {20, 100, 400, 300}, Value(20.0)},
        {"left", Value(20), {20, 100, 400, 300}, Value(20.0)},
        {"right", Value(1440), {1040, 100, 400, 300}, Value(1440.0)},
        {"center_x", Value(720), {520, 100, 400, 300}, Value(720.0)},
        {"middle_x", Value(720), {520, 100, 400, 300}, Value(720.0)},
        {"y", Value(0), {100, 0, 400, 300}, Value(0.0)},
        {"bottom", Value(0), {100, 0, 400, 300}, Value(0.0)},
        {"top", Value(900), {100, 600, 400, 300}, Value(900.0)},
        {"top", Value("100%"), {100, 600, 400, 300}, Value(900.0)},
        {"center_y", Value(450), {100, 300, 400, 300}, Value(450.0)},
        {"width", Value("50%"), {100, 100, 720, 300}, Value(720.0)},
        {"w", Value("50% - 20"), {100, 100, 700, 300}, Value(700.0)},
        {"width", Value("33%"), {100, 100, 475, 300}, Value(475.0)},
        {"height", sym("full"), {100, 100, 400, 900}, Value(900.0)},
        {"x", Value("25%"), {360, 100, 400, 300}, Value(360.0)},
        {"center", list({"50%", "50%"}), {520, 300, 400, 300}, list({720.0, 450.0})},
        {"size", list({500, "50%"}), {100, 100, 500, 450}, list({500.0, 450.0})},
        {"origin", list({10, 20}), {10, 20, 400, 300}, list({10.0, 20.0})},
        {"frame", windowDict({{"relative", true}, {"up", 10}}), {100, 110, 400, 300}, list({list({100.0, 110.0}), list({400.0, 300.0})})},
    };
    // A fresh Stage for each case, so each one starts from the same frame.
    for (const Setter& c : cases) {
        Stage stage;
        Value result = stage.on(c.name, {c.amount});
        EXPECT_EQ(stage.window->frame(), c.frame) << c.name << " " << c.amount.inspect();
        // Also compares the printed rect values, so the frame must convert to the same rect value
        // as the one expected.
        EXPECT_EQ(platform::rectValue(stage.window->frame()).inspect(), platform::rectValue(c.frame).inspect());
        EXPECT_TRUE(result.equals(c.result)) << c.name << " " << c.amount.inspect() << " gave " << result.inspect();
    }
}

TEST(WindowLayout, PositionsMeasuredOnASecondScreenStandOnIt)
{
    // The second screen at (1440, 0): half its width is 960 from its own left edge.
    Stage stage({{0, 0, 1440, 900}, {1440, 0, 1920, 1080}}, {1500, 100, 400, 300});
    EXPECT_EQ(stage.on("x", {Value("50%")}), Value(2400.0));
    EXPECT_EQ(stage.on("width", {Value("50%")}), Value(960.0));
    // A plain number stays a global coordinate; it is not an offset from the second screen's left
    // edge.
    EXPECT_EQ(stage.on("x", {Value(20)}), Value(20.0));
    stage.window->setFrame({1500, 100, 400, 300});
    stage.on("center", {list({"50%", "50%"})});
    // Centring on the second screen: x = 1440 + 960 − 200 = 2200 and y = 540 − 150 = 390.
    EXPECT_EQ(stage.window->frame(), (Rect{1440 + 960 - 200, 540 - 150, 400, 300}));
    Value placed = stage.on("from_center", {windowDict({{"x", 0}, {"y", 0}})});
    // from_center with zero offsets gives the same frame as centring, again on the window's own
    // screen.
    EXPECT_EQ(platform::rectFrom(placed), (Rect{1440 + 760, 390, 400, 300}));
}

struct Placement {
    const char* name;
    std::vector<Value> args; // "other" stands for the other window
    Rect frame;
};

TEST(WindowLayout, RelativePlacementsComputeFramesWithoutMovingTheWindow)
{
    // Window 400 × 300 at (100, 100), other window (200, 100, 500, 200). above keeps the other
    // window's x and puts y at its top edge, 100 + 200 = 300; below puts y at 100 − 300 = −200;
    // before moves x to 200 − 400 = −200; after moves it to 200 + 500 = 700; relative_to adds the
    // offsets to the other window's origin.
    const Placement cases[] = {
        {"from_center", {windowDict({{"x", 0}, {"y", 0}})}, {520, 300, 400, 300}},
        {"from_center", {}, {620, 400, 400, 300}},
        {"from_top_right", {windowDict({{"x", 0}, {"y", 0}})}, {1040, 600, 400, 300}},
        {"from_bottom_left", {windowDict({{"x", 0}, {"y", 0}})}, {0, 0, 400, 300}},
        {"above", {Value("other")}, {200, 300, 400, 300}},
        {"below", {Value("other")}, {200, -200, 400, 300}},
        {"before", {Value("other")}, {-200, 100, 400, 300}},
        {"left_of", {Value("other")}, {-200, 100, 400, 300}},
        {"after", {Value("other")}, {700, 100, 400, 300}},
        {"right_of", {Value("other")}, {700, 100, 400, 300}},
        {"relative_to", {Value("other"), windowDict({{"x", 10}, {"y", 20}})}, {210, 120, 400, 300}},
    };
    for (const Placement& c : cases) {
        Stage stage;
        auto other = otherWindow({200, 100, 500, 200});
        std::vector<Value> args;
        for (const Value& a : c.args)
            args.push_back(a.isText() && a.asText() == "other" ? Value(other) : a);
        Value placed = stage.on(c.name, args);
        EXPECT_EQ(platform::rectFrom(placed), c.frame) << c.name;
        // Each placement only returns a frame; the window itself stays where Stage put it.
        EXPECT_EQ(stage.window->frame(), (Rect{100, 100, 400, 300})) << c.name;
    }
    Stage stage;
    Value screen = platform::platformClass("NSScreen").self().send(runtime::Symbol("mainScreen"));
    // Placed above a screen, the window stands on that screen's top edge: y = 900 on the main
    // screen.
    EXPECT_EQ(platform::rectFrom(stage.on("above", {screen})), (Rect{0, 900, 400, 300}));
}

TEST(WindowLayout, BadAmountsAndReferencesRaise)
{
    Stage stage;
    // A width of :auto raises an ArgumentError that mentions intrinsic size, and an unknown
    // reference gives one that names the symbol.
    EXPECT_NE(messageOf([&] { stage.on("width", {sym("auto")}); }, "ArgumentError").find("intrinsic size"), std::string::npos);
    EXPECT_NE(messageOf([&] { stage.on("above", {sym("nowhere")}); }, "ArgumentError").find(":nowhere"), std::string::npos);
    // The calculator's own errors pass through; nothing was applied.
    EXPECT_THROW(stage.on("x", {sym("sideways")}), runtime::Exception);
    EXPECT_EQ(stage.window->frame(), (Rect{100, 100, 400, 300}));
}

TEST(WindowLayout, AutosavedFramesAreWrittenOncePerChangeAndRestored)
{
    // The user defaults of this process live in a folder of their own.
    std::string folder = (std::filesystem::temp_directory_path() / "qw-autosave-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // Points the user defaults at the new folder; the check on standard_path below confirms the
    // file lands there.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    platform::ManualRunLoop loop;
    // Installs a run loop whose time moves only when it is advanced, so the delayed write can be
    // timed; the previous loop is put back at the end.
    platform::RunLoop* previous = platform::RunLoop::install_main(&loop);
    auto& defaults = platform::UserDefaults::standard();
    ASSERT_EQ(platform::UserDefaults::standard_path().string().rfind(folder, 0), 0u);
    // Starts with no frame stored under the key that this autosave name writes.
    defaults.remove("NSWindow Frame Inspector");
    {
        Stage stage;
        // The second argument is the autosave name; the helper applies the frame and sets that
        // name on the window.
        Value applied = stage.on("frame", {list({list({0, 0}), list({600, 400})}), Value("Inspector")});
        EXPECT_EQ(platform::rectFrom(applied), (Rect{0, 0, 600, 400}));
        EXPECT_EQ(stage.window->frameAutosaveName(), "Inspector");
        // Each change follows the last by 100 ms and restarts the wait, so nothing is written
        // during the 50 changes; 500 ms more of quiet then writes the final frame once.
        for (int i = 1; i <= 50; ++i) {
            stage.window->setFrame({double(i), 10, 600, 400});
            loop.advance(std::chrono::milliseconds(100));
        }
        EXPECT_FALSE(defaults.contains("NSWindow Frame Inspector"));
        loop.advance(std::chrono::milliseconds(500));
        EXPECT_EQ(defaults.value("NSWindow Frame Inspector").inspect(), list({50.0, 10.0, 600.0, 400.0}).inspect());
        // Nothing more is written until the frame changes again.
        defaults.set_value("NSWindow Frame Inspector", list({1, 1, 1, 1}));
        loop.advance(std::chrono::seconds(2));
        EXPECT_EQ(defaults.value("NSWindow Frame Inspector").inspect(), list({1, 1, 1, 1}).inspect());

        // Ordering out writes a pending change at once.
        stage.window->setFrame({300, 200, 640, 480});
        stage.window->orderOut();
        EXPECT_EQ(defaults.value("NSWindow Frame Inspector").inspect(), list({300.0, 200.0, 640.0, 480.0}).inspect());

        // Another window cannot take a name that is held.
        auto second = otherWindow({0, 0, 10, 10});
        EXPECT_FALSE(second->setFrameAutosaveName("Inspector"));
    }
    // A new window given the name opens where the last one was; a stored frame on no
    // screen is not taken.
    auto next = otherWindow({0, 0, 10, 10});
    EXPECT_TRUE(next->setFrameAutosaveName("Inspector"));
    EXPECT_EQ(next->frame(), (Rect{300, 200, 640, 480}));
    next->setFrameAutosaveName("");
    defaults.set_value("NSWindow Frame Faraway", list({5000, 5000, 100, 100}));
    auto far = otherWindow({0, 0, 10, 10});
    EXPECT_TRUE(far->setFrameAutosaveName("Faraway"));
    EXPECT_EQ(far->frame(), (Rect{0, 0, 10, 10}));
    // Puts back the previous main run loop and deletes the folder.
    platform::RunLoop::install_main(previous);
    std::filesystem::remove_all(folder);
}

} // namespace
