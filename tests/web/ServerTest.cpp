/*
 * Tests the route table and the server's ordinary answers: how the port is declared, how routes
 * replace one another per method, what status, body and content type each kind of handler result
 * gets, and that only loopback addresses listen. The fixture gives each test a free port and a log
 * capture. Routes are declared before start_server, then the server is asked over raw requests or
 * httplib clients. Later tests cover ports already taken, restarts, and an environment that opens
 * no port.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <httplib.h>
#include <ifaddrs.h>
#include <netdb.h>

#include "common/LocalHttp.h"
#include "common/LogCapture.h"
#include "lib/web/Request.h"
#include "lib/web/Server.h"
#include "platform/foundation/Notification.h"

using namespace qw::web;
using nlohmann::ordered_json;

namespace {

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = local_http::free_port();
        server.set_port(port);
    }

    httplib::Result get(const std::string& target)
    {
        httplib::Client client("127.0.0.1", port);
        return client.Get(target.c_str());
    }

    // Members are destroyed in reverse order, so server goes before log and anything it logs up to
    // its destruction is still captured.
    qw::platform::LogCapture log;
    Server server;
    int port = 0;
};

// Addresses of this machine other than the loopback ones.
std::vector<std::string> outside_addresses()
{
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return found;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        char text[NI_MAXHOST];
        if (getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0
            && std::string(text).rfind("127.", 0) != 0)
            found.emplace_back(text);
    }
    freeifaddrs(list);
    return found;
}

} // namespace

TEST(RouteTableTest, PortIsDeclaredOnceAndDefaultsTo8080)
{
    RouteTable table;
    EXPECT_EQ(table.port(), 8080);
    EXPECT_EQ(table.port(41213), 41213);
    EXPECT_EQ(table.port(std::nullopt), 41213);

    Server server;
    EXPECT_EQ(server.port(), 8080);
    // The server's port follows its route table: setting it through routes() or set_port is what
    // port() then reports.
    server.routes().port(41213);
    EXPECT_EQ(server.port(), 41213);
    server.set_port(9000);
    EXPECT_EQ(server.port(), 9000);
}

TEST(RouteTableTest, DeclarationsReplaceAndKeepMethodsApart)
{
    RouteTable table;
    // The second get on /a replaces the first, taking its options with it, so one GET route
    // remains with layout main; POST stays apart and PUT has none.
    table.get("/a", [] { return "first"; });
    table.get("/a", [] { return "second"; }, { .layout = "main", .response_type = ResponseType::html });
    table.post("/a", [] { return "posted"; });

    ASSERT_EQ(table.routes(HttpMethod::get).size(), 1u);
    const Route* route = table.find(HttpMethod::get, "/a");
    ASSERT_TRUE(route);
    EXPECT_EQ(route->layout, "main");
    EXPECT_EQ(route->response_type, ResponseType::html);
    EXPECT_EQ(table.find(HttpMethod::put, "/a"), nullptr);
    EXPECT_NE(table.find(HttpMethod::post, "/a"), nullptr);
    EXPECT_EQ(RouteTable::content(), "%CONTENT-main%");
    EXPECT_EQ(RouteTable::content("side"), "%CONTENT-side%");
}

TEST_F(ServerTest, AnswersFromTheRouteTable)
{
    auto& routes = server.routes();
    routes.get("/a", [] { return "first"; });
    routes.get("/a", [] { return "<b>second</b>"; });
    routes.post("/a", [] { return "posted"; });
    routes.get("/tasks", [](const Request& request) { return request.query(); });
    routes.get("/nothing", [] { return HandlerResult(); });
    routes.get("/text-as-json", [] { return "x"; }, { .response_type = ResponseType::json });
    routes.get("/json-as-html", [] { return ordered_json::object(); }, { .response_type = ResponseType::html });
    routes.get("/throws", []() -> HandlerResult { throw std::runtime_error("broken"); });
    routes.get("/no-handler", nullptr);
    routes.layout([] { return "<main>" + RouteTable::content() + "|" + RouteTable::content() + "|"
                        + RouteTable::content("side") + "</main>"; });
    routes.get("/framed", [] { return "hi"; }, { .layout = "main" });
    routes.get("/unknown-layout", [] { return "hi"; }, { .layout = "nope" });
    ASSERT_TRUE(server.start_server());

    const std::string page(Server::not_found_page);
    const std::string html = "text/html; charset=utf-8";
    struct Case {
        std::string method, target;
        int status;
        std::string body, type;
    };
    // Matching is exact and case-sensitive, with no trailing-slash folding; the query is ignored
    // and %61 decodes to a, so /%61 reaches /a. A result whose kind does not fit the response type
    // gets a 500 with an empty body, as do empty results and throwing handlers. In the main layout
    // both unnamed placeholders become hi, while %CONTENT-side% stays as written; an unknown
    // layout returns the bare body.
    const std::vector<Case> cases {
        { "GET", "/a", 200, "<b>second</b>", html },
        { "POST", "/a", 200, "posted", html },
        { "PUT", "/a", 404, page, html },
        { "PATCH", "/a", 404, page, html },
        { "DELETE", "/a", 404, page, html },
        { "GET", "/a/", 404, page, html },
        { "GET", "/A", 404, page, html },
        { "GET", "/a?x=1", 200, "<b>second</b>", html },
        { "GET", "/%61", 200, "<b>second</b>", html },
        { "GET", "/", 404, page, html },
        { "GET", "/no-handler", 404, page, html },
        { "GET", "/tasks", 200, "{}", "application/json" },
        { "GET", "/tasks?a=1&b=x", 200, R"({"a":"1","b":"x"})", "application/json" },
        { "GET", "/nothing", 500, "", "" },
        { "GET", "/text-as-json", 500, "", "" },
        { "GET", "/json-as-html", 500, "", "" },
        { "GET", "/throws", 500, "", "" },
        { "GET", "/a", 200, "<b>second</b>", html },
        { "GET", "/framed", 200, "<main>hi|hi|%CONTENT-side%</main>", html },
        { "GET", "/unknown-layout", 200, "hi", html },
        { "HEAD", "/a", 200, "", html },
        { "OPTIONS", "/a", 405, "", "" },
        { "TRACE", "/a", 405, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        const std::string reply = local_http::raw_request(port, c.method, c.target);
        EXPECT_EQ(local_http::status_of(reply), c.status);
        EXPECT_EQ(local_http::body_of(reply), c.body);
        if (!c.type.empty()) {
            EXPECT_NE(reply.find("Content-Type: " + c.type + "\r\n"), std::string::npos) << reply;
        }
        // Only 200 replies carry Cache-Control: no-cache; 404, 405 and 500 replies do not.
        EXPECT_EQ(reply.find("Cache-Control: no-cache") != std::string::npos, c.status == 200);
    }
    EXPECT_TRUE(log.contains("GET /throws raised: broken"));
}

TEST_F(ServerTest, ListensOnLoopbackOnly)
{
    server.routes().get("/", [] { return "here"; });
    ASSERT_TRUE(server.start_server());
    EXPECT_EQ(local_http::body_of(local_http::raw_request(port, "GET", "/")), "here");
    if (server.listens_on_ipv6()) {
        EXPECT_EQ(local_http::body_of(local_http::raw_request(port, "GET", "/", true)), "here");
    }
    // Each non-loopback address of the machine must refuse the connection within the one-second
    // timeout, since the server is reachable only through loopback.
    for (const std::string& address : outside_addresses()) {
        httplib::Client client(address, port);
        client.set_connection_timeout(1);
        EXPECT_FALSE(client.Get("/")) << address;
    }
}

TEST_F(ServerTest, ServesConcurrentRequestsAndLongPaths)
{
    std::atomic<int> calls { 0 };
    server.routes().get("/count", [&] {
        ++calls;
        return "ok";
    });
    ASSERT_TRUE(server.start_server());
    std::vector<std::thread> clients;
    // Eight clients with ten requests each make 80 calls, which the atomic counter must count
    // exactly.
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([this] {
            httplib::Client client("127.0.0.1", port);
            for (int j = 0; j < 10; ++j) {
                auto reply = client.Get("/count");
                EXPECT_TRUE(reply && reply->status == 200);
            }
        });
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(calls, 80);

    // A path of 8001 characters is still routed and simply not found, not refused as too long.
    const auto reply = get("/" + std::string(8000, 'x'));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
}

TEST_F(ServerTest, StartingFailsOnATakenPortAndWhileRunning)
{
    // Another process's listener on the same port.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(other, 1), 0);
    EXPECT_FALSE(server.start_server());
    EXPECT_FALSE(server.is_running());
    // The launch callback answers true all the same.
    EXPECT_TRUE(server.applicationDidFinishLaunching(qw::platform::Notification {}));
    ::close(other);

    EXPECT_TRUE(server.start_server());
    // A second start on a running server answers false; after stop nothing answers and raw_request
    // gives an empty string.
    EXPECT_FALSE(server.start_server());
    server.stop();
    EXPECT_EQ(local_http::raw_request(port, "GET", "/"), "");
}

TEST_F(ServerTest, ASecondServerOrAReusePortSocketCannotShareTheListeningPort)
{
    ASSERT_TRUE(server.start_server());
    Server second;
    second.set_port(port);
    EXPECT_FALSE(second.start_server());
    EXPECT_FALSE(second.is_running());

    // A socket that asks for port sharing the way the HTTP library does by default.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(other, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    EXPECT_NE(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(other);

    // The first still answers every request.
    for (int i = 0; i < 4; ++i) {
        // No routes were declared, so / answers 404; a reply of any kind shows the first server
        // still owns the port.
        auto reply = get("/");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 404);
    }
}

TEST_F(ServerTest, ARestartBindsThePortAgainAtOnce)
{
    ASSERT_TRUE(server.start_server());
    ASSERT_TRUE(get("/"));
    server.stop();
    // The get above leaves a closed connection behind, yet a new server must bind the same port at
    // once.
    Server again;
    again.set_port(port);
    EXPECT_TRUE(again.start_server()) << "connections in TIME_WAIT do not hold the port";
}

TEST_F(ServerTest, TestEnvironmentOpensNoPort)
{
    // A server made for the test environment reports a successful start but neither runs nor
    // answers; the default environment is production.
    Server quiet("test");
    quiet.set_port(port);
    EXPECT_EQ(server.environment(), "production");
    EXPECT_TRUE(quiet.start_server());
    EXPECT_FALSE(quiet.is_running());
    EXPECT_EQ(local_http::raw_request(port, "GET", "/"), "");
}
