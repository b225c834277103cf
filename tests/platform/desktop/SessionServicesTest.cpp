#include <gtest/gtest.h>

#include <glib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/FocusTracker.h"
#include "platform/desktop/SleepMonitor.h"
#include "platform/desktop/SpaceTracker.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/NotificationObserver.h"
#include "platform/services/Workspace.h"
#include "platform/views/Application.h"
#include "platform/views/ApplicationDelegate.h"

using namespace std::chrono_literals;
namespace p = qw::platform;
namespace d = qw::platform::desktop;

namespace {

// Records what the workspace's centre posts.
class WorkspaceRecorder {
public:
    WorkspaceRecorder()
        : m_observer(p::Workspace::shared().notificationCenter().observe(
              std::nullopt, {}, [this](const p::Notification& n) { names.push_back(n.name); }))
    {
    }
    std::vector<std::string> names;

private:
    p::NotificationObserver m_observer;
};

class ActivityDelegate : public p::ApplicationDelegate {
public:
    void applicationDidBecomeActive(p::Application&) override { events.push_back("active"); }
    void applicationDidResignActive(p::Application&) override { events.push_back("resigned"); }
    std::vector<std::string> events;
};

class FocusTrackerTest : public ::testing::Test {
protected:
    using Focus = d::FocusTracker::Focus;

    void SetUp() override
    {
        p::Application::resetShared();
        p::RunLoop::install_main(&loop);
        p::Application::shared().setDelegate(delegate);
    }
    void TearDown() override { p::RunLoop::install_main(nullptr); }

    // A fresh application, active in our window, whose focus has just gone nowhere.
    void activeThenFocusNowhere()
    {
        p::Application::resetShared();
        delegate = std::make_shared<ActivityDelegate>();
        p::Application::shared().setDelegate(delegate);
        where = Focus::Ours;
        tracker.focusEntered();
        where = Focus::Nowhere;
    }

    p::ManualRunLoop loop;
    std::shared_ptr<ActivityDelegate> delegate = std::make_shared<ActivityDelegate>();
    Focus where = Focus::Elsewhere; // where the focus is, as the fake desktop says
    int asked = 0;                  // how often the tracker asked
    d::FocusTracker tracker{[this] {
                                ++asked;
                                return where;
                            },
                            100ms, 5s};
};

TEST_F(FocusTrackerTest, FocusLeavingAllOurWindowsResignsActiveAfterTheFocusSettles)
{
    where = Focus::Ours;
    tracker.focusEntered();
    EXPECT_EQ(delegate->events, std::vector<std::string>{"active"});

    where = Focus::Elsewhere;
    tracker.focusLeft();
    loop.advance(99ms);
    EXPECT_TRUE(p::Application::shared().isActive());
    loop.advance(1ms);
    EXPECT_FALSE(p::Application::shared().isActive());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"active", "resigned"}));
}

TEST_F(FocusTrackerTest, FocusMovingToAnotherOfOurWindowsOrOurAlertDoesNotCount)
{
    where = Focus::Ours;
    tracker.focusEntered();
    // Out of one window and into another (or into our alert dialog).
    tracker.focusLeft();
    tracker.focusEntered();
    loop.advance(1s);
    EXPECT_TRUE(p::Application::shared().isActive());
    // A focus-out whose focus-in arrives late: by the time it is judged, ours has it.
    tracker.focusLeft();
    loop.advance(50ms);
    loop.advance(1s);
    EXPECT_TRUE(p::Application::shared().isActive());
    EXPECT_EQ(delegate->events, std::vector<std::string>{"active"});
}

// A closed dialog hands the focus back to its window through the window manager, which
// holds it in no program's window meanwhile; on a busy machine for longer than the settle
// time. The application stays active however long that takes, within the patience, and
// resigns once the focus lands in another program's window, or nowhere for good.
TEST_F(FocusTrackerTest, FocusOnTheWayBackIsNoLossOfTheFocus)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds nowhereFor;
        Focus landsIn;
        bool landsWithAFocusIn;
        bool active; // at the end
    };
    const Case cases[] = {
        {"back to ours after 0.3 s", 300ms, Focus::Ours, true, true},
        {"back to ours after 4 s, its focus-in not read yet", 4s, Focus::Ours, false, true},
        {"to another program after 0.3 s", 300ms, Focus::Elsewhere, false, false},
        {"nowhere for good", 20s, Focus::Nowhere, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activeThenFocusNowhere();
        tracker.focusLeft();
        loop.advance(c.nowhereFor);
        EXPECT_EQ(p::Application::shared().isActive(), c.nowhereFor < 5s);
        where = c.landsIn;
        if (c.landsWithAFocusIn)
            tracker.focusEntered();
        loop.advance(1s);
        EXPECT_EQ(p::Application::shared().isActive(), c.active);
        EXPECT_EQ(delegate->events,
                  c.active ? std::vector<std::string>{"active"} : (std::vector<std::string>{"active", "resigned"}));
        loop.advance(10s);
    }
}

// A focus nowhere is asked about every 100 ms: the application is still active at 4.5 s
// and has resigned by 5.5 s. The asking ends once the focus lands, or once the application
// is no longer active (its overlay hidden by the hot key, say).
TEST_F(FocusTrackerTest, AFocusNowhereIsAskedAboutEvery100MsUntilItLandsOrTheApplicationResigns)
{
    struct Case {
        const char* name;
        std::function<void()> at2s; // what happens 2 s into the wait
        bool activeAt4500ms, activeAt5500ms;
        int asked; // in all
    };
    const Case cases[] = {
        // Asked at 0.1, 0.2, … 5.1 s: the last ask finds it nowhere for 5 s.
        {"nowhere for good", [] {}, true, false, 51},
        {"back in ours", [this] {
             where = Focus::Ours;
             tracker.focusEntered();
         }, true, true, 20},
        {"hidden meanwhile", [] { p::Application::shared().hide(); }, false, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activeThenFocusNowhere();
        asked = 0;
        tracker.focusLeft();
        loop.advance(2s);
        EXPECT_EQ(asked, 20);
        c.at2s();
        loop.advance(2500ms);
        EXPECT_EQ(p::Application::shared().isActive(), c.activeAt4500ms) << "at 4.5 s";
        loop.advance(1s);
        EXPECT_EQ(p::Application::shared().isActive(), c.activeAt5500ms) << "at 5.5 s";
        loop.advance(10s);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(delegate->events, c.activeAt5500ms ? std::vector<std::string>{"active"}
                                                      : (std::vector<std::string>{"active", "resigned"}));
    }
}

// The window manager taking our windows out of sight (another desktop, an unmapping) ends
// the application's activity at once, also while a focus nowhere is waited for; the wait
// ends with it. Taken away while hidden, it resigns nothing more.
TEST_F(FocusTrackerTest, WindowsTakenAwayResignAtOnce)
{
    where = Focus::Ours;
    tracker.focusEntered();
    where = Focus::Nowhere;
    tracker.focusLeft();
    loop.advance(300ms);
    const int askedBefore = asked;
    tracker.windowsTakenAway();
    EXPECT_FALSE(p::Application::shared().isActive());
    loop.advance(10s);
    EXPECT_EQ(asked, askedBefore);
    p::Application::shared().hide();
    tracker.windowsTakenAway();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"active", "resigned"}));
}

// Hidden (the application resigned), then shown again before the focus-out of the hiding
// is judged: the new showing, whose window has no focus yet, stays active.
TEST_F(FocusTrackerTest, AFocusOutFromBeforeAShowingDoesNotResignTheShowing)
{
    where = Focus::Ours;
    tracker.focusEntered();
    p::Application::shared().hide();
    where = Focus::Elsewhere;
    tracker.focusLeft();
    loop.advance(50ms);
    p::Application::shared().activateIgnoringOtherApps(true);
    loop.advance(1s);
    EXPECT_TRUE(p::Application::shared().isActive());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"active", "resigned", "active"}));
    // Its own focus going elsewhere still resigns it.
    tracker.focusLeft();
    loop.advance(1s);
    EXPECT_FALSE(p::Application::shared().isActive());
}

// A modal alert up holds nothing back: the focus moving to the alert is no loss of it,
// another program's window taking it from the alert is, judged as at any other time.
TEST_F(FocusTrackerTest, FocusLeavingWhileAModalAlertIsUpIsJudgedAsAtAnyOtherTime)
{
    where = Focus::Ours;
    tracker.focusEntered();
    loop.enter_modal();
    // The overlay's focus-out as the alert takes the keyboard.
    tracker.focusLeft();
    loop.advance(1s);
    EXPECT_TRUE(p::Application::shared().isActive());
    // The alert's own focus-out, to another program's window.
    where = Focus::Elsewhere;
    tracker.focusLeft();
    loop.advance(150ms);
    EXPECT_FALSE(p::Application::shared().isActive()) << "resigned only once the alert was answered";
    loop.leave_modal();
    loop.run_until_idle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"active", "resigned"}));
}

TEST(SpaceTracker, DesktopChangesAndOtherProgramsFullScreenWindowsAreSpaceChanges)
{
    WorkspaceRecorder recorder;
    d::SpaceTracker tracker;
    // Another desktop shown, between two that the window manager names.
    std::vector<size_t> desktopShown;
    size_t step = 0;
    tracker.onDesktopChange([&] { desktopShown.push_back(step); });
    const char* change = p::Workspace::ActiveSpaceDidChangeNotification;
    struct Step {
        d::WindowManagerState state;
        bool posts;
        bool fullScreen;
    };
    const Step steps[] = {
        {{0, 0x100, false, false}, false, false},  // the starting point
        {{0, 0x200, false, false}, false, false},  // another ordinary window becomes active
        {{1, 0x300, false, false}, true, false},   // the desktop changes
        {{1, 0x400, true, false}, true, true},     // a full-screen window of another program
        {{1, 0x500, true, true}, false, true},     // our own window (full screen or not) changes nothing
        {{1, 0x500, false, true}, false, true},
        {{1, 0x400, true, false}, false, true},    // back to the full-screen program
        {{1, 0x400, false, false}, true, false},   // it leaves full screen
        {{2, 0x500, true, true}, true, false},     // a desktop change while ours is active
        {{std::nullopt, 0, false, false}, true, false}, // the window manager is gone
    };
    int expected = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        step = i;
        tracker.update(steps[i].state);
        expected += steps[i].posts ? 1 : 0;
        EXPECT_EQ(recorder.names.size(), size_t(expected));
        EXPECT_EQ(tracker.isFullScreenSpaceActive(), steps[i].fullScreen);
    }
    for (auto& n : recorder.names)
        EXPECT_EQ(n, change);
    EXPECT_EQ(desktopShown, (std::vector<size_t>{2, 8}));
}

TEST(SpaceTracker, NoActiveWindowCountsOnlyOnceItHasLasted)
{
    p::ManualRunLoop loop;
    p::RunLoop::install_main(&loop);
    WorkspaceRecorder recorder;
    d::SpaceTracker tracker(250ms);
    tracker.update({1, 0x400, true, false}); // another program's full-screen window
    // The focus moves on to our window: the window manager clears the active window first.
    tracker.update({1, 0, false, false});
    loop.advance(100ms);
    tracker.update({1, 0x500, false, true});
    loop.advance(1s);
    EXPECT_TRUE(recorder.names.empty());
    EXPECT_TRUE(tracker.isFullScreenSpaceActive());
    // The full-screen window closes and nothing takes the focus.
    tracker.update({1, 0x400, true, false});
    tracker.update({1, 0, false, false});
    loop.advance(249ms);
    EXPECT_TRUE(recorder.names.empty());
    loop.advance(1ms);
    EXPECT_EQ(recorder.names.size(), 1u);
    EXPECT_FALSE(tracker.isFullScreenSpaceActive());
    // A desktop without windows counts at once.
    tracker.update({2, 0, false, false});
    EXPECT_EQ(recorder.names.size(), 2u);
    p::RunLoop::install_main(nullptr);
}

void signal(const char* member, GVariant* parameters)
{
    if (parameters)
        g_variant_ref_sink(parameters);
    d::SleepMonitor::handleSignal(member, parameters);
    if (parameters)
        g_variant_unref(parameters);
}

TEST(SleepMonitor, PrepareForSleepBecomesWillSleepAndDidWake)
{
    WorkspaceRecorder recorder;
    signal("PrepareForSleep", g_variant_new("(b)", TRUE));
    signal("PrepareForSleep", g_variant_new("(b)", FALSE));
    // Other signals and malformed parameters are ignored.
    signal("PrepareForShutdown", g_variant_new("(b)", TRUE));
    signal("PrepareForSleep", g_variant_new("(s)", "yes"));
    signal("PrepareForSleep", nullptr);
    EXPECT_EQ(recorder.names, (std::vector<std::string>{p::Workspace::WillSleepNotification,
                                                         p::Workspace::DidWakeNotification}));
}

} // namespace

// A hiding of the program's own gives the keyboard up until the program shows it again: a
// window of ours getting the focus meanwhile (the window manager moving it while the window
// fades, or after it) takes no key. The focus coming back after another program took it
// makes the application active again, as before.
TEST_F(FocusTrackerTest, AFocusInAfterAHidingOfOurOwnTakesNoKey)
{
    auto& application = p::Application::shared();
    where = Focus::Ours;
    tracker.focusEntered();
    application.deactivateUntilActivated();
    tracker.focusEntered();
    EXPECT_FALSE(application.isActive());
    EXPECT_FALSE(application.takesKeys());
    application.hide();
    tracker.focusEntered();
    EXPECT_FALSE(application.takesKeys());

    application.activateIgnoringOtherApps(true);
    EXPECT_TRUE(application.takesKeys());
    where = Focus::Elsewhere;
    tracker.focusLeft();
    loop.advance(1s);
    EXPECT_FALSE(application.takesKeys()) << "another program took the focus";
    where = Focus::Ours;
    tracker.focusEntered();
    EXPECT_TRUE(application.takesKeys()) << "the focus came back";
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "active", "resigned", "active", "resigned", "active" }));
}
