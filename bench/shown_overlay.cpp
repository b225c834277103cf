// What the overlay costs while it shows and nobody types, the plan screen against home:
// the real program is started twice at once, each on a private display of its own (Xvfb
// 1440x900 with xcompmgr and openbox, so that each X server's CPU time is its program's
// alone). One home has
// nothing planned for today, so the overlay shows the plan screen, whose task field has
// the keyboard and a caret; the other has a task of today, so it shows home, which has no
// field. Once both overlays are visible and 2 s have passed, the driver reads each
// program's CPU time (the scheduler's nanoseconds of all its threads) and its X server's
// for the measured time (60 seconds unless the first argument says otherwise), and says
// them per minute: over the whole time, over its first 15 s (the caret blinks its first
// 10 s and then rests) and over the rest; then again over as long a time from 135 s on.
// Nobody has given input since the X servers started, so by then the plan screen's count
// of planning seconds has stopped (it counts only until 120 units of 2^30 ns, 128.85 s,
// have passed without input); until then it writes one second a second, as it must.
//
// Target: once the count has stopped (from 135 s on), the plan screen costs no more than
// home (within the noise of a shared machine: a few milliseconds a minute), and its X
// server nothing more than home's.
//
// Measured on two cores of a shared machine, two runs each, per minute (program, X server):
//   while the plan screen asked the X server for the idle time each second: 15 s to 60 s,
//   plan screen 0.028 to 0.033 s and 0.003 to 0.004 s, home 0.006 to 0.008 s and 0;
//   from 135 s on, plan screen 0.010 s and 0.004 s, home 0.008 to 0.009 s and 0.
//   Going by its own input while the overlay has the keyboard: 15 s to 60 s, plan screen
//   0.034 to 0.045 s and 0, home 0.007 to 0.010 s and 0; from 135 s on, plan screen 0.008
//   to 0.009 s and 0, home 0.007 to 0.011 s and 0.
//
// The endpoint's port is fixed: run it in a network namespace of its own,
//   unshare -n sh -c 'ip link set lo up && build/bench/bench_shown_overlay [seconds] [program]'
// (the programs must share the namespace of their X servers). The second program started
// finds the port taken and goes without its endpoint, which costs nothing while idle.
// A small timed driver, not a Google Benchmark: the figures are one long run.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/display/PrivateDisplay.h"
#include "common/display/Processes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// CPU seconds of a process, all its threads, from the scheduler's own count.
double cpuSeconds(pid_t pid)
{
    double total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0;
        if (schedstat >> nanoseconds)
            total += nanoseconds / 1e9;
    }
    return total;
}

struct Subject {
    const char* label;
    fs::path home;
    bool planned; // a task of today: home shows
    std::unique_ptr<PrivateDisplay> display = std::make_unique<PrivateDisplay>();
    pid_t pid = -1;
    // CPU seconds at the start, at 15 s, at the end of the measured time, and at the start
    // and end of the same time from 135 s on.
    double program[5] = {};
    double server[5] = {};

    fs::path database() const { return home / "data" / "Quindleway" / "quindle_way.db"; }
    std::vector<std::string> environment() const
    {
        auto changes = homeEnvironment(home);
        changes.push_back("DISPLAY=" + display->name());
        changes.push_back("DBUS_SESSION_BUS_ADDRESS");
        return changes;
    }
    pid_t start(const std::string& program) const { return startProcess({ program }, environment(), home / "program.log"); }
    bool visible() const
    {
        return runProcess({ "xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid) }, { "DISPLAY=" + display->name() }) == 0;
    }
    void sample(int at)
    {
        program[at] = cpuSeconds(pid);
        server[at] = cpuSeconds(display->server());
    }
};

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto begin = Clock::now();
    while (!done()) {
        if (Clock::now() - begin > limit)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

int measure(const std::string& program, double seconds)
{
    const fs::path root = fs::temp_directory_path() / ("qw-shown-overlay-" + std::to_string(getpid()));
    Subject subjects[] = { { "plan screen", root / "plan", false }, { "home", root / "home", true } };
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
    for (Subject& s : subjects) {
        if (!s.display->start({ .width = 1440, .height = 900, .compositor = true })) {
            std::fprintf(stderr, "%s\n", s.display->failure().c_str());
            return 1;
        }
        fs::create_directories(s.home / "config" / "Quindleway");
        // Past the walkthrough, nothing appears by itself, the day ends a minute before midnight.
        std::ofstream(s.home / "config" / "Quindleway" / "defaults.json")
            << R"({"op":{"class":"Op","settings":{"idle":0,"auto":0,"startup":false,"dayend_hour":11,"dayend_minute":59,)"
            << R"("dayend_ampm":"pm","distracted_appear":0,"canTrack":false,"walkthrough":4}}})";
        if (!s.planned)
            continue;
        // A first start makes the database; then the task of today goes in.
        const pid_t first = s.start(program);
        const bool made = waitFor(
            [&] { return runProcess({ "sqlite3", s.database().string(), "SELECT count(*) FROM tasks" }) == 0; }, 60s);
        stopProcess(first, 10s);
        if (!made
            || runProcess({ "sqlite3", s.database().string(),
                   std::string("INSERT INTO tasks (task, day, ordr, status) VALUES ('Write the report', '") + today + "', 0, 'not-done')" })
                != 0) {
            std::fprintf(stderr, "could not put a task of today into %s (see its program.log)\n", s.database().c_str());
            return 1;
        }
    }

    for (Subject& s : subjects)
        s.pid = s.start(program);
    for (Subject& s : subjects)
        if (!waitFor([&] { return s.visible(); }, 120s)) {
            std::fprintf(stderr, "the %s's overlay did not show (see %s)\n", s.label, (s.home / "program.log").c_str());
            return 1;
        }
    std::this_thread::sleep_for(2s);
    for (Subject& s : subjects)
        s.sample(0);
    const auto begin = Clock::now();
    std::this_thread::sleep_until(begin + 15s);
    for (Subject& s : subjects)
        s.sample(1);
    auto at = [&](double second) { return begin + std::chrono::milliseconds(static_cast<long>(second * 1000)); };
    std::this_thread::sleep_until(at(seconds));
    for (Subject& s : subjects)
        s.sample(2);
    constexpr double quiet = 135;
    std::this_thread::sleep_until(at(quiet));
    for (Subject& s : subjects)
        s.sample(3);
    std::this_thread::sleep_until(at(quiet + seconds));
    for (Subject& s : subjects)
        s.sample(4);

    std::printf("shown overlay, nobody typing, over %.0f s and again from %.0f s on (Xvfb 1440x900 with xcompmgr and "
                "openbox, one each)\n",
        seconds, quiet);
    char afterTitle[32], quietTitle[32];
    std::snprintf(afterTitle, sizeof afterTitle, "15 s to %.0f s", seconds);
    std::snprintf(quietTitle, sizeof quietTitle, "%.0f s to %.0f s", quiet, quiet + seconds);
    std::printf("  CPU per minute:      %-28s %-28s %-28s %-28s\n", "whole time", "first 15 s", afterTitle, quietTitle);
    auto perMinute = [](double from, double to, double span) { return span > 0 ? (to - from) * 60 / span : 0.0; };
    // Per subject, the program's and the X server's after 15 s and from 135 s on.
    double rest[2][2] = {}, still[2][2] = {};
    for (int i = 0; i < 2; ++i) {
        Subject& s = subjects[i];
        char whole[64], first[64], after[64], late[64];
        rest[i][0] = perMinute(s.program[1], s.program[2], seconds - 15);
        rest[i][1] = perMinute(s.server[1], s.server[2], seconds - 15);
        still[i][0] = perMinute(s.program[3], s.program[4], seconds);
        still[i][1] = perMinute(s.server[3], s.server[4], seconds);
        std::snprintf(whole, sizeof whole, "%.4f s, X %.4f s", perMinute(s.program[0], s.program[2], seconds),
            perMinute(s.server[0], s.server[2], seconds));
        std::snprintf(first, sizeof first, "%.4f s, X %.4f s", perMinute(s.program[0], s.program[1], 15),
            perMinute(s.server[0], s.server[1], 15));
        std::snprintf(after, sizeof after, "%.4f s, X %.4f s", rest[i][0], rest[i][1]);
        std::snprintf(late, sizeof late, "%.4f s, X %.4f s", still[i][0], still[i][1]);
        std::printf("  %-19s  %-28s %-28s %-28s %-28s\n", s.label, whole, first, after, late);
    }
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("  plan screen beside home, %s (counting planning seconds): program %.2f x, X server %+.4f s a minute\n",
        afterTitle, ratio(rest[0][0], rest[1][0]), rest[0][1] - rest[1][1]);
    std::printf("  plan screen beside home, %s (counting stopped): program %+.4f s, X server %+.4f s a minute\n", quietTitle,
        still[0][0] - still[1][0], still[0][1] - still[1][1]);
    std::printf("  target: %s, once the planning count has stopped, the plan screen costs no more than home "
                "(within a few ms a minute) and its X server nothing more than home's\n",
        quietTitle);

    for (Subject& s : subjects) {
        stopProcess(s.pid, 10s);
        s.display->stop();
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string self = fs::canonical("/proc/self/exe").string();
    const double seconds = argc > 1 ? std::max(20.0, std::atof(argv[1])) : 60.0;
    const std::string program = argc > 2 ? argv[2] : (fs::path(self).parent_path().parent_path() / "quindleway").string();
    return measure(program, seconds);
}
