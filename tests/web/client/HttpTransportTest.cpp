/*
 * Tests the HTTP client transport against local servers: the fixture's server, with routes added
 * in SetUp, and two raw-socket helpers for peers that never answer or answer with fixed bytes.
 * Each test either starts a query with Http::request and drives the loop itself, or uses fetch,
 * and then checks the Outcome, the query and the response for codes, messages, bodies and callback
 * counts. Transport::shared() holds state across tests, such as an extra certificate authority and
 * the worker that shutdown stops. Tests that change that state set it back themselves.
 */
#include "web/client/HttpClientFixture.h"

#include <atomic>
#include <filesystem>

#include "common/TestCertificates.h"
#include "lib/web/client/InvalidUrlError.h"
#include "platform/web/UrlRequest.h"
#include "common/LogCapture.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"

using qw::runtime::Value;
using namespace std::chrono_literals;
using qw::platform::LogCapture;

namespace {

// 1 << 20 is 1048576 bytes, the number that appears in the limit messages below.
constexpr std::size_t megabyte = 1 << 20;

// A TCP listener on 127.0.0.1 that takes connections into its queue and never answers.
class SilentListener {
public:
    // The port stays zero from value-initialisation, so bind takes any free loopback port and
    // getsockname reads the chosen one back. With a backlog of 8, the kernel completes handshakes
    // for clients that are never accepted, so a connect succeeds but no byte ever comes back.
    SilentListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname reads size as the buffer length and writes the real address length back into
        // it.
        socklen_t size = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Answers one connection with the given bytes and closes it.
class OneShotServer {
public:
    // The thread accepts a single client and does one recv of at most 4096 bytes without parsing
    // it. It then sends the whole reply, whatever was asked, and closes the connection.
    explicit OneShotServer(std::string reply) : reply_(std::move(reply))
    {
        thread_ = std::thread([this] {
            const int client = ::accept(listener_fd(), nullptr, nullptr);
            // If the destructor shuts the listener down before any client arrives, accept fails
            // and the thread ends without replying.
            if (client < 0)
                return;
            char buffer[4096];
            (void)::recv(client, buffer, sizeof buffer, 0);
            (void)::send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            ::close(client);
        });
    }
    // The shutdown must come before the join; otherwise a thread still blocked in accept, for a
    // server that no case contacted, would keep join waiting forever.
    ~OneShotServer()
    {
        ::shutdown(listener_fd(), SHUT_RDWR);
        thread_.join();
    }
    int port() const { return listener_.port(); }

private:
    // SilentListener keeps fd_ private, so this reads the object's first field as an int. It works
    // only while fd_ remains the first member of SilentListener.
    int listener_fd() const { return *reinterpret_cast<const int*>(&listener_); }

    // listener_ is declared before thread_, and the thread starts in the constructor body, so the
    // socket is bound before accept runs. The join in the destructor body finishes before reply_
    // is destroyed.
    SilentListener listener_;
    std::string reply_;
    std::thread thread_;
};

class HttpTransportTest : public HttpClientFixture {
protected:
    // Routes are registered after the fixture's own SetUp and before start_server, so they are in
    // place before the server listens.
    void SetUp() override
    {
        HttpClientFixture::SetUp();
        on("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(megabyte, 'x'), "application/octet-stream");
        });
        on("/chunked", [](const httplib::Request&, httplib::Response& res) {
            // offset counts the bytes already sent, so writes happen at offsets 0, 1000 and 2000,
            // and at 3000 the sink finishes. That gives 3000 bytes with no Content-Length, which
            // is why the progress test expects a total of -1.
            res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= 3000)
                    sink.done();
                else
                    sink.write(std::string(1000, 'c').data(), 1000);
                return true;
            });
        });
        on("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(300ms);
            res.set_content("late", "text/plain");
        });
        // A body without end, as fast as the client takes it.
        on("/endless", [this](const httplib::Request&, httplib::Response& res) {
            // The provider captures this so that it can add to endless_sent, which the limit test
            // reads after the client gives up.
            res.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'e');
                // write fails once the client has gone; returning false then ends the provider, so
                // endless_sent stops growing.
                if (!sink.write(chunk.data(), chunk.size()))
                    return false;
                endless_sent += chunk.size();
                return true;
            });
        });
        // A body without end, a byte every 50 ms.
        on("/drip", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(50ms);
                // Returning the write result stops the drip as soon as the client disconnects.
                return sink.write("d", 1);
            });
        });
        on("/set-cookie", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "flavour=mint; Path=/");
            res.set_content("set", "text/plain");
        });
        // Echoes the Cookie header back as the body, so a request sent without cookies gets an
        // empty body.
        on("/cookie", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        start_server();
    }

    // Atomic because the server's provider thread adds to it while the test thread reads it.
    std::atomic<std::size_t> endless_sent { 0 };

    // Each call of the returned block appends its arguments to calls, so calls must outlive every
    // request that uses the block.
    static Value counter(std::vector<std::vector<Value>>& calls)
    {
        return Value::block([&calls](qw::runtime::Args args) {
            calls.emplace_back(args.begin(), args.end());
            return Value();
        });
    }
};

TEST_F(HttpTransportTest, TlsIsVerifiedAgainstTheAuthorities)
{
    // The certificate files go into a folder under the temp directory, which the test removes at
    // the end.
    const auto files = test_certificates::make(std::filesystem::temp_directory_path());
    httplib::SSLServer secure(files.certificate.c_str(), files.key.c_str());
    ASSERT_TRUE(secure.is_valid());
    secure.Get("/echo", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    const int secure_port = local_http::free_port();
    // Binding before listening fixes the port, so the address can be built while listen_after_bind
    // runs on its own thread.
    ASSERT_TRUE(secure.bind_to_port("127.0.0.1", secure_port));
    std::thread thread([&] { secure.listen_after_bind(); });
    wait_until_running(secure);
    const std::string address = "https://127.0.0.1:" + std::to_string(secure_port) + "/echo";

    // Without the extra authority, the self-made certificate is rejected, so no status code is
    // ever set.
    Outcome untrusted = fetch("get", address);
    EXPECT_EQ(untrusted.error_code(), -1202);
    EXPECT_FALSE(untrusted.response->status_code());

    auto& transport = qw::web::client::Transport::shared();
    transport.set_extra_certificate_authority(files.ca);
    Outcome trusted = fetch("get", address);
    // Set back right after the trusted fetch, because the shared transport outlives this test.
    transport.set_extra_certificate_authority("");
    EXPECT_EQ(trusted.response->status_code(), 200);
    EXPECT_EQ(trusted.body(), "secret");

    // The transport is shut down first, then the server is stopped and its thread joined, and only
    // then are the certificate files deleted.
    transport.shutdown();
    secure.stop();
    thread.join();
    std::filesystem::remove_all(files.folder);
}

TEST_F(HttpTransportTest, FailuresCarryTheirCodes)
{
    SilentListener silent;
    // The first line of this reply is not an HTTP status line.
    OneShotServer garbage("SSH-2.0-not-http\r\n\r\n");
    // Content-Length promises 100 bytes but only 5 follow before the close, so the body ends
    // early.
    OneShotServer short_body("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
    // A port taken from free_port with nothing bound to it, so the connect is refused.
    const int refused = local_http::free_port();
    struct Case {
        const char* name;
        std::string address;
        Value options;
        int code;
    };
    // Only the silent case sets a timeout, 0.2 s, because its peer accepts the connection and
    // never answers.
    const std::vector<Case> cases = {
        {"refused", "http://127.0.0.1:" + std::to_string(refused) + "/", Value(), -1004},
        {"silent", "http://127.0.0.1:" + std::to_string(silent.port()) + "/", dict({{sym("timeout"), Value(0.2)}}), -1001},
        {"garbage", "http://127.0.0.1:" + std::to_string(garbage.port()) + "/", Value(), -1005},
        {"closed early", "http://127.0.0.1:" + std::to_string(short_body.port()) + "/", Value(), -1005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        Outcome outcome = fetch("get", c.address, c.options);
        EXPECT_EQ(outcome.error_code(), c.code);
        EXPECT_EQ(outcome.error_domain(), "NSURLErrorDomain");
        EXPECT_FALSE(outcome.response->error_message().asText().empty());
        // The three-second bound checks that each failure is reported promptly rather than after a
        // long default wait.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    }
}

TEST_F(HttpTransportTest, ResponsesBeyondTheirLimitsFailWithTheirReason)
{
    // 104857600 is 100 × 1048576, above the default limit of 67108864 (64 × 1048576), so the
    // declared length alone causes the failure even though only "xx" follows.
    OneShotServer announced("HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\nxx");
    // The header value is 200 × 1024 bytes long.
    OneShotServer long_header("HTTP/1.1 200 OK\r\nX-Long: " + std::string(200 * 1024, 'h') + "\r\nContent-Length: 2\r\n\r\nok");
    const std::string limit_of_1mb = "The response is larger than the limit of 1048576 bytes.";
    struct Case {
        const char* name;
        std::string address;
        Value options;
        int code;
        std::string message;
    };
    // With a 2097152-byte limit, the 1048576-byte body passes with code 0. With a 524288-byte
    // limit, the same body fails, and the message names 524288.
    const std::vector<Case> cases = {
        {"within a raised limit", url("/big"), dict({{sym("max_body_size"), Value(std::int64_t(2 * megabyte))}}), 0, ""},
        {"over the limit", url("/big"), dict({{sym("max_body_size"), Value(std::int64_t(megabyte / 2))}}), -1103,
         "The response is larger than the limit of 524288 bytes."},
        {"announced over the default", "http://127.0.0.1:" + std::to_string(announced.port()) + "/", Value(), -1103,
         "The response is larger than the limit of 67108864 bytes."},
        {"without end", url("/endless"), dict({{sym("max_body_size"), Value(std::int64_t(megabyte))}}), -1103,
         limit_of_1mb},
        {"a header too long", "http://127.0.0.1:" + std::to_string(long_header.port()) + "/", Value(), -1011,
         "The server's response could not be read: a header is too large."},
        // The timeout counts the time without a byte; the deadline the whole.
        {"past the deadline", url("/drip"), dict({{sym("timeout"), Value(1)}, {sym("deadline"), Value(0.5)}}), -1001,
         "The request timed out."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        Outcome outcome = fetch("get", c.address, c.options);
        EXPECT_EQ(outcome.error_code(), c.code);
        EXPECT_EQ(outcome.response->error_message(), c.message.empty() ? Value() : Value(c.message));
        // Every failing case must leave the body empty; the single success must hold the full
        // megabyte of 'x'.
        EXPECT_EQ(outcome.body(), c.code ? "" : std::string(megabyte, 'x'));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
    // The endless body stopped with the request.
    const std::size_t sent = endless_sent;
    // If the count is unchanged after 300 ms, the server's provider has stopped writing.
    turn_for(300ms);
    EXPECT_EQ(endless_sent, sent);
    // The 1 MiB limit with 64 KiB chunks should end the stream far below 16 MiB, buffering
    // included.
    EXPECT_LT(sent, 16 * megabyte);

    // A zero size limit and a negative deadline are rejected as argument errors.
    EXPECT_THROW(fetch("get", url("/big"), dict({{sym("max_body_size"), Value(0)}})), qw::runtime::ArgumentError);
    EXPECT_THROW(fetch("get", url("/big"), dict({{sym("deadline"), Value(-1)}})), qw::runtime::ArgumentError);
}

TEST_F(HttpTransportTest, InvalidUrlsAreRefusedAtConstruction)
{
    for (const char* text : {"", "127.0.0.1/echo", "ftp://127.0.0.1/file", "http://", "http:///no-host",
                             "mailto:ann@example.com", "javascript:alert(1)", "http://[::1/", "file:///etc/passwd"}) {
        try {
            // A bad URL has to throw from request itself, before anything is sent.
            qw::web::client::Http::request("get", text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const qw::web::client::InvalidUrlError& error) {
            EXPECT_STREQ(error.what(),
                         "Invalid URL provided (Make sure you include a valid URL scheme, e.g. http:// or similar).");
        }
    }
}

TEST_F(HttpTransportTest, CancelStopsTheRequestWithoutACompletion)
{
    Outcome early;
    // request returns the query at once; while it is pending, the query holds a connection.
    auto waiting = qw::web::client::Http::request("get", url("/slow"), Value(), recorder(early));
    EXPECT_FALSE(waiting->connection().isNil());
    // Cancelling a pending query returns true, marks it done and drops the connection, and no
    // completion call follows.
    EXPECT_EQ(waiting->cancel(), Value(true));
    EXPECT_TRUE(waiting->done());
    EXPECT_TRUE(waiting->connection().isNil());
    EXPECT_TRUE(waiting->request()->done_loading());

    // During a download: the progress call that cancels is the last call of all.
    std::vector<std::vector<Value>> progress;
    Outcome during;
    std::shared_ptr<qw::web::client::Query> downloading;
    // The block reaches downloading through the reference, so it relies on the assignment below
    // happening before the first progress call.
    Value options = dict({{sym("download_progress"), Value::block([&](qw::runtime::Args args) {
        progress.emplace_back(args.begin(), args.end());
        downloading->cancel();
        return Value();
    })}});
    downloading = qw::web::client::Http::request("get", url("/big"), options, recorder(during));
    ASSERT_TRUE(turn_until([&] { return !progress.empty(); }));
    // The extra 400 ms gives any later progress or completion call time to appear; none may.
    turn_for(400ms);
    EXPECT_EQ(progress.size(), 1u);
    EXPECT_EQ(early.calls + during.calls, 0);
    EXPECT_TRUE(downloading->response()->status_code().has_value() == false);
    EXPECT_TRUE(downloading->response()->body().isNil());

    Outcome finished = fetch("get", url("/echo"));
    // Cancelling an already finished query returns nil and does not call the completion again.
    EXPECT_TRUE(finished.query->cancel().isNil());
    EXPECT_EQ(finished.calls, 1);
}

TEST_F(HttpTransportTest, ShutdownAbortsWhatWaitsAndCallsNothing)
{
    SilentListener silent;
    Outcome outcome;
    qw::web::client::Http::request("get", "http://127.0.0.1:" + std::to_string(silent.port()) + "/", Value(),
                                   recorder(outcome));
    // After 100 ms the request to the silent listener is still pending, which in_flight confirms.
    turn_for(100ms);
    auto& transport = qw::web::client::Transport::shared();
    EXPECT_EQ(transport.in_flight(), 1u);
    const auto start = std::chrono::steady_clock::now();
    // shutdown must give up on the pending request in under a second and run no completion.
    transport.shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    turn_for(100ms);
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(transport.in_flight(), 0u);

    // A request after the shutdown starts the worker again.
    EXPECT_EQ(fetch("get", url("/echo")).body(), "ok");
}

TEST_F(HttpTransportTest, ProgressReportsRunningCounts)
{
    std::vector<std::vector<Value>> download;
    Outcome sized = fetch("get", url("/big"), dict({{sym("download_progress"), counter(download)}}));
    EXPECT_EQ(sized.body().size(), megabyte);
    ASSERT_FALSE(download.empty());
    double previous = 0;
    for (const auto& call : download) {
        ASSERT_EQ(call.size(), 2u);
        // The first argument is the running byte count and must grow with each call; the second is
        // the total, 1048576, taken from the response size.
        EXPECT_GT(call[0].asFloat(), previous);
        previous = call[0].asFloat();
        EXPECT_EQ(call[1], Value(static_cast<double>(megabyte)));
    }
    EXPECT_EQ(download.back()[0], Value(static_cast<double>(megabyte)));

    download.clear();
    fetch("get", url("/chunked"), dict({{sym("download_progress"), counter(download)}}));
    ASSERT_FALSE(download.empty());
    // For the chunked body, the last count is 3000 and the total is -1, since no length was
    // announced.
    EXPECT_EQ(download.back()[0], Value(3000.0));
    EXPECT_EQ(download.back()[1], Value(-1.0));

    std::vector<std::vector<Value>> upload;
    const std::string payload(300 * 1024, 'u');
    fetch("post", url("/echo"), dict({{sym("payload"), Value(payload)}, {sym("upload_progress"), counter(upload)}}));
    ASSERT_FALSE(upload.empty());
    std::int64_t sum = 0;
    // For uploads, the first argument is the increment for that call, so the increments sum to
    // 307200 (300 × 1024). The second and third arguments end at that same size.
    for (const auto& call : upload)
        sum += call[0].asInteger();
    EXPECT_EQ(sum, static_cast<std::int64_t>(payload.size()));
    EXPECT_EQ(upload.back()[1], Value(static_cast<std::int64_t>(payload.size())));
    EXPECT_EQ(upload.back()[2], Value(static_cast<std::int64_t>(payload.size())));
}

TEST_F(HttpTransportTest, CookiesAreKeptInMemoryUnlessTurnedOff)
{
    fetch("get", url("/set-cookie"));
    // The cookie set by the previous response is kept and sent back; with cookies turned off, none
    // is sent, so the echo is empty.
    EXPECT_EQ(fetch("get", url("/cookie")).body(), "flavour=mint");
    EXPECT_EQ(fetch("get", url("/cookie"), dict({{sym("cookies"), Value(false)}})).body(), "");
}

TEST_F(HttpTransportTest, MainLoopRunsWhileAResponseIsPending)
{
    int fired = 0;
    // A 5 ms repeating timer counts loop activity while the /slow route delays its answer by 300
    // ms.
    auto timer = loop.schedule_repeating(5ms, [&fired] { ++fired; });
    Outcome outcome;
    qw::web::client::Http::request("get", url("/slow"), Value(), recorder(outcome));
    int fired_before_answer = 0;
    ASSERT_TRUE(turn_until([&] {
        loop.advance(5ms);
        // Only the fires counted before the completion matter, so the count is frozen once the
        // answer arrives.
        if (outcome.calls == 0)
            fired_before_answer = fired;
        return outcome.calls > 0;
    }));
    timer.cancel();
    // More than 10 fires before the answer show that the loop kept turning instead of blocking on
    // the request.
    EXPECT_GT(fired_before_answer, 10);
    EXPECT_EQ(outcome.body(), "late");
}

TEST_F(HttpTransportTest, ThrowingCallbackIsLoggedAndRunsOnce)
{
    LogCapture log;
    int calls = 0;
    qw::web::client::Http::request("get", url("/echo"), Value(), Value::block([&calls](qw::runtime::Args) -> Value {
        ++calls;
        throw qw::runtime::ArgumentError("the callback broke");
    }));
    // The callback throws on its first call; the test then waits 50 ms more to check that it is
    // not called again and that its message was logged.
    ASSERT_TRUE(turn_until([&] { return calls > 0; }));
    turn_for(50ms);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.contains("the callback broke"));
}

TEST_F(HttpTransportTest, RequestIsReadableByName)
{
    auto query = qw::web::client::Http::request("post", url("/echo"),
                                                dict({{sym("payload"), Value("x")}, {sym("timeout"), Value(7)},
                                                      {sym("headers"), dict({{Value("X-Mark"), Value("m")}})}}));
    // The query exposes its request as an object that answers NSMutableURLRequest-style selectors.
    const Value request = query->self().send("request");
    EXPECT_EQ(request.classOf().name(), "NSMutableURLRequest");
    EXPECT_EQ(request.send("URL").send("absoluteString"), Value(url("/echo")));
    EXPECT_EQ(request.send("HTTPMethod"), Value("POST"));
    // The integer timeout of 7 is reported as the float 7.0.
    EXPECT_EQ(request.send("timeoutInterval"), Value(7.0));
    EXPECT_EQ(request.send("HTTPBody"), Value("x"));
    // A post with a payload gains a form-encoded Content-Type next to the caller's own header.
    EXPECT_EQ(request.send("allHTTPHeaderFields"),
              dict({{Value("X-Mark"), Value("m")}, {Value("Content-Type"), Value("application/x-www-form-urlencoded")}}));
    // done_loading? is false until the loop has carried the query to done, then true.
    EXPECT_EQ(request.send("done_loading?"), Value(false));
    turn_until([&] { return query->done(); });
    EXPECT_EQ(request.send("done_loading?"), Value(true));
}

} // namespace
