// What the real program costs while its overlay is hidden and it waits: the program is
// started twice at once on a private X display (Xvfb with a compositor, xcompmgr, and
// openbox), in a D-Bus session of its own (its own dbus-daemon) where a minimal
// StatusNotifierWatcher of this driver's stands in for a panel, so that the status item
// and its menu are exported as on a desktop. One copy has "auto" 0 (nothing to count
// down), the other "auto" 30 (the status menu's countdown changes every second); both
// have "idle" 0. Another window then takes the focus, which hides both overlays, and for
// the measured time (60 seconds unless the first argument says otherwise) the driver
// reads each program's CPU time (the scheduler's nanoseconds of all its threads) and
// memory from /proc, beside a bare GTK program on the same display started at the same
// moment: a window shown, then hidden, and a one-second timeout. That is the floor on the
// machine at hand, for CPU time and for the memory any GTK 3 program takes.
//
// Targets with "auto" 0: CPU time at most twice the bare GTK program's; resident memory
// at most 86 MB and private dirty memory at most 13 MB, flat (within 256 KiB) from the
// 10th to the last second; one wake-up per second over all threads (each thread's
// wake-ups are printed, by its name).
//
// A small timed driver, not a Google Benchmark: the figures are one long run.
#include <gio/gio.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/display/PrivateDisplay.h"
#include "common/display/Processes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// CPU seconds (user and system) and resident KiB of a process, from /proc; with its
// proportional share (Pss: each shared page divided among the processes that map it)
// and its private dirty KiB, which tell the program's own memory from the shared
// libraries' pages that every desktop program maps anyway.
struct Sample {
    double cpu = 0; // seconds
    long residentKiB = 0;
    long proportionalKiB = 0;
    long privateDirtyKiB = 0;
};

Sample sample(pid_t pid)
{
    Sample s;
    // The scheduler's own count, in nanoseconds, of every thread: the clock ticks of
    // /proc/<pid>/stat are too coarse for a program that sleeps nearly all the time.
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0;
        if (schedstat >> nanoseconds)
            s.cpu += nanoseconds / 1e9;
    }
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    s.residentKiB = resident * (sysconf(_SC_PAGESIZE) / 1024);
    auto fields = memoryRollupKiB(pid);
    s.proportionalKiB = fields["Pss"];
    s.privateDirtyKiB = fields["Private_Dirty"];
    return s;
}

// How often each thread went to sleep and was woken again (the kernel's count of
// voluntary switches), by thread name: name → {threads, wake-ups}.
using Wakeups = std::map<std::string, std::pair<int, long>>;

Wakeups wakeups(pid_t pid)
{
    Wakeups counts;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        std::ifstream status(task.path() / "status");
        long switches = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                switches = std::stol(line.substr(line.find(':') + 1));
        auto& entry = counts[name];
        entry.first += 1;
        entry.second += switches;
    }
    return counts;
}

// "1.02 per second in 8 threads: quindleway 1.00, gmain 0.00, qw-web-handler (4) 0.00, …";
// threads that ended between the two counts are left out.
std::string wakeupRates(const Wakeups& start, const Wakeups& end, double seconds)
{
    double total = 0;
    int threads = 0;
    std::string each;
    for (const auto& [name, entry] : end) {
        const auto before = start.find(name);
        const double rate = double(entry.second - (before == start.end() ? 0 : before->second.second)) / seconds;
        total += rate;
        threads += entry.first;
        char text[160];
        std::snprintf(text, sizeof text, "%s%s%s %.2f", each.empty() ? "" : ", ", name.c_str(),
            entry.first > 1 ? (" (" + std::to_string(entry.first) + ")").c_str() : "", rate);
        each += text;
    }
    char head[80];
    std::snprintf(head, sizeof head, "%.2f per second in %d threads: ", total, threads);
    return head + each;
}

// The floor: a bare GTK program on the display, a window shown for a moment and then
// hidden, and a one-second timeout, for `seconds`. Once the window is hidden it makes the
// file `ready`, so that the measurement starts after what its showing and hiding woke.
int baseline(double seconds, const char* ready)
{
    gdk_set_allowed_backends("x11");
    gtk_init(nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 600, 400);
    gtk_widget_show_all(window);
    static const char* readyFile = ready;
    g_timeout_add(500, [](gpointer w) -> gboolean {
        gtk_widget_hide(static_cast<GtkWidget*>(w));
        std::ofstream { readyFile };
        return G_SOURCE_REMOVE;
    }, window);
    int ticks = 0;
    g_timeout_add_seconds(1, [](gpointer t) -> gboolean { return ++*static_cast<int*>(t), G_SOURCE_CONTINUE; }, &ticks);
    g_timeout_add(static_cast<guint>(seconds * 1000), [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }, nullptr);
    gtk_main();
    return 0;
}

// The panel's side of the status items: owns org.kde.StatusNotifierWatcher and takes
// every registration, so that the indicators export their menus.
int watcher()
{
    static const char* xml = "<node><interface name='org.kde.StatusNotifierWatcher'>"
                             "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
                             "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
                             "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
                             "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
                             "<property name='ProtocolVersion' type='i' access='read'/>"
                             "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
                             "<signal name='StatusNotifierHostRegistered'/>"
                             "</interface></node>";
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus)
        return 1;
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    static GDBusInterfaceVTable vtable = {
        [](GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer) {
            if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
                const gchar* item = nullptr;
                g_variant_get(parameters, "(&s)", &item);
                std::string name = item && item[0] == '/' ? std::string(sender) + item : std::string(item ? item : "");
                g_dbus_connection_emit_signal(connection, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                    "StatusNotifierItemRegistered", g_variant_new("(s)", name.c_str()), nullptr);
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**, gpointer) -> GVariant* {
            if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0)
                return g_variant_new_boolean(TRUE);
            if (g_strcmp0(property, "ProtocolVersion") == 0)
                return g_variant_new_int32(0);
            return g_variant_new_strv(nullptr, 0);
        },
        nullptr, {},
    };
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &vtable, nullptr, nullptr, nullptr);
    g_bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    return 0;
}

std::string quoted(double seconds) { return std::to_string(seconds); }

// In the D-Bus session: the display, the two programs, the floor, the figures.
int measure(const std::string& self, const std::string& program, double seconds)
{
    const pid_t panel = startProcess({ self, "--watcher" });
    PrivateDisplay display;
    if (!display.start({ .compositor = true })) {
        std::fprintf(stderr, "%s\n", display.failure().c_str());
        stopProcess(panel);
        return 1;
    }
    setenv("DISPLAY", display.name().c_str(), 1);

    const fs::path root = fs::temp_directory_path() / ("qw-hidden-program-" + std::to_string(getpid()));
    struct Copy {
        const char* label;
        int interval;
        pid_t pid = -1;
        Sample at10, atEnd, start;
        Wakeups wokenStart, wokenEnd;
    } copies[] = { { "auto 0", 0, -1, {}, {}, {}, {}, {} }, { "auto 30", 30, -1, {}, {}, {}, {}, {} } };
    for (auto& copy : copies) {
        const fs::path home = root / std::to_string(copy.interval);
        fs::create_directories(home / "config" / "Quindleway");
        // The settings archive, past the walkthrough: every other setting is absent, which the
        // program reads as off.
        std::ofstream(home / "config" / "Quindleway" / "defaults.json")
            << R"({"op":{"class":"Op","settings":{"idle":0,"walkthrough":4,"auto":)" << copy.interval << "}}}";
        copy.pid = startProcess({ program }, homeEnvironment(home), home / "program.log");
    }
    std::this_thread::sleep_for(3s);
    // Another window takes the focus: both overlays hide.
    const pid_t other = startProcess({ "xmessage", "-name", "another", "Another Program" });
    std::this_thread::sleep_for(1s);
    runProcess({ "wmctrl", "-a", "another" });
    std::this_thread::sleep_for(1s);

    // The floor's window shown and hidden wakes every client of the display watching the
    // window list: the measurement begins a second after it is hidden.
    const fs::path floorReady = root / "floor-hidden";
    const pid_t floor = startProcess({ self, "--baseline", quoted(seconds + 20), floorReady.string() });
    for (int i = 0; i < 300 && !fs::exists(floorReady); ++i)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(1s);
    const Sample floorStart = sample(floor);
    const Wakeups floorWokenStart = wakeups(floor);
    for (auto& copy : copies) {
        copy.start = sample(copy.pid);
        copy.wokenStart = wakeups(copy.pid);
    }
    const auto begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(begin + 10s);
    for (auto& copy : copies)
        copy.at10 = sample(copy.pid);
    std::this_thread::sleep_until(begin + std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    const Sample floorEnd = sample(floor);
    const Wakeups floorWokenEnd = wakeups(floor);
    for (auto& copy : copies) {
        copy.atEnd = sample(copy.pid);
        copy.wokenEnd = wakeups(copy.pid);
    }

    const double floorCpu = floorEnd.cpu - floorStart.cpu;
    std::printf("hidden program over %.0f s, Xvfb with xcompmgr, status item exported\n", seconds);
    std::printf("  bare GTK program, window hidden, one-second timeout: CPU %.4f s, resident %ld KiB, "
                "proportional (Pss) %ld KiB, private dirty %ld KiB\n",
        floorCpu, floorEnd.residentKiB, floorEnd.proportionalKiB, floorEnd.privateDirtyKiB);
    std::printf("  bare GTK program: wake-ups %s\n", wakeupRates(floorWokenStart, floorWokenEnd, seconds).c_str());
    auto times = [](double value, double floor) { return floor > 0 ? value / floor : 0.0; };
    for (const auto& copy : copies) {
        const double cpu = copy.atEnd.cpu - copy.start.cpu;
        const long drift = copy.atEnd.residentKiB - copy.at10.residentKiB;
        std::printf("  %-8s CPU %.4f s (%.2f x the bare GTK program), resident %ld KiB at 10 s, %ld KiB at %.0f s "
                    "(%+ld KiB; %.2f x the bare GTK program)\n",
            copy.label, cpu, times(cpu, floorCpu), copy.at10.residentKiB, copy.atEnd.residentKiB, seconds, drift,
            times(double(copy.atEnd.residentKiB), double(floorEnd.residentKiB)));
        std::printf("  %-8s at %.0f s: proportional (Pss) %ld KiB (%.2f x), private dirty %ld KiB (%.2f x)\n", "", seconds,
            copy.atEnd.proportionalKiB, times(double(copy.atEnd.proportionalKiB), double(floorEnd.proportionalKiB)),
            copy.atEnd.privateDirtyKiB, times(double(copy.atEnd.privateDirtyKiB), double(floorEnd.privateDirtyKiB)));
        std::printf("  %-8s wake-ups %s\n", "", wakeupRates(copy.wokenStart, copy.wokenEnd, seconds).c_str());
    }
    std::printf("  targets with auto 0: CPU at most 2 x the bare GTK program; resident at most 86 MB, private dirty at "
                "most 13 MB; flat within 256 KiB; one wake-up per second\n");

    for (auto& copy : copies)
        stopProcess(copy.pid);
    for (pid_t pid : { floor, other, panel })
        stopProcess(pid);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--baseline")
        return baseline(argc > 2 ? std::atof(argv[2]) : 60.0, argc > 3 ? argv[3] : "/dev/null");
    if (mode == "--watcher")
        return watcher();
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const std::string program = argc > 2 ? argv[2] : (fs::path(self).parent_path().parent_path() / "quindleway").string();
    // A D-Bus session of its own, which ends with the measurement. The bus says its address
    // on the pipe once it takes connections.
    int address[2];
    if (pipe(address) != 0)
        return 1;
    const pid_t bus
        = startProcess({ "dbus-daemon", "--session", "--nofork", "--print-address=" + std::to_string(address[1]) }, {}, {}, address[1]);
    close(address[1]);
    std::string text;
    for (char c; read(address[0], &c, 1) == 1 && c != '\n';)
        text += c;
    close(address[0]);
    if (text.empty()) {
        std::fprintf(stderr, "the D-Bus session did not start\n");
        stopProcess(bus);
        return 1;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", text.c_str(), 1);
    const int result = measure(self, program, seconds);
    stopProcess(bus);
    return result;
}
