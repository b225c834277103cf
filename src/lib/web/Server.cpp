#include "lib/web/Server.h"

#include <chrono>
#include <exception>

#include <httplib.h>

#include "lib/web/ConnectionLoop.h"
#include "lib/web/EmbeddedServer.h"
#include "lib/web/Request.h"
#include "lib/web/RequestChecks.h"
#include "platform/foundation/Log.h"

namespace qw::web {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json";
constexpr std::chrono::seconds connection_timeout { 2 };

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

Server::Server(std::string environment) : environment_(std::move(environment)) { }

Server::~Server()
{
    stop();
}

bool Server::start_server()
{
    if (environment_ == "test")
        return true;
    add_static_handler();
    add_app_handlers();
    return start();
}

bool Server::start()
{
    std::lock_guard lock(start_mutex_);
    if (running_)
        return false;
    const int port = this->port();
    auto loop = std::make_unique<ConnectionLoop>(server(),
        ConnectionLoop::Limits { .max_head = request_checks::max_head, .max_body = request_checks::max_body },
        [this] { running_ = false; });
    if (!loop->open()) {
        platform::Log::write("web server: cannot set up the connection loop: " + loop->failure()
            + "; not listening on port " + std::to_string(port));
        return false;
    }
    if (!loop->listen("127.0.0.1", port)) {
        platform::Log::write(
            "web server: cannot listen on 127.0.0.1 port " + std::to_string(port) + ": " + loop->failure());
        return false;
    }
    if (!loop->listen("::1", port))
        platform::Log::write("web server: no IPv6 loopback listener on port " + std::to_string(port)
            + "; serving on 127.0.0.1 only");
    // A loop that ended on an error goes only now: its thread is over.
    loop_.reset();
    running_ = true;
    if (!loop->start()) {
        running_ = false;
        platform::Log::write("web server: cannot set up the connection loop: " + loop->failure()
            + "; not listening on port " + std::to_string(port));
        return false;
    }
    loop_ = std::move(loop);
    return true;
}

void Server::stop()
{
    std::lock_guard lock(start_mutex_);
    if (loop_)
        loop_->stop();
    loop_.reset();
    running_ = false;
}

bool Server::listens_on_ipv6() const
{
    return running_ && loop_ && loop_->listener_count() > 1;
}

EmbeddedServer& Server::server()
{
    if (server_)
        return *server_;
    // A connection without a request, or one whose client does not read its reply, ends
    // within seconds.
    server_ = std::make_unique<EmbeddedServer>(EmbeddedServer::Connections {
        .keep_alive_max_count = 100, .keep_alive_timeout = connection_timeout, .write_timeout = connection_timeout });
    EmbeddedServer& server = *server_;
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
    // a bad request: that is 405, as for the methods it knows and no handler takes (which
    // the library answers 404 without a body; the route table's own 404 has one).
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& raw, httplib::Response& response) {
            if (response.status == 400 || response.status == 414) {
                if (request_checks::has_unknown_method(raw))
                    response.status = 405;
                EmbeddedServer::close_after_reply(raw);
            } else if (response.status == 404 && response.body.empty()) {
                response.status = 405;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        }));
    server.set_exception_handler([](const httplib::Request& raw, httplib::Response& response, std::exception_ptr) {
        log(raw, "failed");
        answer_error(response);
    });
    return server;
}

void Server::add_app_handlers()
{
    std::lock_guard lock(start_mutex_);
    // The handler threads read the handlers without a lock: they change only while the
    // server is stopped.
    if (app_handlers_added_ || running_)
        return;
    EmbeddedServer& server = this->server();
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
    app_handlers_added_ = true;
}

std::optional<Route> Server::find_route(HttpMethod method, std::string_view path) const
{
    const Route* route = routes_.find(method, path);
    return route ? std::optional<Route>(*route) : std::nullopt;
}

std::optional<std::string> Server::layout_page(const std::string& name) const
{
    const RouteTable::Layout* block = routes_.find_layout(name);
    return block ? std::optional<std::string>((*block)()) : std::nullopt;
}

void Server::dispatch(HttpMethod method, const httplib::Request& raw, httplib::Response& response) const
{
    try {
        const Request request(raw);
        const std::optional<Route> route = find_route(method, request.path());
        if (!route || !route->handler) {
            response.status = 404;
            response.set_content(std::string(not_found_page), kHtml);
            return;
        }
        HandlerResult result = route->handler(request);
        const bool is_json = std::holds_alternative<nlohmann::ordered_json>(result);
        const ResponseType type = route->response_type.value_or(is_json ? ResponseType::json : ResponseType::html);
        if (type == ResponseType::unknown) {
            log(raw, "has a response type the server cannot write");
            answer_error(response);
            return;
        }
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
    const std::optional<std::string> page = layout ? layout_page(*layout) : std::nullopt;
    return page ? place_content(*page, content) : content;
}

std::string Server::place_content(const std::string& page, const std::string& content)
{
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
