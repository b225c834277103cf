/*
 * Keeps a window's frame, content view, image and input routing. Drawing requests from
 * invalidateRect and setNeedsLayout collect a dirty rectangle and schedule one deferred
 * displayIfNeeded on the main run loop. That call runs the layout pass, then render paints the
 * dirty area into a cairo image surface through the recursive drawView and reports the area to the
 * host. Events enter through sendEvent, which hit-tests mouse events, keeps the view that took a
 * mouse-down for the following drags and release, hands keys to the first responder, and then
 * refreshes tracking areas and the cursor. The frame is also saved to user defaults under an
 * autosave name after a 500 ms pause, and alpha fades run on a repeating run-loop timer. Any host
 * present is told of each change it shows.
 */
#include "platform/views/Window.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Painter.h"
#include "platform/views/Application.h"
#include "platform/views/Layer.h"
#include "platform/views/LayerObject.h"
#include "platform/views/LayoutEngine.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/WindowHost.h"

namespace qw::platform {

namespace {
// Shared by every window; layoutIfNeeded calls it only when a function has been set.
Window::LayoutPass& layoutPass()
{
    static Window::LayoutPass pass;
    return pass;
}

// orderFront uses this the first time a window without a host is ordered front.
Window::HostFactory& hostFactory()
{
    static Window::HostFactory factory;
    return factory;
}

// Zero when there is no main run loop. Fade start times and elapsed times all come from this
// clock, so they stay comparable.
double loopSeconds()
{
    RunLoop* loop = RunLoop::main();
    return loop ? std::chrono::duration<double>(loop->now()).count() : 0;
}
} // namespace

Window::Window(Rect frame, unsigned styleMask) : Window(platformClass("NSWindow"), frame, styleMask) {}

Window::Window(runtime::Class& cls, Rect frame, unsigned styleMask)
    : Responder(cls), m_frame(frame.standardized()), m_styleMask(styleMask)
{
    // setContentView ignores null, so this view can only be replaced by another one, never
    // removed.
    setContentView(std::make_shared<View>());
}

namespace {

// The frame autosave names in use, each by the window that holds it.
std::map<std::string, const Window*>& autosaveNames()
{
    // Each name maps to at most one window; setFrameAutosaveName refuses a name another window
    // holds.
    static std::map<std::string, const Window*> names;
    return names;
}

std::string autosaveKey(const std::string& name) { return "NSWindow Frame " + name; }

} // namespace

// A pending save is written here because the timer's callback only acts through a weak pointer
// that can no longer lock. Failures are logged so nothing is thrown out of the destructor.
Window::~Window()
{
    if (m_autosavePending) {
        try {
            writeAutosave();
        } catch (const std::exception& e) {
            Log::write(std::string("The frame of window \"") + m_autosaveName + "\" could not be kept: " + e.what());
        }
    }
    m_autosaveTimer.cancel();
    // The name is freed so another window can take it.
    if (!m_autosaveName.empty())
        autosaveNames().erase(m_autosaveName);
    if (m_fade)
        m_fade->timer.cancel();
    // The content view is detached so it no longer points at this window.
    if (m_contentView)
        m_contentView->setWindow(nullptr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

void Window::setLayoutPass(LayoutPass pass) { layoutPass() = std::move(pass); }

void Window::setHostFactory(HostFactory factory) { hostFactory() = std::move(factory); }

LayoutEngine& Window::layoutEngine()
{
    if (!m_layoutEngine)
        m_layoutEngine = std::make_unique<LayoutEngine>();
    return *m_layoutEngine;
}

// Only a real change, after standardizing, resizes the content view to fill the window, marks the
// whole window dirty, tells the host and restarts the autosave delay.
void Window::setFrame(const Rect& frame, bool display)
{
    Rect f = frame.standardized();
    if (f != m_frame) {
        m_frame = f;
        if (m_contentView)
            m_contentView->setFrame({0, 0, f.width(), f.height()});
        invalidateRect({0, 0, f.width(), f.height()});
        if (m_host)
            m_host->frameChanged(*this);
        if (!m_autosaveName.empty())
            scheduleAutosave();
    }
    // A window off screen has no image to bring up to date: it is drawn when it is shown.
    if (display && (isVisible() || !m_wasOrdered))
        displayIfNeeded();
}

// Chooses the screen with the largest overlap. Because the comparison is strictly greater, a tie
// goes to the lower index, and a frame that overlaps no screen gives nullopt.
std::optional<std::size_t> Window::screenIndex() const
{
    std::optional<std::size_t> best;
    double bestArea = 0;
    const auto& screens = Screen::screens();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        Rect common = screens[i].frame().intersection(m_frame);
        double area = common.width() * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

void Window::setTitle(std::string title)
{
    if (title == m_title)
        return;
    m_title = std::move(title);
    if (m_host)
        m_host->titleChanged(*this);
}

// Returns false only when another window holds the name. Before switching, a pending save is
// written under the old name, so that save is not lost or filed under the new one.
bool Window::setFrameAutosaveName(const std::string& name)
{
    if (name == m_autosaveName)
        return true;
    auto& names = autosaveNames();
    if (!name.empty()) {
        auto holder = names.find(name);
        if (holder != names.end() && holder->second != this)
            return false;
    }
    if (m_autosavePending)
        writeAutosave();
    m_autosaveTimer.cancel();
    if (!m_autosaveName.empty())
        names.erase(m_autosaveName);
    m_autosaveName = name;
    if (name.empty())
        return true;
    names[name] = this;
    // The stored value is used only if it is a list of exactly four numbers (x, y, width, height)
    // and the frame overlaps some screen. For example, {100, 200, 400, 300} gives origin (100,
    // 200) and size 400×300.
    runtime::Value stored = UserDefaults::standard().value(autosaveKey(name));
    if (stored.isList() && stored.asList().size() == 4) {
        const auto& v = stored.asList();
        bool numbers = true;
        for (std::size_t i = 0; i < 4; ++i)
            numbers = numbers && v[i].isNumber();
        if (numbers) {
            Rect frame{v[0].asFloat(), v[1].asFloat(), v[2].asFloat(), v[3].asFloat()};
            bool onScreen = false;
            for (const Screen& s : Screen::screens())
                onScreen = onScreen || !s.frame().intersection(frame).isEmpty();
            if (onScreen) {
                // setFrame schedules an autosave now that the name is set. It is cancelled at
                // once, since this frame was just read from the defaults.
                setFrame(frame);
                m_autosaveTimer.cancel();
                m_autosavePending = false;
            }
        }
    }
    return true;
}

// Debounced: each call cancels the previous timer, so a drag that calls setFrame many times writes
// once, 500 ms after the last move. With no run loop the frame is written at once.
void Window::scheduleAutosave()
{
    m_autosavePending = true;
    m_autosaveTimer.cancel();
    RunLoop* loop = RunLoop::main();
    if (!loop) {
        writeAutosave();
        return;
    }
    // For a window no shared_ptr owns, weak is empty and the timer does nothing. The pending flag
    // then stays set until orderOut, a rename or the destructor writes it.
    std::weak_ptr<Window> weak = std::static_pointer_cast<Window>(weak_from_this().lock());
    m_autosaveTimer = loop->schedule_once(std::chrono::milliseconds(500), [weak] {
        if (auto window = weak.lock(); window && window->m_autosavePending)
            window->writeAutosave();
    });
}

void Window::writeAutosave()
{
    // The flag is cleared first, so a save with no name still counts as done.
    m_autosavePending = false;
    m_autosaveTimer.cancel();
    if (m_autosaveName.empty())
        return;
    // The order is x, y, width, height, the same order setFrameAutosaveName reads back.
    runtime::Value frame = runtime::Value::list({m_frame.origin.x, m_frame.origin.y, m_frame.width(), m_frame.height()});
    if (!UserDefaults::standard().set_value(autosaveKey(m_autosaveName), frame))
        Log::write("The frame of window \"" + m_autosaveName + "\" could not be written to the user defaults");
}

void Window::setContentView(const std::shared_ptr<View>& view)
{
    if (view == m_contentView || !view)
        return;
    // A view taken from elsewhere in a tree is detached before it becomes the root.
    if (view->superview())
        view->removeFromSuperview();
    if (m_contentView) {
        // Called before the old view loses its window, so a first responder or mouse-down view
        // inside it is dropped while still reachable.
        viewWillLeaveWindow(*m_contentView);
        m_contentView->setWindow(nullptr);
    }
    m_contentView = view;
    view->setFrame({0, 0, m_frame.width(), m_frame.height()});
    view->setWindow(this);
    setNeedsLayout();
    invalidateRect({0, 0, m_frame.width(), m_frame.height()});
}

void Window::setBackgroundColor(Colour c)
{
    m_background = c;
    invalidateRect({0, 0, m_frame.width(), m_frame.height()});
}

void Window::setLevel(WindowLevel level)
{
    if (level == m_level)
        return;
    m_level = level;
    // The application hears of the new level before the host does.
    Application::shared().windowLevelChanged();
    if (m_host)
        m_host->levelChanged(*this);
}

bool Window::isVisible() const { return m_ordered && !Application::shared().isHidden(); }

void Window::orderFront()
{
    // The host is made lazily, once. If there is no factory the window runs without a host.
    if (!m_host && hostFactory())
        m_host = hostFactory()(*this);
    m_ordered = true;
    // m_wasOrdered never goes back to false. From now on, deferred drawing happens only while the
    // window is visible.
    m_wasOrdered = true;
    Application::shared().windowOrderedFront(*this);
    // Nothing to draw again: a window kept its dirty area while off screen, and one whose
    // image was dropped draws it whole.
    if (m_host)
        m_host->orderChanged(*this);
}

void Window::orderOut()
{
    // A pending save is written before the early return, so it happens even for a window that is
    // already out.
    if (m_autosavePending)
        writeAutosave();
    if (!m_ordered)
        return;
    m_ordered = false;
    Application::shared().windowOrderedOut(*this);
    if (m_host)
        m_host->orderChanged(*this);
}

void Window::makeKeyWindow()
{
    // No-op when the window refuses key status or already has it.
    if (!canBecomeKeyWindow() || isKeyWindow())
        return;
    Application::shared().setKeyWindow(this);
}

void Window::makeKeyAndOrderFront()
{
    orderFront();
    makeKeyWindow();
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

bool Window::hasKeyboardFocus() const
{
    const Application& app = Application::shared();
    // Every condition must hold. Without a host, the host's check is treated as passed.
    return isKeyWindow() && app.isActive() && !app.isHidden() && (!m_host || m_host->hasKeyboardFocus(*this));
}

void Window::setAlphaValue(double alpha)
{
    // The comparison follows the clamp, so asking for 1.5 when alpha is already 1 does nothing and
    // the host is not told.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    if (m_host)
        m_host->alphaChanged(*this);
}

void Window::animateAlphaValue(double target, double seconds)
{
    // A new fade replaces any running one, starting from whatever alpha the old one had reached.
    if (m_fade) {
        m_fade->timer.cancel();
        m_fade.reset();
    }
    RunLoop* loop = RunLoop::main();
    auto weak = weak_from_this();
    // With no loop, a non-positive duration, or no owning shared_ptr (the timer's weak pointer
    // could never lock), the target is set immediately.
    if (!loop || seconds <= 0 || weak.expired()) {
        setAlphaValue(target);
        return;
    }
    // The curve starts from the current alpha, not from a value the caller gives, and the target
    // is clamped to 0–1.
    m_fade = Fade{m_alpha, std::clamp(target, 0.0, 1.0), seconds, loopSeconds(), {}, false};
    // The curve is counted from the first frame on the screen: a window just shown takes a
    // moment to get there, and a fade counted from the request would be half over by then.
    m_fade->waiting = m_host && m_fade->to > m_fade->from && !m_host->frameOnScreen(*this);
    // Each step sets the alpha the linear curve has reached. A fade runs on under a modal
    // alert (the alert may come up just as it starts).
    m_fade->timer = loop->schedule_repeating(m_fade->to > m_fade->from ? FadeInStep : FadeOutStep, [weak] {
        if (auto self = weak.lock())
            static_cast<Window&>(*self).fadeStep();
    }, RunLoop::Modes::DefaultAndModal);
}

// Restarts the curve's clock on the first frame, so the whole duration is seen on screen.
void Window::frameReachedScreen()
{
    if (m_fade && m_fade->waiting) {
        m_fade->waiting = false;
        m_fade->start = loopSeconds();
    }
}

void Window::fadeStep()
{
    if (!m_fade)
        return;
    if (m_fade->waiting) {
        // A frame that never comes (a window manager that does not map the window) does
        // not hold the fade for more than a moment.
        if (loopSeconds() - m_fade->start < FirstFrameWait)
            return;
        m_fade->waiting = false;
        m_fade->start = loopSeconds();
    }
    // Linear in elapsed time. From 0 to 1 over 0.2 s, a step 0.05 s in gives t = 0.25 and an alpha
    // of 0.25.
    double t = std::clamp((loopSeconds() - m_fade->start) / m_fade->seconds, 0.0, 1.0);
    // A step that lands on the end reaches it (the division may fall a hair short), rather
    // than leaving an alpha a hair off and taking one more step, a screenful, for nothing.
    if (t > 1 - 1e-9)
        t = 1;
    // The copy keeps from and to available after m_fade is reset below.
    Fade fade = *m_fade;
    if (t >= 1) {
        m_fade->timer.cancel();
        m_fade.reset();
    }
    setAlphaValue(fade.from + (fade.to - fade.from) * t);
}

// Falls back to the window itself when none is set or the stored responder has been destroyed, so
// callers never get null.
Responder* Window::firstResponder() const
{
    if (auto r = m_firstResponder.lock())
        return r.get();
    return const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* responder)
{
    Responder* current = firstResponder();
    if (responder == current)
        return true;
    // The window itself never has to resign. Once the old responder has resigned, the slot is
    // cleared, so a newcomer that refuses leaves the window as first responder.
    if (current != this && !current->resignFirstResponder())
        return false;
    m_firstResponder.reset();
    if (!responder || responder == this)
        return true;
    if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder())
        return false;
    // Held weakly, so a responder that is destroyed silently hands the role back to the window.
    m_firstResponder = std::static_pointer_cast<Responder>(responder->weak_from_this().lock());
    return true;
}

// Collects views that are not hidden and can become key, with their rectangles in window space. A
// hidden view removes its whole subtree from the list.
std::vector<View*> Window::keyViewLoop() const
{
    struct Entry {
        View* view;
        Rect r;
    };
    std::vector<Entry> entries;
    std::function<void(View&)> walk = [&](View& v) {
        if (v.isHidden())
            return;
        if (v.canBecomeKeyView())
            entries.push_back({&v, v.convertRectToView(v.bounds(), nullptr)});
        for (auto& c : v.subviews())
            walk(*c);
    };
    if (m_contentView)
        walk(*m_contentView);
    // Base space has y up, so a larger maxY is higher on screen. The order is top to bottom, then
    // left to right, and stable_sort keeps tree order for exact ties.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.r.maxY() != b.r.maxY())
            return a.r.maxY() > b.r.maxY();
        return a.r.minX() < b.r.minX();
    });
    std::vector<View*> loop;
    for (auto& e : entries)
        loop.push_back(e.view);
    return loop;
}

void Window::selectNextKeyView()
{
    auto loop = keyViewLoop();
    if (loop.empty())
        return;
    auto it = std::find(loop.begin(), loop.end(), dynamic_cast<View*>(firstResponder()));
    // Try each candidate once, starting after the current one.
    size_t start = it == loop.end() ? loop.size() - 1 : static_cast<size_t>(it - loop.begin());
    for (size_t i = 1; i <= loop.size(); ++i)
        if (makeFirstResponder(loop[(start + i) % loop.size()]))
            return;
}

void Window::selectPreviousKeyView()
{
    auto loop = keyViewLoop();
    if (loop.empty())
        return;
    auto it = std::find(loop.begin(), loop.end(), dynamic_cast<View*>(firstResponder()));
    // With no current key view, start is 0, so the last view is tried first.
    size_t start = it == loop.end() ? 0 : static_cast<size_t>(it - loop.begin());
    for (size_t i = 1; i <= loop.size(); ++i)
        if (makeFirstResponder(loop[(start + loop.size() - i) % loop.size()]))
            return;
}

void Window::keyDown(const Event& event)
{
    // The end of the responder chain: a view's key equivalent, then Tab moves through
    // the key-view loop.
    if (m_contentView && event.type() == Event::Type::KeyDown) {
        // Depth-first, parent before children, stopping at the first view that takes the key.
        std::function<bool(View&)> offer = [&](View& v) {
            if (v.isHidden())
                return false;
            if (v.performKeyEquivalent(event))
                return true;
            auto children = v.subviews(); // a click may change the tree
            for (auto& child : children)
                if (offer(*child))
                    return true;
            return false;
        };
        if (offer(*m_contentView))
            return;
    }
    // Tab with Command, Control or Option is left alone. Shift-Tab goes backwards.
    if (event.keyCode() == KeyCode::Tab || event.charactersIgnoringModifiers() == "\t" ||
        event.charactersIgnoringModifiers() == "\x19") {
        std::uint32_t flags = event.modifierFlags() & Event::DeviceIndependentMask;
        if (flags & (Event::Command | Event::Control | Event::Option))
            return;
        (flags & Event::Shift) ? selectPreviousKeyView() : selectNextKeyView();
    }
}

View* Window::mouseDownView() const { return dynamic_cast<View*>(m_mouseDownView.lock().get()); }

void Window::sendEvent(const Event& event)
{
    using T = Event::Type;
    // A handler may take its own view out of the tree: keep what is being called alive.
    auto keepAlive = weak_from_this().lock();
    View* hit = nullptr;
    // MouseExited is never hit-tested, because the pointer has left the window.
    if (event.isMouseEvent() && m_contentView && event.type() != T::MouseExited)
        hit = m_contentView->hitTest(event.locationInWindow());
    // Strong references keep the hit view and the mouse-down view alive while they handle the
    // event.
    auto keepHit = hit ? hit->weak_from_this().lock() : nullptr;
    auto keepDown = m_mouseDownView.lock();
    switch (event.type()) {
    case T::LeftMouseDown:
    case T::RightMouseDown:
        m_mouseLocation = event.locationInWindow();
        if (!isKeyWindow())
            makeKeyWindow();
        if (hit) {
            // Stored weakly. Drags and the release go to this view even when the pointer leaves
            // it.
            m_mouseDownView = std::static_pointer_cast<Responder>(hit->weak_from_this().lock());
            if (hit->acceptsFirstResponder())
                makeFirstResponder(hit);
            hit->dispatch(event);
        }
        break;
    case T::LeftMouseDragged:
        m_mouseLocation = event.locationInWindow();
        if (View* target = mouseDownView())
            target->dispatch(event);
        updateTracking(&event);
        break;
    case T::LeftMouseUp:
    case T::RightMouseUp:
        m_mouseLocation = event.locationInWindow();
        if (View* target = mouseDownView())
            target->dispatch(event);
        else if (hit)
            hit->dispatch(event);
        // Cleared after the release is handled, so that view's mouseUp still finds itself
        // recorded.
        m_mouseDownView.reset();
        updateTracking(&event);
        break;
    case T::MouseMoved:
    case T::MouseEntered:
        m_mouseLocation = event.locationInWindow();
        updateTracking(&event);
        break;
    case T::MouseExited:
        // With no location, updateTracking marks every area as outside, so all entered areas get
        // their exit.
        m_mouseLocation.reset();
        updateTracking(&event);
        break;
    case T::ScrollWheel:
        if (hit)
            hit->dispatch(event);
        // What lies under the pointer may have moved with the scroll: the tracking areas
        // follow now, not at the next move of the mouse.
        m_mouseLocation = event.locationInWindow();
        updateTracking(&event);
        break;
    case T::KeyDown:
    case T::KeyUp:
    case T::FlagsChanged: {
        Responder* responder = firstResponder();
        auto keepResponder = responder->weak_from_this().lock();
        responder->dispatch(event);
        break;
    }
    }
}

void Window::takeKey(const Event& event, const std::function<void(const Event&)>& handOn)
{
    auto keepAlive = weak_from_this().lock();
    // A key counts as held until its release has been handled: the release's handlers find
    // it among the keys held, with its press.
    const bool release = event.type() == Event::Type::KeyUp;
    // A release is handed on after judge and only taken afterwards. An empty result hands nothing
    // on.
    const std::optional<Event> key = release ? m_heldKeys.judge(event) : m_heldKeys.take(event);
    if (key)
        handOn(*key);
    if (release)
        m_heldKeys.take(event);
}

void Window::viewWillLeaveWindow(View& view)
{
    // Only the first responder and the mouse-down view are dropped when they sit inside the
    // leaving subtree; any others stay.
    if (Responder* fr = firstResponder(); fr != this) {
        if (auto* v = dynamic_cast<View*>(fr); v && v->isDescendantOf(view))
            m_firstResponder.reset();
    }
    if (View* down = mouseDownView(); down && down->isDescendantOf(view))
        m_mouseDownView.reset();
    // Cursor rectangles are rebuilt lazily at the next updateCursor.
    m_cursorRectsValid = false;
}

void Window::updateTracking(const Event* source)
{
    Application& app = Application::shared();
    struct Hit {
        std::shared_ptr<TrackingArea> area;
        bool inside;
    };
    std::vector<Hit> hits;
    Responder* fr = firstResponder();
    // Areas of hidden views take part as outside, so that hiding a view exits them.
    std::function<void(View&, bool)> walk = [&](View& v, bool hiddenAbove) {
        bool hidden = hiddenAbove || v.isHidden();
        for (auto& area : v.trackingAreas()) {
            auto opts = area->options();
            // ActiveAlways wins. The other options also need the app to be active, the window to
            // be key, or this view to be first responder.
            bool active = (opts & TrackingArea::ActiveAlways) ||
                          ((opts & TrackingArea::ActiveInActiveApp) && app.isActive()) ||
                          ((opts & TrackingArea::ActiveInKeyWindow) && app.isActive() && isKeyWindow()) ||
                          ((opts & TrackingArea::ActiveWhenFirstResponder) && fr == &v);
            bool inside = false;
            if (active && !hidden && m_mouseLocation) {
                // With InVisibleRect the area's own rectangle is ignored and the whole visible
                // part of the view counts.
                Rect r = (opts & TrackingArea::InVisibleRect) ? v.visibleRect() : area->rect().intersection(v.visibleRect());
                inside = r.contains(v.convertPointFromView(*m_mouseLocation, nullptr));
            }
            hits.push_back({area, inside});
        }
        for (auto& c : v.subviews())
            walk(*c, hidden);
    };
    if (m_contentView)
        walk(*m_contentView, false);

    auto wasInside = [&](const TrackingArea* a) {
        // Areas are matched by address through weak pointers, so an area that has been destroyed
        // never counts as having been inside.
        return std::any_of(m_inside.begin(), m_inside.end(), [&](auto& w) { return w.lock().get() == a; });
    };
    auto makeEvent = [&](Event::Type type, const std::shared_ptr<TrackingArea>& area) {
        Event e = Event::mouse(type, m_mouseLocation.value_or(source ? source->locationInWindow() : Point{}),
                               source ? source->modifierFlags() : 0);
        e.setWindow(std::static_pointer_cast<Window>(weak_from_this().lock()));
        e.setTrackingArea(area);
        return e;
    };
    // Exits first, then entries, then moves, each in tree order.
    std::vector<std::weak_ptr<TrackingArea>> nowInside;
    for (auto& h : hits)
        if (!h.inside && wasInside(h.area.get()) && (h.area->options() & TrackingArea::MouseEnteredAndExited))
            if (auto owner = h.area->owner())
                owner->mouseExited(makeEvent(Event::Type::MouseExited, h.area));
    for (auto& h : hits) {
        if (!h.inside)
            continue;
        nowInside.push_back(h.area);
        if (!wasInside(h.area.get()) && (h.area->options() & TrackingArea::MouseEnteredAndExited))
            if (auto owner = h.area->owner())
                owner->mouseEntered(makeEvent(Event::Type::MouseEntered, h.area));
    }
    // Moves are sent only for moves and drags. During a drag an area also needs
    // EnabledDuringMouseDrag.
    if (source && (source->type() == Event::Type::MouseMoved ||
                   source->type() == Event::Type::LeftMouseDragged)) {
        for (auto& h : hits)
            if (h.inside && (h.area->options() & TrackingArea::MouseMoved) &&
                (source->type() == Event::Type::MouseMoved || (h.area->options() & TrackingArea::EnabledDuringMouseDrag)))
                if (auto owner = h.area->owner())
                    owner->mouseMoved(makeEvent(Event::Type::MouseMoved, h.area));
    }
    // Replaces the old set entirely, so an area that is now outside is not sent a second exit next
    // time.
    m_inside = std::move(nowInside);
    updateCursor();
}

void Window::updateCursor()
{
    // When invalid, every view drops its rectangles, even hidden ones. Only views that are not
    // hidden are asked for new ones.
    if (!m_cursorRectsValid && m_contentView) {
        std::function<void(View&)> reset = [&](View& v) {
            v.discardCursorRects();
            // By name, so that a view class of the program that defines it is heard.
            if (!v.isHidden())
                v.send("resetCursorRects");
            for (auto& c : v.subviews())
                reset(*c);
        };
        reset(*m_contentView);
        m_cursorRectsValid = true;
    }
    Cursor cursor = Cursor::Arrow;
    if (m_mouseLocation && m_contentView) {
        // The frontmost rectangle under the pointer decides.
        std::function<void(View&)> find = [&](View& v) {
            if (v.isHidden())
                return;
            Point local = v.convertPointFromView(*m_mouseLocation, nullptr);
            Rect visible = v.visibleRect();
            // Deeper views and later siblings are visited later and override earlier matches,
            // which gives the frontmost rectangle. Arrow is used when none match.
            for (auto& [rect, c] : v.cursorRects())
                if (rect.intersection(visible).contains(local))
                    cursor = c;
            for (auto& child : v.subviews())
                find(*child);
        };
        find(*m_contentView);
    }
    // A cursor set in between holds while the rectangles under the pointer ask for the
    // same cursor as before.
    if (cursor == m_rectCursor)
        return;
    // m_rectCursor tracks what the rectangles chose, which is kept apart from m_cursor, the cursor
    // actually shown.
    m_rectCursor = cursor;
    setCursor(cursor);
}

void Window::setCursor(Cursor cursor)
{
    // The host is told only on a real change.
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    if (m_host)
        m_host->cursorChanged(*this);
}

void Window::invalidateRect(const Rect& rectInWindow)
{
    // The rectangle is clipped to the window's bounds. Any part outside is dropped, and a
    // rectangle fully outside schedules nothing.
    Rect r = rectInWindow.intersection({0, 0, m_frame.width(), m_frame.height()});
    if (r.isEmpty())
        return;
    m_dirty = m_dirty.unionWith(r);
    scheduleDisplay();
}

void Window::scheduleDisplay()
{
    // At most one display is pending, however many invalidations come in before it runs.
    if (m_displayScheduled)
        return;
    RunLoop* loop = RunLoop::main();
    auto weak = weak_from_this();
    // With no loop or no owning shared_ptr nothing is scheduled. The dirty area stays until
    // displayIfNeeded or display is called directly.
    if (!loop || weak.expired())
        return;
    m_displayScheduled = true;
    loop->schedule_once(std::chrono::nanoseconds(0), [weak] {
        if (auto self = weak.lock()) {
            auto& w = static_cast<Window&>(*self);
            w.m_displayScheduled = false;
            // A window off screen keeps its dirty area until it is shown again.
            if (w.isVisible() || !w.m_wasOrdered)
                w.displayIfNeeded();
        }
    });
}

void Window::setNeedsLayout()
{
    // Only what the pass moves or resizes is drawn again: a view whose frame changes
    // invalidates its old and its new area.
    m_needsLayout = true;
    scheduleDisplay();
}

void Window::layoutIfNeeded()
{
    if (!m_needsLayout)
        return;
    // Cleared before the pass runs, so a pass that asks for layout again gets another round on a
    // later display.
    m_needsLayout = false;
    if (layoutPass())
        layoutPass()(*this);
    if (m_contentView)
        m_contentView->layoutViewsIfNeeded();
}

void Window::displayIfNeeded()
{
    layoutIfNeeded();
    // A window that has no surface yet draws everything, even with an empty dirty area.
    if (m_dirty.isEmpty() && m_surface)
        return;
    Rect dirty = m_surface ? m_dirty : Rect{0, 0, m_frame.width(), m_frame.height()};
    m_dirty = {};
    render(dirty);
}

void Window::display()
{
    layoutIfNeeded();
    m_dirty = {};
    render({0, 0, m_frame.width(), m_frame.height()});
}

void Window::discardSurface()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    // The next display draws the whole window again, because render finds no surface.
    m_pixels.release();
}

bool Window::writeSnapshot(const std::filesystem::path& file)
{
    displayIfNeeded();
    // Returns false if there is still no surface or the PNG write fails.
    return m_surface && cairo_surface_write_to_png(m_surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
}

namespace {
// Maps a view's coordinates to device space: device x = x + tx and device y = sy × y + ty. x is
// never scaled.
struct Map {
    double tx = 0, ty = 0, sy = 1;
};

void drawView(View& view, cairo_t* cr, const Map& parent, const Rect& dirtyDevice);
} // namespace

void Window::render(const Rect& dirtyInWindow)
{
    // Sizes are rounded up and are at least 1 pixel, so a zero-sized window still gets a surface.
    const int w = std::max(1, static_cast<int>(std::ceil(m_frame.width())));
    const int h = std::max(1, static_cast<int>(std::ceil(m_frame.height())));
    Rect dirty = dirtyInWindow;
    if (!m_surface || cairo_image_surface_get_width(m_surface) != w || cairo_image_surface_get_height(m_surface) != h) {
        if (m_surface)
            cairo_surface_destroy(m_surface);
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
        // A buffer from m_pixels is used when available; otherwise cairo allocates the pixels.
        if (unsigned char* pixels = m_pixels.acquire(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h)))
            m_surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, stride);
        else
            m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        // A new surface has no old image to keep, so it is drawn whole.
        dirty = {0, 0, double(w), double(h)};
    }
    // Device space has y down from the top-left; the window's base space has y up.
    Rect device = Rect{dirty.minX(), h - dirty.maxY(), dirty.width(), dirty.height()}.integral();
    cairo_t* cr = cairo_create(m_surface);
    cairo_rectangle(cr, device.minX(), device.minY(), device.width(), device.height());
    cairo_clip(cr);
    // SOURCE replaces the old pixels outright, so a translucent background is not blended over the
    // previous image.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    Colour bg = m_opaque ? m_background.with_alpha(1) : m_background;
    cairo_set_source_rgba(cr, bg.red(), bg.green(), bg.blue(), bg.alpha());
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (m_contentView)
        drawView(*m_contentView, cr, Map{0, double(h), -1}, device);
    cairo_destroy(cr);
    cairo_surface_flush(m_surface);
    ++m_displayCount;
    if (m_host)
        m_host->displayed(*this, device);
}

namespace {
void drawView(View& view, cairo_t* cr, const Map& parent, const Rect& dirtyDevice)
{
    // A hidden or fully transparent view skips its whole subtree and gets no viewWillDraw.
    if (view.isHidden() || view.alphaValue() <= 0)
        return;
    view.viewWillDraw();
    // This view's coordinates to the device: the view's map to its superview, then the
    // superview's own map.
    bool superFlipped = view.superview() ? view.superview()->isFlipped() : false;
    Rect f = view.frame().standardized();
    Rect b = view.bounds();
    Map local;
    local.tx = f.minX() - b.minX();
    if (view.isFlipped() == superFlipped) {
        local.sy = 1;
        local.ty = f.minY() - b.minY();
    } else {
        local.sy = -1;
        local.ty = f.minY() + b.minY() + f.height();
    }
    // For an unflipped view with frame (10, 20, 50, 40) in an unflipped superview, local is {10,
    // 20, 1}. Under the root {0, 100, -1} the map becomes {10, 80, -1}, so view y 0 lands at
    // device 80 and view y 40 at device 40.
    Map m{local.tx + parent.tx, parent.sy * local.ty + parent.ty, local.sy * parent.sy};

    // Bounds in device space, to skip views outside the area being redrawn.
    double y0 = m.sy * b.minY() + m.ty, y1 = m.sy * b.maxY() + m.ty;
    Rect deviceBounds = Rect::fromEdges(b.minX() + m.tx, std::min(y0, y1), b.maxX() + m.tx, std::max(y0, y1));
    Rect dirty = deviceBounds.intersection(dirtyDevice);
    // A view outside the redrawn area is skipped along with its subviews, which its bounds clip
    // anyway.
    if (dirty.isEmpty())
        return;

    cairo_save(cr);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, 1, 0, 0, m.sy, m.tx, m.ty);
    cairo_set_matrix(cr, &matrix);
    cairo_rectangle(cr, b.minX(), b.minY(), b.width(), b.height());
    cairo_clip(cr);
    // Below full opacity, the view and its subviews are drawn into a group and then painted once
    // with the view's alpha.
    const bool group = view.alphaValue() < 1;
    if (group)
        cairo_push_group(cr);

    Painter painter(cr, m.sy > 0);
    Layer* layer = view.wantsLayer() ? &view.layer() : nullptr;
    if (layer)
        layer->drawBackground(painter, b);
    // The dirty area in the view's own coordinates.
    double ly0 = (dirty.minY() - m.ty) * m.sy, ly1 = (dirty.maxY() - m.ty) * m.sy;
    Rect dirtyLocal = Rect::fromEdges(dirty.minX() - m.tx, std::min(ly0, ly1), dirty.maxX() - m.tx, std::max(ly0, ly1));
    {
        Painter::StateSaver saver(painter);
        view.drawRect(painter, dirtyLocal);
    }
    if (LayerObject* caLayer = view.existingCALayer(); caLayer && !caLayer->sublayers().empty()) {
        // Sublayers are placed with y up from the bottom of the bounds, whatever the view.
        cairo_save(cr);
        if (view.isFlipped()) {
            cairo_translate(cr, 0, b.minY() + b.maxY());
            cairo_scale(cr, 1, -1);
        }
        Painter layerPainter(cr, false);
        caLayer->drawSublayers(layerPainter);
        cairo_restore(cr);
    }
    {
        Painter::StateSaver saver(painter);
        // The rounded clip applies only to subviews. The view's own drawing above it is not
        // clipped.
        if (layer && layer->masksToBounds() && layer->cornerRadius() > 0)
            painter.clipPath(Path::roundedRect(b, layer->cornerRadius(), layer->cornerRadius()));
        auto children = view.subviews();
        for (auto& child : children)
            drawView(*child, cr, m, dirtyDevice);
    }
    if (layer)
        layer->drawBorder(painter, b);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, view.alphaValue());
    }
    cairo_restore(cr);
    // The flag is cleared even when only part of the view lay in the dirty area.
    view.setNeedsDisplay(false);
}
} // namespace

} // namespace qw::platform
