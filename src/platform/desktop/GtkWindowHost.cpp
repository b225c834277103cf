#include "platform/desktop/GtkWindowHost.h"

#include <chrono>
#include <cmath>

#include "platform/desktop/DesktopContext.h"
#include "platform/desktop/FocusTracker.h"
#include "platform/desktop/KeyMapping.h"
#include "platform/desktop/WheelMapping.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/Application.h"
#include "platform/views/Event.h"
#include "platform/views/Window.h"

// After our own headers: Xlib defines macros (None, True, False, Bool) that clash with them.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace qw::platform::desktop {

namespace {

GtkWindowHost* self(void* data) { return static_cast<GtkWindowHost*>(data); }

double loopSeconds()
{
    RunLoop* loop = RunLoop::main();
    return loop ? std::chrono::duration<double>(loop->now()).count() : 0;
}

bool sameRect(const Rect& a, const Rect& b)
{
    return std::lround(a.minX()) == std::lround(b.minX()) && std::lround(a.minY()) == std::lround(b.minY()) &&
           std::lround(a.width()) == std::lround(b.width()) && std::lround(a.height()) == std::lround(b.height());
}

GdkFilterReturn nativeEvent(GdkXEvent* xevent, GdkEvent*, gpointer data)
{
    self(data)->xEventArrived(xevent);
    return GDK_FILTER_CONTINUE;
}

const char* cursorName(Cursor cursor)
{
    switch (cursor) {
    case Cursor::PointingHand: return "pointer";
    case Cursor::IBeam: return "text";
    case Cursor::Arrow: break;
    }
    return "default";
}

} // namespace

GtkWindowHost::GtkWindowHost(Window& window, DesktopContext& context)
    : m_window(std::static_pointer_cast<Window>(window.weak_from_this().lock())), m_context(context)
{
    m_gtk = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(m_gtk);
    gtk_window_set_decorated(GTK_WINDOW(m_gtk), FALSE);
    gtk_window_set_title(GTK_WINDOW(m_gtk), window.title().c_str());
    gtk_widget_set_app_paintable(m_gtk, TRUE);
    if (context.hasCompositor()) {
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(m_gtk))) {
            gtk_widget_set_visual(m_gtk, rgba);
            m_translucent = true;
            // Each drawing is one copy of our image (see onDraw), so it goes straight to the
            // window: GTK's double buffer would take a new pixmap of the window's size from
            // the X server at every drawing, a screenful for the overlay.
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gtk_widget_set_double_buffered(m_gtk, FALSE);
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
    }
    m_area = gtk_drawing_area_new();
    gtk_widget_set_app_paintable(m_area, TRUE);
    gtk_widget_add_events(m_area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                      GDK_LEAVE_NOTIFY_MASK);
    gtk_container_add(GTK_CONTAINER(m_gtk), m_area);
    gtk_widget_add_events(m_gtk, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK |
                                     GDK_STRUCTURE_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK |
                                     GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);

    m_im = gtk_im_multicontext_new();
    g_signal_connect(m_im, "commit", G_CALLBACK(onCommit), this);

    g_signal_connect(m_area, "draw", G_CALLBACK(onDraw), this);
    g_signal_connect(m_gtk, "button-press-event", G_CALLBACK(onButton), this);
    g_signal_connect(m_gtk, "button-release-event", G_CALLBACK(onButton), this);
    g_signal_connect(m_gtk, "motion-notify-event", G_CALLBACK(onMotion), this);
    g_signal_connect(m_gtk, "enter-notify-event", G_CALLBACK(onCrossing), this);
    g_signal_connect(m_gtk, "leave-notify-event", G_CALLBACK(onCrossing), this);
    g_signal_connect(m_gtk, "scroll-event", G_CALLBACK(onScroll), this);
    g_signal_connect(m_gtk, "key-press-event", G_CALLBACK(onKey), this);
    g_signal_connect(m_gtk, "key-release-event", G_CALLBACK(onKey), this);
    g_signal_connect(m_gtk, "focus-in-event", G_CALLBACK(onFocusIn), this);
    g_signal_connect(m_gtk, "focus-out-event", G_CALLBACK(onFocusOut), this);
    g_signal_connect(m_gtk, "grab-notify", G_CALLBACK(onGrabNotify), this);
    g_signal_connect(m_gtk, "configure-event", G_CALLBACK(onConfigure), this);
    g_signal_connect(m_gtk, "delete-event", G_CALLBACK(onDelete), this);

    gtk_widget_realize(m_gtk);
    gtk_im_context_set_client_window(m_im, gtk_widget_get_window(m_gtk));
    gdk_window_add_filter(gtk_widget_get_window(m_gtk), &nativeEvent, this);
    context.addHost(this);
    m_keyRecord = &window.keyRecord();
    context.addKeyRecord(*m_keyRecord);

    applyFrame(window);
    levelChanged(window);
    alphaChanged(window);
}

GtkWindowHost::~GtkWindowHost()
{
    m_context.removeHost(this);
    m_context.removeKeyRecord(*m_keyRecord);
    if (GdkWindow* w = gtk_widget_get_window(m_gtk))
        gdk_window_remove_filter(w, &nativeEvent, this);
    g_signal_handlers_disconnect_by_data(m_im, this);
    g_signal_handlers_disconnect_by_data(m_area, this);
    g_signal_handlers_disconnect_by_data(m_gtk, this);
    gtk_im_context_set_client_window(m_im, nullptr);
    g_object_unref(m_im);
    gtk_widget_destroy(m_gtk);
    g_object_unref(m_gtk);
    if (m_shown)
        m_context.focusTracker().focusLeft();
}

unsigned long GtkWindowHost::xid() const
{
    GdkWindow* w = gtk_widget_get_window(m_gtk);
    return w ? GDK_WINDOW_XID(w) : 0;
}

bool GtkWindowHost::isOnTheScreen() const
{
    GdkWindow* w = gtk_widget_get_window(m_gtk);
    return m_shown && !m_unmapped && w && !(gdk_window_get_state(w) & GDK_WINDOW_STATE_ICONIFIED);
}

bool GtkWindowHost::hasFocus() const { return m_shown && (m_keyboardHere || gtk_window_has_toplevel_focus(GTK_WINDOW(m_gtk))); }

void GtkWindowHost::frameChanged(Window& window) { applyFrame(window); }

void GtkWindowHost::screensChanged()
{
    if (auto w = window()) {
        m_applied = {};
        applyFrame(*w);
    }
}

void GtkWindowHost::applyFrame(Window& window)
{
    const DesktopGeometry& geometry = m_context.geometry();
    Rect target = geometry.toGdk(window.frame());
    if (sameRect(target, m_applied) || sameRect(target, m_configured)) {
        m_applied = target;
        return;
    }
    m_applied = target;
    // A borderless window as large as the primary monitor is the overlay: it is made
    // full screen there, so that it also covers the panels.
    bool full = !(window.styleMask() & Window::Titled) && sameRect(target, geometry.primaryInGdk());
    int w = std::max(1, static_cast<int>(std::lround(target.width())));
    int h = std::max(1, static_cast<int>(std::lround(target.height())));
    gtk_window_set_default_size(GTK_WINDOW(m_gtk), w, h);
    gtk_window_resize(GTK_WINDOW(m_gtk), w, h);
    gtk_window_move(GTK_WINDOW(m_gtk), static_cast<int>(std::lround(target.minX())),
                    static_cast<int>(std::lround(target.minY())));
    if (full != m_fullScreen) {
        m_fullScreen = full;
        if (full) {
            GdkDisplay* display = m_context.display();
            GdkMonitor* primary = gdk_display_get_primary_monitor(display);
            int index = 0;
            for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
                if (gdk_display_get_monitor(display, i) == primary)
                    index = i;
            gtk_window_fullscreen_on_monitor(GTK_WINDOW(m_gtk), gtk_widget_get_screen(m_gtk), index);
        } else {
            gtk_window_unfullscreen(GTK_WINDOW(m_gtk));
        }
    }
}

void GtkWindowHost::alphaChanged(Window& window)
{
    // The compositor applies the opacity to the image it already has: a fade step costs
    // the window no drawing and the X server no upload (GTK's widget opacity would draw
    // the whole window again at every step).
    if (m_translucent)
        gdk_window_set_opacity(gtk_widget_get_window(m_gtk), window.alphaValue());
    // A fade step only shows or hides: raising the window and asking for the focus again at
    // each step would make the window manager restack it and wait on the X server sixty
    // times a second, just while the compositor is busiest.
    updateVisibility(window, false);
}

void GtkWindowHost::levelChanged(Window& window)
{
    gtk_window_set_keep_above(GTK_WINDOW(m_gtk), window.level() == WindowLevel::Floating);
}

void GtkWindowHost::orderChanged(Window& window) { updateVisibility(window, true); }

void GtkWindowHost::updateVisibility(Window& window, bool orderedFront)
{
    // Without a compositor there are no fades: the window is there in full, or not at all.
    bool show = window.isVisible() && (m_translucent || window.alphaValue() > 0);
    if (show && m_shown && orderedFront && m_unmapped) {
        // Taken off the screen by the window manager (another desktop shown, the window
        // iconified) and ordered front again before it was hidden: it is withdrawn and
        // shown afresh, so that it comes to the desktop the person is on instead of
        // taking them back to the one it was on.
        gtk_widget_hide(m_gtk);
        m_shown = false;
    }
    if (show == m_shown) {
        // Ordered front again: to the top, and the key window takes the focus back.
        if (show && orderedFront) {
            gdk_window_raise(gtk_widget_get_window(m_gtk));
            if (window.isKeyWindow() && !hasFocus())
                present();
        }
        return;
    }
    m_shown = show;
    m_frameOnScreen = false;
    if (show) {
        // A window hidden while the window manager had it iconified is mapped again as an
        // icon (GTK keeps the state it had for the next map, as the initial state of its
        // WM_HINTS), and a window manager that keeps such a window an icon would never show
        // it. Ours is always shown as a normal window.
        gtk_window_deiconify(GTK_WINDOW(m_gtk));
        m_mapSerial = NextRequest(GDK_DISPLAY_XDISPLAY(m_context.display()));
        m_unmapped = false;
        gtk_widget_show_all(m_gtk);
        if (m_wantsFocus || window.isKeyWindow())
            present();
        // The window manager takes a while to put the window on the screen: the request
        // goes out now, and the image is drawn meanwhile.
        gdk_display_flush(m_context.display());
        window.displayIfNeeded();
    } else {
        m_keyboardHere = false;
        gtk_widget_hide(m_gtk);
        // Off the screen the image is not needed (for the overlay, a screenful kept for
        // as long as it stays hidden); showing renders it again.
        window.discardSurface();
        m_context.focusTracker().focusLeft();
    }
}

void GtkWindowHost::becameKey(Window&)
{
    if (m_focusing)
        return;
    m_wantsFocus = true;
    if (m_shown)
        present();
}

void GtkWindowHost::keyboardGivenUp(Window&) { m_context.giveTheKeyboardBack(); }

void GtkWindowHost::present()
{
    m_wantsFocus = false;
    // Given up again, the keyboard goes back to where it is now.
    m_context.rememberTheKeyboardsWindow();
    // The X server's time, not the time of a user event (there may be none, as when a
    // timer shows the overlay): window managers that prevent focus stealing compare it
    // with the last user interaction.
    unsigned time = m_context.serverTime();
    GdkWindow* gdkWindow = gtk_widget_get_window(m_gtk);
    if (gdkWindow && GDK_IS_X11_WINDOW(gdkWindow))
        gdk_x11_window_set_user_time(gdkWindow, time);
    gtk_window_present_with_time(GTK_WINDOW(m_gtk), time);
    if (gdkWindow)
        gdk_window_focus(gdkWindow, time);
}

void GtkWindowHost::displayed(Window&, const Rect& device)
{
    // Only what was drawn again goes to the X server: a blinking caret costs a few
    // pixels, not a screenful.
    if (!m_drawing && m_shown) {
        const Rect r = device.integral();
        gtk_widget_queue_draw_area(m_area, static_cast<int>(r.minX()), static_cast<int>(r.minY()),
            static_cast<int>(r.width()), static_cast<int>(r.height()));
    }
}

void GtkWindowHost::titleChanged(Window& window) { gtk_window_set_title(GTK_WINDOW(m_gtk), window.title().c_str()); }

void GtkWindowHost::cursorChanged(Window& window)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(m_area);
    if (!gdkWindow)
        return;
    m_lastCursorName = cursorName(window.currentCursor());
    GdkCursor* cursor = gdk_cursor_new_from_name(m_context.display(), m_lastCursorName.c_str());
    gdk_window_set_cursor(gdkWindow, cursor);
    if (cursor)
        g_object_unref(cursor);
}

Point GtkWindowHost::toWindow(double x, double y) const
{
    auto w = window();
    double height = w ? w->frame().height() : 0;
    return {x, height - y};
}

void GtkWindowHost::send(Event event)
{
    auto w = window();
    if (!w)
        return;
    event.setWindow(w);
    event.setTimestamp(loopSeconds());
    RunLoop::run_guarded("window event", [&] { Application::shared().sendEvent(event); });
}

int GtkWindowHost::clickCount(const GdkEventButton* event)
{
    GtkSettings* settings = gtk_widget_get_settings(m_gtk);
    int interval = 400, distance = 5;
    g_object_get(settings, "gtk-double-click-time", &interval, "gtk-double-click-distance", &distance, nullptr);
    bool again = m_clicks > 0 && event->button == m_lastButton && event->time - m_lastPressTime <= unsigned(interval) &&
                 std::abs(event->x - m_lastPressX) <= distance && std::abs(event->y - m_lastPressY) <= distance;
    m_clicks = again ? m_clicks + 1 : 1;
    m_lastButton = event->button;
    m_lastPressTime = event->time;
    m_lastPressX = event->x;
    m_lastPressY = event->y;
    return m_clicks;
}

int GtkWindowHost::onDraw(GtkWidget*, cairo_t* cr, void* data)
{
    GtkWindowHost* host = self(data);
    auto w = host->window();
    if (!w)
        return TRUE;
    host->m_drawing = true;
    RunLoop::run_guarded("window drawing", [&] { w->displayIfNeeded(); });
    host->m_drawing = false;
    if (host->m_translucent) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    } else {
        // No alpha channel on screen: the window is opaque.
        Colour bg = w->backgroundColor();
        cairo_set_source_rgb(cr, bg.red(), bg.green(), bg.blue());
        cairo_paint(cr);
    }
    cairo_surface_t* surface = w->surface();
    if (surface)
        cairo_set_source_surface(cr, surface, 0, 0);
    else
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    if (surface || host->m_translucent) {
        cairo_paint(cr);
        // Drawn straight to the window, the copy would wait in cairo for a next drawing.
        cairo_surface_flush(cairo_get_target(cr));
    }
    if (host->m_shown && !host->m_frameOnScreen) {
        host->m_frameOnScreen = true;
        RunLoop::run_guarded("first frame", [&] { w->frameReachedScreen(); });
    }
    return TRUE;
}

int GtkWindowHost::onButton(GtkWidget*, GdkEventButton* event, void* data)
{
    GtkWindowHost* host = self(data);
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE)
        return TRUE; // double and triple presses are counted by ourselves
    bool press = event->type == GDK_BUTTON_PRESS;
    Event::Type type;
    if (event->button == 1)
        type = press ? Event::Type::LeftMouseDown : Event::Type::LeftMouseUp;
    else if (event->button == 3)
        type = press ? Event::Type::RightMouseDown : Event::Type::RightMouseUp;
    else
        return FALSE;
    int clicks = press ? host->clickCount(event) : host->m_clicks;
    host->send(Event::mouse(type, host->toWindow(event->x, event->y), KeyMapping::modifierFlags(event->state), clicks));
    return TRUE;
}

int GtkWindowHost::onMotion(GtkWidget*, GdkEventMotion* event, void* data)
{
    GtkWindowHost* host = self(data);
    Event::Type type = (event->state & GDK_BUTTON1_MASK) ? Event::Type::LeftMouseDragged : Event::Type::MouseMoved;
    host->send(Event::mouse(type, host->toWindow(event->x, event->y), KeyMapping::modifierFlags(event->state), 0));
    return TRUE;
}

int GtkWindowHost::onCrossing(GtkWidget*, GdkEventCrossing* event, void* data)
{
    GtkWindowHost* host = self(data);
    Event::Type type = event->type == GDK_ENTER_NOTIFY ? Event::Type::MouseEntered : Event::Type::MouseExited;
    host->send(Event::mouse(type, host->toWindow(event->x, event->y), KeyMapping::modifierFlags(event->state), 0));
    return FALSE;
}

int GtkWindowHost::onScroll(GtkWidget*, GdkEventScroll* event, void* data)
{
    GtkWindowHost* host = self(data);
    Point delta = WheelMapping::deltas(event->direction, event->delta_x, event->delta_y);
    host->send(Event::scroll(host->toWindow(event->x, event->y), delta.x, delta.y, KeyMapping::modifierFlags(event->state)));
    return TRUE;
}

int GtkWindowHost::onKey(GtkWidget*, GdkEventKey* event, void* data)
{
    GtkWindowHost* host = self(data);
    auto w = host->window();
    // Keys that come once the application has given the keyboard up were typed for another
    // program: nothing of them acts here.
    if (!w || !Application::shared().takesKeys())
        return TRUE;
    const bool press = event->type == GDK_KEY_PRESS;
    const KeyMapping::ServerKey server = host->m_context.serverKey(*event);
    const Event key = KeyMapping::keyEvent(server, w->heldKeys());
    // A repeat or a release whose press acted elsewhere goes nowhere, nor to the input method;
    // the window's record still reads it.
    const bool acts = w->heldKeys().judge(key).has_value();
    if (acts && press && !KeyMapping::isModifierKey(event->keyval)) {
        // An input method may take the key: it then commits text for it at once (a
        // plain key), later (a composed character) or never (a dead key).
        host->m_filtering = true;
        host->m_committed.reset();
        bool filtered = gtk_im_context_filter_keypress(host->m_im, event);
        host->m_filtering = false;
        if (filtered) {
            if (host->m_committed)
                host->send(KeyMapping::keyEvent(server, w->heldKeys(), host->m_committed));
            host->m_committed.reset();
            return TRUE;
        }
    } else if (acts && !press) {
        gtk_im_context_filter_keypress(host->m_im, event);
    }
    host->send(key);
    return TRUE;
}

void GtkWindowHost::onCommit(GtkIMContext*, const char* text, void* data)
{
    GtkWindowHost* host = self(data);
    if (!text || !*text)
        return;
    if (host->m_filtering) {
        host->m_committed = host->m_committed.value_or("") + text;
        return;
    }
    // Text committed outside a key press (a composed character): a key press of its own,
    // of no key.
    Event typed = Event::key(Event::Type::KeyDown, text, text, 0xffff, 0);
    typed.setPhysicalKey(Event::NoKey);
    host->send(typed);
}

int GtkWindowHost::onFocusIn(GtkWidget*, GdkEventFocus*, void* data)
{
    self(data)->keyboardCame();
    return FALSE;
}

void GtkWindowHost::keyboardCame()
{
    if (!m_keyboardHere)
        keyboardCame(m_context.keysDown());
}

void GtkWindowHost::keyboardCame(const std::vector<std::uint32_t>& downNow)
{
    if (m_keyboardHere)
        return;
    m_keyboardHere = true;
    // The keys already down were pressed elsewhere: until their release, nothing of them
    // acts here.
    if (auto w = window())
        w->keyboardCame(downNow);
    gtk_im_context_focus_in(m_im);
    RunLoop::run_guarded("focus in", [&] {
        Application::shared().inputRecordBroken();
        m_context.focusTracker().focusEntered();
        if (auto w = window(); w && !w->isKeyWindow() && w->canBecomeKeyWindow()) {
            // The window has the focus already: becoming key asks for nothing more.
            m_focusing = true;
            w->makeKeyWindow();
            m_focusing = false;
        }
    });
}

int GtkWindowHost::onFocusOut(GtkWidget*, GdkEventFocus*, void* data)
{
    GtkWindowHost* host = self(data);
    host->m_keyboardHere = false;
    if (auto w = host->window())
        w->keyboardLeft();
    gtk_im_context_focus_out(host->m_im);
    RunLoop::run_guarded("focus out", [&] {
        Application::shared().inputRecordBroken();
        host->m_context.focusTracker().focusLeft();
    });
    return FALSE;
}

void GtkWindowHost::onGrabNotify(GtkWidget*, int wasGrabbed, void* data)
{
    // A modal dialog of ours took the keyboard: the keys held here are released there.
    if (!wasGrabbed)
        if (auto w = self(data)->window())
            w->keyboardLeft();
}

void GtkWindowHost::xEventArrived(const void* xevent)
{
    const auto* event = static_cast<const XEvent*>(xevent);
    // What the server did before the window was last shown is not about this showing: an
    // unmapping of our own hiding may be read only once the window is shown again.
    if (!m_shown || event->xany.serial < m_mapSerial || event->xany.window != xid())
        return;
    if (event->type == MapNotify) {
        m_unmapped = false;
    } else if (event->type == UnmapNotify && !m_unmapped) {
        // Not by ourselves: the window manager took the window off the screen (it shows
        // another desktop, or iconified the window).
        m_unmapped = true;
        RunLoop::run_guarded("window unmapped", [this] { m_context.focusTracker().windowsTakenAway(); });
    }
}

int GtkWindowHost::onConfigure(GtkWidget*, GdkEventConfigure* event, void* data)
{
    GtkWindowHost* host = self(data);
    // Where the window really is: for a toplevel the position is in root coordinates.
    int x = event->x, y = event->y;
    if (GdkWindow* w = gtk_widget_get_window(host->m_gtk))
        gdk_window_get_root_origin(w, &x, &y);
    host->m_configured = Rect(x, y, event->width, event->height);
    RunLoop::run_guarded("window configure", [&] {
        if (auto w = host->window()) {
            Rect global = host->m_context.geometry().fromGdk(host->m_configured);
            if (!sameRect(global, w->frame())) {
                host->m_applied = host->m_configured;
                w->setFrame(global, false);
            }
        }
    });
    return FALSE;
}

int GtkWindowHost::onDelete(GtkWidget*, void*, void* data)
{
    // Closing from outside (the window manager) orders the window out; it lives on.
    if (auto w = self(data)->window())
        RunLoop::run_guarded("window close", [&] { w->orderOut(); });
    return TRUE;
}

} // namespace qw::platform::desktop
