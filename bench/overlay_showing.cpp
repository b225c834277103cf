// What showing and hiding the overlay costs and how it looks, beside a floor measured in
// the same run: a bare GTK full-screen window (translucent white, kept above, made full
// screen, Super+Escape grabbed on the root window) that fades its window opacity in over
// 0.15 s and out over 0.2 s from its first frame on screen, the cheapest way GTK offers.
// Each subject gets a private display of its own: Xvfb at 1920 × 1080 with xcompmgr and
// openbox, so that the X server's CPU time is the subject's alone. The driver presses
// Super+Escape through XTest and watches one point of the screen (what the compositor
// made of the windows) with 1 × 1 images taken back to back.
//
// Per subject:
//   - Super+Escape → first changed frame at the point, median and 95th percentile of 20;
//   - the fade-in: distinct frames seen at the point and the time from its first changed
//     frame to the last; the fade-out the same, and frames darker than both the desktop
//     and the overlay (a black frame);
//   - Super+Escape every 150 ms, 10 presses (the overlay then asked hidden): after a second
//     nothing changes any more and the window is unmapped;
//   - the X server's CPU time per show/hide cycle (no watching meanwhile), min/median/max;
//   - resident memory before and after many show/hide cycles (500 unless `--cycles N`);
//   - hidden: resident and private dirty memory, threads, and wake-ups per second (the
//     context switches of all its threads over 10 s).
//
// Usage: bench_overlay_showing [--cycles N] [program]. One command, about 12 minutes with
// 500 cycles. A small timed driver, not a Google Benchmark.
#include <unistd.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/display/PrivateDisplay.h"
#include "common/display/Processes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// ---- the floor: a bare GTK window shown and hidden by Super+Escape --------------------

struct Floor {
    GtkWidget* window = nullptr;
    bool shown = false;
    bool fading = false;
    bool waitingForFrame = false;
    double alpha = 0, from = 0, to = 0, seconds = 0;
    gint64 start = 0;
    guint timer = 0;
};

Floor floorState;

void floorSetOpacity(double alpha)
{
    floorState.alpha = alpha;
    gdk_window_set_opacity(gtk_widget_get_window(floorState.window), alpha);
}

gboolean floorStep(gpointer)
{
    Floor& f = floorState;
    if (f.waitingForFrame)
        return G_SOURCE_CONTINUE;
    double t = std::clamp((g_get_monotonic_time() - f.start) / (f.seconds * 1e6), 0.0, 1.0);
    floorSetOpacity(f.from + (f.to - f.from) * t);
    if (t < 1)
        return G_SOURCE_CONTINUE;
    f.timer = 0;
    if (f.to == 0)
        gtk_widget_hide(f.window);
    return G_SOURCE_REMOVE;
}

void floorFade(double to, double seconds, bool waitForFrame)
{
    Floor& f = floorState;
    f.from = f.alpha;
    f.to = to;
    f.seconds = seconds;
    f.start = g_get_monotonic_time();
    f.waitingForFrame = waitForFrame;
    if (!f.timer)
        f.timer = g_timeout_add(16, floorStep, nullptr);
}

gboolean floorDraw(GtkWidget*, cairo_t* cr, gpointer)
{
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_paint(cr);
    if (floorState.waitingForFrame) {
        floorState.waitingForFrame = false;
        floorState.start = g_get_monotonic_time();
    }
    return TRUE;
}

void floorToggle()
{
    Floor& f = floorState;
    f.shown = !f.shown;
    if (f.timer) {
        g_source_remove(f.timer);
        f.timer = 0;
    }
    if (f.shown) {
        floorSetOpacity(0);
        gtk_widget_show(f.window);
        gtk_window_present(GTK_WINDOW(f.window));
        floorFade(1, 0.15, true);
    } else {
        floorFade(0, 0.2, false);
    }
}

GdkFilterReturn floorKeys(GdkXEvent* xevent, GdkEvent*, gpointer)
{
    auto* event = static_cast<XEvent*>(xevent);
    if (event->type == KeyPress && XLookupKeysym(&event->xkey, 0) == XK_Escape) {
        floorToggle();
        return GDK_FILTER_REMOVE;
    }
    return GDK_FILTER_CONTINUE;
}

int runFloor()
{
    gdk_set_allowed_backends("x11");
    gtk_init(nullptr, nullptr);
    GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    floorState.window = w;
    gtk_window_set_decorated(GTK_WINDOW(w), FALSE);
    gtk_widget_set_app_paintable(w, TRUE);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(w)))
        gtk_widget_set_visual(w, rgba);
    gtk_window_set_keep_above(GTK_WINDOW(w), TRUE);
    gtk_window_fullscreen(GTK_WINDOW(w));
    g_signal_connect(w, "draw", G_CALLBACK(floorDraw), nullptr);
    gtk_widget_realize(w);
    Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const ::Window root = DefaultRootWindow(dpy);
    const KeyCode escape = XKeysymToKeycode(dpy, XK_Escape);
    for (unsigned extra : { 0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask) })
        XGrabKey(dpy, escape, Mod4Mask | extra, root, True, GrabModeAsync, GrabModeAsync);
    gdk_window_add_filter(nullptr, floorKeys, nullptr);
    floorToggle();
    gtk_main();
    return 0;
}

// ---- processes ------------------------------------------------------------------------

double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    if (text.empty())
        return 0;
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> values;
    for (std::string v; fields >> v;)
        values.push_back(v);
    if (values.size() <= 12)
        return 0;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (std::stod(values[11]) + std::stod(values[12])) / ticks;
}

struct Memory {
    long residentKiB = 0;
    long privateDirtyKiB = 0;
};

Memory memory(pid_t pid)
{
    auto fields = memoryRollupKiB(pid);
    return { fields["Rss"], fields["Private_Dirty"] };
}

// Context switches of all threads: each one a wake-up of a thread that slept (voluntary)
// or was displaced (involuntary).
long contextSwitches(pid_t pid, int* threads = nullptr)
{
    long total = 0;
    int count = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        ++count;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    if (threads)
        *threads = count;
    return total;
}

// ---- the display ----------------------------------------------------------------------

struct Desktop {
    PrivateDisplay display;
    Display* dpy = nullptr;

    bool start()
    {
        if (!display.start({ .width = 1920, .height = 1080, .compositor = true })) {
            std::fprintf(stderr, "%s\n", display.failure().c_str());
            return false;
        }
        setenv("DISPLAY", display.name().c_str(), 1);
        dpy = XOpenDisplay(display.name().c_str());
        return dpy != nullptr;
    }

    void end()
    {
        if (dpy)
            XCloseDisplay(dpy);
        dpy = nullptr;
        display.stop();
    }

    unsigned long pixel(int x, int y)
    {
        XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const unsigned long value = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return value;
    }

    void superEscape()
    {
        const KeyCode super = XKeysymToKeycode(dpy, XK_Super_L);
        const KeyCode escape = XKeysymToKeycode(dpy, XK_Escape);
        XTestFakeKeyEvent(dpy, super, True, CurrentTime);
        XTestFakeKeyEvent(dpy, escape, True, CurrentTime);
        XTestFakeKeyEvent(dpy, escape, False, CurrentTime);
        XTestFakeKeyEvent(dpy, super, False, CurrentTime);
        XSync(dpy, False);
    }

    // The top-level client of a process (by _NET_WM_PID) that covers the screen.
    ::Window windowOf(pid_t pid)
    {
        const ::Window root = DefaultRootWindow(dpy);
        Atom clientList = XInternAtom(dpy, "_NET_CLIENT_LIST", False);
        Atom wmPid = XInternAtom(dpy, "_NET_WM_PID", False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        ::Window found = 0;
        if (XGetWindowProperty(dpy, root, clientList, 0, 1024, False, XA_WINDOW, &type, &format, &count, &after, &data) != Success)
            return 0;
        auto* windows = reinterpret_cast<::Window*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) {
            unsigned char* p = nullptr;
            unsigned long n, a;
            if (XGetWindowProperty(dpy, windows[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &a, &p) == Success && p) {
                XWindowAttributes attributes;
                if (n == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(p)) == pid
                    && XGetWindowAttributes(dpy, windows[i], &attributes) && attributes.width == 1920)
                    found = windows[i];
                XFree(p);
            }
        }
        if (data)
            XFree(data);
        return found;
    }

    bool viewable(::Window w)
    {
        XWindowAttributes attributes;
        return w && XGetWindowAttributes(dpy, w, &attributes) && attributes.map_state == IsViewable;
    }
};

// One point watched for a while: when each new value appeared, from the moment given.
struct Trace {
    std::vector<std::pair<double, unsigned long>> changes; // ms after the start, value
};

Trace watch(Desktop& d, int x, int y, Clock::time_point from, std::chrono::milliseconds span)
{
    Trace trace;
    std::optional<unsigned long> last;
    while (Clock::now() < from + span) {
        const unsigned long value = d.pixel(x, y);
        const double at = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
        if (!last || value != *last)
            trace.changes.emplace_back(at, value);
        last = value;
    }
    return trace;
}

int brightness(unsigned long v) { return int((v >> 16) & 0xff) + int((v >> 8) & 0xff) + int(v & 0xff); }

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(std::lround(p * double(values.size() - 1))));
    return values[index];
}

double median(const std::vector<double>& values) { return percentile(values, 0.5); }

struct Figures {
    std::vector<double> latency;       // ms, hot key → first changed frame
    std::vector<double> fadeInFrames, fadeInMs, fadeOutFrames, fadeOutMs;
    int blackFrames = 0;               // hides that showed one
    int fadesLeftRunning = 0, invisibleMapped = 0, rapidRuns = 0;
    std::vector<double> serverCpuMs;   // per show/hide cycle
    Memory hiddenBefore, hiddenAfter;
    long serverResidentBefore = 0, serverResidentAfter = 0;
    int cycles = 0;
    double wakeupsPerSecond = 0;
    int threads = 0;
    bool ok = false;
};

// The point watched: on the overlay's veil, away from its panel.
constexpr int PointX = 200, PointY = 200;

Figures measure(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log, int cycles)
{
    Figures f;
    Desktop d;
    if (!d.start()) {
        std::fprintf(stderr, "the display did not start\n");
        d.end();
        return f;
    }
    const pid_t subject = startProcess(argv, env, log);
    // The subject shows itself at its start; then it is hidden.
    ::Window window = 0;
    for (int i = 0; i < 200 && !(window = d.windowOf(subject)); ++i)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(2s);
    if (!window || !d.viewable(window)) {
        std::fprintf(stderr, "no full-screen window of %s came\n", argv[0].c_str());
        stopProcess(subject);
        d.end();
        return f;
    }
    d.superEscape();
    std::this_thread::sleep_for(1s);
    const unsigned long desktop = d.pixel(PointX, PointY);
    if (std::getenv("QW_BENCH_TRACE"))
        std::fprintf(stderr, "window %lx, desktop %06lx\n", window, desktop);
    d.superEscape();
    std::this_thread::sleep_for(1s);
    const unsigned long overlay = d.pixel(PointX, PointY);
    d.superEscape();
    std::this_thread::sleep_for(1s);

    // Latency and fades, 20 times.
    for (int rep = 0; rep < 20; ++rep) {
        auto begin = Clock::now();
        d.superEscape();
        Trace in = watch(d, PointX, PointY, begin, 700ms);
        auto hideAt = Clock::now();
        d.superEscape();
        Trace out = watch(d, PointX, PointY, hideAt, 700ms);
        std::this_thread::sleep_for(200ms);
        if (std::getenv("QW_BENCH_TRACE")) {
            for (const Trace* t : { &in, &out }) {
                std::fprintf(stderr, "%s:", t == &in ? "in " : "out");
                for (const auto& [at, value] : t->changes)
                    std::fprintf(stderr, " %.1f:%06lx", at, value);
                std::fprintf(stderr, "\n");
            }
        }
        if (in.changes.size() > 1) {
            f.latency.push_back(in.changes[1].first);
            f.fadeInFrames.push_back(double(in.changes.size() - 1));
            f.fadeInMs.push_back(in.changes.back().first - in.changes[1].first);
        }
        if (out.changes.size() > 1) {
            f.fadeOutFrames.push_back(double(out.changes.size() - 1));
            f.fadeOutMs.push_back(out.changes.back().first - out.changes[1].first);
            // Far darker than both the desktop and the veil: a frame of nothing.
            const int darkest = std::min(brightness(desktop), brightness(overlay));
            bool black = false;
            for (const auto& [at, value] : out.changes)
                black = black || brightness(value) < darkest / 2;
            f.blackFrames += black;
        }
    }

    // Super+Escape every 150 ms, ten presses from hidden: asked hidden at the end.
    for (int run = 0; run < 5; ++run) {
        for (int press = 0; press < 10; ++press) {
            d.superEscape();
            std::this_thread::sleep_for(150ms);
        }
        std::this_thread::sleep_for(1s);
        Trace settled = watch(d, PointX, PointY, Clock::now(), 500ms);
        ++f.rapidRuns;
        if (settled.changes.size() > 1 || settled.changes.front().second != desktop)
            ++f.fadesLeftRunning;
        if (d.viewable(window))
            ++f.invisibleMapped;
        std::this_thread::sleep_for(300ms);
    }

    // The X server's CPU time per cycle, nobody watching.
    for (int cycle = 0; cycle < 20; ++cycle) {
        const double before = cpuSeconds(d.display.server());
        d.superEscape();
        std::this_thread::sleep_for(500ms);
        d.superEscape();
        std::this_thread::sleep_for(600ms);
        f.serverCpuMs.push_back((cpuSeconds(d.display.server()) - before) * 1000);
    }

    // Memory across many cycles, and the hidden program's wake-ups.
    std::this_thread::sleep_for(1s);
    f.hiddenBefore = memory(subject);
    f.serverResidentBefore = memory(d.display.server()).residentKiB;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        d.superEscape();
        std::this_thread::sleep_for(250ms);
        d.superEscape();
        std::this_thread::sleep_for(300ms);
    }
    f.cycles = cycles;
    std::this_thread::sleep_for(2s);
    f.hiddenAfter = memory(subject);
    f.serverResidentAfter = memory(d.display.server()).residentKiB;
    const long switches = contextSwitches(subject, &f.threads);
    std::this_thread::sleep_for(10s);
    f.wakeupsPerSecond = double(contextSwitches(subject) - switches) / 10.0;
    f.ok = true;
    stopProcess(subject);
    d.end();
    return f;
}

void report(const char* what, double floorValue, double programValue, const char* unit, const char* target)
{
    std::printf("  %-44s %9.1f %-3s %9.1f %-3s", what, floorValue, unit, programValue, unit);
    if (floorValue > 0)
        std::printf("  %5.2f x", programValue / floorValue);
    else
        std::printf("  %7s", "");
    std::printf("   %s\n", target);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string self = fs::canonical("/proc/self/exe").string();
    if (argc > 1 && std::string(argv[1]) == "--floor")
        return runFloor();
    int cycles = 500;
    std::string executable = (fs::path(self).parent_path().parent_path() / "quindleway").string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cycles" && i + 1 < argc)
            cycles = std::atoi(argv[++i]);
        else
            executable = arg;
    }

    const fs::path root = fs::temp_directory_path() / ("qw-overlay-showing-" + std::to_string(getpid()));
    const fs::path home = root / "home";
    fs::create_directories(home / "config" / "Quindleway");
    // Past the walkthrough, nothing that shows the overlay by itself.
    std::ofstream(home / "config" / "Quindleway" / "defaults.json") << R"({"op":{"class":"Op","settings":{"idle":0,"walkthrough":4,"auto":0}}})";
    const std::string h = home.string();
    std::vector<std::string> env = homeEnvironment(home);
    env.push_back("NO_AT_BRIDGE=1");

    std::printf("showing and hiding at 1920 x 1080, Xvfb with xcompmgr and openbox, a display per subject\n");
    std::fflush(stdout);
    const bool programOnly = std::getenv("QW_BENCH_PROGRAM_ONLY") != nullptr;
    Figures floor;
    floor.ok = true;
    if (!programOnly)
        floor = measure({ self, "--floor" }, env, (root / "floor.log").string(), cycles);
    const Figures program = measure({ executable }, env, h + "/program.log", cycles);
    if (!floor.ok || !program.ok) {
        std::fprintf(stderr, "a subject could not be measured (see %s)\n", root.c_str());
        return 1;
    }
    std::printf("  %-44s %13s %13s  %7s   %s\n", "", "bare GTK", "program", "ratio", "target");
    report("Super+Escape -> first changed frame, median", median(floor.latency), median(program.latency), "ms",
        "<= 75 ms, within 30 ms of the floor");
    report("  95th percentile", percentile(floor.latency, 0.95), percentile(program.latency, 0.95), "ms", "");
    report("fade-in: distinct frames at one point, median", median(floor.fadeInFrames),
        median(program.fadeInFrames), "", ">= 5");
    report("fade-in: first to last changed frame, median", median(floor.fadeInMs), median(program.fadeInMs),
        "ms", "about 150 ms");
    report("fade-out: distinct frames at one point, median", median(floor.fadeOutFrames),
        median(program.fadeOutFrames), "", ">= 8");
    report("fade-out: first to last changed frame, median", median(floor.fadeOutMs),
        median(program.fadeOutMs), "ms", "200 +- 30 ms");
    report("hides that showed a black frame (of 20)", floor.blackFrames, program.blackFrames, "", "0");
    report("fast presses: fades left running (of 5)", floor.fadesLeftRunning, program.fadesLeftRunning, "", "0");
    report("fast presses: mapped when asked hidden (of 5)", floor.invisibleMapped, program.invisibleMapped, "",
        "0");
    report("X server CPU per show/hide cycle, min", percentile(floor.serverCpuMs, 0),
        percentile(program.serverCpuMs, 0), "ms", "");
    report("  median", median(floor.serverCpuMs), median(program.serverCpuMs), "ms", "<= 90 ms");
    report("  max", percentile(floor.serverCpuMs, 1), percentile(program.serverCpuMs, 1), "ms", "");
    char label[96];
    std::snprintf(label, sizeof label, "resident memory growth over %d cycles", program.cycles);
    report(label, (floor.hiddenAfter.residentKiB - floor.hiddenBefore.residentKiB) / 1024.0,
        (program.hiddenAfter.residentKiB - program.hiddenBefore.residentKiB) / 1024.0, "MB", "<= 10 MB");
    report("  X server's resident memory growth",
        (floor.serverResidentAfter - floor.serverResidentBefore) / 1024.0,
        (program.serverResidentAfter - program.serverResidentBefore) / 1024.0, "MB", "");
    report("hidden: resident memory", floor.hiddenAfter.residentKiB / 1024.0,
        program.hiddenAfter.residentKiB / 1024.0, "MB", "<= 86 MB");
    report("hidden: private dirty memory", floor.hiddenAfter.privateDirtyKiB / 1024.0,
        program.hiddenAfter.privateDirtyKiB / 1024.0, "MB", "<= 13 MB");
    report("hidden: wake-ups per second (all threads)", floor.wakeupsPerSecond, program.wakeupsPerSecond, "",
        "1 of the main thread");
    report("hidden: threads", floor.threads, program.threads, "", "");
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
