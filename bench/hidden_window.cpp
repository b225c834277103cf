// What a hidden overlay costs while the program waits: a window of 40 views (labels,
// buttons and text fields, one of them focused) is shown, then the application is
// hidden, and a one-second repeating timer runs on the GLib loop for the measured time
// (60 seconds unless the first argument says otherwise; "--baseline" as the second
// argument measures a bare GLib loop instead, the floor on the machine at hand). Reports the process's CPU time
// over that time, the window's redraws while hidden, and the resident memory. With a
// DISPLAY the window is a real GTK window; without one the program runs headless.
//
// A small timed driver, not a Google Benchmark: the figure is one long run.
#include <glib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/classes/Registration.h"
#include "platform/controls/Button.h"
#include "platform/controls/TextField.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/foundation/GLibRunLoop.h"
#include "platform/views/Application.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

using namespace qw::platform;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void runFor(GLibRunLoop& loop, std::chrono::milliseconds time)
{
    auto stop = loop.schedule_once(time, [&loop] { loop.quit(); });
    loop.run();
}

} // namespace

// The floor on this machine: a bare GLib loop with a one-second timeout and nothing else.
int baseline(double seconds)
{
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    int ticks = 0;
    g_timeout_add_seconds(1, [](gpointer t) -> gboolean { return ++*static_cast<int*>(t), G_SOURCE_CONTINUE; }, &ticks);
    g_timeout_add(static_cast<guint>(seconds * 1000), [](gpointer l) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return G_SOURCE_REMOVE;
    }, loop);
    const double before = cpuSeconds();
    g_main_loop_run(loop);
    std::printf("bare GLib loop, one-second timeout: %d ticks, CPU time %.4f s over %.0f s\n", ticks,
                cpuSeconds() - before, seconds);
    g_main_loop_unref(loop);
    return 0;
}

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (argc > 2 && std::string(argv[2]) == "--baseline")
        return baseline(seconds);
    qw::platform::registerLibrary();
    GLibRunLoop loop;
    RunLoop::install_main(&loop);
    desktop::DesktopSession session;

    auto window = std::make_shared<Window>(Rect{100, 100, 600, 500});
    std::shared_ptr<TextField> focused;
    for (int i = 0; i < 40; ++i) {
        Rect frame{20.0 + (i % 2) * 290, 20.0 + (i / 2) * 23, 270, 21};
        std::shared_ptr<View> view;
        if (i % 4 == 0) {
            auto field = std::make_shared<TextField>(frame);
            field->setStringValue("Task " + std::to_string(i));
            if (!focused)
                focused = field;
            view = field;
        } else if (i % 4 == 1) {
            auto button = std::make_shared<Button>(frame);
            button->setTitle("Button " + std::to_string(i));
            view = button;
        } else {
            auto label = std::make_shared<TextField>(frame);
            label->setStringValue("Label " + std::to_string(i));
            label->setEditable(false);
            label->setBordered(false);
            view = label;
        }
        window->contentView()->addSubview(view);
    }
    window->makeKeyAndOrderFront();
    Application::shared().activateIgnoringOtherApps(true);
    window->makeFirstResponder(focused.get());
    runFor(loop, std::chrono::milliseconds(500));
    Application::shared().hide();
    runFor(loop, std::chrono::milliseconds(300));

    int ticks = 0;
    auto timer = loop.schedule_repeating(std::chrono::seconds(1), [&ticks] { ++ticks; });
    const int displaysBefore = window->displayCount();
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    runFor(loop, std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    timer.cancel();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("hidden 40-view window, %s, one-second timer\n",
                session.hasDisplay() ? "GTK window on X11" : "headless (no display)");
    std::printf("  wall time          %.1f s\n", wall);
    std::printf("  timer ticks        %d\n", ticks);
    std::printf("  CPU time           %.4f s (target: at most 0.05 s over 60 s)\n", cpu);
    std::printf("  redraws hidden     %d\n", window->displayCount() - displaysBefore);
    std::printf("  resident memory    %ld KiB (peak %ld KiB)\n", residentKiB(), usage.ru_maxrss);
    return 0;
}
