#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "common/LocalHttp.h"
#include "lib/web/Registration.h"
#include "lib/web/client/Http.h"
#include "lib/web/client/Query.h"
#include "lib/web/client/Response.h"
#include "lib/web/client/Transport.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/ManualRunLoop.h"
#include "runtime/Value.h"

// Requests of the HTTP client against a real cpp-httplib server on 127.0.0.1, the
// answers arriving on a manual main loop that the test turns until they are there.
class HttpClientFixture : public ::testing::Test {
protected:
    using Value = qw::runtime::Value;
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // What the server saw of one request.
    struct Seen {
        std::string method;
        std::string path;
        std::string target;  // the path and the query as sent
        httplib::Headers headers;
        std::string body;
        httplib::MultipartFormDataMap files;

        std::string header(const std::string& name) const
        {
            auto found = headers.find(name);
            return found == headers.end() ? std::string() : found->second;
        }
        bool has_header(const std::string& name) const { return headers.count(name) > 0; }
    };

    // One request's completions.
    struct Outcome {
        int calls = 0;
        std::shared_ptr<qw::web::client::Response> response;
        std::shared_ptr<qw::web::client::Query> query;

        int error_code() const
        {
            auto error = response ? response->error().pointerAs<qw::platform::Error>() : nullptr;
            return error ? static_cast<int>(error->code()) : 0;
        }
        std::string error_domain() const
        {
            auto error = response ? response->error().pointerAs<qw::platform::Error>() : nullptr;
            return error ? error->domain() : std::string();
        }
        std::string body() const { return response && response->body().isText() ? response->body().asText() : ""; }
        std::string header(const std::string& name) const
        {
            Value headers = response ? response->headers() : Value();
            if (!headers.isDictionary())
                return {};
            const Value* found = headers.asDictionary().find(Value(name));
            return found ? found->toText() : std::string();
        }
    };

    static void SetUpTestSuite() { qw::web::registerLibrary(); }

    void SetUp() override
    {
        qw::platform::RunLoop::install_main(&loop);
        port = local_http::free_port();
        // Without it the server's small writes wait for the client's delayed ACK.
        server.set_tcp_nodelay(true);
        on("/echo", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    }

    void TearDown() override
    {
        qw::web::client::Transport::shared().shutdown();
        stop_server();
        qw::platform::RunLoop::install_main(nullptr);
    }

    void start_server()
    {
        ASSERT_TRUE(server.bind_to_port("127.0.0.1", port));
        server_thread = std::thread([this] { server.listen_after_bind(); });
        wait_until_running(server);
    }

    // A server stopped before its thread listens would listen on for ever.
    static void wait_until_running(const httplib::Server& running)
    {
        while (!running.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void stop_server()
    {
        if (server_thread.joinable()) {
            server.stop();
            server_thread.join();
        }
    }

    // A route for every method, recording what the server saw first.
    void on(const std::string& path, Handler handler)
    {
        auto recorded = [this, handler](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(seen_mutex);
                seen.push_back({req.method, req.path, req.target, req.headers, req.body, req.files});
            }
            handler(req, res);
        };
        server.Get(path, recorded);
        server.Post(path, recorded);
        server.Put(path, recorded);
        server.Patch(path, recorded);
        server.Delete(path, recorded);
        server.Options(path, recorded);
    }

    std::vector<Seen> requests_seen()
    {
        std::lock_guard lock(seen_mutex);
        return seen;
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // A completion callback that records its calls into `outcome`.
    static Value recorder(Outcome& outcome)
    {
        return Value::block([&outcome](qw::runtime::Args args) {
            ++outcome.calls;
            outcome.response = args[0].pointerAs<qw::web::client::Response>();
            outcome.query = args[1].pointerAs<qw::web::client::Query>();
            return Value();
        });
    }

    // Turns the main loop until `done` answers true or `limit` of real time has passed.
    bool turn_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            loop.run_until_idle();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Turns the loop for a while, for checks that nothing (more) arrives.
    void turn_for(std::chrono::milliseconds time)
    {
        turn_until([] { return false; }, time);
    }

    // Sends one request with the verb and waits for its completion.
    Outcome fetch(std::string_view verb, const std::string& address, Value options = Value())
    {
        Outcome outcome;
        qw::web::client::Http::request(verb, address, options, recorder(outcome));
        EXPECT_TRUE(turn_until([&] { return outcome.calls > 0; })) << "no completion for " << address;
        return outcome;
    }

    static Value sym(std::string_view name) { return Value::symbol(name); }
    static Value dict(std::initializer_list<std::pair<Value, Value>> entries) { return Value::dictionary(entries); }

    qw::platform::ManualRunLoop loop;
    httplib::Server server;
    std::thread server_thread;
    int port = 0;
    std::mutex seen_mutex;
    std::vector<Seen> seen;
};
