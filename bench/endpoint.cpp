// The local endpoint under load, next to a busy main loop: a one-second timer saves a
// planning second and a work session ticks, while 8 clients poll GET "/distracting-sites"
// and then, on the same server in the same run, GET "/". Reports requests per second and
// latency percentiles of each, and the longest gap of the main loop (a 5 ms probe timer).
//
// A last phase puts the endpoint beside clients that hold connections: 8 that send a
// request head a byte a second (reconnecting when cut off) and 200 keep-alive clients, half
// on ::1, each polling "/distracting-sites" every 50 ms; meanwhile a poll on a fresh
// connection every 50 ms on 127.0.0.1 and on ::1. Reports the latencies of both kinds of
// poll, the polls unanswered within 1 s, and the threads the endpoint adds to the process.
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
#include <unistd.h>

#include "app/DatabaseSetup.h"
#include "app/activity/ActivityState.h"
#include "common/LocalHttp.h"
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

// Sends `request` on an open connection and reads one reply; its status, or 0 when the
// server sent none before the connection's read timeout or its end. `closes`: whether the
// reply ends the connection (the last request a connection may send, say).
int exchange(int fd, const std::string& request, bool& closes)
{
    if (!local_http::send_text(fd, request))
        return 0;
    const std::string reply = local_http::read_reply(fd);
    closes = reply.find("\r\nConnection: close\r\n") != std::string::npos;
    return local_http::status_of(reply);
}

std::string poll_request(int port, bool ipv6, bool keep_alive)
{
    return "GET /distracting-sites?isDistracted=true&distractedSince=" + std::to_string(time(nullptr) - 30)
        + " HTTP/1.1\r\nHost: " + (ipv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(port) + "\r\n"
        + (keep_alive ? "" : "Connection: close\r\n") + "\r\n";
}

long thread_count()
{
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

struct Polls {
    std::vector<double> latencies_ms;
    int requests = 0;
    int unanswered = 0;
    int late = 0;
};

// Polls every `interval` until `until`; a poll not answered within 1 s is late, one not
// answered within 10 s (or refused) unanswered, and its connection is opened again.
void poll_until(Polls& polls, int port, bool ipv6, bool keep_alive, milliseconds interval,
    steady_clock::time_point until)
{
    int fd = -1;
    for (auto next = steady_clock::now(); next < until; next += interval) {
        std::this_thread::sleep_until(next);
        if (fd < 0)
            fd = local_http::connect_loopback(port, ipv6);
        const auto sent = steady_clock::now();
        bool closes = false;
        const int status = fd < 0 ? 0 : exchange(fd, poll_request(port, ipv6, keep_alive), closes);
        const double ms = duration<double, std::milli>(steady_clock::now() - sent).count();
        ++polls.requests;
        if (status != 200) {
            ++polls.unanswered;
        } else {
            polls.latencies_ms.push_back(ms);
            if (ms > 1000)
                ++polls.late;
        }
        if (!keep_alive || closes || status != 200) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }
    if (fd >= 0)
        ::close(fd);
}

// Sends a request head a byte at a time, one a second, until `until`; reconnects when the
// server ends the connection.
void drip_until(int port, steady_clock::time_point until, std::atomic<int>& cut_off)
{
    const std::string head = "GET /distracting-sites HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "
        + std::string(200, 'x');
    int fd = -1;
    std::size_t at = 0;
    while (steady_clock::now() < until) {
        if (fd < 0) {
            fd = local_http::connect_loopback(port);
            at = 0;
        }
        if (fd >= 0 && ::send(fd, head.data() + at % head.size(), 1, MSG_NOSIGNAL) != 1) {
            ::close(fd);
            fd = -1;
            ++cut_off;
            continue;
        }
        ++at;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(1s, until - steady_clock::now()));
    }
    if (fd >= 0)
        ::close(fd);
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
    auto adapter = qw::model::DBHAdapter::create("/Quindleway/quindle_way.db",
        Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
    // As the program sets its database up: without the write-ahead log every save waits
    // for the disk on the main thread, which the program's saves do not.
    qw::app::DatabaseSetup::useWriteAheadLog(adapter->db());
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
    const long threads_before = thread_count();
    const int port = local_http::free_port();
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
    // polled, 2 while "/" is, 3 beside the held connections.
    std::atomic<int> phase { 0 };
    double longest_gap_ms[4] = { 0, 0, 0, 0 };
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
    const long endpoint_threads = thread_count() - threads_before;
    // The held connections of the last phase, and the fresh-connection polls beside them.
    const double held_seconds = std::max(seconds, 10.0);
    constexpr int keep_alive_clients = 200;
    constexpr int dripping_clients = 8;
    Polls kept[2];
    Polls fresh[2];
    std::atomic<int> cut_off { 0 };
    long threads_under_load = 0;
    std::thread clients([&] {
        std::this_thread::sleep_for(duration<double>(seconds));
        phase = 1;
        load(sites, port, 8, seconds);
        phase = 2;
        load(index, port, 8, seconds);
        phase = 3;
        const auto until = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(held_seconds));
        std::vector<std::thread> threads;
        std::vector<Polls> per_client(keep_alive_clients);
        for (int i = 0; i < dripping_clients; ++i)
            threads.emplace_back([&] { drip_until(port, until, cut_off); });
        for (int i = 0; i < keep_alive_clients; ++i) {
            threads.emplace_back([&, i] { poll_until(per_client[i], port, i % 2 == 1, true, 50ms, until); });
            std::this_thread::sleep_for(250us);
        }
        std::this_thread::sleep_for(500ms);
        for (bool ipv6 : { false, true })
            threads.emplace_back([&, ipv6] { poll_until(fresh[ipv6], port, ipv6, false, 50ms, until); });
        std::this_thread::sleep_for(1s);
        threads_under_load = thread_count();
        for (auto& t : threads)
            t.join();
        threads_under_load -= threads_before + static_cast<long>(threads.size()) + 1;
        for (int i = 0; i < keep_alive_clients; ++i) {
            Polls& into = kept[i % 2];
            into.latencies_ms.insert(into.latencies_ms.end(), per_client[i].latencies_ms.begin(),
                per_client[i].latencies_ms.end());
            into.requests += per_client[i].requests;
            into.unanswered += per_client[i].unanswered;
            into.late += per_client[i].late;
        }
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
    std::printf("\nbeside %d dripping and %d keep-alive clients for %.0f s (%d heads cut off; loop gap %.3f ms)\n",
        dripping_clients, keep_alive_clients, held_seconds, cut_off.load(), longest_gap_ms[3]);
    std::printf("%-24s %9s %11s %9s %9s %9s %9s\n", "polls", "requests", "unanswered", "over 1 s", "p50 ms", "p99 ms",
        "max ms");
    const struct {
        const char* name;
        Polls* polls;
    } rows[] = { { "keep-alive 127.0.0.1", &kept[0] }, { "keep-alive ::1", &kept[1] },
        { "fresh 127.0.0.1", &fresh[0] }, { "fresh ::1", &fresh[1] } };
    for (const auto& row : rows) {
        auto& l = row.polls->latencies_ms;
        std::sort(l.begin(), l.end());
        std::printf("%-24s %9d %11d %9d %9.3f %9.3f %9.3f\n", row.name, row.polls->requests, row.polls->unanswered,
            row.polls->late, percentile(l, 0.5), percentile(l, 0.99), l.empty() ? 0.0 : l.back());
    }
    std::printf("endpoint threads: %ld when started, %ld beside the held connections\n", endpoint_threads,
        threads_under_load);
    std::printf("main loop: %d planning seconds saved; the session shows %s\n", planning_seconds,
        work_sesh.timerString().c_str());
    std::filesystem::remove_all(home);
    return 0;
}
