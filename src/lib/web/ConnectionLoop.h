#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "lib/web/EmbeddedServer.h"
#include "lib/web/HandlerPool.h"

namespace qw::web {

// The connections of a server, served by one thread that waits on all of them at once
// (epoll) and a few handler threads. The loop accepts, reads each request until it is
// whole, hands only whole requests to the handlers, and sends their replies in the order
// of the requests. A connection that is idle between requests, sends its request slowly
// or reads its reply slowly holds no handler thread, only its socket and its buffer.
//
// Limits: a request (head and body) must arrive within its deadline, counted from its
// first byte; a connection without a request ends after the keep-alive timeout, one that
// does not take its reply after the write timeout, and one over the keep-alive count
// after its last reply. At most `max_connections` are open: a new one ends the one idle
// longest (or else the one whose request began first), so that clients which hold
// connections never keep the others out.
class ConnectionLoop {
public:
    struct Limits {
        std::chrono::milliseconds request_deadline { 5000 };
        std::size_t max_head = 64 * 1024;
        std::size_t max_body = 64 * 1024;
        std::size_t max_connections = 512;
        std::size_t handler_threads = 4;
    };

    // Keep-alive count and timeouts come from `server`'s settings. `ended` is called once,
    // on the loop's thread, when the loop ends on an error rather than by stop(): by then
    // it has logged why, and closed its listeners and connections.
    ConnectionLoop(EmbeddedServer& server, Limits limits, std::function<void()> ended = {});
    ~ConnectionLoop();
    ConnectionLoop(const ConnectionLoop&) = delete;
    ConnectionLoop& operator=(const ConnectionLoop&) = delete;

    // Sets the loop up, before listen(): its epoll instance, its wake-up counter and its
    // handler threads. False when one of them cannot be had (no descriptor or thread
    // left); failure() says which and why. What it had opened is closed with the loop.
    bool open();
    // Listens on the numeric `address` (after open(), before start()), with SO_REUSEADDR
    // only, so that no other process shares the port. False when the address or the port
    // is not free, or the loop cannot watch it; failure() says why.
    bool listen(const std::string& address, int port);
    std::size_t listener_count() const { return listeners_.size(); }

    // Starts the loop's thread; false (failure() says why) when it cannot be started.
    bool start();
    // Stops accepting on every address at once, ends every connection, drops the requests
    // not yet begun and waits for the handlers that run. Whatever the clients do, this
    // takes no longer than the longest running handler.
    void stop();

    // What the last open(), listen() or start() that answered false could not do.
    const std::string& failure() const { return failure_; }

private:
    struct Connection;
    struct Completion {
        std::uint64_t id;
        EmbeddedServer::Reply reply;
    };
    using Clock = std::chrono::steady_clock;

    void run();
    // Serves until stop() (answering nothing) or until waiting fails (answering why).
    std::optional<std::string> serve();
    void close_listeners();
    bool fail(std::string what);

    // Those answering a bool answer false when the connection ended: it is gone.
    void accept_from(int listener);
    void pause_accepting(Clock::time_point until);
    bool evict_one();
    void handle(Connection& connection, std::uint32_t events);
    bool read_from(Connection& connection);
    void advance(Connection& connection);
    void dispatch(Connection& connection, std::size_t size, bool last_request);
    void complete(Completion completion);
    bool send_output(Connection& connection);
    bool begin_linger(Connection& connection);
    void update_interest(Connection& connection);
    void arm(Connection& connection, Clock::time_point deadline);
    void sweep();
    void drop(Connection& connection);
    void wake();

    EmbeddedServer& server_;
    Limits limits_;
    std::function<void()> ended_;
    std::optional<HandlerPool> pool_;
    int epoll_ = -1;
    int wake_fd_ = -1;
    std::vector<int> listeners_;
    std::thread thread_;
    std::atomic<bool> stopping_ { false };
    std::string failure_;

    // The loop thread's own.
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::uint64_t next_id_ = 0;
    Clock::time_point now_;
    Clock::time_point next_sweep_;
    Clock::time_point accepting_again_;
    bool accept_paused_ = false;

    std::mutex completions_mutex_;
    std::vector<Completion> completions_;
};

} // namespace qw::web
