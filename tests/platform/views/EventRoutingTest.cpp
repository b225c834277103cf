/*
 * Tests how the views layer routes input: pointer tracking areas, clicks and the first responder,
 * the Tab key view loop, the sendEvent hook, keyboard loss on deactivation, cursor rects,
 * application and window ordering, and window alpha fades over virtual time. The EventRouting
 * fixture resets the shared Application, opens a 400x300 key window and activates the application,
 * so every fixture test starts from the same focused state. Its send() stamps each event with that
 * window before dispatch. Probe views append to one shared log, and tests compare the whole log in
 * order. The fade tests install a ManualRunLoop and sometimes a host factory, and they clear the
 * factory before finishing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/ManualRunLoop.h"
#include "platform/views/Application.h"
#include "platform/views/ApplicationDelegate.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "platform/views/WindowHost.h"

using namespace qw::platform;
using namespace std::chrono_literals;

namespace {

// Records what reaches it, in one shared log.
class Probe : public View {
public:
    // The log is held by reference, so it must outlive the probe; the fixture passes its own log
    // member. Accepting first responder is off unless asked for.
    Probe(std::string name, Rect frame, std::vector<std::string>& log, bool accepts = false)
        : View(frame), m_name(std::move(name)), m_log(log), m_accepts(accepts)
    {
    }
    bool acceptsFirstResponder() const override { return m_accepts; }
    // Always agrees and logs, so tests can see the order of the focus hand-over;
    // resignFirstResponder below does the same.
    bool becomeFirstResponder() override
    {
        m_log.push_back(m_name + " becomes");
        return true;
    }
    bool resignFirstResponder() override
    {
        m_log.push_back(m_name + " resigns");
        return true;
    }
    // Logs the click, then forwards it to View::mouseDown only when m_passClicks is set; the later
    // test shows that this passes the click up to the superview.
    void mouseDown(const Event& e) override
    {
        m_log.push_back(m_name + " down");
        if (m_passClicks)
            View::mouseDown(e);
    }
    void mouseUp(const Event&) override { m_log.push_back(m_name + " up"); }
    void mouseDragged(const Event&) override { m_log.push_back(m_name + " dragged"); }
    void mouseEntered(const Event& e) override { m_log.push_back(m_name + " entered " + areaName(e)); }
    void mouseExited(const Event& e) override { m_log.push_back(m_name + " exited " + areaName(e)); }
    void mouseMoved(const Event&) override { m_log.push_back(m_name + " moved"); }
    void keyUp(const Event& e) override { m_log.push_back(m_name + " keyUp " + e.characters()); }
    // When m_cursor is set, the pointing hand covers the whole bounds; otherwise no rect is added
    // and the window's default cursor applies.
    void resetCursorRects() override
    {
        if (m_cursor)
            addCursorRect(bounds(), Cursor::PointingHand);
    }
    // Counts each request and still runs the base version, so the tracking behaviour the tests
    // check is unchanged.
    void updateTrackingAreas() override
    {
        ++updates;
        View::updateTrackingAreas();
    }

    // Labels an area by its width. A width strictly between 0 and the view's width is "inner"; no
    // area, a zero width or the full width is "whole". For the 100-wide view a, the area
    // {50,0,50,100} is inner, {0,0,100,100} is whole, and an empty Rect{} is whole.
    std::string areaName(const Event& e) const
    {
        double w = e.trackingArea() ? e.trackingArea()->rect().size.width : 0;
        return w > 0 && w < bounds().size.width ? "inner" : "whole";
    }
    // Plain public fields so tests can set the switches and read the update count directly.
    bool m_passClicks = false;
    bool m_cursor = false;
    int updates = 0;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_accepts;
};

class EventRouting : public ::testing::Test {
protected:
    // resetShared comes first, so no window or activation state leaks between tests. The window is
    // made key and the application active because ActiveInActiveApp areas and key delivery depend
    // on both.
    void SetUp() override
    {
        Application::resetShared();
        window = std::make_shared<Window>(Rect{0, 0, 400, 300});
        window->makeKeyAndOrderFront();
        Application::shared().activateIgnoringOtherApps(true);
    }
    // Takes the event by value so it can attach the fixture window without changing the caller's
    // copy.
    void send(Event e)
    {
        e.setWindow(window);
        Application::shared().sendEvent(e);
    }
    // The parent keeps the new view as a subview; the returned pointer lets the test reach its
    // fields.
    std::shared_ptr<Probe> probe(std::string name, Rect frame, View& parent, bool accepts = false)
    {
        auto p = std::make_shared<Probe>(std::move(name), frame, log, accepts);
        parent.addSubview(p);
        return p;
    }

    std::vector<std::string> log;
    std::shared_ptr<Window> window;
};

} // namespace

TEST_F(EventRouting, TrackingAreasReportEnterMoveAndExitAlongAPath)
{
    auto& root = *window->contentView();
    auto a = probe("a", {0, 0, 100, 100}, root);
    auto b = probe("b", {200, 0, 100, 100}, root);
    a->addTrackingArea(std::make_shared<TrackingArea>(Rect{0, 0, 100, 100},
                                                      TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveAlways, a));
    a->addTrackingArea(std::make_shared<TrackingArea>(
        Rect{50, 0, 50, 100}, TrackingArea::MouseEnteredAndExited | TrackingArea::MouseMoved | TrackingArea::ActiveAlways, a));
    b->addTrackingArea(std::make_shared<TrackingArea>(
        Rect{}, TrackingArea::MouseEnteredAndExited | TrackingArea::InVisibleRect | TrackingArea::ActiveInActiveApp, b));

    // Trace: (150,50) lies in neither a (x 0-100) nor b (x 200-300), so nothing is logged. (10,50)
    // enters a's whole area. (20,50) is logged by neither area: the inner area starts at x 50, and
    // the whole area asks for no MouseMoved. (60,50) enters the inner area, which does ask for
    // moves. (250,50) exits both areas and enters b.
    for (Point p : {Point{150, 50}, Point{10, 50}, Point{20, 50}, Point{60, 50}, Point{250, 50}})
        send(Event::mouse(Event::Type::MouseMoved, p));
    EXPECT_EQ(log, (std::vector<std::string>{"a entered whole", "a entered inner", "a moved", "a exited whole",
                                             "a exited inner", "b entered whole"}));

    // Areas active only in the active application stay silent while it is not.
    log.clear();
    // b's area is ActiveInActiveApp. After deactivation, the next move inside b logs only b's
    // exit, with no further reports.
    Application::shared().deactivate();
    send(Event::mouse(Event::Type::MouseMoved, {260, 50}));
    EXPECT_EQ(log, (std::vector<std::string>{"b exited whole"}));

    // Leaving the window exits whatever the pointer was in.
    log.clear();
    // (10,10) is inside a's whole area but left of the inner one. The ActiveAlways areas report
    // even though the application is still inactive, and the window's MouseExited closes the open
    // area.
    send(Event::mouse(Event::Type::MouseMoved, {10, 10}));
    send(Event::mouse(Event::Type::MouseExited, {-5, 10}));
    EXPECT_EQ(log, (std::vector<std::string>{"a entered whole", "a exited whole"}));
}

TEST_F(EventRouting, TrackingFollowsGeometryAndHiddenViews)
{
    auto& root = *window->contentView();
    auto a = probe("a", {0, 0, 100, 100}, root);
    // Adding a view to a window's hierarchy triggers at least one updateTrackingAreas.
    EXPECT_GE(a->updates, 1); // asked when it entered the window
    a->addTrackingArea(std::make_shared<TrackingArea>(
        Rect{}, TrackingArea::MouseEnteredAndExited | TrackingArea::InVisibleRect | TrackingArea::ActiveAlways, a));
    // a still spans x 0-100, so (150,50) misses it. After the move to origin 100, the update count
    // rises and (151,50) falls inside. Hiding a makes the next move report an exit.
    send(Event::mouse(Event::Type::MouseMoved, {150, 50}));
    int before = a->updates;
    a->setFrameOrigin({100, 0});
    EXPECT_GT(a->updates, before);
    send(Event::mouse(Event::Type::MouseMoved, {151, 50}));
    a->setHidden(true);
    send(Event::mouse(Event::Type::MouseMoved, {152, 50}));
    EXPECT_EQ(log, (std::vector<std::string>{"a entered whole", "a exited whole"}));
}

TEST_F(EventRouting, ClicksGoToTheHitViewAndMoveTheFirstResponder)
{
    auto& root = *window->contentView();
    auto field = probe("field", {10, 200, 200, 30}, root, true);
    auto button = probe("button", {10, 10, 100, 30}, root, false);
    auto other = probe("other", {10, 100, 200, 30}, root, true);

    // The field gets the down, so the drag and the up at (300,250) still go to the field even
    // though that point is outside its frame. Focus moves before the down arrives, as the log
    // order shows.
    send(Event::mouse(Event::Type::LeftMouseDown, {20, 210}));
    send(Event::mouse(Event::Type::LeftMouseDragged, {300, 250}));
    send(Event::mouse(Event::Type::LeftMouseUp, {300, 250}));
    EXPECT_EQ(window->firstResponder(), field.get());
    // A click on a view that refuses first responder leaves the focus where it is.
    send(Event::mouse(Event::Type::LeftMouseDown, {20, 20}));
    EXPECT_EQ(window->firstResponder(), field.get());
    // other accepts focus, so the field resigns before other becomes first responder, and both
    // happen before other sees the down.
    send(Event::mouse(Event::Type::LeftMouseDown, {20, 110}));
    EXPECT_EQ(window->firstResponder(), other.get());
    EXPECT_EQ(log, (std::vector<std::string>{"field becomes", "field down", "field dragged", "field up", "button down",
                                             "field resigns", "other becomes", "other down"}));

    // Unhandled clicks travel up the responder chain to the superview.
    log.clear();
    // inner sits at field-local {0,0}. With the field at origin (10,200), the click (15,205) is
    // local (5,5) inside inner. inner refuses focus, so focus stays with other even though the
    // field, which accepts it, also handled the forwarded click.
    auto inner = probe("inner", {0, 0, 50, 30}, *field);
    inner->m_passClicks = true;
    send(Event::mouse(Event::Type::LeftMouseDown, {15, 205}));
    EXPECT_EQ(log, (std::vector<std::string>{"inner down", "field down"}));
    EXPECT_EQ(window->firstResponder(), other.get());
    // Bringing the focused view to the front keeps its focus; removing it ends it.
    root.addSubview(other);
    EXPECT_EQ(window->firstResponder(), other.get());
    other->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), window.get());
}

TEST_F(EventRouting, TabAndShiftTabWalkTheKeyViewLoopTopToBottom)
{
    auto& root = *window->contentView();
    auto second = probe("second", {10, 150, 100, 30}, root, true);
    auto first = probe("first", {10, 250, 100, 30}, root, true);
    auto third = probe("third", {200, 150, 100, 30}, root, true);
    auto hidden = probe("hidden", {10, 50, 100, 30}, root, true);
    hidden->setHidden(true);
    // The label refuses focus and the hidden view is hidden, so the loop skips both.
    probe("label", {10, 100, 100, 30}, root, false);

    auto tab = [&](bool shift) {
        // Shift is cast so both branches of the conditional have the same unsigned type.
        send(Event::key(Event::Type::KeyDown, "\t", "\t", KeyCode::Tab, shift ? std::uint32_t(Event::Shift) : 0u));
    };
    std::vector<Responder*> seen;
    for (int i = 0; i < 4; ++i) {
        tab(false);
        seen.push_back(window->firstResponder());
    }
    // The loop runs from larger y to smaller: first at y 250, then second and third sharing y 150,
    // left before right. The fourth Tab wraps back to first.
    EXPECT_EQ(seen, (std::vector<Responder*>{first.get(), second.get(), third.get(), first.get()}));
    // Shift-Tab from first steps backwards around the loop to third.
    tab(true);
    EXPECT_EQ(window->firstResponder(), third.get());
    // Key releases go to the first responder.
    send(Event::key(Event::Type::KeyDown, "a", "a", 0));
    send(Event::key(Event::Type::KeyUp, "a", "a", 0));
    EXPECT_EQ(log.back(), "third keyUp a");
}

TEST_F(EventRouting, TheSendEventHookSeesEveryEventAndMayPassItOn)
{
    auto& root = *window->contentView();
    auto field = probe("field", {0, 0, 100, 100}, root, true);
    window->makeFirstResponder(field.get());
    std::vector<std::string> hooked;
    // The hook takes over dispatch for every event. Calling originalSendEvent is the only way an
    // event continues on to the window.
    Application::shared().setSendEventHook([&](Application& app, const Event& e) {
        hooked.push_back(e.characters());
        if (e.characters() != "swallowed")
            app.originalSendEvent(e);
    });
    for (const char* key : {"swallowed", "passed"}) {
        send(Event::key(Event::Type::KeyDown, key, key, 0));
        send(Event::key(Event::Type::KeyUp, key, key, 0));
    }
    // Both the press and the release of each key reach the hook, but neither half of "swallowed"
    // reaches the field.
    EXPECT_EQ(hooked, (std::vector<std::string>{"swallowed", "swallowed", "passed", "passed"}));
    EXPECT_EQ(log.back(), "field keyUp passed");
    EXPECT_EQ(std::count(log.begin(), log.end(), "field keyUp swallowed"), 0);
}

// Once the application gives the keyboard up (its window going away), no key reaches its
// windows and the hosts hand the keyboard back; a key held across it is let go. Active again,
// the keys come back.
TEST_F(EventRouting, AfterTheApplicationGivesTheKeyboardUpNoKeyReachesItsWindows)
{
    // Counts how often the window's host is told the keyboard was given up.
    struct GivingHost : WindowHost {
        int givenUp = 0;
        void keyboardGivenUp(Window&) override { ++givenUp; }
    };
    auto host = std::make_shared<GivingHost>();
    window->setHost(host);
    auto& root = *window->contentView();
    auto field = probe("field", {0, 0, 100, 100}, root, true);
    window->makeFirstResponder(field.get());
    // Gives each letter its own physical key value by the same formula the heldKeys lookups below
    // use, so press and release pair up in the window's held-key record.
    auto key = [](Event::Type type, const char* characters) {
        Event e = Event::key(type, characters, characters, 0);
        e.setPhysicalKey(0x10000u | static_cast<std::uint32_t>(characters[0]));
        return e;
    };
    send(key(Event::Type::KeyDown, "h"));
    // Deactivating stops key delivery and informs the host exactly once.
    Application::shared().deactivate();
    EXPECT_FALSE(Application::shared().takesKeys());
    EXPECT_EQ(host->givenUp, 1);
    // These keys arrive while inactive: the h release, and x pressed and released. None of them
    // reaches the field.
    send(key(Event::Type::KeyUp, "h"));
    send(key(Event::Type::KeyDown, "x"));
    send(key(Event::Type::KeyUp, "x"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "field keyUp x"), 0);
    // h was pressed while active and released only while inactive, yet the record no longer holds
    // it, so the held key was let go.
    EXPECT_EQ(window->heldKeys().find(0x10000u | 'h'), nullptr) << "h stays held";

    Application::shared().activateIgnoringOtherApps(true);
    EXPECT_TRUE(Application::shared().takesKeys());
    send(key(Event::Type::KeyDown, "y"));
    send(key(Event::Type::KeyUp, "y"));
    EXPECT_EQ(log.back(), "field keyUp y");
    // Detaches the local host before it goes out of scope.
    window->setHost(nullptr);
}

// A key goes through the record of the window it came to, key window or not: its release
// there finds its press.
TEST_F(EventRouting, AKeyIsKeptInTheRecordOfTheWindowItCameTo)
{
    // This window is ordered front but not made key. Its press lands in its own held-key record
    // and not in the fixture's key window.
    auto other = std::make_shared<Window>(Rect{0, 0, 100, 100});
    other->orderFront();
    Event press = Event::key(Event::Type::KeyDown, "h", "h", 4);
    press.setPhysicalKey(0x10000u | 43);
    press.setWindow(other);
    Application::shared().sendEvent(press);
    EXPECT_NE(other->heldKeys().find(0x10000u | 43), nullptr);
    EXPECT_EQ(window->heldKeys().find(0x10000u | 43), nullptr);
}

TEST_F(EventRouting, CursorRectsFollowThePointer)
{
    auto& root = *window->contentView();
    auto button = probe("button", {10, 10, 100, 30}, root);
    button->m_cursor = true;
    // (20,20) lies inside the button's frame (10-110 by 10-40). (200,200) lies outside every
    // cursor rect, so the cursor falls back to the arrow.
    send(Event::mouse(Event::Type::MouseMoved, {20, 20}));
    EXPECT_EQ(window->currentCursor(), Cursor::PointingHand);
    send(Event::mouse(Event::Type::MouseMoved, {200, 200}));
    EXPECT_EQ(window->currentCursor(), Cursor::Arrow);
}

namespace {
// Records only the four callbacks the test checks, in call order.
struct RecordingDelegate : ApplicationDelegate {
    std::vector<std::string> calls;
    void applicationWillFinishLaunching(Application&) override { calls.push_back("launching"); }
    void applicationDidFinishLaunching(Application&) override { calls.push_back("launched"); }
    void applicationDidBecomeActive(Application&) override { calls.push_back("active"); }
    void applicationDidResignActive(Application&) override { calls.push_back("resigned"); }
};
} // namespace

TEST(ApplicationObject, DelegateHearsLaunchActivationAndHiding)
{
    Application::resetShared();
    auto& app = Application::shared();
    auto delegate = std::make_shared<RecordingDelegate>();
    app.setDelegate(delegate);
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    window->makeKeyAndOrderFront();
    // The repeated launch and activation calls must not repeat the callbacks; the expected list
    // has one launching, one launched and one active before hiding.
    app.finishLaunching();
    app.finishLaunching();
    app.activateIgnoringOtherApps(true);
    app.activateIgnoringOtherApps(true);
    EXPECT_TRUE(window->isVisible());
    // Hiding takes the window off screen, empties the window order and resigns activation.
    // Unhiding shows it again and reactivates the application.
    app.hide();
    EXPECT_TRUE(app.isHidden());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(app.orderedWindows().empty());
    app.unhide();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launching", "launched", "active", "resigned", "active"}));

    bool stopped = false;
    // terminate runs the installed handler and leaves the application marked terminated.
    app.setTerminateHandler([&] { stopped = true; });
    app.terminate();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(app.isTerminated());
}

TEST(ApplicationObject, WindowsOrderByLevelThenRecencyAndKeyStatusMoves)
{
    Application::resetShared();
    auto& app = Application::shared();
    auto plain = std::make_shared<Window>(Rect{0, 0, 100, 100});
    auto overlay = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Closable | Window::Resizable);
    auto other = std::make_shared<Window>(Rect{0, 0, 100, 100});
    overlay->setLevel(WindowLevel::Floating);
    overlay->orderFront();
    plain->makeKeyAndOrderFront();
    other->orderFront();
    // The floating overlay comes first despite being ordered front earliest. Within the normal
    // level, the most recently ordered window, other, comes before plain.
    EXPECT_EQ(app.orderedWindows(), (std::vector<std::shared_ptr<Window>>{overlay, other, plain}));
    // A window without a title bar cannot become key unless it says it can.
    overlay->makeKeyWindow();
    EXPECT_EQ(app.keyWindow(), plain);
    other->makeKeyWindow();
    EXPECT_TRUE(other->isKeyWindow());
    EXPECT_FALSE(plain->isKeyWindow());
    // Ordering out the key window leaves no key window; key status does not pass back to plain.
    other->orderOut();
    EXPECT_EQ(app.keyWindow(), nullptr);
    EXPECT_EQ(app.orderedWindows(), (std::vector<std::shared_ptr<Window>>{overlay, plain}));
}

TEST(WindowFade, AlphaFollowsTheFadeOverVirtualTime)
{
    Application::resetShared();
    // Fades run on timers from the main run loop, so installing the manual loop makes time advance
    // only through advance().
    ManualRunLoop loop;
    RunLoop::install_main(&loop);
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    window->setAlphaValue(0);
    // Starting a fade changes nothing at once. Halfway through the 150 ms, at 75 ms, alpha is
    // about 0.5. At 175 ms it is exactly 1 and no timer is left.
    window->animateAlphaValue(1, 0.15);
    EXPECT_EQ(window->alphaValue(), 0);
    loop.advance(75ms);
    EXPECT_NEAR(window->alphaValue(), 0.5, 0.12);
    loop.advance(100ms);
    EXPECT_EQ(window->alphaValue(), 1);
    EXPECT_FALSE(window->isAnimatingAlpha());
    EXPECT_EQ(loop.scheduled_timer_count(), 0u);

    // A fade out that starts during a fade in takes over from where the alpha is.
    window->setAlphaValue(0);
    window->animateAlphaValue(1, 0.15);
    // 50 ms of the 150 ms fade-in gives about a third. The 200 ms fade-out then starts from that
    // value, so halfway, at 100 ms, alpha is about half of it. At 250 ms alpha is 0.
    loop.advance(50ms);
    double reached = window->alphaValue();
    window->animateAlphaValue(0, 0.2);
    loop.advance(100ms);
    EXPECT_NEAR(window->alphaValue(), reached / 2, 0.1);
    loop.advance(150ms);
    EXPECT_EQ(window->alphaValue(), 0);

    // Without a duration the change is immediate.
    window->animateAlphaValue(0.9, 0);
    EXPECT_EQ(window->alphaValue(), 0.9);
}

// A window just shown takes a moment to reach the screen: a fade in waits for its first
// frame there (at most a quarter second) and then runs its whole length; a fade out does
// not wait.
TEST(WindowFade, AFadeInIsCountedFromTheFirstFrameOnTheScreen)
{
    // The host reports whether a frame is on screen. The factory returns this one host for every
    // window and is set before the window is made, so the window uses it.
    struct SlowHost : WindowHost {
        bool onScreen = false;
        bool frameOnScreen(const Window&) const override { return onScreen; }
    };
    Application::resetShared();
    ManualRunLoop loop;
    RunLoop::install_main(&loop);
    auto host = std::make_shared<SlowHost>();
    Window::setHostFactory([host](Window&) { return host; });
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    window->setAlphaValue(0);
    window->orderFront();
    window->animateAlphaValue(1, 0.15);
    // With no frame on screen, 100 ms of waiting leaves alpha untouched. frameReachedScreen then
    // starts the 150 ms fade, so 75 ms later alpha is about half.
    loop.advance(100ms);
    EXPECT_EQ(window->alphaValue(), 0) << "faded before its first frame";
    host->onScreen = true;
    window->frameReachedScreen();
    loop.advance(75ms);
    EXPECT_NEAR(window->alphaValue(), 0.5, 0.12);
    loop.advance(100ms);
    EXPECT_EQ(window->alphaValue(), 1);

    // The fade-out runs at once even with no frame on screen: half of 200 ms gives about 0.5.
    window->animateAlphaValue(0, 0.2);
    host->onScreen = false;
    loop.advance(100ms);
    EXPECT_NEAR(window->alphaValue(), 0.5, 0.12) << "a fade out waits for nothing";
    loop.advance(150ms);
    EXPECT_EQ(window->alphaValue(), 0);

    // A frame that never comes holds the fade a quarter second.
    window->animateAlphaValue(1, 0.15);
    loop.advance(250ms);
    EXPECT_LT(window->alphaValue(), 0.2);
    loop.advance(200ms);
    EXPECT_EQ(window->alphaValue(), 1);
    Window::setHostFactory(nullptr);
    window->orderOut();
}

// Each step of a fade has a compositor draw the whole window again, a screenful for the
// overlay: its fades take enough steps to look smooth (at least 5 in, 8 out) and not many
// more.
TEST(WindowFade, TheOverlaysFadesTakeEnoughStepsToLookSmoothAndNoMore)
{
    // Records the alpha at each change the window reports, which counts the fade's steps.
    struct CountingHost : WindowHost {
        std::vector<double> alphas;
        void alphaChanged(Window& w) override { alphas.push_back(w.alphaValue()); }
    };
    struct Case {
        const char* name;
        double from, to, seconds;
        std::size_t fewest, most;
    };
    // Allowed step counts per case: fade-in over 0.15 s takes 7-9 steps, and fade-out over 0.2 s
    // takes 9-10. For example, 8 steps over 0.15 s is about one every 19 ms.
    for (const Case& c : { Case{ "fade in", 0, 1, 0.15, 7, 9 }, Case{ "fade out", 1, 0, 0.2, 9, 10 } }) {
        SCOPED_TRACE(c.name);
        Application::resetShared();
        ManualRunLoop loop;
        RunLoop::install_main(&loop);
        auto host = std::make_shared<CountingHost>();
        Window::setHostFactory([host](Window&) { return host; });
        auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
        window->setAlphaValue(c.from);
        window->orderFront();
        // Clearing after orderFront keeps only the steps of the fade itself.
        host->alphas.clear();
        window->animateAlphaValue(c.to, c.seconds);
        loop.advance(1s);
        EXPECT_GE(host->alphas.size(), c.fewest);
        EXPECT_LE(host->alphas.size(), c.most);
        ASSERT_FALSE(host->alphas.empty());
        // The last step lands exactly on the target, and every step moves alpha by more than 0.01.
        EXPECT_EQ(host->alphas.back(), c.to);
        for (std::size_t i = 1; i < host->alphas.size(); ++i)
            EXPECT_GT(std::abs(host->alphas[i] - host->alphas[i - 1]), 0.01) << "a step that changes nothing to see";
        Window::setHostFactory(nullptr);
        window->orderOut();
    }
}

TEST_F(EventRouting, AViewMayRemoveItselfWhileHandlingAnEvent)
{
    // The view detaches itself from inside its own mouse and key handlers.
    class Vanishing : public View {
    public:
        using View::View;
        bool acceptsFirstResponder() const override { return true; }
        void mouseDown(const Event&) override { removeFromSuperview(); }
        void keyDown(const Event&) override { removeFromSuperview(); }
    };
    auto view = std::make_shared<Vanishing>(Rect{0, 0, 50, 50});
    window->contentView()->addSubview(view);
    std::weak_ptr<View> watch = view;
    // Dropping the test's reference makes watch show whether the view outlives its removal. The
    // mouse up still arrives after the view has gone.
    view.reset();
    send(Event::mouse(Event::Type::LeftMouseDown, {10, 10}));
    send(Event::mouse(Event::Type::LeftMouseUp, {10, 10}));
    EXPECT_TRUE(watch.expired());

    auto focused = std::make_shared<Vanishing>(Rect{0, 0, 50, 50});
    window->contentView()->addSubview(focused);
    window->makeFirstResponder(focused.get());
    watch = focused;
    focused.reset();
    send(Event::key(Event::Type::KeyDown, "a", "a", 0));
    EXPECT_TRUE(watch.expired());
    // Removing the focused view during keyDown returns first responder to the window.
    EXPECT_EQ(window->firstResponder(), window.get());
}
