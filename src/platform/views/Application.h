#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/views/Responder.h"
#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::platform {

class ApplicationDelegate;
class Window;

// The one application object: its windows in front-to-back order, the key window,
// active and hidden states with the delegate's callbacks, and event routing. Every
// event enters through sendEvent; a hook installed there sees each one first and
// continues the routing with originalSendEvent.
class Application : public Responder {
public:
    Application();

    static Application& shared();
    static std::shared_ptr<Application> sharedPointer();
    // Replaces the shared application with a fresh one (each test starts clean).
    static void resetShared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ApplicationDelegate>& d) { m_delegate = d; }
    // A delegate of the object model hears the same callbacks by name
    // (applicationWillFinishLaunching:, applicationDidFinishLaunching:, applicationDidBecomeActive:,
    // applicationDidResignActive:), each given nil, when it answers them.
    std::shared_ptr<runtime::Object> delegateObject() const { return m_delegateObject.lock(); }
    void setDelegateObject(const std::shared_ptr<runtime::Object>& d) { m_delegateObject = d; }

    // Called once the program has set itself up; tells the delegate that it will, then
    // that it did, finish launching (applicationWillFinishLaunching: by name first).
    void finishLaunching();
    bool isLaunched() const { return m_launched; }

    bool isActive() const { return m_active; }
    bool isHidden() const { return m_hidden; }
    // Makes the application active (and shows it when hidden); the delegate hears
    // about it when the state changes.
    void activateIgnoringOtherApps(bool ignoreOthers = true);
    // The application is no longer the one the person works in: another took the focus, or
    // it gives the keyboard up itself (its window going away). Its windows take no key from
    // now until it is active again, and where one of them has the keyboard, their host hands
    // it back to where it was before (WindowHost::keyboardGivenUp).
    void deactivate();
    // The same, for a hiding of the program's own: from now until the program activates it
    // again, a window of ours getting the focus (as the window manager moves it while the
    // window fades away) makes it active no more; a hidden application is so too.
    void deactivateUntilActivated();
    // A window of ours got the focus: the application becomes active again, unless it gave
    // the keyboard up until the program activates it.
    void focusCame();
    // Whether key events reach the windows: not after the application deactivated, until it
    // is active again.
    bool takesKeys() const { return !m_keyboardGivenUp; }
    // Hides every window and gives up being active; unhide shows them again.
    void hide();
    void unhide();

    // The monitors changed (the desktop host has updated the screens): tells the
    // delegate (applicationDidChangeScreenParameters: by name) and posts
    // ScreenParametersNotification on the default centre.
    static constexpr const char* ScreenParametersNotification = "NSApplicationDidChangeScreenParametersNotification";
    void screenParametersChanged();

    // Ends the program: runs the terminate handler (the program stops its loop there).
    void terminate();
    bool isTerminated() const { return m_terminated; }
    void setTerminateHandler(std::function<void()> handler) { m_terminateHandler = std::move(handler); }

    // Event routing.
    using SendEventHook = std::function<void(Application&, const Event&)>;
    void setSendEventHook(SendEventHook hook) { m_hook = std::move(hook); }
    // A key event goes through the key window's record of held keys first (see
    // Window::takeKey); then the hook, or the routing, gets what is left of it.
    void sendEvent(const Event& event);
    // The routing itself: key events to the key window, mouse events to their window.
    void originalSendEvent(const Event& event);

    // Sends an action by name with the sender as its one argument: to the target when
    // there is one (false when it does not answer the action), otherwise to the first
    // object that answers it along the key window's responder chain (first responder,
    // its superviews, the window), then the application and its delegate. False when
    // nobody answers.
    bool sendAction(runtime::Symbol action, const runtime::Value& target, const runtime::Value& sender);
    // The object that sendAction would send the action to, or nil.
    runtime::Value targetForAction(runtime::Symbol action, const runtime::Value& target) const;

    // The user's input as the application sees it: the instant, on the elapsed-time clock,
    // of the last key, button, pointer move or wheel turn that entered through sendEvent.
    // That is all the user's input only while a window of ours has the keyboard and the
    // pointer has nowhere else to go, and only since input last could pass the application
    // by: it became active or resigned, another window became key, a window of ours got or
    // lost the keyboard focus, a modal question's dialog had it. Those moments are
    // counted, so that a reader can tell whether the record stayed whole since it looked.
    std::optional<std::chrono::nanoseconds> lastInputAt() const { return m_lastInputAt; }
    std::uint64_t inputRecordBreaks() const { return m_inputRecordBreaks; }
    void inputRecordBroken() { ++m_inputRecordBreaks; }

    std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }
    // The windows on screen, front to back (none while hidden).
    std::vector<std::shared_ptr<Window>> orderedWindows() const;

private:
    void handOn(const Event& event);

    friend class Window;

    void windowOrderedFront(Window& window);
    void windowOrderedOut(Window& window);
    void windowLevelChanged();
    void setKeyWindow(Window* window);
    void prune() const;
    void tellHosts();

    void tellDelegate(void (ApplicationDelegate::*callback)(Application&), const char* name);

    std::weak_ptr<ApplicationDelegate> m_delegate;
    std::weak_ptr<runtime::Object> m_delegateObject;
    bool m_launched = false;
    bool m_active = false;
    bool m_hidden = false;
    bool m_keyboardGivenUp = false;
    // Given up by a hiding: only the program activates the application again.
    bool m_keptAway = false;
    bool m_terminated = false;
    std::function<void()> m_terminateHandler;
    SendEventHook m_hook;
    std::optional<std::chrono::nanoseconds> m_lastInputAt;
    std::uint64_t m_inputRecordBreaks = 0;
    mutable std::vector<std::weak_ptr<Window>> m_order;
    std::weak_ptr<Window> m_keyWindow;
};

} // namespace qw::platform
