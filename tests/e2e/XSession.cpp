/*
 * Keeps one private X display per test process and hands it to the end-to-end tests, switching to
 * another display when a test asks for a different screen size, window manager or compositor.
 * Displays that GTK in this process has connected to are moved to m_kept rather than replaced, and
 * are reused later when a request matches them. Captures are read from the root window over a
 * fresh Xlib connection and can be written out as PNG through cairo. The waiting helpers all go
 * through pumpUntil, which turns the default GLib main context between checks. The screen waits
 * accept a result only after two matching captures 100 ms apart, and on a timeout they save the
 * last capture to the artefact folder.
 */
#include "XSession.h"

#include "common/display/Processes.h"

#include <fcntl.h>
#include <gdk/gdk.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace {

// The display of a test process goes at its end.
class StopXSession : public ::testing::Environment {
public:
    // Runs once, after every test in the process has finished; it stops the current display and
    // drops every kept one.
    void TearDown() override { XSession::shared().stop(); }
};
// Registering during static initialisation is what matters here; gtest takes ownership of the
// environment, and the pointer itself is never read.
const auto* const stopper = ::testing::AddGlobalTestEnvironment(new StopXSession);

} // namespace

XSession& XSession::shared()
{
    // A function-local static, built on first use, so every caller shares the one session.
    static XSession session;
    return session;
}

namespace {

// Whether the display has what a test asks for: its size and window manager, and the
// compositor when the test asks for one.
bool serves(const PrivateDisplay& display, bool compositor, ScreenSize size, WindowManager windowManager)
{
    const DisplayOptions& options = display.options();
    // The running check comes first, and the compositor is checked only when it is asked for, so a
    // display that has a compositor also serves a request without one.
    return display.running() && options.width == size.width && options.height == size.height
        && options.windowManager == windowManager && (!compositor || display.hasCompositor());
}

// Whether GTK in this process has a connection to the display.
bool gtkUses(const PrivateDisplay& display)
{
    GSList* displays = gdk_display_manager_list_displays(gdk_display_manager_get());
    bool used = false;
    // Matches by display name; the loop stops at the first match.
    for (GSList* d = displays; d && !used; d = d->next)
        used = display.name() == gdk_display_get_name(static_cast<GdkDisplay*>(d->data));
    g_slist_free(displays);
    return used;
}

} // namespace

bool XSession::start(bool compositor, ScreenSize size, WindowManager windowManager)
{
    // A matching running display returns at once, leaving DISPLAY and m_size as they are.
    if (serves(*m_display, compositor, size, windowManager))
        return true;
    std::unique_ptr<PrivateDisplay> next;
    // A matching kept display is taken out of m_kept, so it is never both current and kept.
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(),
        [&](const std::unique_ptr<PrivateDisplay>& display) { return serves(*display, compositor, size, windowManager); });
    if (kept != m_kept.end()) {
        next = std::move(*kept);
        m_kept.erase(kept);
    }
    // A display GTK is connected to is parked in m_kept, and a fresh PrivateDisplay takes its
    // place; otherwise the current object is either replaced by the kept one or started again.
    if (m_display->running() && gtkUses(*m_display)) {
        m_kept.push_back(std::move(m_display));
        m_display = std::make_unique<PrivateDisplay>();
    }
    // Set before the start, so it changes even when the start fails.
    m_size = size;
    bool started = true;
    if (next) {
        m_display = std::move(next);
    } else {
        // Passes pumpingWait so the GLib loop keeps turning while the display's parts come up.
        started = m_display->start(
            { .width = size.width, .height = size.height, .compositor = compositor, .windowManager = windowManager }, patience,
            pumpingWait);
    }
    if (started) {
        // Only on success; dropping WAYLAND_DISPLAY leaves the X display as the one that programs
        // started later find.
        setenv("DISPLAY", m_display->name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    return started;
}

void XSession::stop()
{
    m_display->stop();
    m_kept.clear();
}

ScreenCapture XSession::capture() const
{
    ScreenCapture shot;
    // Opens its own connection on each call; when the connection fails, the capture comes back
    // empty (width and height 0).
    Display* display = XOpenDisplay(m_display->name().c_str());
    if (!display)
        return shot;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    // The mask keeps 24 bits, so 0xff336699 becomes 0x336699; pixels are pushed row by row, which
    // matches at(x, y) = pixels[y * width + x].
    if (XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)) {
        shot.width = attributes.width;
        shot.height = attributes.height;
        shot.pixels.reserve(static_cast<std::size_t>(shot.width) * shot.height);
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                shot.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffff);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return shot;
}

bool ScreenCapture::writePng(const std::filesystem::path& file) const
{
    if (empty())
        return false;
    // RGB24 keeps each pixel in 32 bits with the top byte unused, so values from at() are stored
    // as they are; rows are addressed by stride because it may exceed width * 4.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Flushing before the direct writes and marking the surface dirty afterwards bracket the raw
    // memory access as cairo requires.
    cairo_surface_flush(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride)[x] = at(x, y);
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// The const_cast is only there to satisfy g_spawn_sync's gchar** parameter. Stderr is discarded,
// and endWithParentSetup runs in the child with this process's pid. A failed spawn, or a child
// killed by a signal, gives -1; output is left untouched when the spawn fails.
int runCommand(const std::vector<std::string>& argv, std::string* output)
{
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    gchar* out = nullptr;
    gint status = 0;
    GError* error = nullptr;
    pid_t self = getpid();
    if (!g_spawn_sync(nullptr, args.data(), nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), endWithParentSetup,
                      &self, &out, nullptr, &status, &error)) {
        g_clear_error(&error);
        return -1;
    }
    if (output)
        *output = out ? out : "";
    g_free(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, std::chrono::milliseconds poll)
{
    // The deadline is checked only between polls, so a wait can overrun limit by up to one poll
    // plus the time done takes; when done already holds on entry, the function returns true
    // without pumping.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        const auto next = std::chrono::steady_clock::now() + poll;
        do {
            // Non-blocking iterations; when nothing is pending, it sleeps min(poll, 2 ms) so the
            // loop does not spin.
            if (!g_main_context_iteration(nullptr, FALSE))
                std::this_thread::sleep_for(std::min(poll, std::chrono::milliseconds(2)));
        } while (std::chrono::steady_clock::now() < next);
    }
    return true;
}

bool pumpingWait(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return pumpUntil(done, limit, std::chrono::milliseconds(25));
}

void pumpFor(std::chrono::milliseconds time)
{
    auto end = std::chrono::steady_clock::now() + time;
    // The limit is 100 ms longer than the time, so the clock-based check ends the wait before
    // pumpUntil gives up.
    pumpUntil([&] { return std::chrono::steady_clock::now() > end; }, time + std::chrono::milliseconds(100));
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return pumpUntil(done, limit, std::chrono::milliseconds(20));
}

bool sameIn(const ScreenCapture& a, const ScreenCapture& b, const ScreenArea& area)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    // A zero or negative size compares the whole pictures. Otherwise the area is clipped, e.g. x =
    // -10 with width 30 on a 1024-wide screen gives columns 0 to 19.
    if (area.width <= 0 || area.height <= 0)
        return a.pixels == b.pixels;
    const int x0 = std::clamp(area.x, 0, a.width), x1 = std::clamp(area.x + area.width, 0, a.width);
    const int y0 = std::clamp(area.y, 0, a.height), y1 = std::clamp(area.y + area.height, 0, a.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (a.at(x, y) != b.at(x, y))
                return false;
    return true;
}

std::filesystem::path artefactFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Falls back to the current directory when /proc/self/exe cannot be read; a failure to create
    // the folder is ignored.
    auto folder = (ec ? std::filesystem::current_path() : exe.parent_path()) / "e2e-artefacts";
    std::filesystem::create_directories(folder, ec);
    return folder;
}

namespace {

// The look that showed what is waited for twice in a row, 100 ms apart, and, where an area
// is given, the same in that area both times; the failure kept as for screenNeverShowed.
std::optional<ScreenCapture> showingTwice(const std::string& what, const ScreenArea* area,
    const std::function<bool(const ScreenCapture&)>& shows, std::chrono::milliseconds limit)
{
    bool before = false;
    ScreenCapture shot, previous;
    // The first round only sets before, so success needs shows to hold in two consecutive rounds,
    // e.g. at 0 ms and 100 ms. With an area, those same two captures must also match inside it.
    const bool seen = pumpUntil(
        [&] {
            // The moved-from shot is overwritten at once by the next capture.
            previous = std::move(shot);
            shot = XSession::shared().capture();
            const bool now = shows(shot);
            const bool twice = now && before && (!area || sameIn(previous, shot, *area));
            before = now;
            return twice;
        },
        limit, std::chrono::milliseconds(100));
    if (seen)
        return shot;
    screenNeverShowed(what, shot, limit);
    return std::nullopt;
}

} // namespace

std::optional<ScreenCapture> screenShowing(const std::string& what, const std::function<bool(const ScreenCapture&)>& shows,
    std::chrono::milliseconds limit)
{
    return showingTwice(what, nullptr, shows, limit);
}

std::optional<ScreenCapture> areaShowing(const std::string& what, const ScreenArea& area,
    const std::function<bool(const ScreenCapture&)>& shows, std::chrono::milliseconds limit)
{
    // A bad area fails the test but the wait still runs; sameIn would then compare the whole
    // screen.
    EXPECT_TRUE(area.width > 0 && area.height > 0) << "a wait for " << what << " that watches the whole screen";
    return showingTwice(what, &area, shows, limit);
}

std::optional<ScreenCapture> areaChanged(const std::string& what, const ScreenCapture& before, const ScreenArea& area,
    std::chrono::milliseconds limit)
{
    // Succeeds once the area differs from before and has settled between two looks.
    return areaShowing(what, area, [&](const ScreenCapture& shot) { return !sameIn(before, shot, area); }, limit);
}

void screenNeverShowed(const std::string& what, const ScreenCapture& last, std::chrono::milliseconds limit)
{
    // never-<suite>-<test>-<what>.png, with what is neither a letter nor a digit as '-'.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // With test "S.T" and what "OK button", this gives "never-S-T-OK-button"; with no current test
    // it gives "never--OK-button". what is cut to 80 characters.
    std::string name = std::string("never-") + (test ? std::string(test->test_suite_name()) + "-" + test->name() : std::string()) + "-"
        + what.substr(0, 80);
    std::replace_if(name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c) && c != '-'; }, '-');
    // An empty capture writes nothing, so the failure then says that no look could be kept.
    const bool kept = last.writePng(artefactFolder() / (name + ".png"));
    ADD_FAILURE() << "the screen never showed " << what << " within " << limit.count() << " ms"
                  << (kept ? "; its last look is kept as " + name + ".png" : std::string("; no look could be kept"));
}
