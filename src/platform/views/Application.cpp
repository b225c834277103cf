/*
 * Implements the one shared application, which is made on first use and replaced by resetShared.
 * It dispatches actions along the key window's responder chain, tracks active and hidden state,
 * and tells both the C++ delegate and the object-model delegate about changes. Windows report
 * their ordering through windowOrderedFront, windowOrderedOut and windowLevelChanged, which keep
 * m_order as weak pointers sorted front to back by level; expired entries are pruned before each
 * walk. Key events pass through their window's takeKey before handOn gives them to the hook or to
 * originalSendEvent. Most state changes call inputRecordBroken, so a reader of lastInputAt can
 * tell that input may have passed it by.
 */
#include "platform/views/Application.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/ApplicationDelegate.h"
#include "platform/views/Event.h"
#include "platform/views/Window.h"
#include "platform/views/WindowHost.h"
#include "runtime/Runtime.h"

namespace qw::platform {

namespace {
// A function-local static builds the application on first use; returning the pointer by reference
// lets resetShared replace what shared and sharedPointer hand out.
std::shared_ptr<Application>& instance()
{
    static std::shared_ptr<Application> app = std::make_shared<Application>();
    return app;
}
} // namespace

Application::Application() : Responder(platformClass("NSApplication")) {}

Application& Application::shared() { return *instance(); }

std::shared_ptr<Application> Application::sharedPointer() { return instance(); }

runtime::Value Application::targetForAction(runtime::Symbol action, const runtime::Value& target) const
{
    auto& rt = runtime::Runtime::instance();
    // An explicit target is used only if it answers the action, with no fallback to the chain when
    // it does not.
    if (!target.isNil())
        return rt.respondsTo(target, action) ? target : runtime::Value();
    // Candidates are gathered in order: the key window's first responder and its nextResponder
    // links, then the key window, the application and the object-model delegate; the first that
    // answers wins.
    std::vector<std::shared_ptr<runtime::Object>> chain;
    if (auto key = keyWindow()) {
        for (Responder* r = key->firstResponder(); r; r = r->nextResponder())
            chain.push_back(r->shared_from_this());
        // The window is added only when the responder chain did not already reach it, so it is not
        // asked twice.
        if (std::find(chain.begin(), chain.end(), key) == chain.end())
            chain.push_back(key);
    }
    chain.push_back(std::const_pointer_cast<runtime::Object>(shared_from_this()));
    if (auto d = delegateObject())
        chain.push_back(d);
    for (auto& object : chain) {
        runtime::Value receiver(object);
        if (rt.respondsTo(receiver, action))
            return receiver;
    }
    return runtime::Value();
}

bool Application::sendAction(runtime::Symbol action, const runtime::Value& target, const runtime::Value& sender)
{
    runtime::Value receiver = targetForAction(action, target);
    if (receiver.isNil())
        return false;
    // The sender is the only argument and the send's result is ignored, so true means only that a
    // receiver was found.
    const runtime::Value args[] = {sender};
    runtime::Runtime::instance().send(receiver, action, args, runtime::Value());
    return true;
}

// Holders of an earlier sharedPointer keep the old application alive, while shared() returns the
// new one from now on.
void Application::resetShared() { instance() = std::make_shared<Application>(); }

void Application::tellDelegate(void (ApplicationDelegate::*callback)(Application&), const char* name)
{
    // Both delegates hear each callback: the C++ one through the member pointer, then the
    // object-model one by name with a single nil argument, but only when it answers that name.
    if (auto d = delegate())
        ((*d).*callback)(*this);
    if (auto object = delegateObject()) {
        runtime::Value receiver(object);
        if (object->respondsTo(name)) {
            const runtime::Value none[] = {runtime::Value()};
            runtime::Runtime::instance().send(receiver, name, none, runtime::Value());
        }
    }
}

void Application::finishLaunching()
{
    if (m_launched)
        return;
    // The flag is set before the delegates are told, so a second call, even one made from inside a
    // callback, does nothing.
    m_launched = true;
    tellDelegate(&ApplicationDelegate::applicationWillFinishLaunching, "applicationWillFinishLaunching:");
    tellDelegate(&ApplicationDelegate::applicationDidFinishLaunching, "applicationDidFinishLaunching:");
}

void Application::activateIgnoringOtherApps(bool)
{
    // Clearing m_keyboardGivenUp lets key events through again, and clearing m_keptAway lets
    // focusCame reactivate later. When unhiding, orderedWindows is read after m_hidden is cleared,
    // so it returns the windows instead of an empty list. Each window's full bounds is then
    // invalidated.
    bool wasHidden = m_hidden;
    m_hidden = false;
    m_keyboardGivenUp = false;
    m_keptAway = false;
    if (wasHidden) {
        for (auto& w : orderedWindows())
            w->invalidateRect({0, 0, w->frame().width(), w->frame().height()});
        tellHosts();
    }
    // An application that is already active and was visible stops here; otherwise didBecomeActive
    // is sent only on a real change from inactive to active.
    if (m_active && !wasHidden)
        return;
    inputRecordBroken();
    if (!m_active) {
        m_active = true;
        tellDelegate(&ApplicationDelegate::applicationDidBecomeActive, "applicationDidBecomeActive:");
    }
    // The key window stayed key while the application was hidden or behind another
    // program, but it has the keyboard again only now: its first responder hears it as a
    // window becoming key (a caret starts blinking anew).
    if (auto key = keyWindow())
        if (Responder* responder = key->firstResponder())
            responder->windowKeyStatusChanged();
}

void Application::deactivate()
{
    // Once past this check, sendEvent drops key events until activation, and each window loses its
    // record of held keys and asks its host, if any, to hand the keyboard back.
    if (!m_active)
        return;
    m_active = false;
    m_keyboardGivenUp = true;
    inputRecordBroken();
    // No key held in a window of ours is let go there any more.
    prune();
    // Iterates a copy so that changes to m_order made by the calls below cannot disturb the loop.
    const auto windows = m_order;
    for (auto& weak : windows)
        if (auto w = weak.lock()) {
            w->keyboardLeft();
            if (w->m_host)
                w->m_host->keyboardGivenUp(*w);
        }
    tellDelegate(&ApplicationDelegate::applicationDidResignActive, "applicationDidResignActive:");
}

void Application::deactivateUntilActivated()
{
    // m_keptAway stops focusCame from reactivating until activateIgnoringOtherApps clears it.
    m_keptAway = true;
    deactivate();
}

void Application::focusCame()
{
    if (!m_active && !m_keptAway)
        activateIgnoringOtherApps(true);
}

void Application::hide()
{
    if (m_hidden)
        return;
    // m_hidden is set before tellHosts, so hosts that read orderedWindows see none; unhide goes
    // through activateIgnoringOtherApps, which clears both flags and redraws.
    m_hidden = true;
    m_keptAway = true;
    tellHosts();
    deactivate();
}

void Application::tellHosts()
{
    // Hiding and showing the application changes every window's visibility.
    prune();
    auto windows = m_order;
    for (auto& weak : windows)
        if (auto w = weak.lock(); w && w->m_host)
            w->m_host->orderChanged(*w);
}

void Application::screenParametersChanged()
{
    // The pointer may have had another monitor to move on meanwhile.
    inputRecordBroken();
    tellDelegate(&ApplicationDelegate::applicationDidChangeScreenParameters, "applicationDidChangeScreenParameters:");
    NotificationCenter::default_center().post(ScreenParametersNotification, runtime::Value(shared_from_this()));
}

void Application::unhide()
{
    if (!m_hidden)
        return;
    activateIgnoringOtherApps(true);
}

void Application::terminate()
{
    // The flag is set even without a handler, so isTerminated reports true either way.
    m_terminated = true;
    if (m_terminateHandler)
        m_terminateHandler();
}

void Application::sendEvent(const Event& event)
{
    // The pointer entering or leaving a window is no input: a window shown under the
    // pointer gets it too.
    if (event.type() != Event::Type::MouseEntered && event.type() != Event::Type::MouseExited)
        m_lastInputAt = Clock::current().elapsed();
    // The input time is recorded before this check, so a dropped key still counts as input.
    // FlagsChanged is a key event but not KeyDown or KeyUp, so it skips takeKey below and goes
    // straight to handOn.
    if (event.isKeyEvent() && m_keyboardGivenUp)
        return;
    // A key goes through the record of held keys of the window it came to (the key window's,
    // when it names none) before anything acts on it.
    if (event.type() == Event::Type::KeyDown || event.type() == Event::Type::KeyUp) {
        // When there is no window and no key window, a KeyDown or KeyUp falls through to handOn
        // unfiltered; otherwise takeKey decides what, if anything, reaches handOn.
        if (auto window = event.window() ? event.window() : keyWindow()) {
            window->takeKey(event, [this](const Event& taken) { handOn(taken); });
            return;
        }
    }
    handOn(event);
}

void Application::handOn(const Event& event)
{
    if (m_hook) {
        // The hook may replace itself while it runs: keep this one alive for the call.
        auto hook = m_hook;
        hook(*this, event);
    } else {
        originalSendEvent(event);
    }
}

void Application::originalSendEvent(const Event& event)
{
    std::shared_ptr<Window> target = event.window();
    // Key events always go to the key window, even when the event names another window; events
    // with no target are dropped.
    if (event.isKeyEvent())
        target = keyWindow();
    if (target)
        target->sendEvent(event);
}

void Application::prune() const
{
    // The method is const because m_order is mutable, so readers such as orderedWindows can drop
    // expired windows as they go.
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(), [](auto& w) { return w.expired(); }), m_order.end());
}

std::vector<std::shared_ptr<Window>> Application::orderedWindows() const
{
    prune();
    std::vector<std::shared_ptr<Window>> out;
    if (m_hidden)
        return out;
    for (auto& w : m_order)
        if (auto s = w.lock())
            out.push_back(s);
    return out;
}

void Application::windowOrderedFront(Window& window)
{
    prune();
    // A window not owned by a shared_ptr yields an empty pointer and is not ordered at all.
    std::shared_ptr<Window> self = std::static_pointer_cast<Window>(window.weak_from_this().lock());
    if (!self)
        return;
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(), [&](auto& w) { return w.lock() == self; }), m_order.end());
    // In front of every window of the same or a lower level.
    auto it = std::find_if(m_order.begin(), m_order.end(), [&](auto& w) {
        auto s = w.lock();
        return s && static_cast<int>(s->level()) <= static_cast<int>(window.level());
    });
    m_order.insert(it, self);
}

void Application::windowOrderedOut(Window& window)
{
    // Matching is by address, so expired entries stay until a later prune. Ordering out the key
    // window also resigns it through setKeyWindow.
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(), [&](auto& w) { return w.lock().get() == &window; }),
                  m_order.end());
    if (keyWindow().get() == &window)
        setKeyWindow(nullptr);
}

void Application::windowLevelChanged()
{
    prune();
    // A stable sort by level, highest first, keeps the front-to-back order within each level;
    // prune runs first because the comparator uses each lock without checking it.
    std::stable_sort(m_order.begin(), m_order.end(), [](auto& a, auto& b) {
        auto sa = a.lock(), sb = b.lock();
        return static_cast<int>(sa->level()) > static_cast<int>(sb->level());
    });
}

void Application::setKeyWindow(Window* window)
{
    auto old = keyWindow();
    if (old.get() == window)
        return;
    // m_keyWindow is cleared before the old window is notified, so code it reaches sees no key
    // window. The old window loses its held keys and key status before the new one gains them, and
    // nullptr only resigns the old window.
    m_keyWindow.reset();
    inputRecordBroken();
    if (old) {
        old->keyboardLeft();
        old->resignKeyWindow();
        if (Responder* responder = old->firstResponder())
            responder->windowKeyStatusChanged();
    }
    if (window) {
        // A window not held by a shared_ptr leaves m_keyWindow empty, yet still receives
        // becomeKeyWindow.
        m_keyWindow = std::static_pointer_cast<Window>(window->weak_from_this().lock());
        window->becomeKeyWindow();
        if (Responder* responder = window->firstResponder())
            responder->windowKeyStatusChanged();
        if (window->m_host)
            window->m_host->becameKey(*window);
    }
}

} // namespace qw::platform
