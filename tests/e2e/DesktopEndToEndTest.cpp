#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <tuple>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/Alert.h"
#include "platform/controls/Button.h"
#include "platform/controls/CaretBlink.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/TextField.h"
#include "platform/desktop/AppIndicatorStatusHost.h"
#include "platform/desktop/DesktopContext.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/GtkWindowHost.h"
#include "platform/foundation/GLibRunLoop.h"
#include "platform/foundation/NotificationObserver.h"
#include "platform/services/HotKeyCenter.h"
#include "platform/services/Workspace.h"
#include "platform/views/Application.h"
#include "platform/views/ApplicationDelegate.h"
#include "platform/views/Event.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"
#include "XSession.h"

// After our own headers: Xlib defines macros (None, True, False) that clash with them.
#include <gdk/gdkx.h>

using namespace std::chrono_literals;
namespace p = qw::platform;
namespace d = qw::platform::desktop;

namespace {

// The real program's pieces on a private X display: the GLib loop, the desktop session,
// and an object whose actions by name are counted.
class DesktopEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XSession::shared().start()) << XSession::shared().failure();
        p::Application::resetShared();
        p::RunLoop::install_main(&loop);
        session = std::make_unique<d::DesktopSession>();
        ASSERT_TRUE(session->hasDisplay());
        auto& rt = qw::runtime::Runtime::instance();
        auto& cls = rt.defineClass("EndToEndTarget", &rt.classNamed("NSObject"));
        for (const char* name : {"pressed:", "toggleQuin:", "show", "quit"})
            cls.define(name, [this, name](const qw::runtime::Call&) {
                actions.push_back(name);
                return qw::runtime::Value();
            });
        target = cls.newInstance().asObject().shared_from_this();
    }

    void TearDown() override
    {
        endTimers();
        for (auto id : hotKeys)
            p::HotKeyCenter::shared().unregisterHotKey(id);
        windows.clear();
        session.reset();
        pumpFor(20ms);
        p::RunLoop::install_main(nullptr);
    }

    // Runs `step` on the GLib loop every `interval` for as long as it answers true, also
    // inside an alert's own loop. The timer is the test's: it ends with the test, failed or
    // not, before anything the step refers to goes.
    void every(std::chrono::milliseconds interval, std::function<bool()> step)
    {
        GSource* timer = g_timeout_source_new(static_cast<guint>(interval.count()));
        g_source_set_callback(
            timer,
            [](gpointer data) -> gboolean {
                return (*static_cast<std::function<bool()>*>(data))() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
            },
            new std::function<bool()>(std::move(step)),
            [](gpointer data) { delete static_cast<std::function<bool()>*>(data); });
        g_source_attach(timer, nullptr);
        timers.push_back(timer);
    }
    void endTimers()
    {
        for (GSource* timer : timers) {
            g_source_destroy(timer);
            g_source_unref(timer);
        }
        timers.clear();
    }

    std::shared_ptr<p::Window> makeWindow(p::Rect frame, unsigned style = p::Window::Titled)
    {
        auto window = std::make_shared<p::Window>(frame, style);
        windows.push_back(window);
        return window;
    }

    d::GtkWindowHost* hostOf(const std::shared_ptr<p::Window>& window)
    {
        return dynamic_cast<d::GtkWindowHost*>(window->host().get());
    }

    bool focused(const std::shared_ptr<p::Window>& window)
    {
        auto* host = hostOf(window);
        return host && host->hasFocus();
    }

    // Orders the window front and waits until it has the keyboard. A busy window manager
    // may take the first request for the focus while the window is still being mapped and
    // let it pass: once the window is on the screen, the request is made again, once a
    // second. Answers how many requests it took (0 when the focus never came).
    int takeFocus(const std::shared_ptr<p::Window>& window)
    {
        int requests = 1;
        window->makeKeyAndOrderFront();
        auto asked = std::chrono::steady_clock::now();
        const bool took = pumpUntil([&] {
            if (focused(window))
                return true;
            GdkWindow* gdk = gtk_widget_get_window(hostOf(window)->widget());
            if (gdk && gdk_window_is_viewable(gdk) && std::chrono::steady_clock::now() - asked > 1s) {
                window->makeKeyAndOrderFront();
                asked = std::chrono::steady_clock::now();
                ++requests;
            }
            return false;
        });
        if (took && requests > 1)
            std::cout << "the window took the focus at request " << requests << "\n";
        return took ? requests : 0;
    }

    int count(const std::string& action) { return static_cast<int>(std::count(actions.begin(), actions.end(), action)); }

    // The X window of the active window, as the window manager says.
    std::string activeWindowTitle()
    {
        std::string out;
        runCommand({"xdotool", "getactivewindow", "getwindowname"}, &out);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    p::GLibRunLoop loop;
    std::unique_ptr<d::DesktopSession> session;
    std::vector<std::shared_ptr<p::Window>> windows;
    std::shared_ptr<qw::runtime::Object> target;
    std::vector<std::string> actions;
    std::vector<p::HotKeyCenter::Id> hotKeys;
    std::vector<GSource*> timers;
};

TEST_F(DesktopEndToEnd, ControlsTakeTypingAndClicksAndTheScreenshotIsKept)
{
    auto window = makeWindow({100, 200, 420, 240});
    auto field = std::make_shared<p::TextField>(p::Rect{20, 160, 380, 28});
    auto button = std::make_shared<p::Button>(p::Rect{20, 40, 160, 32});
    button->setTitle("Start the Day");
    button->setTarget(target);
    button->setAction("pressed:");
    window->contentView()->addSubview(field);
    window->contentView()->addSubview(button);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    ASSERT_TRUE(pumpUntil([&] { return focused(window); })) << "our window never got the keyboard focus";
    EXPECT_TRUE(p::Application::shared().isActive());

    // The X window lies where our frame says: global y runs up from the screen's bottom.
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(hostOf(window)->widget()), &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 768 - 200 - 240);

    ASSERT_EQ(runCommand({"xdotool", "type", "--delay", "15", "Hello, Quindleway"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return field->stringValue() == "Hello, Quindleway"; }))
        << "the field holds \"" << field->stringValue() << "\"";
    ASSERT_EQ(runCommand({"xdotool", "key", "--delay", "15", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                          "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"}),
              0);
    EXPECT_TRUE(pumpUntil([&] { return field->stringValue() == "Hello, "; })) << field->stringValue();
    ASSERT_EQ(runCommand({"xdotool", "type", "--delay", "15", "world"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return field->stringValue() == "Hello, world"; })) << field->stringValue();

    // A click on the button, in X coordinates (y down from the window's top).
    int bx = 100 + 20 + 80, by = (768 - 200 - 240) + (240 - 40 - 16);
    ASSERT_EQ(runCommand({"xdotool", "mousemove", std::to_string(bx), std::to_string(by), "click", "1"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return count("pressed:") == 1; })) << "the button's action was not sent";

    // The window's own pixels reach the screen (the compositor draws them when it gets to
    // it): the button's face is not the root's black.
    const auto shot = screenShowing("the button", [&](const ScreenCapture& s) {
        return !s.empty() && s.red(bx, by) + s.green(bx, by) + s.blue(bx, by) > 0;
    });
    ASSERT_TRUE(shot) << "the button is not on the screen";
    EXPECT_TRUE(shot->writePng(artefactFolder() / "desktop-window.png"));
}

// Carets blink as the desktop says: GTK's cursor settings, its defaults where the desktop
// sets none (a bare X server has no settings daemon), followed when they change, and the
// carets' own defaults again once the session ends.
TEST_F(DesktopEndToEnd, CaretsBlinkAsTheDesktopsCursorSettingsSay)
{
    GtkSettings* settings = gtk_settings_get_default();
    EXPECT_EQ(p::CaretBlink::current(), (p::CaretBlink { true, 1200ms, 10s }));
    g_object_set(settings, "gtk-cursor-blink-time", 900, "gtk-cursor-blink-timeout", 3, nullptr);
    EXPECT_EQ(p::CaretBlink::current(), (p::CaretBlink { true, 900ms, 3s }));
    g_object_set(settings, "gtk-cursor-blink", FALSE, nullptr);
    EXPECT_FALSE(p::CaretBlink::current().isOn());
    for (const char* name : { "gtk-cursor-blink", "gtk-cursor-blink-time", "gtk-cursor-blink-timeout" })
        gtk_settings_reset_property(settings, name);
    EXPECT_EQ(p::CaretBlink::current(), p::CaretBlink {});
    g_object_set(settings, "gtk-cursor-blink-timeout", 5, nullptr);
    session.reset();
    EXPECT_EQ(p::CaretBlink::current(), p::CaretBlink {});
    gtk_settings_reset_property(settings, "gtk-cursor-blink-timeout");
}

TEST_F(DesktopEndToEnd, SuperEscapeReachesTheHotKeyTargetAlsoWithCapsLock)
{
    hotKeys.push_back(p::HotKeyCenter::shared().registerHotKey(p::KeyCode::Escape, p::Event::Command,
                                                               qw::runtime::Value(target), "toggleQuin:"));
    auto window = makeWindow({0, 0, 200, 100});
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(pumpUntil([&] { return focused(window); }));

    ASSERT_EQ(runCommand({"xdotool", "key", "super+Escape"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return count("toggleQuin:") == 1; }));
    ASSERT_EQ(runCommand({"xdotool", "key", "Caps_Lock", "super+Escape", "Caps_Lock"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return count("toggleQuin:") == 2; }));
    // Escape alone is an ordinary key of the focused window: the hot key pressed after it
    // is the next to reach the target.
    ASSERT_EQ(runCommand({"xdotool", "key", "Escape", "super+Escape"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return count("toggleQuin:") >= 3; }));
    EXPECT_EQ(count("toggleQuin:"), 3);
}

TEST_F(DesktopEndToEnd, WorkspaceFollowsDesktopsAndAnotherProgramsFullScreenWindow)
{
    int changes = 0;
    auto observer = p::Workspace::shared().notificationCenter().observe(
        std::string(p::Workspace::ActiveSpaceDidChangeNotification), {}, [&](const p::Notification&) { ++changes; });
    auto& workspace = p::Workspace::shared();

    // The first desktop shown, whichever an earlier test in this process left shown.
    ASSERT_EQ(runCommand({"wmctrl", "-s", "0"}), 0);
    ASSERT_TRUE(pumpUntil([] { return commandOutput({"wmctrl", "-d"}).rfind("0  *", 0) == 0; }));
    auto window = makeWindow({0, 0, 300, 200});
    ASSERT_TRUE(takeFocus(window)) << "active: " << activeWindowTitle();
    pumpFor(50ms);
    changes = 0;

    ASSERT_EQ(runCommand({"wmctrl", "-s", "1"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return changes == 1; })) << changes;
    ASSERT_EQ(runCommand({"wmctrl", "-s", "0"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return changes >= 2; })) << changes;
    EXPECT_FALSE(workspace.isFullScreenSpaceActive());

    // A window that is not ours (the test's own GTK window, made without our host).
    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(other), "Another Program");
    gtk_window_set_default_size(GTK_WINDOW(other), 200, 150);
    gtk_widget_show_all(other);
    ASSERT_TRUE(pumpUntil([&] {
        runCommand({"wmctrl", "-a", "Another Program"});
        pumpFor(30ms);
        return activeWindowTitle() == "Another Program";
    })) << "active: " << activeWindowTitle();
    // The focus left all our windows: the application resigned active.
    EXPECT_TRUE(pumpUntil([&] { return !p::Application::shared().isActive(); }));

    int before = changes;
    ASSERT_EQ(runCommand({"wmctrl", "-r", "Another Program", "-b", "add,fullscreen"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return workspace.isFullScreenSpaceActive(); })) << "active: " << activeWindowTitle();
    EXPECT_EQ(changes, before + 1);

    // Our own window taking the focus does not end the other program's full screen.
    ASSERT_TRUE(takeFocus(window)) << "active: " << activeWindowTitle();
    pumpFor(100ms);
    EXPECT_TRUE(workspace.isFullScreenSpaceActive());
    EXPECT_EQ(changes, before + 1);

    ASSERT_EQ(runCommand({"wmctrl", "-r", "Another Program", "-b", "remove,fullscreen"}), 0);
    runCommand({"wmctrl", "-a", "Another Program"});
    EXPECT_TRUE(pumpUntil([&] { return !workspace.isFullScreenSpaceActive(); })) << "active: " << activeWindowTitle();
    EXPECT_EQ(changes, before + 2);
    gtk_widget_destroy(other);
}

// Another desktop shown takes our window off the screen: the application resigns at once,
// not after the 5 s that a focus in the window manager's own window is waited for. The
// window ordered front again before it was hidden (the hot key pressed while the overlay
// fades out) comes to the desktop shown, and the person stays there.
TEST_F(DesktopEndToEnd, AnotherDesktopResignsAtOnceAndTheWindowOrderedFrontAgainComesThere)
{
    auto desktop = [](const std::vector<std::string>& command) {
        std::string out;
        return runCommand(command, &out) == 0 && !out.empty() ? std::stoi(out) : -1;
    };
    ASSERT_EQ(runCommand({"wmctrl", "-n", "4"}), 0);
    ASSERT_EQ(runCommand({"wmctrl", "-s", "0"}), 0);
    auto window = makeWindow({200, 200, 400, 300}, p::Window::Borderless);
    window->setLevel(p::WindowLevel::Floating);
    ASSERT_TRUE(takeFocus(window));
    const std::string id = std::to_string(hostOf(window)->xid());

    ASSERT_EQ(runCommand({"xdotool", "set_desktop", "1"}), 0);
    const auto switched = std::chrono::steady_clock::now();
    EXPECT_TRUE(pumpUntil([&] { return !p::Application::shared().isActive(); }, 4s))
        << "still active 4 s after another desktop was shown";
    std::cout << "resigned "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - switched).count()
              << " ms after the switch\n";
    // The window manager's unmapping is read before a key pressed after it.
    ASSERT_TRUE(pumpUntil([&] { return !hostOf(window)->isOnTheScreen(); })) << "the window is still on the screen";

    p::Application::shared().activateIgnoringOtherApps(true);
    window->makeKeyAndOrderFront();
    EXPECT_TRUE(pumpUntil([&] { return focused(window) && desktop({"xdotool", "get_desktop_for_window", id}) == 1; }))
        << "the window is on desktop " << desktop({"xdotool", "get_desktop_for_window", id});
    EXPECT_EQ(desktop({"xdotool", "get_desktop"}), 1) << "the person was taken to another desktop";
    EXPECT_TRUE(p::Application::shared().isActive());
    runCommand({"wmctrl", "-s", "0"});
}

TEST_F(DesktopEndToEnd, BorderlessWindowOfTheScreensSizeCoversTheWholeMonitor)
{
    ASSERT_FALSE(p::Screen::screens().empty());
    // GTK was started without its GL probe (the test environment sets no GDK_GL).
    ASSERT_TRUE(g_getenv("GDK_GL"));
    EXPECT_STREQ(g_getenv("GDK_GL"), "disable");
    p::Rect screen = p::Screen::mainScreen().frame();
    EXPECT_EQ(screen.width(), 1024);
    EXPECT_EQ(screen.height(), 768);
    auto overlay = makeWindow(screen, p::Window::Borderless);
    overlay->setLevel(p::WindowLevel::Floating);
    overlay->setBackgroundColor(p::Colour(1, 1, 1, 0.9));
    overlay->setOpaque(false);
    overlay->makeKeyAndOrderFront();
    ASSERT_TRUE(pumpUntil([&] {
        GdkWindow* w = gtk_widget_get_window(hostOf(overlay)->widget());
        return w && gdk_window_is_viewable(w) && gdk_window_get_width(w) == 1024 && gdk_window_get_height(w) == 768;
    }));
    EXPECT_EQ(overlay->frame().width(), 1024);
    // Without a compositor there is no translucency: hiding the application unmaps it.
    p::Application::shared().hide();
    EXPECT_TRUE(pumpUntil([&] { return !hostOf(overlay)->isMapped(); }));
    p::Application::shared().activateIgnoringOtherApps(true);
    EXPECT_TRUE(pumpUntil([&] { return hostOf(overlay)->isMapped(); }));
}

TEST_F(DesktopEndToEnd, NativeAlertIsModalAboveOurWindowAndHoldsDueTimers)
{
    auto window = makeWindow({200, 200, 400, 300}, p::Window::Borderless);
    window->setLevel(p::WindowLevel::Floating);
    window->makeKeyAndOrderFront();
    // On the screen: a fade in counts from the window's first frame there.
    ASSERT_TRUE(pumpUntil([&] { return hostOf(window)->frameOnScreen(*window); }));

    bool timerFired = false;
    loop.schedule_once(10ms, [&] { timerFired = true; });
    // What the dialog's own loop sees of the program while it is up.
    struct Seen {
        bool firedWhileUp = true, transient = false, above = false, pressed = false;
        double alphaWhileUp = -1;
    } seen;
    // Looks at the dialog from inside its own loop, then answers it with Return (its
    // default button, the first), as a user would.
    every(300ms, [&] {
        seen.firedWhileUp = timerFired;
        seen.alphaWhileUp = window->alphaValue();
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* l = toplevels; l; l = l->next)
            if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
                seen.transient = gtk_window_get_transient_for(GTK_WINDOW(l->data)) == GTK_WINDOW(hostOf(window)->widget());
                GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(l->data));
                seen.above = w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_ABOVE);
            }
        g_list_free(toplevels);
        seen.pressed = runCommand({"xdotool", "key", "Return"}) == 0;
        return false;
    });
    // A fade that starts just before the alert comes up runs to its end under it.
    window->setAlphaValue(0.2);
    window->animateAlphaValue(1, 0.15);
    auto alert = std::make_shared<p::Alert>();
    alert->setMessageText("Are you sure you want to quit Quindleway?");
    alert->addButtonWithTitle("Quit");
    alert->addButtonWithTitle("Cancel");
    EXPECT_EQ(alert->runModal(), p::Alert::FirstButtonReturn);
    EXPECT_TRUE(seen.pressed);
    EXPECT_FALSE(seen.firedWhileUp) << "a due timer fired while the alert was up";
    EXPECT_EQ(seen.alphaWhileUp, 1.0) << "the fade stopped under the alert";
    EXPECT_TRUE(seen.transient);
    EXPECT_TRUE(seen.above);
    EXPECT_TRUE(pumpUntil([&] { return timerFired; }));
    // The focus went to our own dialog and comes back: active again.
    EXPECT_TRUE(pumpUntil([&] { return p::Application::shared().isActive(); }));
}

// An alert asked while the application is hidden (the status menu's "Quit" with the
// overlay hidden) takes the focus without bringing the application back: its windows
// stay off the screen while the question is up, and after it.
TEST_F(DesktopEndToEnd, AnAlertWhileTheApplicationIsHiddenLeavesItHidden)
{
    auto window = makeWindow({200, 200, 400, 300}, p::Window::Borderless);
    window->setLevel(p::WindowLevel::Floating);
    window->makeKeyAndOrderFront();
    // Shown with the keyboard, as the overlay is before it is hidden: a focus that comes
    // only after the hiding is another matter.
    ASSERT_TRUE(pumpUntil([&] { return hostOf(window)->frameOnScreen(*window) && focused(window); }));
    p::Application::shared().hide();
    ASSERT_TRUE(pumpUntil([&] { return !gtk_widget_get_mapped(hostOf(window)->widget()); }));

    struct Seen {
        bool dialogFocused = false, shownUnder = true, pressed = false;
    } seen;
    // Once the dialog has the keyboard, looks at our window, then answers with Escape.
    every(100ms, [&] {
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* l = toplevels; l; l = l->next)
            if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_window_has_toplevel_focus(GTK_WINDOW(l->data)))
                seen.dialogFocused = true;
        g_list_free(toplevels);
        if (!seen.dialogFocused)
            return true;
        // Time for anything the focus set off to reach the server.
        pumpFor(500ms);
        seen.shownUnder = gtk_widget_get_mapped(hostOf(window)->widget()) || !p::Application::shared().isHidden();
        seen.pressed = runCommand({"xdotool", "key", "Escape"}) == 0;
        return false;
    });
    auto alert = std::make_shared<p::Alert>();
    alert->setMessageText("Are you sure you want to quit Quindleway?");
    alert->addButtonWithTitle("Quit");
    alert->addButtonWithTitle("Cancel");
    EXPECT_EQ(alert->runModal(), p::Alert::FirstButtonReturn + 1);
    EXPECT_TRUE(seen.dialogFocused);
    EXPECT_TRUE(seen.pressed);
    EXPECT_FALSE(seen.shownUnder) << "the dialog's focus brought the hidden application back";
    pumpFor(500ms);
    EXPECT_TRUE(p::Application::shared().isHidden());
    EXPECT_FALSE(gtk_widget_get_mapped(hostOf(window)->widget()));
}

// The visible question dialog whose title (the alert's message) begins so; null when none.
GtkWidget* questionShowing(const char* title)
{
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l; l = l->next) {
        if (!GTK_IS_MESSAGE_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data)))
            continue;
        const char* shown = gtk_window_get_title(GTK_WINDOW(l->data));
        if (shown && std::string(shown).rfind(title, 0) == 0)
            found = GTK_WIDGET(l->data);
    }
    g_list_free(toplevels);
    return found;
}

// A question closed by the program (the person left while it was up) is the only one
// closed: the consent question, asked first and waiting under the quit question, stays up
// for its answer.
TEST_F(DesktopEndToEnd, ClosingAQuestionLeavesTheQuestionUnderItWaitingForItsAnswer)
{
    auto window = makeWindow({200, 200, 400, 300}, p::Window::Borderless);
    window->setLevel(p::WindowLevel::Floating);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(pumpUntil([&] { return hostOf(window)->frameOnScreen(*window); }));

    std::int64_t quitAnswer = -1;
    bool quitAsked = false, consentUpAfter = false;
    // Once the consent question is up, the quit question is asked under it (the status
    // menu's "Quit"), and closed by the program once it shows. Half a second later the
    // consent question is answered as a person would, if it is still there to answer.
    every(50ms, [&] {
        if (!questionShowing("Will you help"))
            return true;
        quitAsked = true;
        auto quit = std::make_shared<p::Alert>();
        quit->setMessageText("Are you sure you want to quit Quindleway?");
        quit->addButtonWithTitle("Quit");
        quit->addButtonWithTitle("Cancel");
        every(50ms, [quit] {
            if (!questionShowing("Are you sure"))
                return true;
            quit->abortModal();
            return false;
        });
        quitAnswer = quit->runModal();
        every(500ms, [&] {
            if (GtkWidget* consent = questionShowing("Will you help")) {
                consentUpAfter = true;
                gtk_dialog_response(GTK_DIALOG(consent), 1);
            }
            return false;
        });
        return false;
    });
    // Whatever happens, nothing waits longer than this for an answer.
    every(20s, [] {
        for (const char* title : {"Are you sure", "Will you help"})
            if (GtkWidget* dialog = questionShowing(title))
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
        return false;
    });
    auto consent = std::make_shared<p::Alert>();
    consent->setMessageText("Will you help improve Quindleway?");
    consent->addButtonWithTitle("Sure Dalvio, no problem!");
    consent->addButtonWithTitle("No thanks, I don't want to help.");
    const std::int64_t consentAnswer = consent->runModal();
    ASSERT_TRUE(quitAsked);
    EXPECT_EQ(quitAnswer, p::Alert::FirstButtonReturn + 1) << "the quit question was not answered as Cancel";
    EXPECT_TRUE(consentUpAfter) << "the consent question was closed with the quit question";
    EXPECT_EQ(consentAnswer, p::Alert::FirstButtonReturn + 1) << "the consent question did not get the person's answer";
}

// The first turn after a cancelled alert is busy for 0.3 s (a timer that came due under
// the alert waits that long, as a write waits for the database's lock): the focus, back in
// our window by then, arrives as an event that is read only after it. The application
// stays active all along, cancelled with Escape or with the "Cancel" button.
TEST_F(DesktopEndToEnd, TheFocusComingBackAfterABusyTurnKeepsTheApplicationActive)
{
    struct Resigns : p::ApplicationDelegate {
        int count = 0;
        void applicationDidResignActive(p::Application&) override { ++count; }
    };
    auto resigns = std::make_shared<Resigns>();
    p::Application::shared().setDelegate(resigns);
    auto window = makeWindow({200, 200, 400, 300}, p::Window::Borderless);
    window->setLevel(p::WindowLevel::Floating);
    ASSERT_TRUE(takeFocus(window));
    ASSERT_TRUE(pumpUntil([&] { return hostOf(window)->frameOnScreen(*window); }));
    for (const char* keys : {"Escape", "Tab Return"}) {
        SCOPED_TRACE(keys);
        ASSERT_TRUE(pumpUntil([&] { return focused(window); }));
        loop.schedule_once(10ms, [] { std::this_thread::sleep_for(300ms); });
        const std::string press = keys;
        std::thread answer([&] {
            // Once the dialog has the keyboard.
            for (int i = 0; i < 100; ++i) {
                std::string name;
                runCommand({"xdotool", "getactivewindow", "getwindowname"}, &name);
                if (name.rfind("Are you sure", 0) == 0)
                    break;
                std::this_thread::sleep_for(50ms);
            }
            std::vector<std::string> command{"xdotool", "key", "--delay", "100"};
            for (std::size_t at = 0; at < press.size();) {
                const std::size_t end = std::min(press.find(' ', at), press.size());
                command.push_back(press.substr(at, end - at));
                at = end + 1;
            }
            runCommand(command);
        });
        auto alert = std::make_shared<p::Alert>();
        alert->setMessageText("Are you sure you want to quit Quindleway?");
        alert->addButtonWithTitle("Quit");
        alert->addButtonWithTitle("Cancel");
        const auto answered = alert->runModal();
        answer.join();
        EXPECT_EQ(answered, p::Alert::FirstButtonReturn + 1);
        pumpFor(1500ms);
        EXPECT_EQ(resigns->count, 0) << "the application resigned after the alert";
        EXPECT_TRUE(p::Application::shared().isActive());
        EXPECT_TRUE(focused(window));
    }
}

TEST_F(DesktopEndToEnd, AFadeNeitherRestacksTheWindowNorAsksForTheFocusAgain)
{
    auto window = makeWindow({200, 200, 400, 300}, p::Window::Borderless);
    window->setLevel(p::WindowLevel::Floating);
    ASSERT_GT(takeFocus(window), 0);
    ASSERT_TRUE(pumpUntil([&] { return hostOf(window)->frameOnScreen(*window); }));
    pumpFor(300ms);
    // Every request to raise the window makes the window manager restack it and tell the
    // window where it now is.
    int configures = 0;
    GtkWidget* widget = hostOf(window)->widget();
    const gulong handler = g_signal_connect(widget, "configure-event",
        G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer count) -> gboolean {
            ++*static_cast<int*>(count);
            return FALSE;
        }),
        &configures);
    window->setAlphaValue(0.2);
    window->animateAlphaValue(1, 0.15);
    pumpFor(500ms);
    g_signal_handler_disconnect(widget, handler);
    EXPECT_EQ(window->alphaValue(), 1.0);
    EXPECT_EQ(configures, 0);
    // Ordered front again, it is raised as before.
    window->makeKeyAndOrderFront();
    EXPECT_TRUE(pumpUntil([&] { return focused(window); }));
}

TEST_F(DesktopEndToEnd, TheTimeOurWindowsTakeTheFocusWithIsNeverAheadOfTheServer)
{
    auto window = makeWindow({200, 200, 400, 300}, p::Window::Borderless);
    window->orderFront();
    ASSERT_TRUE(pumpUntil([&] { return hostOf(window)->isMapped(); }));
    auto& context = *session->context();
    GdkWindow* gdk = gtk_widget_get_window(hostOf(window)->widget());
    // Asked, then given again from the answer without asking: both follow the server's
    // clock and are never later than it (a focus request from the future is ignored).
    for (int look = 0; look < 3; ++look) {
        const unsigned ours = context.serverTime();
        const unsigned server = gdk_x11_get_server_time(gdk);
        EXPECT_LE(ours, server) << "look " << look;
        EXPECT_LT(server - ours, 1000u) << "look " << look;
        pumpFor(60ms);
    }
}

TEST_F(DesktopEndToEnd, StatusMenuShowsTheMenusEntriesAndPerformsTheChosenOne)
{
    auto menu = std::make_shared<p::Menu>("Quindleway");
    auto pending = menu->addItemWithTitle("Appearing in: ", "nada:");
    pending->setTarget(target);
    auto toggle = menu->addItemWithTitle("Show Quindleway", "show");
    toggle->setTarget(target);
    menu->addItem(p::MenuItem::separator());
    auto hidden = menu->addItemWithTitle("Hidden", "show");
    hidden->setHidden(true);
    auto quit = menu->addItemWithTitle("Quit", "quit");
    quit->setTarget(target);

    GtkWidget* gtkMenu = d::AppIndicatorStatusHost::buildMenu(*menu);
    g_object_ref_sink(gtkMenu);
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtkMenu));
    std::vector<std::string> labels;
    std::vector<bool> sensitive;
    for (GList* l = children; l; l = l->next) {
        auto* item = GTK_MENU_ITEM(l->data);
        const char* label = GTK_IS_SEPARATOR_MENU_ITEM(item) ? "-" : gtk_menu_item_get_label(item);
        labels.push_back(label ? label : "");
        sensitive.push_back(gtk_widget_get_sensitive(GTK_WIDGET(item)));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Appearing in: ", "Show Quindleway", "-", "Quit"}));
    // Nothing answers "nada:": the information line is shown disabled.
    EXPECT_FALSE(sensitive[0]);
    EXPECT_TRUE(sensitive[1]);
    gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(children, 3)));
    EXPECT_TRUE(pumpUntil([&] { return count("quit") == 1; }));
    EXPECT_EQ(count("show"), 0);
    g_list_free(children);
    g_object_unref(gtkMenu);
}

} // namespace
