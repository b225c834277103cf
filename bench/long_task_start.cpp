// What a very long task costs the real program's start: two homes, one whose task of today
// is short ("Write the report") and one whose task of today is 1 MB of words, started in
// turn on a private X display (Xvfb 1440x900 with openbox). For each start the driver reads
// how long the program takes until its overlay window is visible and until its endpoint
// answers, then how long it takes to end after SIGTERM; a further start of each is ended by
// SIGTERM while it is still starting. The figures of both homes stand side by side.
//
// Target: a start with the 1 MB task at most 1 s slower than with the short one; SIGTERM
// ends the program within 1 s at any time.
//
// The endpoint's port is fixed: run it in a network namespace of its own,
//   unshare -n sh -c 'ip link set lo up && build/bench/bench_long_task_start [rounds] [program]'
// A small timed driver, not a Google Benchmark: each figure is one start.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/display/PrivateDisplay.h"
#include "common/display/Processes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Whether the endpoint on 127.0.0.1:41213 answers a request with an HTTP status line.
bool endpointAnswers()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(41213);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const char request[] = "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        timeval limit { 2, 0 };
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (write(fd, request, sizeof request - 1) > 0) {
            char reply[5] = {};
            answered = read(fd, reply, 4) == 4 && std::string(reply) == "HTTP";
        }
    }
    close(fd);
    return answered;
}

// Whether the process has a visible window.
bool windowVisible(pid_t pid)
{
    return runProcess({ "xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid) }) == 0;
}

// Seconds since `start` until the process has ended, or nothing after `limit`.
std::optional<double> endedWithin(pid_t pid, Clock::time_point start, std::chrono::milliseconds limit)
{
    while (Clock::now() - start < limit) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return std::chrono::duration<double>(Clock::now() - start).count();
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

struct Home {
    const char* label;
    fs::path path;
    fs::path database() const { return path / "data" / "Quindleway" / "quindle_way.db"; }
};

struct Start {
    std::optional<double> visible, answering, endedAfterTerm;
};

constexpr auto StartLimit = 120s;

// One start until the window is visible and the endpoint answers (or the limit), then SIGTERM.
Start startOnce(const std::string& program, const Home& home)
{
    Start figures;
    const auto begin = Clock::now();
    const pid_t pid = startProcess({ program }, homeEnvironment(home.path), home.path / "program.log");
    while (Clock::now() - begin < StartLimit && !(figures.answering && figures.visible)) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        if (!figures.visible && windowVisible(pid))
            figures.visible = elapsed;
        if (!figures.answering && endpointAnswers())
            figures.answering = std::chrono::duration<double>(Clock::now() - begin).count();
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return figures;
        std::this_thread::sleep_for(10ms);
    }
    if (!figures.visible && windowVisible(pid))
        figures.visible = std::chrono::duration<double>(Clock::now() - begin).count();
    const auto term = Clock::now();
    kill(pid, SIGTERM);
    figures.endedAfterTerm = endedWithin(pid, term, 10s);
    if (!figures.endedAfterTerm) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return figures;
}

// A start ended by SIGTERM `after` its launch, while it is still starting.
std::optional<double> termWhileStarting(const std::string& program, const Home& home, std::chrono::milliseconds after)
{
    const pid_t pid = startProcess({ program }, homeEnvironment(home.path), home.path / "program.log");
    std::this_thread::sleep_for(after);
    const auto term = Clock::now();
    kill(pid, SIGTERM);
    auto ended = endedWithin(pid, term, 10s);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return ended;
}

std::string seconds(const std::optional<double>& value)
{
    char text[32];
    if (!value)
        return "  (none)";
    std::snprintf(text, sizeof text, "%7.3f s", *value);
    return text;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int measure(const std::string& program, int rounds)
{
    PrivateDisplay display;
    if (!display.start({ .width = 1440, .height = 900 })) {
        std::fprintf(stderr, "%s\n", display.failure().c_str());
        return 1;
    }
    setenv("DISPLAY", display.name().c_str(), 1);

    const fs::path root = fs::temp_directory_path() / ("qw-long-task-start-" + std::to_string(getpid()));
    Home homes[] = { { "short task", root / "short" }, { "1 MB task", root / "long" } };
    std::string megabyte;
    while (megabyte.size() < (1u << 20))
        megabyte += "plan the day and write it down ";
    megabyte.resize(1u << 20);
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
    for (Home& home : homes) {
        fs::create_directories(home.path / "config" / "Quindleway");
        // Past the walkthrough, nothing appears by itself, the day ends a minute before midnight.
        std::ofstream(home.path / "config" / "Quindleway" / "defaults.json")
            << R"({"op":{"class":"Op","settings":{"idle":0,"auto":0,"startup":false,"dayend_hour":11,"dayend_minute":59,)"
            << R"("dayend_ampm":"pm","distracted_appear":0,"canTrack":false,"walkthrough":4}}})";
        // A first start makes the database; then the task of today goes in.
        if (!startOnce(program, home).answering) {
            std::fprintf(stderr, "the program did not start in %s (see its program.log)\n", home.path.c_str());
            return 1;
        }
        const bool isLong = &home == &homes[1];
        const fs::path sql = home.path / "task.sql";
        std::ofstream(sql) << "INSERT INTO tasks (task, day, ordr, status) VALUES ('"
                           << (isLong ? megabyte : std::string("Write the report")) << "', '" << today << "', 1, 'not-done');\n";
        if (runProcess({ "sh", "-c", "sqlite3 '" + home.database().string() + "' < '" + sql.string() + "'" }) != 0) {
            std::fprintf(stderr, "could not insert the task into %s\n", home.database().c_str());
            return 1;
        }
    }

    std::printf("start of the real program (Xvfb 1440x900, openbox), %d rounds, short and 1 MB task of today in turn\n", rounds);
    std::printf("  %-10s  %-12s %-12s %-12s\n", "", "visible", "endpoint", "SIGTERM");
    std::vector<double> answering[2], visible[2];
    double slowestTerm = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 2; ++i) {
            const Start s = startOnce(program, homes[i]);
            std::printf("  %-10s  %-12s %-12s %-12s\n", homes[i].label, seconds(s.visible).c_str(), seconds(s.answering).c_str(),
                seconds(s.endedAfterTerm).c_str());
            answering[i].push_back(s.answering.value_or(std::chrono::duration<double>(StartLimit).count()));
            visible[i].push_back(s.visible.value_or(std::chrono::duration<double>(StartLimit).count()));
            slowestTerm = std::max(slowestTerm, s.endedAfterTerm.value_or(10));
        }
    }
    for (int i = 0; i < 2; ++i) {
        for (auto after : { 100ms, 300ms, 600ms }) {
            const auto ended = termWhileStarting(program, homes[i], after);
            std::printf("  %-10s  SIGTERM %3ld ms after the launch: ended after %s\n", homes[i].label, static_cast<long>(after.count()),
                seconds(ended).c_str());
            slowestTerm = std::max(slowestTerm, ended.value_or(10));
        }
    }
    std::printf("  median until visible: %.3f s short, %.3f s with 1 MB (%+.3f s)\n", median(visible[0]), median(visible[1]),
        median(visible[1]) - median(visible[0]));
    std::printf("  median until the endpoint answers: %.3f s short, %.3f s with 1 MB (%+.3f s)\n", median(answering[0]),
        median(answering[1]), median(answering[1]) - median(answering[0]));
    std::printf("  slowest end after SIGTERM: %.3f s\n", slowestTerm);
    std::printf("  targets: at most 1 s slower with the 1 MB task; SIGTERM ends it within 1 s\n");

    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string self = fs::canonical("/proc/self/exe").string();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string program = argc > 2 ? argv[2] : (fs::path(self).parent_path().parent_path() / "quindleway").string();
    return measure(program, rounds);
}
