// The server beside clients that hold connections: idle between requests, sending their
// request a byte at a time, or many at once, as a slow process or a greedy web page would.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include "common/LocalHttp.h"
#include "lib/web/Server.h"

using namespace qw::web;
using namespace std::chrono;

namespace {

class ServerConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both ends of every connection live in this process.
        rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
        ::setrlimit(RLIMIT_NOFILE, &limit);

        threads_before = thread_count();
        port = local_http::free_port();
        server.set_port(port);
        server.routes().get("/", [] { return "here"; });
        ASSERT_TRUE(server.start_server());
    }

    void TearDown() override
    {
        for (int fd : held)
            ::close(fd);
    }

    std::vector<bool> addresses() const
    {
        if (server.listens_on_ipv6())
            return { false, true };
        return { false };
    }

    int hold(bool ipv6)
    {
        const int fd = local_http::connect_loopback(port, ipv6);
        if (fd >= 0)
            held.push_back(fd);
        return fd;
    }

    static long thread_count()
    {
        long count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
            ++count;
        return count;
    }

    // How often the server's own threads went to sleep and were woken, from the kernel's count.
    static long server_wakeups()
    {
        long count = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            if (!std::getline(comm, name) || name.rfind("qw-web-", 0) != 0)
                continue;
            std::ifstream status(task.path() / "status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                    count += std::stol(line.substr(line.find(':') + 1));
        }
        return count;
    }

    std::string poll(bool ipv6) const { return local_http::raw_request(port, "GET", "/", ipv6); }

    Server server;
    int port = 0;
    long threads_before = 0;
    std::vector<int> held;
};

const std::string keep_alive_request = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";

// Whether the server ended the connection (waiting up to `timeout`).
bool ended(int fd, milliseconds timeout)
{
    pollfd entry { fd, POLLIN, 0 };
    if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

} // namespace

TEST_F(ServerConnectionsTest, DrippingAndIdleClientsHoldNoHandler)
{
    // On each address: sixteen clients sending a request head a byte at a time, and a
    // hundred keep-alive clients idle after their first answer.
    std::vector<int> dripping;
    std::vector<int> idle;
    for (bool ipv6 : addresses()) {
        for (int i = 0; i < 16; ++i) {
            dripping.push_back(hold(ipv6));
            ASSERT_TRUE(local_http::send_text(dripping.back(), "GET / HTTP/1.1\r\n"));
        }
        for (int i = 0; i < 100; ++i) {
            idle.push_back(hold(ipv6));
            ASSERT_TRUE(local_http::send_text(idle.back(), keep_alive_request));
            ASSERT_EQ(local_http::body_of(local_http::read_reply(idle.back())), "here");
        }
    }
    // Polls on fresh connections are answered while the slow heads go on.
    for (int round = 0; round < 10; ++round) {
        for (int fd : dripping)
            EXPECT_TRUE(local_http::send_text(fd, "X"));
        for (bool ipv6 : addresses())
            EXPECT_EQ(local_http::body_of(poll(ipv6)), "here") << (ipv6 ? "::1" : "127.0.0.1") << " round " << round;
        std::this_thread::sleep_for(20ms);
    }
    // The idle ones were not dropped for it, and are answered again.
    for (int fd : idle) {
        ASSERT_TRUE(local_http::send_text(fd, keep_alive_request));
        EXPECT_EQ(local_http::body_of(local_http::read_reply(fd)), "here");
    }
    // A loop thread and a few handlers serve them all.
    EXPECT_LE(thread_count() - threads_before, 5);
}

TEST_F(ServerConnectionsTest, AHeadMustArriveWhole)
{
    // A head sent a byte every 50 ms arrives within the deadline and is answered; one that
    // never ends is cut off, however steadily it trickles.
    const std::string slow_request = "GET / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    const int slow = hold(false);
    const int endless = hold(false);
    local_http::send_text(endless, "GET / HTTP/1.1\r\n");
    bool cut_off = false;
    for (std::size_t i = 0; i < 200 && !cut_off; ++i) {
        if (i < slow_request.size()) {
            EXPECT_TRUE(local_http::send_text(slow, slow_request.substr(i, 1)));
        }
        cut_off = !local_http::send_text(endless, "X") || ended(endless, 50ms);
    }
    EXPECT_TRUE(cut_off);
    EXPECT_EQ(local_http::body_of(local_http::read_to_end(slow)), "here");
    // A connection that never sends a byte ends as well.
    EXPECT_TRUE(ended(hold(true), 10s));
}

TEST_F(ServerConnectionsTest, ManyConnectionsCannotShutOutAPoll)
{
    // More connections than the server keeps open, all silent: the oldest make room.
    for (int i = 0; i < 700; ++i)
        ASSERT_GE(hold(i % 2 == 1 && server.listens_on_ipv6()), 0) << i;
    for (bool ipv6 : addresses())
        EXPECT_EQ(local_http::body_of(poll(ipv6)), "here");
    EXPECT_LE(thread_count() - threads_before, 5);
}

TEST_F(ServerConnectionsTest, NothingToWaitForLetsItsThreadsSleep)
{
    // Right after the start, and again once a served connection has ended and every
    // deadline it set has passed, the server's threads sleep until a client comes.
    auto quiet_for_a_second = [] {
        const long before = server_wakeups();
        std::this_thread::sleep_for(1200ms);
        return server_wakeups() - before;
    };
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(quiet_for_a_second(), 0) << "woken with no client at all";
    const int client = hold(false);
    ASSERT_TRUE(local_http::send_text(client, keep_alive_request));
    EXPECT_EQ(local_http::body_of(local_http::read_reply(client)), "here");
    ::close(client);
    held.clear();
    // The latest deadline the connection set is its keep-alive timeout of 2 s.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(quiet_for_a_second(), 0) << "woken after the last connection ended";
    EXPECT_EQ(local_http::body_of(poll(false)), "here");
}
