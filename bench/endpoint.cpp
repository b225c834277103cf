// The local endpoint under load, next to a busy main loop: a one-second timer saves a
// planning second and a work session ticks, while 8 clients poll GET "/distracting-sites"
// and then, on the same server in the same run, GET "/". Reports requests per second and
// latency percentiles of each, and the longest gap of the main loop (a 5 ms probe timer).
//
//   bench_endpoint [seconds per phase, default 3]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/activity/ActivityState.h"
#include "app/activity/WebServer.h"
#include "app/activity/WorkSessionController.h"
#include "app/day/KeyVal.h"
#include "app/day/Op.h"
#include "app/day/PlanningStat.h"
#include "app/day/Task.h"
#include "app/day/WorkSession.h"
#include "lib/model/DBHAdapter.h"
#include "platform/classes/Registration.h"
#include "platform/foundation/GLibRunLoop.h"
#include "platform/foundation/UserDefaults.h"

using namespace std::chrono;
using qw::runtime::Value;

namespace {

struct Phase {
    std::string path;
    std::vector<double> latencies_ms;
    double seconds = 0;
    int failures = 0;
};

void load(Phase& phase, int port, int clients, double seconds)
{
    std::vector<std::vector<double>> per_client(clients);
    std::atomic<int> failures { 0 };
    const auto start = steady_clock::now();
    const auto until = start + duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            const std::string target = phase.path + (phase.path == "/distracting-sites"
                ? "?isDistracted=true&distractedSince=" + std::to_string(time(nullptr) - 30) : "");
            while (steady_clock::now() < until) {
                const auto sent = steady_clock::now();
                auto reply = client.Get(target.c_str());
                const auto got = steady_clock::now();
                if (!reply || reply->status != 200)
                    ++failures;
                else
                    per_client[c].push_back(duration<double, std::milli>(got - sent).count());
            }
        });
    }
    for (auto& t : threads)
        t.join();
    phase.seconds = duration<double>(steady_clock::now() - start).count();
    for (auto& l : per_client)
        phase.latencies_ms.insert(phase.latencies_ms.end(), l.begin(), l.end());
    std::sort(phase.latencies_ms.begin(), phase.latencies_ms.end());
    phase.failures = failures;
}

// A loopback port nothing listens on now.
int free_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

double percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    std::string folder_text = std::string(getenv("QW_BENCH_DIR") ? getenv("QW_BENCH_DIR") : "/tmp") + "/qw-bench-endpoint-XXXXXX";
    char* folder_template = folder_text.data();
    const std::filesystem::path home = mkdtemp(folder_template);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);

    qw::platform::registerLibrary();
    qw::platform::GLibRunLoop loop;
    qw::platform::RunLoop::install_main(&loop);
    qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
        Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
    for (auto* records : { &qw::app::Task::model(), &qw::app::KeyVal::model(), &qw::app::WorkSession::model(),
             &qw::app::PlanningStat::model() })
        records->create_table();
    qw::platform::UserDefaults defaults(home / "config" / "defaults.json");
    qw::app::Op op(&defaults);
    op.saveSetting("distracted_appear", 2);
    qw::app::WorkSessionController work_sesh;
    qw::app::Task task = qw::app::Task::make(Value::dictionary({ { Value::symbol("task"), "Benchmark" } }));
    task.save();
    work_sesh.setTask(task.record());
    work_sesh.setMenuBar([](const std::string&) { });
    work_sesh.start();
    qw::app::ActivityState activity;
    qw::app::WebServer server(op, work_sesh, activity);
    const int port = free_port();
    server.set_port(port);
    if (!server.start_server()) {
        std::fprintf(stderr, "cannot listen on port %d\n", port);
        return 1;
    }

    // The main loop's own work: a planning second each second, and a probe of its gaps.
    int planning_seconds = 0;
    auto planning = loop.schedule_repeating(1s, [&] {
        op.trackAnotherSecondPlanning(qw::app::Op::today());
        ++planning_seconds;
    });
    // The longest gap per phase: 0 without clients, 1 while "/distracting-sites" is
    // polled, 2 while "/" is.
    std::atomic<int> phase { 0 };
    double longest_gap_ms[3] = { 0, 0, 0 };
    std::optional<steady_clock::time_point> last;
    auto probe = loop.schedule_repeating(5ms, [&] {
        const auto now = steady_clock::now();
        if (!last)
            last = now;
        double& longest = longest_gap_ms[phase.load()];
        longest = std::max(longest, duration<double, std::milli>(now - *last).count() - 5.0);
        last = now;
    });

    Phase sites;
    sites.path = "/distracting-sites";
    Phase index;
    index.path = "/";
    std::thread clients([&] {
        std::this_thread::sleep_for(duration<double>(seconds));
        phase = 1;
        load(sites, port, 8, seconds);
        phase = 2;
        load(index, port, 8, seconds);
        loop.quit();
    });
    loop.run();
    clients.join();
    planning.cancel();
    probe.cancel();
    server.stop();

    std::printf("%-20s %10s %9s %9s %9s %9s %13s\n", "GET (8 clients)", "requests/s", "p50 ms", "p99 ms", "max ms",
        "failures", "loop gap ms");
    std::printf("%-20s %10s %9s %9s %9s %9s %13.3f\n", "(no clients)", "-", "-", "-", "-", "-", longest_gap_ms[0]);
    int n = 1;
    for (const Phase* run : { &sites, &index }) {
        std::printf("%-20s %10.0f %9.3f %9.3f %9.3f %9d %13.3f\n", run->path.c_str(),
            static_cast<double>(run->latencies_ms.size()) / run->seconds, percentile(run->latencies_ms, 0.5),
            percentile(run->latencies_ms, 0.99), run->latencies_ms.empty() ? 0.0 : run->latencies_ms.back(),
            run->failures, longest_gap_ms[n++]);
    }
    std::printf("main loop: %d planning seconds saved; the session shows %s\n", planning_seconds,
        work_sesh.timerString().c_str());
    std::filesystem::remove_all(home);
    return 0;
}
