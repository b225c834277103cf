// The HTTP client against a local cpp-httplib server, reported rather than asserted:
// throughput and latency of small GETs, the main loop's longest gap during downloads, a
// 10 MB multipart upload, and the resident memory after many requests.
// Run it in a network namespace of its own: unshare -n sh -c 'ip link set lo up && ...'.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "lib/web/Registration.h"
#include "lib/web/client/Http.h"
#include "lib/web/client/Query.h"
#include "lib/web/client/Response.h"
#include "lib/web/client/Transport.h"
#include "platform/foundation/GLibRunLoop.h"
#include "runtime/Value.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using qw::runtime::Value;

namespace {

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

long resident_kib()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

Value sym(const char* name)
{
    return Value::symbol(name);
}

// Runs `total` GETs of `path`, `in_flight` at a time; answers each one's latency.
std::vector<double> gets(qw::platform::GLibRunLoop& loop, const std::string& base, int total, int in_flight)
{
    std::vector<double> latencies;
    int started = 0;
    int finished = 0;
    std::function<void()> start_one = [&] {
        const auto begun = Clock::now();
        ++started;
        qw::web::client::Http::request("get", base + "/small", Value(), Value::block([&, begun](qw::runtime::Args) {
            latencies.push_back(ms(Clock::now() - begun));
            if (++finished == total)
                loop.quit();
            else if (started < total)
                start_one();
            return Value();
        }));
    };
    for (int i = 0; i < in_flight && i < total; ++i)
        start_one();
    loop.run();
    return latencies;
}

} // namespace

int main()
{
    qw::web::registerLibrary();
    qw::platform::GLibRunLoop loop;
    qw::platform::RunLoop::install_main(&loop);

    httplib::Server server;
    // One server thread per connection the client may hold open: the server's default
    // pool of 8 would make kept-alive connections queue behind each other.
    server.new_task_queue = [] { return new httplib::ThreadPool(128); };
    server.set_tcp_nodelay(true);
    // The server library listens with a queue of 5 connections: 32 connecting at once
    // would wait out SYN retries of a second. Listening again widens the queue.
    int listening = -1;
    server.set_socket_options([&listening](int s) {
        const int yes = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = s;
    });
    server.Get("/small", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    const std::string megabyte(1 << 20, 'm');
    server.Get("/mb", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(megabyte, "application/octet-stream");
    });
    std::size_t uploaded = 0;
    server.Post("/upload", [&](const httplib::Request& req, httplib::Response& res) {
        uploaded = req.files.count("file") ? req.files.find("file")->second.content.size() : 0;
        res.set_content("stored", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ::listen(listening, 128);
    std::thread thread([&] { server.listen_after_bind(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    // 1,000 small GETs, 32 in flight.
    gets(loop, base, 64, 32);  // warm-up: connections, the worker
    auto begun = Clock::now();
    auto latencies = gets(loop, base, 1000, 32);
    const double seconds = ms(Clock::now() - begun) / 1000.0;
    std::sort(latencies.begin(), latencies.end());
    std::printf("1000 GETs, 32 in flight: %.0f requests/s, p50 %.2f ms, p99 %.2f ms\n", 1000 / seconds,
                latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100]);

    // The main loop's longest gap (a 5 ms timer) during 50 1-MB downloads with progress.
    {
        auto last = Clock::now();
        Clock::duration longest {};
        auto timer = loop.schedule_repeating(5ms, [&] {
            const auto now = Clock::now();
            longest = std::max(longest, now - last);
            last = now;
        });
        int done = 0;
        std::size_t progress_calls = 0;
        Value options_progress = Value::block([&](qw::runtime::Args) {
            ++progress_calls;
            return Value();
        });
        begun = Clock::now();
        for (int i = 0; i < 50; ++i) {
            Value options = Value::dictionary({{sym("download_progress"), options_progress}});
            qw::web::client::Http::request("get", base + "/mb", options, Value::block([&](qw::runtime::Args) {
                if (++done == 50)
                    loop.quit();
                return Value();
            }));
        }
        last = Clock::now();
        loop.run();
        timer.cancel();
        std::printf("50 1-MB downloads with download_progress: %.0f ms in all, %zu progress calls, longest main-loop gap "
                    "%.2f ms (5 ms timer)\n",
                    ms(Clock::now() - begun), progress_calls, ms(longest));
    }

    // A multipart body with a 10 MB file: building it, and sending it.
    {
        const std::string file(10 << 20, 'f');
        begun = Clock::now();
        Value options = Value::dictionary(
            {{sym("payload"), Value::dictionary({{sym("note"), Value("ten megabytes")}})},
             {sym("files"), Value::dictionary({{sym("file"), Value::dictionary({{sym("data"), Value(file)},
                                                                               {sym("filename"), Value("big.bin")}})}})}});
        double built = 0;
        auto query = qw::web::client::Http::request("post", base + "/upload", options, Value::block([&](qw::runtime::Args) {
            loop.quit();
            return Value();
        }));
        built = ms(Clock::now() - begun);
        loop.run();
        std::printf("multipart body with a 10 MB file: built in %.1f ms, sent and answered in %.1f ms (%zu bytes "
                    "arrived, status %lld)\n",
                    built, ms(Clock::now() - begun), uploaded,
                    static_cast<long long>(query->response()->status_code().value_or(0)));
    }

    // Resident memory after 1,000 and 10,000 requests in all.
    const long before = resident_kib();
    gets(loop, base, 1000 - 64 - 50 - 1 - 64, 32);
    const long after_thousand = resident_kib();
    gets(loop, base, 9000, 32);
    const long after_ten_thousand = resident_kib();
    std::printf("resident memory: %ld KiB before, %ld KiB after 1,000 requests, %ld KiB after 10,000\n", before,
                after_thousand, after_ten_thousand);

    qw::web::client::Transport::quit();
    server.stop();
    thread.join();
    qw::platform::RunLoop::install_main(nullptr);
    return 0;
}
