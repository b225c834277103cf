#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/KeyMapping.h"
#include "platform/graphics/Rect.h"
#include "platform/views/WindowHost.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkIMContext GtkIMContext;
typedef struct _GdkEventButton GdkEventButton;
typedef struct _GdkEventMotion GdkEventMotion;
typedef struct _GdkEventCrossing GdkEventCrossing;
typedef struct _GdkEventScroll GdkEventScroll;
typedef struct _GdkEventKey GdkEventKey;
typedef struct _GdkEventFocus GdkEventFocus;
typedef struct _GdkEventConfigure GdkEventConfigure;
typedef struct _cairo cairo_t;

namespace qw::platform {
class Event;
class Window;
}

namespace qw::platform::desktop {

class DesktopContext;

// Mirrors one of our windows onto one undecorated GTK window with one drawing area: its
// frame (fed back when the window manager gives it another), its level (floating keeps
// it above), its opacity (without a compositor the window is opaque, and an alpha of zero
// unmaps it), its visibility and the key status (the focus is taken with the X server's
// time, so that it also works from a timer). Mouse, keyboard and input-method events of
// the GTK window become our events here, and go to the application.
class GtkWindowHost final : public WindowHost {
public:
    GtkWindowHost(Window& window, DesktopContext& context);
    ~GtkWindowHost() override;
    GtkWindowHost(const GtkWindowHost&) = delete;
    GtkWindowHost& operator=(const GtkWindowHost&) = delete;

    void frameChanged(Window&) override;
    void alphaChanged(Window&) override;
    void levelChanged(Window&) override;
    void orderChanged(Window&) override;
    void becameKey(Window&) override;
    void keyboardGivenUp(Window&) override;
    void displayed(Window&, const Rect& device) override;
    void cursorChanged(Window&) override;
    void titleChanged(Window&) override;

    GtkWidget* widget() const { return m_gtk; }
    std::shared_ptr<Window> window() const { return m_window.lock(); }
    // The X window, 0 while the GTK window is not realised.
    unsigned long xid() const;
    bool hasFocus() const;
    bool isMapped() const { return m_shown; }
    // Shown, and the window manager has neither unmapped nor iconified the window since.
    bool isOnTheScreen() const;
    // The name of the cursor this host last set on its native window ("" before any).
    const std::string& lastCursorName() const { return m_lastCursorName; }
    // Applies the frame again after the monitors have moved.
    void screensChanged();
    bool frameOnScreen(const Window&) const override { return m_shown && m_frameOnScreen; }
    bool hasKeyboardFocus(const Window&) const override { return hasFocus(); }
    // The window got the keyboard, as its focus-in says, or as the server says before GTK
    // has read the focus-in (a grab of ours holds the keyboard's events back, its focus
    // events with them): the keys down now were pressed elsewhere, and the input method and
    // the application hear of it. Once for each arrival.
    void keyboardCame();
    // The same, with the keys down as the keyboard came, as the server said then.
    void keyboardCame(const std::vector<std::uint32_t>& downNow);
    // One X event of the native window, as the server sent it (before GDK reads it).
    void xEventArrived(const void* xevent);

private:
    std::string m_lastCursorName;
    void applyFrame(Window& window);
    void updateVisibility(Window& window, bool orderedFront);
    void present();
    void send(Event event);
    Point toWindow(double x, double y) const;
    int clickCount(const GdkEventButton* event);

    static int onDraw(GtkWidget*, cairo_t*, void*);
    static int onButton(GtkWidget*, GdkEventButton*, void*);
    static int onMotion(GtkWidget*, GdkEventMotion*, void*);
    static int onCrossing(GtkWidget*, GdkEventCrossing*, void*);
    static int onScroll(GtkWidget*, GdkEventScroll*, void*);
    static int onKey(GtkWidget*, GdkEventKey*, void*);
    static int onFocusIn(GtkWidget*, GdkEventFocus*, void*);
    static int onFocusOut(GtkWidget*, GdkEventFocus*, void*);
    static void onGrabNotify(GtkWidget*, int wasGrabbed, void*);
    static int onConfigure(GtkWidget*, GdkEventConfigure*, void*);
    static int onDelete(GtkWidget*, void*, void*);
    static void onCommit(GtkIMContext*, const char*, void*);

    std::weak_ptr<Window> m_window;
    DesktopContext& m_context;
    // The window's record of held keys, told of the hot keys while this host lives.
    HeldKeys* m_keyRecord = nullptr;
    GtkWidget* m_gtk = nullptr;
    GtkWidget* m_area = nullptr;
    GtkIMContext* m_im = nullptr;
    bool m_translucent = false;
    bool m_shown = false;
    // The X request serial from which the window is shown: an unmapping that the server
    // reports before it was made before the showing.
    unsigned long m_mapSerial = 0;
    // Whether the window manager unmapped the window since it was last shown or mapped.
    bool m_unmapped = false;
    // Whether a frame has been drawn since the window was last shown.
    bool m_frameOnScreen = false;
    bool m_fullScreen = false;
    bool m_wantsFocus = false;
    bool m_drawing = false;
    bool m_focusing = false;
    // Whether the window has the keyboard, from its arrival to its focus-out.
    bool m_keyboardHere = false;
    Rect m_applied;    // the last frame asked of GTK, in GDK coordinates
    Rect m_configured; // the last frame GTK reported, in GDK coordinates
    // Keys through the input method: what it commits while it filters one key press.
    bool m_filtering = false;
    std::optional<std::string> m_committed;
    // Clicks: the time, place and count of the last press.
    unsigned m_lastPressTime = 0;
    double m_lastPressX = 0, m_lastPressY = 0;
    unsigned m_lastButton = 0;
    int m_clicks = 0;
};

} // namespace qw::platform::desktop
