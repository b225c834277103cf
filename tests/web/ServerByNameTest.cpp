/*
 * Exercises the web library's classes through the runtime's by-name sends, as script code would
 * use them. Subclasses of Hatch::Server declare routes, layouts and a port on their class, and
 * their instances share those tables. Hatch::Request reads a wrapped httplib request at each call.
 * A server instance started by name answers real loopback requests from its class table. The
 * helpers call registerLibrary before every lookup, define named subclasses, wrap fixed texts in
 * blocks and build raw requests without a socket.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <httplib.h>
#include <sys/socket.h>

#include "common/LocalHttp.h"
#include "common/LogCapture.h"
#include "lib/support/core_ext/RegexpObject.h"
#include "lib/web/Registration.h"
#include "lib/web/ServerClasses.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

using qw::runtime::Args;
using qw::runtime::Class;
using qw::runtime::Runtime;
using qw::runtime::Symbol;
using qw::runtime::Value;

namespace {

Runtime& runtime()
{
    // Registration comes before every use of the runtime, so any test, in whatever order, finds
    // the Hatch classes.
    qw::web::registerLibrary();
    return Runtime::instance();
}

// A subclass of Hatch::Server, as a class body would declare it.
Class& server_class(const char* name)
{
    // Each call site in these tests passes a distinct class name, so no two tests share route
    // tables.
    return runtime().defineClass(name, &runtime().classNamed("Hatch::Server"));
}

Value text_block(std::string text)
{
    // The text is captured by value, and the block is declared with zero arguments.
    return Value::block([text](Args) { return Value(text); }, 0);
}

Value raw_request(const std::string& method, const std::string& target, const httplib::Headers& headers = {})
{
    httplib::Request raw;
    raw.method = method;
    raw.target = target;
    // path is set the way a server would set it: the target before any '?', percent-decoded, with
    // '+' left as it is.
    raw.path = httplib::detail::decode_url(target.substr(0, target.find('?')), false);
    raw.headers = headers;
    // Wraps the request in the object Hatch::Request reads, so the readers can be tried without a
    // connection.
    return Value(std::make_shared<qw::web::RawRequestObject>(qw::web::RawRequestObject::classObject(), raw));
}

} // namespace

TEST(HatchByName, EachServerClassDeclaresItsOwnPortRoutesAndLayouts)
{
    auto& rt = runtime();
    EXPECT_EQ(*rt.constant("Hatch::VERSION"), Value("0.1.0"));
    EXPECT_TRUE(rt.classNamed("Hatch::Response").newInstance().isObject());

    Class& app = server_class("HatchDeclaringApp");
    Class& other = server_class("HatchOtherApp");
    Value cls = app.self();
    // The table comes with its five methods, in order, and each declaration writes a
    // whole record, replacing the earlier one of its method and path.
    Value routes = cls.send("routes");
    EXPECT_EQ(routes.asDictionary().keys(),
        (std::vector<Value> { Value::symbol("get"), Value::symbol("post"), Value::symbol("put"), Value::symbol("patch"),
            Value::symbol("delete") }));
    Value first = text_block("first");
    Value second = text_block("second");
    cls.send("get", { "/a" }, first);
    // Declaring GET /a again replaces the record and returns the new one it stored.
    Value record = cls.send("get", { "/a", Value::dictionary({ { Value::symbol("layout"), Value::symbol("main") } }) }, second);
    cls.send("post", { "/a" }, first);
    // A route may be declared without a block; its record then holds a nil handler.
    cls.send("delete", { "/gone" });
    EXPECT_EQ(record,
        Value::dictionary({ { Value::symbol("handler"), second }, { Value::symbol("layout"), Value::symbol("main") },
            { Value::symbol("response_type"), Value() } }));
    Value gets = routes.asDictionary().get(Value::symbol("get"));
    EXPECT_EQ(gets.asDictionary().size(), 1u);
    // identical checks for the very object: the table holds the record that was returned, not a
    // copy.
    EXPECT_TRUE(gets.asDictionary().get("/a").identical(record));
    EXPECT_EQ(routes.asDictionary().get(Value::symbol("delete")).asDictionary().get("/gone").asDictionary().get(Value::symbol("handler")), Value());
    // Options that are not a dictionary raise TypeError.
    EXPECT_THROW(cls.send("put", { "/a", "not options" }), qw::runtime::TypeError);

    // Nothing of it is seen by the base class or a sibling.
    EXPECT_TRUE(rt.classNamed("Hatch::Server").self().send("routes").asDictionary().get(Value::symbol("get")).asDictionary().empty());
    EXPECT_TRUE(other.self().send("routes").asDictionary().get(Value::symbol("get")).asDictionary().empty());

    struct PortCase {
        Value declared;
        Value expected;
    };
    // The cases run in order and share the class: nil or false only reads the port, 8080 until
    // 9000 is declared and 9000 after.
    for (const PortCase& c : std::vector<PortCase> { { Value(), 8080 }, { false, 8080 }, { 9000, 9000 }, { Value(), 9000 }, { false, 9000 } }) {
        // A nil declaration sends no argument at all; false is sent as one and still only reads.
        Args args(&c.declared, c.declared.isNil() ? 0 : 1);
        EXPECT_EQ(cls.send("port", args), c.expected) << c.declared.inspect();
    }
    EXPECT_EQ(other.self().send("port"), Value(8080));

    // An instance answers its class's tables and port until it is given a port of its own.
    Value server = app.newInstance();
    // The instance answers its class's own table object.
    EXPECT_TRUE(server.send("routes").identical(routes));
    EXPECT_TRUE(server.send("layouts").identical(cls.send("layouts")));
    EXPECT_EQ(server.send("port"), Value(9000));
    EXPECT_EQ(server.send("port=", { 9100 }), Value(9100));
    EXPECT_EQ(server.send("port"), Value(9100));
    // Setting nil drops the instance's own port, so the class's 9000 shows again.
    server.send("port=", { Value() });
    EXPECT_EQ(server.send("port"), Value(9000));
    // The embedded server is made once and kept, so both calls return the same object.
    EXPECT_TRUE(server.send("server").identical(server.send("server")));
    EXPECT_EQ(server.send("server").classOf().name(), "Hatch::EmbeddedServer");

    // Layouts: the main placeholder is the one replaced, whatever the layout's name; a
    // symbol and a text are different names; no layout leaves the content as it was.
    EXPECT_EQ(cls.send("content"), Value("%CONTENT-main%"));
    EXPECT_EQ(cls.send("content", { Value::symbol("side") }), Value("%CONTENT-side%"));
    Value frame = Value::block([](Args) { return Value("<main>%CONTENT-main%|%CONTENT-main%|%CONTENT-side%</main>"); }, 0);
    // layout without a name stores the block under :main and returns it.
    EXPECT_TRUE(cls.send("layout", {}, frame).identical(frame));
    cls.send("layout", { Value::symbol("side") }, Value::block([](Args) { return Value("[%CONTENT-main%]"); }, 0));
    cls.send("layout", { Value::symbol("count") }, Value::block([](Args) { return Value(42); }, 0));
    EXPECT_TRUE(cls.send("layouts").asDictionary().get(Value::symbol("main")).identical(frame));
    Value list = Value::list({ 1 });
    struct LayoutCase {
        Value content;
        Value name;
        Value expected;
    };
    // Traced: main's frame has %CONTENT-main% twice and both become hi, while %CONTENT-side%
    // stays. The count layout's 42 comes back as the text "42". The text "main" is not the symbol
    // :main, so no layout applies. An unknown name, nil or false leaves the content as given, a
    // list included.
    const std::vector<LayoutCase> layouts {
        { "hi", Value::symbol("main"), "<main>hi|hi|%CONTENT-side%</main>" },
        { "hi", Value::symbol("side"), "[hi]" },
        { "hi", Value::symbol("count"), "42" },
        { "hi", "main", "hi" },
        { "hi", Value::symbol("nope"), "hi" },
        { "hi", Value(), "hi" },
        { "hi", false, "hi" },
        { list, Value::symbol("nope"), list },
    };
    for (const LayoutCase& c : layouts)
        EXPECT_EQ(server.send("apply_layout", { c.content, c.name }), c.expected) << c.name.inspect();
    // The unchanged content is returned as the very same object.
    EXPECT_TRUE(server.send("apply_layout", { list, false }).identical(list));
}

TEST(HatchByName, TheRequestReadsItsRawRequestAtEachCall)
{
    Class& request_class = runtime().classNamed("Hatch::Request");
    struct Case {
        std::string method, target;
        httplib::Headers headers;
        Value path, query, body, content_length;
        const char* yes;  // the one predicate that is true, or none
        Value method_text;
    };
    const Value none;
    // HEAD reads as GET in both its method text and get?, and its target decodes to /tasks with
    // x%20y as "x y". A Content-Length of 0 reads as 0, while no header reads as nil. Lower-case
    // delete keeps its text but sets no predicate.
    const std::vector<Case> cases {
        { "GET", "/tasks", {}, "/tasks", Value::dictionary(), false, none, "get?", "GET" },
        { "HEAD", "/t%61sks?a=1&b=x%20y", {}, "/tasks", Value::dictionary({ { "a", "1" }, { "b", "x y" } }), false, none, "get?",
            "GET" },
        { "POST", "/form", { { "Content-Type", "application/x-www-form-urlencoded" }, { "Content-Length", "3" } }, "/form",
            Value::dictionary(), true, 3, "post?", "POST" },
        { "PUT", "/", { { "Content-Length", "0" } }, "/", Value::dictionary(), false, 0, "put?", "PUT" },
        { "PATCH", "/p", {}, "/p", Value::dictionary(), false, none, "patch?", "PATCH" },
        { "DELETE", "/d", {}, "/d", Value::dictionary(), false, none, "delete?", "DELETE" },
        { "delete", "/d", {}, "/d", Value::dictionary(), false, none, nullptr, "delete" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        // newInstance takes the raw request as its one argument.
        Value request = request_class.newInstance({ raw_request(c.method, c.target, c.headers) });
        EXPECT_EQ(request.send("path"), c.path);
        EXPECT_EQ(request.send("query"), c.query);
        EXPECT_EQ(request.send("params"), c.query);
        EXPECT_EQ(request.send("body?"), c.body);
        EXPECT_EQ(request.send("content_length"), c.content_length);
        EXPECT_EQ(request.send("length"), c.content_length);
        EXPECT_EQ(request.send("method"), c.method_text);
        for (const char* predicate : { "get?", "post?", "put?", "patch?", "delete?" })
            EXPECT_EQ(request.send(Symbol(predicate)), Value(c.yes && std::string(c.yes) == predicate)) << predicate;
    }

    Value request = request_class.newInstance({ raw_request("POST", "/a?x=1", { { "Host", "localhost:9000" }, { "Content-Type", "text/plain" } }) });
    EXPECT_EQ(request.send("content_type"), Value("text/plain"));
    EXPECT_EQ(request.send("headers"), Value::dictionary({ { "Content-Type", "text/plain" }, { "Host", "localhost:9000" } }));
    // url joins the http scheme, the Host header, the path and the query.
    EXPECT_EQ(request.send("url").send("absoluteString"), Value("http://localhost:9000/a?x=1"));
    // Another raw request put in place is what the readers read from then on.
    Value raw = raw_request("GET", "/b");
    // raw= answers the request it was given.
    EXPECT_TRUE(request.send("raw=", { raw }).identical(raw));
    EXPECT_TRUE(request.send("raw").identical(raw));
    EXPECT_EQ(request.send("path"), Value("/b"));
    EXPECT_EQ(request.send("content_type"), Value());
    EXPECT_EQ(request.send("get?"), Value(true));
    // Storing something that is no request succeeds; the TypeError comes at the next read.
    request.send("raw=", { "not a request" });
    EXPECT_THROW(request.send("path"), qw::runtime::TypeError);

    // The same header patterns are class constants here, turned back into regex objects; each
    // sample, quoted parts and escaped quotes included, must match whole.
    const auto header_param = qw::support::regexpFrom(*request_class.constant("HEADER_PARAM"));
    const auto media_type = qw::support::regexpFrom(*request_class.constant("HEADER_VALUE_WITH_PARAMS"));
    const std::string param = R"( q="a \"b\"" )";
    const std::string media = R"(application/vnd.api+json; charset="utf-8"; q=0.5)";
    EXPECT_EQ(header_param->match(param)->text(), param);
    EXPECT_EQ(media_type->match(media)->text(), media);
}

TEST(HatchByName, AServerStartedByNameAnswersFromItsClassTable)
{
    // Catches the log, so the handler's failure can be checked after the requests.
    qw::platform::LogCapture log;
    Class& app = server_class("HatchServingApp");
    Value cls = app.self();
    const int port = local_http::free_port();
    // The port is declared on the class before any instance exists; the instance started below
    // listens there.
    cls.send("port", { port });
    // A shared slot where the block keeps the request it saw, so it can be read after the reply.
    auto kept = std::make_shared<Value>();
    Value read_request = Value::block(
        [kept](Args args) {
            *kept = args[0];
            const Value& request = args[0];
            return Value(request.send("method").asText() + " " + request.send("path").asText() + " get?="
                + request.send("get?").inspect() + " body?=" + request.send("body?").inspect() + " length="
                + request.send("content_length").inspect() + " " + request.send("params").inspect());
        },
        1);
    auto options = [](const char* key, Value value) { return Value::dictionary({ { Value::symbol(key), value } }); };
    cls.send("get", { "/a" }, text_block("first"));
    cls.send("get", { "/a" }, text_block("<b>second</b>"));
    cls.send("post", { "/a" }, text_block("posted"));
    // A dictionary result is sent as JSON.
    cls.send("get", { "/tasks" }, Value::block([](Args args) { return args[0].send("query"); }, 1));
    cls.send("get", { "/request" }, read_request);
    cls.send("post", { "/request" }, read_request);
    cls.send("get", { "/nil" }, Value::block([](Args) { return Value(); }, 0));
    // The response type is given as the text "json", not the symbol; the case table expects 500
    // for this route.
    cls.send("get", { "/text-type", options("response_type", "json") }, text_block("x"));
    cls.send("get", { "/list", options("response_type", Value::symbol("json")) },
        Value::block([](Args) { return Value::list({ 1, "a" }); }, 0));
    cls.send("get", { "/list-as-html" }, Value::block([](Args) { return Value::list({ 1 }); }, 0));
    cls.send("get", { "/framed", options("layout", Value::symbol("main")) }, text_block("hi"));
    cls.send("get", { "/unframed", options("layout", Value::symbol("nope")) }, text_block("hi"));
    cls.send("get", { "/raises" }, Value::block([](Args) -> Value { throw std::runtime_error("broken"); }, 0));
    cls.send("get", { "/no-handler" });
    // The main layout is declared after /framed names it and still frames that route.
    cls.send("layout", {}, Value::block([](Args) { return Value("<p>%CONTENT-main%|%CONTENT-main%</p>"); }, 0));

    Value server = app.newInstance();
    ASSERT_EQ(server.send("start_server"), Value(true));
    // A second start of the running instance answers false.
    EXPECT_EQ(server.send("start_server"), Value(false)) << "it runs already";

    const std::string html = "text/html; charset=utf-8";
    const std::string json = "application/json";
    const std::string page = "<h1>404 not found</h1>";
    struct Case {
        std::string method, target;
        int status;
        std::string body, type;
    };
    // Routes match exactly: letter case and a trailing slash count, but a percent-encoded path is
    // decoded first. PUT on /a gives 404, while OPTIONS gives 405. A nil result, a thrown error, a
    // list without :json and a json text all give 500 with an empty body.
    const std::vector<Case> cases {
        { "GET", "/a", 200, "<b>second</b>", html },
        { "POST", "/a", 200, "posted", html },
        { "PUT", "/a", 404, page, html },
        { "GET", "/A", 404, page, html },
        { "GET", "/a/", 404, page, html },
        { "GET", "/%61?x=1", 200, "<b>second</b>", html },
        { "GET", "/", 404, page, html },
        { "GET", "/no-handler", 404, page, html },
        { "GET", "/tasks", 200, "{}", json },
        { "GET", "/tasks?a=1&b=x%20y", 200, R"({"a":"1","b":"x y"})", json },
        { "GET", "/request?k=v", 200, R"(GET /request get?=true body?=false length=0 {"k" => "v"})", html },
        { "HEAD", "/request", 200, "", html },
        { "GET", "/nil", 500, "", "" },
        { "GET", "/text-type", 500, "", "" },
        { "GET", "/list", 200, R"([1,"a"])", json },
        { "GET", "/list-as-html", 500, "", "" },
        { "GET", "/framed", 200, "<p>hi|hi</p>", html },
        { "GET", "/unframed", 200, "hi", html },
        { "GET", "/raises", 500, "", "" },
        { "OPTIONS", "/a", 405, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        const std::string reply = local_http::raw_request(port, c.method, c.target);
        EXPECT_EQ(local_http::status_of(reply), c.status);
        EXPECT_EQ(local_http::body_of(reply), c.body);
        // The Content-Type is checked only where a case lists one.
        if (!c.type.empty()) {
            EXPECT_NE(reply.find("Content-Type: " + c.type + "\r\n"), std::string::npos) << reply;
        }
    }
    // Handlers by name run on several threads at once.
    std::vector<std::thread> clients;
    std::atomic<int> answered { 0 };
    // Eight clients send ten requests each, and every reply must echo its own query, so 80 in all.
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&, i] {
            for (int j = 0; j < 10; ++j) {
                const std::string target = "/tasks?client=" + std::to_string(i) + "&n=" + std::to_string(j);
                const std::string expected = R"({"client":")" + std::to_string(i) + R"(","n":")" + std::to_string(j) + "\"}";
                if (local_http::body_of(local_http::raw_request(port, "GET", target)) == expected)
                    ++answered;
            }
        });
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(answered, 80);

    // A text/plain body makes body? true and sets the length, yet params stays empty.
    const std::string posted = local_http::raw_exchange(port,
        "POST /request HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/plain\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc");
    EXPECT_EQ(local_http::body_of(posted), "POST /request get?=false body?=true length=3 {}");
    // The thrown error was logged with its method, path and message.
    EXPECT_TRUE(log.contains("GET /raises raised: broken"));
    // A handler may keep its request after the reply: it still reads the request it had.
    ASSERT_TRUE(kept->isObject());
    EXPECT_EQ(kept->send("path"), Value("/request"));
    EXPECT_EQ(kept->send("post?"), Value(true));

    // A second server of the class cannot take the port; the launch callback answers true
    // all the same.
    Value second = app.newInstance();
    // on_launch tries to start this second instance and answers false, since the first server
    // holds the port.
    EXPECT_EQ(second.send("on_launch"), Value(false));
    // The launch callback answers true whatever on_launch gave.
    EXPECT_EQ(second.send("applicationDidFinishLaunching:", { Value() }), Value(true));

    // Stopped, nothing answers; started again, it answers as before.
    EXPECT_TRUE(server.send("stop").isNil());
    // An empty text means no reply came at all.
    EXPECT_EQ(local_http::raw_request(port, "GET", "/a"), "");
    ASSERT_EQ(server.send("start"), Value(true));
    EXPECT_EQ(local_http::body_of(local_http::raw_request(port, "GET", "/a")), "<b>second</b>");
    server.send("stop");

    // The steps of starting, by name: without the app handlers no handler takes a request.
    Value steps = app.newInstance();
    const int own_port = local_http::free_port();
    steps.send("port=", { own_port });
    // Only the static handler is in place, so GET /a is refused with 405.
    steps.send("add_static_handler");
    ASSERT_EQ(steps.send("start"), Value(true));
    EXPECT_EQ(local_http::status_of(local_http::raw_request(own_port, "GET", "/a")), 405);
    steps.send("stop");
    // With the app handlers added and a fresh start, the class's routes are served on the
    // instance's own port.
    steps.send("add_app_handlers");
    ASSERT_EQ(steps.send("start"), Value(true));
    EXPECT_EQ(local_http::body_of(local_http::raw_request(own_port, "GET", "/a")), "<b>second</b>");
    EXPECT_EQ(local_http::raw_request(port, "GET", "/a"), "") << "the port the class declares stays free";
    steps.send("stop");

    // A number that is no TCP port is not taken for another one.
    for (const Value& bad : { Value(own_port + 65536), Value(-1), Value(std::int64_t(1) << 40) }) {
        steps.send("port=", { bad });
        EXPECT_EQ(steps.send("start_server"), Value(false)) << bad.inspect();
        EXPECT_EQ(local_http::raw_request(own_port, "GET", "/a"), "") << bad.inspect();
    }
}
