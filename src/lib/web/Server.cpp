#include "lib/web/Server.h"

#include <chrono>
#include <exception>

#include <httplib.h>
#include <sys/socket.h>

#include "lib/web/EmbeddedServer.h"
#include "lib/web/Request.h"
#include "lib/web/RequestChecks.h"
#include "platform/foundation/Log.h"

namespace qw::web {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json";
constexpr std::chrono::seconds handler_timeout { 2 };

void log(const httplib::Request& raw, std::string_view what)
{
    platform::Log::write("web server: " + raw.method + " " + raw.path + " " + std::string(what));
}

void answer_error(httplib::Response& response)
{
    response.status = 500;
    response.body.clear();
    response.headers.clear();
}

} // namespace

struct Server::Listener {
    EmbeddedServer server { request_checks::max_head + request_checks::max_body };
    std::thread thread;
    std::atomic<bool> done { false };
    int socket = -1;

    // The library listens with a queue of 5 connections, compiled into it; clients that
    // connect at once beyond that wait a second for their retry. Listening again on the
    // bound socket widens the queue.
    //
    // The port is bound exclusively: the library's own options add SO_REUSEPORT, with
    // which a second process binds the same port and the kernel splits the connections
    // between the two. SO_REUSEADDR alone still lets a quick restart bind while the old
    // connections linger in TIME_WAIT.
    bool bind(const char* address, int port)
    {
        server.set_socket_options([this](int s) {
            const int yes = 1;
            ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            socket = s;
        });
        if (!server.bind_to_port(address, port))
            return false;
        if (socket >= 0 && ::listen(socket, listen_queue) != 0)
            platform::Log::write(std::string("web server: cannot widen the listen queue on ") + address);
        return true;
    }

    static constexpr int listen_queue = 64;

    void launch()
    {
        thread = std::thread([this] {
            server.listen_after_bind();
            done = true;
        });
    }

    // Stops accepting and ends every connection, without waiting for their threads.
    void begin_stop()
    {
        if (thread.joinable()) {
            // stop() only closes a socket that the accept loop has begun to use.
            while (!server.is_running() && !done)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            server.stop();
        }
        server.close_connections();
    }

    void join()
    {
        if (thread.joinable())
            thread.join();
    }
};

Server::Server(std::string environment) : environment_(std::move(environment)) { }

Server::~Server()
{
    stop();
}

bool Server::start_server()
{
    if (environment_ == "test")
        return true;
    return start();
}

bool Server::start()
{
    std::lock_guard lock(start_mutex_);
    if (running_)
        return false;
    const int port = this->port();

    auto ipv4 = std::make_unique<Listener>();
    add_app_handlers(ipv4->server);
    if (!ipv4->bind("127.0.0.1", port)) {
        platform::Log::write("web server: cannot listen on 127.0.0.1 port " + std::to_string(port));
        return false;
    }
    ipv4->launch();
    listeners_.push_back(std::move(ipv4));

    auto ipv6 = std::make_unique<Listener>();
    add_app_handlers(ipv6->server);
    if (ipv6->bind("::1", port)) {
        ipv6->launch();
        listeners_.push_back(std::move(ipv6));
    } else {
        platform::Log::write("web server: no IPv6 loopback listener on port " + std::to_string(port)
            + "; serving on 127.0.0.1 only");
    }
    running_ = true;
    return true;
}

void Server::stop()
{
    std::lock_guard lock(start_mutex_);
    // Both addresses stop answering at once; then their threads are waited for.
    for (auto& listener : listeners_)
        listener->begin_stop();
    for (auto& listener : listeners_)
        listener->join();
    listeners_.clear();
    running_ = false;
}

bool Server::listens_on_ipv6() const
{
    return listeners_.size() > 1;
}

void Server::add_app_handlers(httplib::Server& server) const
{
    // Replies are small and go out at once: without this, a client that keeps its
    // connection waits on the acknowledgement delay of every request.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100);
    // A client that stalls, while sending its request, reading the reply or between its
    // requests, gives its handler thread back within seconds.
    server.set_keep_alive_timeout(handler_timeout.count());
    server.set_read_timeout(handler_timeout);
    server.set_write_timeout(handler_timeout);
    server.set_payload_max_length(request_checks::max_body);

    // Refusals come before anything of a body is read, and end the connection: its body,
    // if any, stays unread.
    server.set_pre_routing_handler([](const httplib::Request& raw, httplib::Response& response) {
        if (const int status = request_checks::refusal(raw)) {
            response.status = status;
            EmbeddedServer::close_after_reply(raw);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (request_checks::leaves_body_unread(raw))
            EmbeddedServer::close_after_reply(raw);
        // The library would wait for the client to close; the request is marked with the
        // length it has.
        if (request_checks::reads_body_until_close(raw))
            const_cast<httplib::Request&>(raw).set_header("Content-Length", "0");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // A client that asks before sending its body hears the refusal instead.
    server.set_expect_100_continue_handler([](const httplib::Request& raw, httplib::Response& response) {
        const int status = request_checks::refusal(raw);
        if (!status)
            return 100;
        response.status = status;
        EmbeddedServer::close_after_reply(raw);
        return status;
    });
    // The library answers 400 to a request it cannot read, and then reads on from wherever
    // it stopped: the connection ends instead. It also takes a method it does not know for
    // a bad request: that is 405, as for the methods it knows and no route takes.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& raw, httplib::Response& response) {
            if (response.status == 400 || response.status == 414) {
                if (request_checks::has_unknown_method(raw))
                    response.status = 405;
                EmbeddedServer::close_after_reply(raw);
            }
            return httplib::Server::HandlerResponse::Unhandled;
        }));
    server.set_exception_handler([](const httplib::Request& raw, httplib::Response& response, std::exception_ptr) {
        log(raw, "failed");
        answer_error(response);
    });
    for (HttpMethod method : kHttpMethods) {
        auto handler = [this, method](const httplib::Request& raw, httplib::Response& response) {
            dispatch(method, raw, response);
        };
        switch (method) {
        case HttpMethod::get: server.Get(".*", handler); break;
        case HttpMethod::post: server.Post(".*", handler); break;
        case HttpMethod::put: server.Put(".*", handler); break;
        case HttpMethod::patch: server.Patch(".*", handler); break;
        case HttpMethod::del: server.Delete(".*", handler); break;
        }
    }
}

void Server::dispatch(HttpMethod method, const httplib::Request& raw, httplib::Response& response) const
{
    try {
        const Request request(raw);
        const Route* route = routes_.find(method, request.path());
        if (!route || !route->handler) {
            response.status = 404;
            response.set_content(std::string(not_found_page), kHtml);
            return;
        }
        HandlerResult result = route->handler(request);
        const bool is_json = std::holds_alternative<nlohmann::ordered_json>(result);
        const ResponseType type = route->response_type.value_or(is_json ? ResponseType::json : ResponseType::html);
        if (type == ResponseType::html) {
            const auto* text = std::get_if<std::string>(&result);
            if (!text) {
                if (is_json)
                    log(raw, "answered JSON on an HTML route");
                answer_error(response);
                return;
            }
            response.set_content(apply_layout(*text, route->layout), kHtml);
        } else {
            const auto* json = std::get_if<nlohmann::ordered_json>(&result);
            if (!json) {
                log(raw, "answered no JSON value on a JSON route");
                answer_error(response);
                return;
            }
            // Texts that are not UTF-8 go out with replacement characters rather than
            // failing the whole reply.
            response.set_content(json->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), kJson);
        }
        response.status = 200;
        response.set_header("Cache-Control", "no-cache");
    } catch (const std::exception& error) {
        log(raw, std::string("raised: ") + error.what());
        answer_error(response);
    } catch (...) {
        log(raw, "raised");
        answer_error(response);
    }
}

std::string Server::apply_layout(const std::string& content, const std::optional<std::string>& layout) const
{
    const RouteTable::Layout* block = layout ? routes_.find_layout(*layout) : nullptr;
    if (!block)
        return content;
    std::string page = (*block)();
    // The placeholder is always the main one, whatever the layout's name.
    const std::string placeholder = RouteTable::content("main");
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = page.find(placeholder, from)) != std::string::npos; from = at + placeholder.size()) {
        out.append(page, from, at - from);
        out += content;
    }
    out.append(page, from);
    return out;
}

} // namespace qw::web
