/*
 * Drives a real Server over loopback with hand-written HTTP requests and checks what the Request
 * wrapper reports about them. SetUp registers one echo handler under two paths and three methods,
 * then starts the server. echo() sends a raw request that always carries an X-Probe header and
 * parses the JSON the handler returned. The last test reads the wrapper's header patterns without
 * any server.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include "common/LocalHttp.h"
#include "lib/support/core_ext/Regex.h"
#include "lib/web/Request.h"
#include "lib/web/Server.h"

using namespace qw::web;
using nlohmann::ordered_json;

namespace {

// A server whose one route answers what the request wrapper reads.
class RequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = local_http::free_port();
        server.set_port(port);
        // The same handler serves the percent-encoded and the plain path, so a test can see how
        // the path was decoded.
        for (const std::string path : { "/echo path", "/echo" }) {
            auto echo = [](const Request& request) {
                ordered_json out;
                out["method"] = request.method();
                // One boolean per method predicate, in the order get, post, put, patch, delete;
                // the tests compare the whole array.
                out["predicates"] = { request.get(), request.post(), request.put(), request.patch(), request.del() };
                out["path"] = request.path();
                out["query"] = request.query();
                out["same_params"] = request.params() == request.query();
                out["body"] = request.body();
                out["content_type"] = request.content_type().value_or("none");
                // length() is empty without a Content-Length header, so the key then holds "none"
                // instead of a number.
                out["length"] = request.length() ? ordered_json(*request.length()) : ordered_json("none");
                out["url"] = request.url();
                out["header"] = request.headers()["X-Probe"];
                return out;
            };
            server.routes().get(path, echo);
            server.routes().post(path, echo);
            server.routes().del(path, echo);
        }
        // A failed start is a fatal failure in SetUp, so the test body does not run against a dead
        // server.
        ASSERT_TRUE(server.start_server());
    }

    ordered_json echo(const std::string& method, const std::string& target, const std::string& extra = "")
    {
        // extra goes before the closing blank line, so it can add headers, or end the head itself
        // and append a body, as MethodsAndBodies does.
        const std::string reply = local_http::raw_exchange(port,
            method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nX-Probe: p\r\nConnection: close\r\n" + extra + "\r\n");
        return ordered_json::parse(local_http::body_of(reply));
    }

    Server server;
    int port = 0;
};

} // namespace

TEST_F(RequestTest, GetWithoutQueryOrBody)
{
    const ordered_json out = echo("GET", "/echo");
    EXPECT_EQ(out["method"], "GET");
    EXPECT_EQ(out["predicates"], ordered_json({ true, false, false, false, false }));
    EXPECT_EQ(out["query"], ordered_json::object());
    EXPECT_EQ(out["same_params"], true);
    // The handler stores body() as JSON, and with nothing sent the value read back is false.
    EXPECT_EQ(out["body"], false);
    EXPECT_EQ(out["content_type"], "none");
    EXPECT_EQ(out["length"], "none");
    EXPECT_EQ(out["url"], "http://localhost/echo");
    EXPECT_EQ(out["header"], "p");
}

TEST_F(RequestTest, QueryAndDecodedPath)
{
    // b appears twice and its last value wins while keeping its first position; %C3%A9 decodes to
    // é, and a key without = maps to an empty text.
    const ordered_json out = echo("GET", "/echo%20path?b=x+y&a=%C3%A9&b=2&flag");
    EXPECT_EQ(out["path"], "/echo path");
    EXPECT_EQ(out["query"].dump(), R"({"b":"2","a":"é","flag":""})");
}

TEST_F(RequestTest, MethodsAndBodies)
{
    // The extra text ends the head with its own blank line and appends a three-byte form body.
    const ordered_json posted = echo("POST", "/echo", "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\na=1");
    EXPECT_EQ(posted["method"], "POST");
    EXPECT_EQ(posted["predicates"], ordered_json({ false, true, false, false, false }));
    EXPECT_EQ(posted["body"], true);
    EXPECT_EQ(posted["content_type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(posted["length"], 3);
    // A form body does not enter the query, which stays empty.
    EXPECT_EQ(posted["query"], ordered_json::object());

    EXPECT_EQ(echo("DELETE", "/echo")["predicates"], ordered_json({ false, false, false, false, true }));
    // A HEAD request is answered as a GET, without the body.
    const std::string head = local_http::raw_request(port, "HEAD", "/echo");
    EXPECT_EQ(local_http::status_of(head), 200);
    EXPECT_EQ(local_http::body_of(head), "");
}

TEST(RequestPatternsTest, HeaderParametersAndValues)
{
    const auto& param = Request::header_param();
    // A parameter with a leading and a trailing space still matches.
    EXPECT_TRUE(param.match(" charset=utf-8 ").has_value());
    const auto quoted = param.match(R"(name="a \"b\" c")");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->text(), R"(name="a \"b\" c")");

    const auto& value = Request::header_value_with_params();
    const auto full = value.match("text/html; charset=utf8; q=0.9");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->text(), "text/html; charset=utf8; q=0.9");
    // A value holds word characters and dots only, unless it is quoted.
    EXPECT_EQ(value.match("text/html; charset=utf-8")->text(), "text/html; charset=utf");
    // A media type with no parameters matches whole, the + included.
    EXPECT_EQ(value.match("application/vnd.api+json")->text(), "application/vnd.api+json");
}
