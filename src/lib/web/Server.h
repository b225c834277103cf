#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/web/DelegateInterface.h"
#include "lib/web/HandlerResult.h"
#include "lib/web/HttpMethod.h"
#include "lib/web/RouteTable.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace qw::web {

class ConnectionLoop;
class EmbeddedServer;

// A small web application on a local TCP port. A subclass declares its port, routes and
// layouts in routes() before it starts; every request is answered from that table on one
// of the embedded server's threads: a JSON result as JSON, a text as an HTML page, a path
// without a route as the not-found page with status 404.
//
// The server listens on the loopback addresses only: 127.0.0.1, and ::1 where the
// machine has IPv6. HEAD is answered like GET without a body; a method other than GET,
// HEAD, POST, PUT, PATCH and DELETE gets 405; a handler that throws is logged and
// answered 500, and the server carries on.
//
// Whatever reaches the port is answered without a login, within limits (RequestChecks):
// a Host other than the loopback names gets 403, so that a web page that rebinds its own
// name to 127.0.0.1 reads nothing; a body over 64 KiB or a chunked one gets 413 before it
// is read. A request must arrive whole within 5 seconds of its first byte, a connection
// without a request ends after 2 seconds, requests sent without waiting are answered in
// order, and stopping ends every connection at once (ConnectionLoop).
//
// One thread serves every connection, and handlers run on a few background threads, several
// at once: whatever they share with the main thread is theirs to protect. The table must not
// change once the server runs.
class Server : public DelegateInterface {
public:
    // `environment` "test" makes start_server() answer true without listening.
    explicit Server(std::string environment = "production");
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    RouteTable& routes() { return routes_; }
    const RouteTable& routes() const { return routes_; }

    const std::string& environment() const { return environment_; }
    void set_environment(std::string environment) { environment_ = std::move(environment); }

    // The instance's port when one was set, else the declared one (8080 by default).
    int port() const { return port_.value_or(routes_.port()); }
    void set_port(int port) { port_ = port; }

    // Starts listening on port(); true when it listens (or in the test environment),
    // false when it already runs or the port cannot be taken on 127.0.0.1. Its steps are
    // add_static_handler(), add_app_handlers() and start().
    bool start_server();
    bool on_launch() override { return start_server(); }

    // The embedded server that answers the requests: made and set up (limits, refusals,
    // errors) on the first call, kept for the server's life. Main thread.
    EmbeddedServer& server();
    // The program's bundle has no "assets" folder, so no directory handler is added: there
    // would be no files to serve, and the GET handler, added after it and tried first,
    // takes every GET path all the same.
    void add_static_handler() { }
    // Adds the handlers of the five methods, each answering from the route table. Once per
    // embedded server (added again they would behave the same), and not while it runs.
    void add_app_handlers();
    // Listens on port() on the loopback addresses; false when it already runs, or the port
    // cannot be taken on 127.0.0.1, or its connection loop cannot be set up (no descriptor
    // or thread left), each logged with its reason. Without add_app_handlers() every
    // request gets 405.
    bool start();

    // Stops listening on both addresses, ends every connection, and waits for the handlers
    // that run.
    void stop();
    // From start() until stop(), or until its connection loop ends on an error (which it
    // logs once); then start() may start it again.
    bool is_running() const { return running_; }
    // Whether the ::1 listener is up as well.
    bool listens_on_ipv6() const;

    // The content placed into the named layout ("%CONTENT-main%" marks its place), or the
    // content unchanged when no layout of that name is declared.
    std::string apply_layout(const std::string& content, const std::optional<std::string>& layout) const;
    // The page with every "%CONTENT-main%" replaced by the content.
    static std::string place_content(const std::string& page, const std::string& content);

    // Answers one request from the route table; `method` is the dispatcher's method.
    void dispatch(HttpMethod method, const httplib::Request& raw, httplib::Response& response) const;

    static constexpr std::string_view not_found_page = "<h1>404 not found</h1>";

protected:
    // The route of a method and exact path, read afresh for every request on the handler
    // threads; by default from routes().
    virtual std::optional<Route> find_route(HttpMethod method, std::string_view path) const;
    // The page of the layout of that name, built afresh for every request that uses it;
    // nothing when no such layout is declared. By default from routes().
    virtual std::optional<std::string> layout_page(const std::string& name) const;

private:
    RouteTable routes_;
    std::string environment_;
    std::optional<int> port_;
    std::mutex start_mutex_;
    std::unique_ptr<EmbeddedServer> server_;
    std::unique_ptr<ConnectionLoop> loop_;
    std::atomic<bool> running_ { false };
    bool app_handlers_added_ = false;
};

} // namespace qw::web
