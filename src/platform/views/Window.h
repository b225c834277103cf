#pragma once

#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/TimerHandle.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Rect.h"
#include "platform/views/HeldKeys.h"
#include "platform/views/ImageMemory.h"
#include "platform/views/Responder.h"

typedef struct _cairo_surface cairo_surface_t;

namespace qw::platform {

class LayoutEngine;
class View;
class WindowHost;

enum class WindowLevel {
    Normal = 0,
    Floating = 3,
};

// A top-level window: a frame on the screens (global coordinates, origin at the primary
// monitor's bottom-left, y up), one content view filling it, a first responder, and an
// image surface that it renders its view tree into. Events from the application arrive
// at sendEvent, which routes them to views.
class Window : public Responder {
public:
    enum StyleMask : unsigned {
        Borderless = 0,
        Titled = 1,
        Closable = 2,
        Miniaturizable = 4,
        Resizable = 8,
    };

    explicit Window(Rect frame, unsigned styleMask = Titled | Closable | Resizable);
    Window(runtime::Class& cls, Rect frame, unsigned styleMask = Titled | Closable | Resizable);
    ~Window() override;

    std::shared_ptr<Window> sharedFromThis() { return protectedSelf<Window>(); }

    // Geometry.
    Rect frame() const { return m_frame; }
    void setFrame(const Rect& frame, bool display = false);
    unsigned styleMask() const { return m_styleMask; }
    void setStyleMask(unsigned mask) { m_styleMask = mask; }
    // Converts between the window's base coordinates and global screen coordinates.
    Point convertPointToScreen(Point p) const { return {p.x + m_frame.origin.x, p.y + m_frame.origin.y}; }
    Point convertPointFromScreen(Point p) const { return {p.x - m_frame.origin.x, p.y - m_frame.origin.y}; }

    // The index in Screen::screens() of the screen holding the largest part of the
    // frame; none when the frame lies on no screen.
    std::optional<std::size_t> screenIndex() const;

    // The title the window manager lists (our windows stay undecorated).
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);

    // Frame autosave: under a name the frame is kept in the user defaults ("NSWindow Frame
    // NAME": x, y, width, height) and restored when a window takes the name, unless the
    // stored frame lies on no current screen. A frame change is written 0.5 s after the
    // last change, or at once when the window is ordered out or destroyed. A name that
    // another window holds is refused (false); an empty name gives the name up.
    bool setFrameAutosaveName(const std::string& name);
    const std::string& frameAutosaveName() const { return m_autosaveName; }

    // Content.
    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    void setContentView(const std::shared_ptr<View>& view);
    Colour backgroundColor() const { return m_background; }
    void setBackgroundColor(Colour c);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }

    // Level, visibility, order and key status.
    WindowLevel level() const { return m_level; }
    void setLevel(WindowLevel level);
    bool isVisible() const;
    void orderFront();
    void orderOut();
    void makeKeyWindow();
    void makeKeyAndOrderFront();
    bool isKeyWindow() const;
    // Whether what the user types comes to this window: it is the key window of the
    // active application and, on a desktop, its native window has the focus.
    bool hasKeyboardFocus() const;
    virtual bool canBecomeKeyWindow() const { return m_styleMask & Titled; }
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}

    // Transparency, and a fade to a target over a duration on the main run loop (at
    // once without a loop or with a duration of zero). A new fade replaces a running one.
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);
    void animateAlphaValue(double target, double seconds);
    bool isAnimatingAlpha() const { return m_fade.has_value(); }
    // The host's word that the window's first frame since it was shown is on the screen:
    // a fade waiting for it starts now, so that all of it is seen.
    void frameReachedScreen();

    // First responder: a responder of this window, or the window itself.
    Responder* firstResponder() const;
    // Asks the current first responder to resign and the new one to accept and become;
    // null makes the window itself first responder. False when either refuses.
    bool makeFirstResponder(Responder* responder);

    // Keyboard loop: the views that can become key views, top to bottom, then left to
    // right. Tab and Shift+Tab move through it.
    std::vector<View*> keyViewLoop() const;
    void recalculateKeyViewLoop() {}
    void selectNextKeyView();
    void selectPreviousKeyView();

    // Events.
    virtual void sendEvent(const Event& event);
    // A key event for this window, as the application hands it on: it goes through the
    // window's record of held keys (see HeldKeys), which keeps a press, gives a repeat or a
    // release the press's key and drops one whose press went elsewhere; what is left is
    // handed to `handOn`.
    void takeKey(const Event& event, const std::function<void(const Event&)>& handOn);
    // The keys held down in this window, as far as its key events tell; the desktop host
    // tells the record what it learns of the keyboard.
    const HeldKeys& heldKeys() const { return m_heldKeys; }
    HeldKeys& keyRecord() { return m_heldKeys; }
    // The keyboard left the window (another window became key, the desktop took the focus
    // elsewhere, a dialog or another program grabbed it): the keys held here are let go
    // there.
    void keyboardLeft() { m_heldKeys.keyboardLeft(); }
    // The keyboard came to the window with these keys (physical keys) down (see HeldKeys).
    void keyboardCame(const std::vector<std::uint32_t>& downNow) { m_heldKeys.keyboardCame(downNow); }
    // Marks where the press of a key held here acted (see HeldKeys::Press::marks).
    void markHeldKey(std::uint32_t key, std::uint32_t marks) { m_heldKeys.mark(key, marks); }
    void keyDown(const Event& event) override;
    std::optional<Point> lastMouseLocation() const { return m_mouseLocation; }
    Cursor currentCursor() const { return m_cursor; }
    // Makes the cursor current at once (a cursor's `set`). It stays until the pointer
    // crosses into a place whose cursor rectangles ask for another.
    void setCursor(Cursor cursor);
    void invalidateCursorRects() { m_cursorRectsValid = false; }

    // Display. Invalidated areas are collected and drawn together on the next turn of
    // the main run loop (or at the next displayIfNeeded()).
    void invalidateRect(const Rect& rectInWindow);
    // A layout and display pass on the main loop soon, once however often it is asked.
    void scheduleDisplay();
    void setNeedsLayout();
    void layoutIfNeeded();
    void displayIfNeeded();
    void display(); // everything, now
    int displayCount() const { return m_displayCount; }
    // The rendered image, ARGB32 premultiplied, as large as the frame in points.
    cairo_surface_t* surface() const { return m_surface; }
    // Lets the rendered image go (a window off the screen needs none); the next display
    // renders the whole window again.
    void discardSurface();
    // Renders what is pending and writes the surface as PNG; false when writing fails.
    bool writeSnapshot(const std::filesystem::path& file);

    // The layout pass run before each display, by the layout engine once it is there.
    using LayoutPass = std::function<void(Window&)>;
    static void setLayoutPass(LayoutPass pass);
    // The constraint solver of this window's views, made on first use.
    LayoutEngine& layoutEngine();

    void setHost(std::shared_ptr<WindowHost> host) { m_host = std::move(host); }
    const std::shared_ptr<WindowHost>& host() const { return m_host; }
    // Makes the host of each window that is ordered front without one (the desktop
    // host installs it; headless there is none).
    using HostFactory = std::function<std::shared_ptr<WindowHost>(Window&)>;
    static void setHostFactory(HostFactory factory);

private:
    friend class View;
    friend class Application;

    void viewGeometryChanged(View&) { m_cursorRectsValid = false; }
    void viewWillLeaveWindow(View& view);
    void trackingAreasChanged() {}
    void render(const Rect& dirtyInWindow);
    void updateTracking(const Event* source);
    void updateCursor();
    void fadeStep();
    View* mouseDownView() const;
    void scheduleAutosave();
    void writeAutosave();

    Rect m_frame;
    unsigned m_styleMask;
    std::shared_ptr<View> m_contentView;
    Colour m_background = Colour::white();
    bool m_opaque = true;
    WindowLevel m_level = WindowLevel::Normal;
    bool m_ordered = false;
    bool m_wasOrdered = false;
    double m_alpha = 1;
    std::weak_ptr<Responder> m_firstResponder;
    std::weak_ptr<Responder> m_mouseDownView;
    std::optional<Point> m_mouseLocation;
    std::vector<std::weak_ptr<class TrackingArea>> m_inside;
    Cursor m_cursor = Cursor::Arrow;
    // The cursor the rectangles gave at the last update.
    Cursor m_rectCursor = Cursor::Arrow;
    bool m_cursorRectsValid = false;
    HeldKeys m_heldKeys;
    Rect m_dirty;
    bool m_displayScheduled = false;
    bool m_needsLayout = false;
    int m_displayCount = 0;
    cairo_surface_t* m_surface = nullptr;
    ImageMemory m_pixels;
    std::shared_ptr<WindowHost> m_host;
    std::unique_ptr<LayoutEngine> m_layoutEngine;

    struct Fade {
        double from, to, seconds;
        double start;
        TimerHandle timer;
        // Waiting for the first frame on the screen (start is then the time of the request).
        bool waiting = false;
    };
    std::optional<Fade> m_fade;
    static constexpr double FirstFrameWait = 0.25;
    // A compositor draws the whole window again at each step of a fade (a screenful for the
    // overlay), so a step more costs the X server a screenful more. A fade out steps 50
    // times a second (10 steps for the overlay's 0.2 s, all seen); a fade in 60 times (9
    // for its 0.15 s), as its first steps pass while the compositor brings the newly
    // shown window to the screen.
    static constexpr std::chrono::nanoseconds FadeInStep{16'666'667};
    static constexpr std::chrono::nanoseconds FadeOutStep{20'000'000};

    std::string m_title;
    std::string m_autosaveName;
    TimerHandle m_autosaveTimer;
    bool m_autosavePending = false;
};

} // namespace qw::platform
