/*
 * Sets up the desktop session: when GTK opens an X display, Parts builds the focus tracker, shared
 * context, screen, clipboard, hot-key, workspace, window-manager, sleep and caret monitors, and
 * registers them with the program's global services; its destructor takes those registrations
 * back. When no display opens, only a headless alert presenter is installed, and the log says why.
 * The context and the window-manager refresh are reachable only while Parts exists.
 */
#include "platform/desktop/DesktopSession.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/controls/Alert.h"
#include "platform/controls/StatusBar.h"
#include "platform/desktop/AppIndicatorStatusHost.h"
#include "platform/desktop/CaretSettingsMonitor.h"
#include "platform/desktop/ClipboardBridge.h"
#include "platform/desktop/DesktopContext.h"
#include "platform/desktop/EwmhMonitor.h"
#include "platform/desktop/FocusTracker.h"
#include "platform/desktop/GtkAlertPresenter.h"
#include "platform/desktop/GtkWindowHost.h"
#include "platform/desktop/HeadlessAlertPresenter.h"
#include "platform/desktop/ScreenMonitor.h"
#include "platform/desktop/SleepMonitor.h"
#include "platform/desktop/SpaceTracker.h"
#include "platform/desktop/X11HotKeyGrabber.h"
#include "platform/foundation/Log.h"
#include "platform/services/HotKeyCenter.h"
#include "platform/services/Workspace.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

namespace qw::platform::desktop {

namespace {

// GTK is initialised once per process, whatever comes and goes after.
bool openDisplay()
{
    // -1 means not tried yet, 0 failed, 1 open; the answer is kept, so a later session neither
    // initialises GTK again nor retries a display that failed.
    static int state = -1;
    if (state < 0) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            state = 0;
        } else {
            // Must precede gtk_init_check, which picks the backend.
            gdk_set_allowed_backends("x11");
            // We draw with Cairo alone: without this GTK loads the GL drivers to probe
            // their visuals, some 44 MB of resident memory for nothing. A user's own
            // GDK_GL is kept.
            setenv("GDK_GL", "disable", 0);
            // Returns false instead of exiting when the display cannot be opened.
            state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
        }
    }
    return state == 1;
}

// GDK_BACKEND, when it names backends and X11 is not among them: GDK then tries only
// those, and our X11-only GTK opens no display whatever DISPLAY says.
std::optional<std::string> backendWithoutX11()
{
    const char* backend = std::getenv("GDK_BACKEND");
    if (!backend || !*backend)
        return std::nullopt;
    const std::string_view list(backend);
    // Walks the comma-separated names: for "wayland,x11" the first name is "wayland", then from is
    // 8 and the name is "x11", so nothing is returned; for "wayland" the only name ends at the
    // string's end and the whole list is returned.
    for (std::size_t from = 0; from <= list.size();) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        const std::string_view name = list.substr(from, comma - from);
        if (name == "x11" || name == "*")
            return std::nullopt;
        from = comma + 1;
    }
    return std::string(list);
}

} // namespace

struct DesktopSession::Parts {
    // Members are built in declaration order: focus gets a callback into context, which is built
    // just after it; grabber uses context, and ewmh uses spaces, both declared before them.
    explicit Parts(GdkDisplay* display)
        : focus([this] { return context.whereIsTheFocus(); }),
          context(display, focus),
          screens(display, [this](const DesktopGeometry& g) { screensChanged(g); }),
          grabber(std::make_shared<X11HotKeyGrabber>(display, context.ours(),
              X11HotKeyGrabber::Hooks { [this](unsigned key, bool down) { context.hotKeyHeld(key, down); },
                  [this] { return context.keyboardAwaited(); }, [this](unsigned long window, const std::vector<unsigned>& down) { context.keyboardCame(window, down); },
                  [this](unsigned long window, const HotKeyThread::Key& key) { context.keyTyped(window, key); } })),
          ewmh(display, spaces, [this](unsigned long xid) { return context.isOurs(xid); }),
          caret(gtk_settings_get_for_screen(gdk_display_get_default_screen(display)))
    {
        // The first geometry is in place before any window host can be made by the factory below.
        context.setGeometry(screens.refresh());
        Window::setHostFactory([this](Window& window) { return std::make_shared<GtkWindowHost>(window, context); });
        HotKeyCenter::shared().setGrabber(grabber);
        context.onHiding([this] { grabber->hiding(); });
        Workspace::shared().setFullScreenQuery([this] { return spaces.isFullScreenSpaceActive(); });
        // Another desktop shown takes our windows out of sight: the focus is lost.
        spaces.onDesktopChange([this] { focus.windowsTakenAway(); });
        // The replaced presenter is kept so that the destructor can restore it.
        previousPresenter = Alert::setPresenter(std::make_shared<GtkAlertPresenter>(context));
        if (auto host = AppIndicatorStatusHost::onSessionBus())
            StatusBar::system().setHost(std::move(host));
        sleep.start();
    }

    // Every global registration made by the constructor is undone before the members themselves
    // are destroyed, so no global service keeps a callback into a dead part.
    ~Parts()
    {
        Workspace::shared().setFullScreenQuery({});
        StatusBar::system().setHost(nullptr);
        Alert::setPresenter(previousPresenter);
        HotKeyCenter::shared().setGrabber(nullptr);
        context.onHiding({});
        Window::setHostFactory({});
        // Windows that outlive the session drop their GTK windows now.
        auto hosts = context.hosts();
        for (GtkWindowHost* host : hosts)
            if (auto w = host->window())
                w->setHost(nullptr);
        Screen::setScreens({});
    }

    void screensChanged(const DesktopGeometry& geometry)
    {
        // The new mapping is stored before the hosts are told, so they re-place their windows with
        // it, and the application hears last.
        context.setGeometry(geometry);
        auto hosts = context.hosts();
        for (GtkWindowHost* host : hosts)
            host->screensChanged();
        Application::shared().screenParametersChanged();
    }

    FocusTracker focus;
    DesktopContext context;
    ScreenMonitor screens;
    ClipboardBridge clipboard;
    std::shared_ptr<X11HotKeyGrabber> grabber;
    SpaceTracker spaces;
    EwmhMonitor ewmh;
    SleepMonitor sleep;
    CaretSettingsMonitor caret;
    std::shared_ptr<AlertPresenter> previousPresenter;
};

DesktopSession::DesktopSession()
{
    if (!openDisplay()) {
        const char* display = std::getenv("DISPLAY");
        std::string why = "no display (DISPLAY is not set)";
        if (display && *display) {
            // With DISPLAY set, a GDK_BACKEND such as "wayland" explains the failure; otherwise
            // the display itself would not open.
            const auto backend = backendWithoutX11();
            why = backend ? "GDK_BACKEND is \"" + *backend + "\", which leaves out X11, the only backend this program draws with"
                          : "cannot open the X display";
        }
        Log::write("desktop: " + why + "; running without windows or desktop services");
        // Nobody can answer an alert: it is logged and answered with no button.
        m_headlessPrevious = Alert::setPresenter(std::make_shared<HeadlessAlertPresenter>());
        return;
    }
    m_parts = std::make_unique<Parts>(gdk_display_get_default());
}

DesktopSession::~DesktopSession()
{
    if (m_headlessPrevious)
        Alert::setPresenter(m_headlessPrevious);
}

// nullptr when headless.
DesktopContext* DesktopSession::context() const { return m_parts ? &m_parts->context : nullptr; }

void DesktopSession::refreshWindowManagerState()
{
    if (m_parts)
        m_parts->ewmh.refresh();
}

} // namespace qw::platform::desktop
