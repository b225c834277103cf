// The server as a hostile local process or web page would try it: large and endless
// requests, foreign host names, stalled and pipelining clients, unknown methods.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "common/LocalHttp.h"
#include "lib/web/Request.h"
#include "lib/web/Server.h"

using namespace qw::web;
using namespace std::chrono;

namespace {

class ServerLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = local_http::free_port();
        server.set_port(port);
        server.routes().get("/", [] { return "here"; });
        server.routes().get("/a", [] { return "a"; });
        server.routes().get("/b", [] { return "b"; });
        server.routes().post("/form", [](const Request& request) { return request.query(); });
        ASSERT_TRUE(server.start_server());
    }

    // The loopback addresses the server listens on: false for 127.0.0.1, true for ::1.
    std::vector<bool> addresses() const
    {
        if (server.listens_on_ipv6())
            return { false, true };
        return { false };
    }

    // Sends the head, then as much of the body as the server takes, and reads the reply.
    std::string exchange(const std::string& head, const std::string& body = "", bool ipv6 = false) const
    {
        const int fd = local_http::connect_loopback(port, ipv6);
        if (fd < 0)
            return {};
        local_http::send_text(fd, head);
        local_http::send_text(fd, body);
        std::string reply = local_http::read_to_end(fd);
        ::close(fd);
        return reply;
    }

    std::string get_with_host(const std::string& host) const
    {
        return exchange("GET / HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
    }

    Server server;
    int port = 0;
};

bool closes(const std::string& reply)
{
    return reply.find("\r\nConnection: close\r\n") != std::string::npos;
}

// The resident memory of this process, in bytes.
long resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

std::string chunked(std::size_t size)
{
    std::string body;
    const std::string chunk(64 * 1024, 'x');
    for (std::size_t sent = 0; sent < size; sent += chunk.size())
        body += "10000\r\n" + chunk + "\r\n";
    return body + "0\r\n\r\n";
}

const std::string ten_megabytes(10 * 1024 * 1024, 'x');

} // namespace

TEST_F(ServerLimitsTest, BodiesOverTheLimitAreRefusedBeforeTheyAreRead)
{
    const std::string length_head = "POST /form HTTP/1.1\r\nHost: localhost\r\nContent-Length: 10485760\r\n\r\n";
    const std::string chunked_head = "POST /form HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (bool ipv6 : addresses()) {
        SCOPED_TRACE(ipv6 ? "::1" : "127.0.0.1");
        for (const auto& [head, body] : { std::pair { length_head, ten_megabytes }, std::pair { chunked_head, chunked(64) } }) {
            const std::string reply = exchange(head, body, ipv6);
            EXPECT_EQ(local_http::status_of(reply), 413) << head;
            EXPECT_TRUE(closes(reply)) << reply;
            EXPECT_EQ(local_http::body_of(reply), "");
        }
    }

    const struct {
        std::string head;
        int status;
    } cases[] = {
        // A body the routes would take is read.
        { "POST /form?a=1 HTTP/1.1\r\nHost: localhost\r\nContent-Length: 65536\r\n\r\n" + std::string(65536, 'x'), 200 },
        { "POST /form HTTP/1.1\r\nHost: localhost\r\nContent-Length: 65537\r\n\r\n", 413 },
        { "GET / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413 },
        { "POST /form HTTP/1.1\r\nHost: localhost\r\nContent-Length: ten\r\n\r\n", 400 },
        { "POST /form HTTP/1.1\r\nHost: localhost\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxy", 400 },
        // Asked first, the client hears the refusal instead of "100 Continue".
        { "POST /form HTTP/1.1\r\nHost: localhost\r\nContent-Length: 10485760\r\nExpect: 100-continue\r\n\r\n", 413 },
        // Without a length a request has no body: it is answered at once.
        { "POST /form HTTP/1.1\r\nHost: localhost\r\n\r\n", 200 },
    };
    for (const auto& c : cases) {
        const auto start = steady_clock::now();
        const std::string reply = exchange(c.head + "GET / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(local_http::status_of(reply), c.status) << c.head.substr(0, 120);
        EXPECT_LT(steady_clock::now() - start, 1s) << c.head.substr(0, 120);
        // A refusal ends the connection; the body of an answered one was read in full.
        EXPECT_EQ(closes(reply.substr(0, reply.find("\r\n\r\n") + 2)), c.status != 200) << reply;
    }

    // A client that asks before sending a body the routes take is told to go on.
    const int asking = local_http::connect_loopback(port);
    local_http::send_text(asking, "POST /form?a=1 HTTP/1.1\r\nHost: localhost\r\nContent-Length: 3\r\n"
                                  "Expect: 100-continue\r\nConnection: close\r\n\r\n");
    char interim[64] = {};
    EXPECT_GT(::recv(asking, interim, sizeof interim - 1, 0), 0);
    EXPECT_EQ(std::string(interim), "HTTP/1.1 100 Continue\r\n\r\n");
    local_http::send_text(asking, "a=1");
    EXPECT_EQ(local_http::body_of(local_http::read_to_end(asking)), R"({"a":"1"})");
    ::close(asking);

    // A header block without end is cut off as well.
    std::string endless = "GET / HTTP/1.1\r\nHost: localhost\r\n";
    while (endless.size() < 1024 * 1024)
        endless += "X-Filler: " + std::string(4000, 'x') + "\r\n";
    EXPECT_EQ(local_http::status_of(exchange(endless)), 400);
    // So is a request line without end, as too long.
    EXPECT_EQ(local_http::status_of(exchange("GET /" + std::string(1024 * 1024, 'x'))), 414);
    EXPECT_EQ(local_http::body_of(local_http::raw_request(port, "GET", "/")), "here");
}

TEST_F(ServerLimitsTest, RefusedBodiesLeaveNoMemoryBehind)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's quarantine holds freed memory";
#endif
    const std::string length_head = "POST /form HTTP/1.1\r\nHost: localhost\r\nContent-Length: 10485760\r\n\r\n";
    const std::string chunked_head = "POST /form HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string chunked_body = chunked(ten_megabytes.size());
    // Once, for what the first requests of any server allocate.
    exchange(length_head, ten_megabytes);
    const long before = resident_bytes();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(local_http::status_of(exchange(length_head, ten_megabytes)), 413);
        EXPECT_EQ(local_http::status_of(exchange(chunked_head, chunked_body)), 413);
    }
    EXPECT_LT(resident_bytes() - before, 4L * 1024 * 1024);
}

TEST_F(ServerLimitsTest, OnlyTheLoopbackHostNamesAreAnswered)
{
    const std::string p = std::to_string(port);
    const struct {
        std::string host;
        int status;
    } cases[] = {
        { "localhost", 200 },
        { "localhost:" + p, 200 },
        { "LocalHost:" + p, 200 },
        { "127.0.0.1", 200 },
        { "127.0.0.1:" + p, 200 },
        { "[::1]", 200 },
        { "[::1]:" + p, 200 },
        { "attacker.example", 403 },
        { "attacker.example:" + p, 403 },
        { "localhost.attacker.example:" + p, 403 },
        { "127.0.0.1.nip.io:" + p, 403 },
        { "localhost:" + std::to_string(port + 1), 403 },
        { "localhost:", 403 },
        { "[::1", 403 },
        { "0.0.0.0:" + p, 403 },
    };
    for (const auto& c : cases) {
        const std::string reply = get_with_host(c.host);
        EXPECT_EQ(local_http::status_of(reply), c.status) << c.host;
        EXPECT_EQ(local_http::body_of(reply), c.status == 200 ? "here" : "") << c.host;
    }
    // Without a Host, as HTTP/1.0 asks, the request is answered; with two it is not.
    EXPECT_EQ(local_http::body_of(exchange("GET / HTTP/1.0\r\n\r\n")), "here");
    EXPECT_EQ(local_http::status_of(
                  exchange("GET / HTTP/1.1\r\nHost: localhost\r\nHost: attacker.example\r\nConnection: close\r\n\r\n")),
        400);
    // A foreign page's body is not read either.
    EXPECT_EQ(local_http::status_of(exchange(
                  "POST /form HTTP/1.1\r\nHost: attacker.example\r\nContent-Length: 10485760\r\n\r\n", ten_megabytes)),
        403);
}

TEST_F(ServerLimitsTest, StalledClientsNeitherHoldTheOthersNorTheStop)
{
    // Eight on each address take every handler thread with a request they never finish.
    std::vector<int> stalled;
    for (bool ipv6 : addresses())
        for (int i = 0; i < 8; ++i) {
            const int fd = local_http::connect_loopback(port, ipv6);
            ASSERT_GE(fd, 0);
            local_http::send_text(fd, "GET / HTTP/1.1\r\nHost: loc");
            stalled.push_back(fd);
        }
    for (bool ipv6 : addresses()) {
        const auto start = steady_clock::now();
        EXPECT_EQ(local_http::body_of(local_http::raw_request(port, "GET", "/", ipv6)), "here");
        EXPECT_LT(steady_clock::now() - start, 10s);
    }

    // Stopping waits neither for stalled clients nor for one that keeps trickling.
    for (bool ipv6 : addresses())
        for (int i = 0; i < 8; ++i) {
            const int fd = local_http::connect_loopback(port, ipv6);
            local_http::send_text(fd, "GET / HTTP/1.1\r\n");
            stalled.push_back(fd);
        }
    std::atomic<bool> done { false };
    std::thread trickler([&] {
        const int fd = local_http::connect_loopback(port);
        local_http::send_text(fd, "GET / HTTP/1.1\r\n");
        while (!done && local_http::send_text(fd, "X"))
            std::this_thread::sleep_for(100ms);
        ::close(fd);
    });
    std::this_thread::sleep_for(300ms);
    const auto start = steady_clock::now();
    server.stop();
    EXPECT_LT(steady_clock::now() - start, 10s);
    done = true;
    trickler.join();
    for (int fd : stalled)
        ::close(fd);
    EXPECT_EQ(local_http::raw_request(port, "GET", "/"), "");
}

TEST_F(ServerLimitsTest, PipelinedRequestsAreAnsweredInOrder)
{
    for (bool ipv6 : addresses()) {
        const std::string reply = exchange("GET /a HTTP/1.1\r\nHost: localhost\r\n\r\n"
                                           "GET /b HTTP/1.1\r\nHost: localhost\r\n\r\n"
                                           "GET / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n",
            "", ipv6);
        const auto first = reply.find("HTTP/1.1 200 OK");
        const auto second = reply.find("HTTP/1.1 200 OK", first + 1);
        const auto third = reply.find("HTTP/1.1 200 OK", second + 1);
        ASSERT_NE(third, std::string::npos) << reply;
        EXPECT_EQ(local_http::body_of(reply.substr(first, second - first)), "a");
        EXPECT_EQ(local_http::body_of(reply.substr(second, third - second)), "b");
        EXPECT_EQ(local_http::body_of(reply.substr(third)), "here");
    }
}

TEST_F(ServerLimitsTest, UnknownMethodsAre405AndMalformedRequestsEndTheConnection)
{
    const struct {
        std::string request;
        int status;
    } cases[] = {
        { "FOO / HTTP/1.1\r\nHost: localhost\r\n\r\n", 405 },
        { "PROPFIND / HTTP/1.0\r\n\r\n", 405 },
        { "OPTIONS / HTTP/1.1\r\nHost: localhost\r\n\r\n", 405 },
        { "G(T / HTTP/1.1\r\nHost: localhost\r\n\r\n", 400 },
        { "GET / HTTP/9.9\r\nHost: localhost\r\n\r\n", 400 },
        { "GET /\r\n\r\n", 400 },
        { "GET / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n\r\nGET /", 200 },
    };
    for (const auto& c : cases) {
        // What follows the request must not be read as another one.
        const std::string reply = exchange(c.request + "GET /a HTTP/1.1\r\nHost: localhost\r\n\r\n");
        EXPECT_EQ(local_http::status_of(reply), c.status) << c.request;
        EXPECT_TRUE(closes(reply)) << reply;
        EXPECT_EQ(reply.find("HTTP/1.1", 1), std::string::npos) << reply;
    }
}
