/*
 * Runs a server's connections on one thread over an epoll instance, hands whole requests to a
 * handler pool and writes the replies back. Each epoll registration carries a key: 0 for the
 * wake-up eventfd, a listener's index plus one, or a connection id from 1024 up, so serve() can
 * tell events apart without looking up descriptors. A connection moves from idle to reading to
 * answering, then back to idle or on to closing and lingering, and each phase sets its deadline
 * through arm(), which sweep() enforces. Handler threads never touch connections: they queue a
 * Completion under completions_mutex_ and write to the eventfd, and the loop thread applies it by
 * id.
 */
#include "lib/web/ConnectionLoop.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "lib/web/RequestFrame.h"
#include "platform/foundation/Log.h"

namespace qw::web {

using namespace std::chrono;

namespace {

// The wake-up eventfd's key; serve() tests for it first, so no listener or connection may use 0.
constexpr std::uint64_t wake_key = 0;
// Listeners are keyed by their index plus one; connections from here on.
constexpr std::uint64_t first_connection_key = 1024;
// Backlog handed to listen(); the kernel may cap it lower.
constexpr int listen_queue = 128;
// At most this much is received per readable event; level-triggered epoll reports the socket again
// while more is waiting.
constexpr std::size_t read_size = 64 * 1024;
// Unread bytes of a request that is refused, or of a client that sent more than its last
// request, are read and dropped before the connection closes, so that the client reads
// the reply instead of a reset. The client gets this long and this much.
constexpr milliseconds linger_time { 500 };
constexpr std::size_t linger_bytes = 256 * 1024;
// When the process has no descriptor left for a new connection.
constexpr milliseconds accept_pause { 100 };
// The sweep time when no connection has a deadline and accepting is not paused.
constexpr auto nothing_due = std::chrono::steady_clock::time_point::max();
// Sent by the loop itself, once per request, when the head asks for it and the body has not
// arrived yet.
constexpr std::string_view continue_reply = "HTTP/1.1 100 Continue\r\n\r\n";

// Fills ip and port with numeric forms of the address; when getnameinfo fails both are left as
// they were, so the caller's defaults (empty string, 0) stay.
void address_of(const sockaddr_storage& address, socklen_t size, std::string& ip, int& port)
{
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), size, host, sizeof host, service,
            sizeof service, NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// Collects the local and peer addresses of an accepted socket; either side stays empty with port 0
// when its lookup fails.
ConnectionAddresses addresses_of(int socket)
{
    ConnectionAddresses addresses;
    sockaddr_storage address {};
    socklen_t size = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        address_of(address, size, addresses.local_ip, addresses.local_port);
    size = sizeof address;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        address_of(address, size, addresses.remote_ip, addresses.remote_port);
    return addresses;
}

} // namespace

// State of one accepted socket, owned by connections_ under its id and destroyed by drop(); any
// reference to it is invalid after a call on it that answers false.
struct ConnectionLoop::Connection {
    enum class Phase {
        // Waiting for the first byte of a request.
        idle,
        // A request has begun and is not yet whole.
        reading,
        // A handler has the request.
        answering,
        // The last reply is being sent.
        closing,
        // The last reply is sent; what the client still sends is dropped.
        lingering,
    };

    // Key in connections_ and in the socket's epoll registration: first_connection_key plus a
    // running count, so ids are not reused while the loop runs.
    std::uint64_t id = 0;
    int socket = -1;
    ConnectionAddresses addresses;
    Phase phase = Phase::idle;
    // Bytes received and not yet dispatched; may hold the start of pipelined requests after the
    // current one.
    std::string input;
    // Set when recv returns 0: the client has closed its sending side.
    bool input_ended = false;
    RequestFrame frame;
    // Set once 100 Continue has been queued for the request being read; cleared at dispatch.
    bool told_to_continue = false;
    // Reply bytes queued for the client; sent counts how many have gone out, so a partial send
    // resumes from there.
    std::string output;
    std::size_t sent = 0;
    // The end of the phase (idle, reading, lingering) or of the wait for the client to
    // take the pending output.
    Clock::time_point deadline;
    // When the phase began, for choosing a connection to end.
    Clock::time_point since;
    // Requests this connection may still make; the dispatch that brings it to zero marks its
    // request as the last.
    std::size_t requests_left = 0;
    // Bytes discarded while lingering, counted against linger_bytes.
    std::size_t dropped = 0;
    // The epoll mask currently registered, so update_interest() can skip unchanged modifications.
    std::uint32_t events = 0;
};

ConnectionLoop::ConnectionLoop(EmbeddedServer& server, Limits limits, std::function<void()> ended)
    : server_(server)
    , limits_(limits)
    , ended_(std::move(ended))
{
}

// stop() comes first, so the loop thread and the handlers no longer use the descriptors closed
// after it.
ConnectionLoop::~ConnectionLoop()
{
    stop();
    if (wake_fd_ >= 0)
        ::close(wake_fd_);
    if (epoll_ >= 0)
        ::close(epoll_);
}

bool ConnectionLoop::fail(std::string what)
{
    failure_ = std::move(what);
    return false;
}

// Steps run in order and stop at the first failure; whatever was created before it stays open
// until the destructor closes it.
bool ConnectionLoop::open()
{
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0)
        return fail(std::string("no epoll instance: ") + std::strerror(errno));
    wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ < 0)
        return fail(std::string("no wake-up counter (eventfd): ") + std::strerror(errno));
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.u64 = wake_key;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_fd_, &event) != 0)
        return fail(std::string("cannot watch the wake-up counter: ") + std::strerror(errno));
    try {
        pool_.emplace(limits_.handler_threads, "qw-web-handler");
    } catch (const std::system_error& error) {
        return fail(std::string("cannot start the handler threads: ") + error.what());
    }
    return true;
}

bool ConnectionLoop::listen(const std::string& address, int port)
{
    // A number that is no TCP port would otherwise wrap round to another port.
    if (port < 0 || port > 65535)
        return fail("no such port");
    // Requires open(), since the listener is registered with the epoll instance below.
    if (epoll_ < 0)
        return fail("the connection loop is not set up");
    sockaddr_storage storage {};
    socklen_t size = 0;
    int family = AF_INET;
    // The address is tried as IPv4 first, then as IPv6, in the same storage; a host name fails
    // both.
    if (auto* v4 = reinterpret_cast<sockaddr_in*>(&storage); ::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        size = sizeof *v4;
    } else if (auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
               ::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        size = sizeof *v6;
        family = AF_INET6;
    } else {
        return fail("not a numeric address");
    }
    const int socket = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return fail(std::strerror(errno));
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // A v6 listener takes IPv6 only, so that a separate v4 listener can bind the same port.
    if (family == AF_INET6)
        ::setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&storage), size) != 0 || ::listen(socket, listen_queue) != 0) {
        const int error = errno;
        ::close(socket);
        return fail(std::strerror(error));
    }
    epoll_event event {};
    event.events = EPOLLIN;
    // The key is the listener's index plus one, taken before push_back, matching the lookup
    // listeners_.at(key - 1) in serve().
    event.data.u64 = listeners_.size() + 1;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &event) != 0) {
        const int error = errno;
        ::close(socket);
        return fail(std::string("cannot watch the listening socket: ") + std::strerror(error));
    }
    listeners_.push_back(socket);
    return true;
}

bool ConnectionLoop::start()
{
    // pool_ is set only by the last step of a successful open(), so this checks that open()
    // succeeded.
    if (!pool_)
        return fail("the connection loop is not set up");
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
        return fail(std::string("cannot start the loop thread: ") + error.what());
    }
    // Names the thread as seen by debuggers and process listings; its result is not checked.
    pthread_setname_np(thread_.native_handle(), "qw-web-loop");
    return true;
}

void ConnectionLoop::stop()
{
    // Set before waking, so the loop sees it as soon as epoll_wait returns.
    stopping_ = true;
    if (thread_.joinable()) {
        // Interrupts epoll_wait, which otherwise may sleep indefinitely when nothing is due.
        wake();
        thread_.join();
    }
    // Runs after the join, so no new request can be posted while the pool stops.
    if (pool_)
        pool_->stop();
    // The loop thread has already closed the listeners on its way out; slots it set to -1 are
    // skipped, so this matters when the thread never ran.
    close_listeners();
    listeners_.clear();
}

// Closes each listener once and leaves -1 in its slot, so a second call (from run() and then
// stop()) skips it; the slots stay, so index-based keys remain valid.
void ConnectionLoop::close_listeners()
{
    for (int& listener : listeners_) {
        if (listener < 0)
            continue;
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listener, nullptr);
        ::close(listener);
        listener = -1;
    }
}

// Adds one to the eventfd counter; any nonzero counter keeps it readable, so a write that fails
// because the counter is full still leaves the loop woken.
void ConnectionLoop::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
}

// Body of the loop thread: turns exceptions from serve() into a failure message, then closes
// everything whatever the outcome.
void ConnectionLoop::run()
{
    std::optional<std::string> failure;
    try {
        failure = serve();
    } catch (const std::exception& error) {
        failure = std::string("the connection loop failed: ") + error.what();
    } catch (...) {
        failure = "the connection loop failed";
    }
    // Both addresses stop accepting before any connection ends.
    close_listeners();
    for (auto& [id, connection] : connections_) {
        ::shutdown(connection->socket, SHUT_RDWR);
        ::close(connection->socket);
    }
    connections_.clear();
    // A stop() ends silently; only a failure is logged and reported through ended_.
    if (!failure)
        return;
    // The port is free again by now, for whoever starts the endpoint anew.
    platform::Log::write("web server: " + *failure + "; the endpoint has stopped");
    if (ended_)
        ended_();
}

std::optional<std::string> ConnectionLoop::serve()
{
    // now_ is sampled once per wake-up and is the current time for all the work on that batch of
    // events.
    now_ = Clock::now();
    next_sweep_ = nothing_due;
    epoll_event events[64];
    while (!stopping_) {
        // With nothing due the thread sleeps until a client or the program needs it.
        int wait = -1;
        if (next_sweep_ != nothing_due) {
            // The added millisecond keeps truncation from waking just before the deadline: 2.6 ms
            // left becomes 2 + 1 = 3 ms; the clamp turns a past deadline into 0 and caps the sleep
            // at one minute.
            const auto left = duration_cast<milliseconds>(next_sweep_ - Clock::now()).count() + 1;
            wait = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
        }
        const int count = ::epoll_wait(epoll_, events, 64, wait);
        // On EINTR count is -1, so the loop below does nothing and the wait is repeated.
        if (count < 0 && errno != EINTR)
            return std::string("waiting for connections failed: ") + std::strerror(errno);
        now_ = Clock::now();
        for (int i = 0; i < count && !stopping_; ++i) {
            const std::uint64_t key = events[i].data.u64;
            if (key == wake_key) {
                // Reading resets the eventfd counter to zero, so several wake() calls between
                // waits bring one pass that takes every queued completion.
                std::uint64_t value;
                [[maybe_unused]] const auto read = ::read(wake_fd_, &value, sizeof value);
                std::vector<Completion> done;
                {
                    std::lock_guard lock(completions_mutex_);
                    // Swapped out under the lock, so handler threads can queue more while these
                    // are applied.
                    done.swap(completions_);
                }
                for (auto& completion : done)
                    complete(std::move(completion));
            } else if (key < first_connection_key) {
                accept_from(listeners_.at(key - 1));
            } else if (auto found = connections_.find(key); found != connections_.end()) {
                handle(*found->second, events[i].events);
            }
        }
        if (now_ >= next_sweep_)
            sweep();
    }
    return std::nullopt;
}

void ConnectionLoop::accept_from(int listener)
{
    // Accepts until the queue is empty or an error stops it, since one readiness report may cover
    // many pending connections.
    for (;;) {
        sockaddr_storage address {};
        socklen_t size = sizeof address;
        const int socket = ::accept4(listener, reinterpret_cast<sockaddr*>(&address), &size,
            SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors or memory: ending another connection may free what the next
            // accept4 needs; when none can be ended, accepting pauses.
            if ((errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) && evict_one())
                continue;
            // Any other error pauses the listeners for accept_pause, since a level-triggered
            // listener would otherwise report again at once and the loop would spin.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                pause_accepting(now_ + accept_pause);
            return;
        }
        // At the limit, a connection chosen by evict_one() makes room; when every connection is
        // answering or closing, the newcomer is closed at once.
        if (connections_.size() >= limits_.max_connections && !evict_one()) {
            ::close(socket);
            continue;
        }
        const int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto connection = std::make_unique<Connection>();
        connection->id = first_connection_key + next_id_++;
        connection->socket = socket;
        connection->addresses = addresses_of(socket);
        // At least one request is allowed even when the server's count is 0.
        connection->requests_left = std::max<std::size_t>(server_.keep_alive_max_count(), 1);
        connection->since = now_;
        arm(*connection, now_ + server_.keep_alive_timeout());
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.u64 = connection->id;
        connection->events = EPOLLIN;
        // On failure the socket is closed before the Connection is stored, so it is destroyed with
        // nothing to undo.
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &event) != 0) {
            ::close(socket);
            continue;
        }
        connections_.emplace(connection->id, std::move(connection));
    }
}

void ConnectionLoop::pause_accepting(Clock::time_point until)
{
    // An empty event mask keeps the listeners registered but silent until sweep() restores EPOLLIN
    // at `until`.
    accept_paused_ = true;
    accepting_again_ = until;
    next_sweep_ = std::min(next_sweep_, until);
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        epoll_event event {};
        event.data.u64 = i + 1;
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listeners_[i], &event);
    }
}

bool ConnectionLoop::evict_one()
{
    using Phase = Connection::Phase;
    // A connection that is done goes first, then the one idle longest, then the one whose
    // request began first; none whose request a handler has.
    Connection* chosen = nullptr;
    // A lower rank is preferred; answering and closing connections rank 3 and are never chosen.
    auto rank = [](Phase phase) {
        switch (phase) {
        case Phase::lingering: return 0;
        case Phase::idle: return 1;
        case Phase::reading: return 2;
        default: return 3;
        }
    };
    for (auto& [id, connection] : connections_) {
        const int r = rank(connection->phase);
        if (r == 3)
            continue;
        // Example: a reading connection since 10 s and an idle one since 20 s; the idle one wins
        // on rank (1 < 2) even though it is newer.
        if (!chosen || r < rank(chosen->phase) || (r == rank(chosen->phase) && connection->since < chosen->since))
            chosen = connection.get();
    }
    if (!chosen)
        return false;
    drop(*chosen);
    return true;
}

void ConnectionLoop::handle(Connection& connection, std::uint32_t events)
{
    // A reset, or both directions ended: nobody reads a reply.
    if (events & (EPOLLERR | EPOLLHUP)) {
        drop(connection);
        return;
    }
    // Read first, then write; either may drop the connection, which then must not be touched
    // again.
    if ((events & EPOLLIN) && !read_from(connection))
        return;
    if ((events & EPOLLOUT) && !send_output(connection))
        return;
    // advance() then acts on whatever the read added or the send cleared.
    advance(connection);
}

bool ConnectionLoop::read_from(Connection& connection)
{
    char buffer[read_size];
    const bool lingering = connection.phase == Connection::Phase::lingering;
    // With the default 64 KiB head and body, 100 KiB buffered leaves 28 KiB of room; the inner min
    // keeps the unsigned subtraction from wrapping once input is at the cap.
    const std::size_t room = lingering ? sizeof buffer
                                       : std::min(sizeof buffer,
                                           limits_.max_head + limits_.max_body - std::min(connection.input.size(),
                                               limits_.max_head + limits_.max_body));
    // Once head and body limits are filled nothing more is taken; the rest stays in the kernel's
    // buffer.
    if (room == 0)
        return true;
    ssize_t n;
    do
        n = ::recv(connection.socket, buffer, room, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        drop(connection);
        return false;
    }
    if (lingering) {
        connection.dropped += static_cast<std::size_t>(n);
        // Ends on the client's close or once linger_bytes have been discarded, counting what was
        // buffered when lingering began.
        if (n == 0 || connection.dropped >= linger_bytes) {
            drop(connection);
            return false;
        }
        return true;
    }
    // End of input leaves the connection open: a request already buffered may still be answered
    // and its reply sent.
    if (n == 0) {
        connection.input_ended = true;
        // Drops read interest, since a closed input would otherwise report readable on every wait.
        update_interest(connection);
        return true;
    }
    connection.input.append(buffer, static_cast<std::size_t>(n));
    return true;
}

void ConnectionLoop::advance(Connection& connection)
{
    using Phase = Connection::Phase;
    // Answering, closing and lingering connections are not parsed; pipelined bytes wait until
    // complete() returns the connection to idle.
    if (connection.phase != Phase::idle && connection.phase != Phase::reading)
        return;
    // Replies go out in order: the next request waits until the last reply is sent.
    if (!connection.output.empty() && !connection.told_to_continue)
        return;
    // The client closed between requests and nothing is left to answer.
    if (connection.input.empty()) {
        if (connection.input_ended)
            drop(connection);
        return;
    }
    // The first byte of a request starts its deadline, counted from now rather than from when the
    // connection went idle.
    if (connection.phase == Phase::idle) {
        connection.phase = Phase::reading;
        connection.since = now_;
        arm(connection, now_ + limits_.request_deadline);
    }
    // frame is reset only at dispatch, so repeated scans of the growing input belong to the same
    // request.
    switch (connection.frame.scan(connection.input, limits_.max_head, connection.addresses.local_port)) {
    case RequestFrame::Status::complete:
        dispatch(connection, connection.frame.size(), false);
        return;
    case RequestFrame::Status::head_too_large:
        // The library reads the head as far as it goes, and answers it as a bad request
        // (or a too long request line).
        dispatch(connection, limits_.max_head, true);
        return;
    case RequestFrame::Status::incomplete:
        if (connection.input_ended) {
            // The client will send no more: whatever arrived goes to the handler as the last
            // request on this connection.
            dispatch(connection, connection.input.size(), true);
            return;
        }
        if (connection.frame.expects_continue() && !connection.told_to_continue) {
            connection.told_to_continue = true;
            connection.output += continue_reply;
            // A failed send has dropped the connection, so nothing more may touch it.
            if (!send_output(connection))
                return;
        }
        update_interest(connection);
        return;
    }
}

void ConnectionLoop::dispatch(Connection& connection, std::size_t size, bool last_request)
{
    // The first size bytes of input form the request; the rest stays for the next one.
    const std::string_view bytes = std::string_view(connection.input).substr(0, size);
    // After this loop has sent 100 Continue, the request goes through without_expectation instead
    // of as read.
    std::string request = connection.told_to_continue ? connection.frame.without_expectation(bytes) : std::string(bytes);
    connection.input.erase(0, bytes.size());
    connection.frame.reset();
    connection.told_to_continue = false;
    // Example: with a keep-alive count of 3, the first two requests leave 2 and 1; the third
    // brings 0 and is last.
    --connection.requests_left;
    const bool last = last_request || connection.requests_left == 0;
    // answering drops read interest and exempts the connection from deadlines until its reply is
    // queued.
    connection.phase = Connection::Phase::answering;
    update_interest(connection);
    // The task captures the id and copies of what it needs, never the Connection, which may be
    // dropped before the handler finishes.
    pool_->post([this, id = connection.id, request = std::move(request), addresses = connection.addresses, last] {
        Completion completion { id, server_.answer(request, addresses, last) };
        // A last request always closes the connection, even when the handler's reply would keep it
        // open.
        completion.reply.close = completion.reply.close || last;
        {
            std::lock_guard lock(completions_mutex_);
            completions_.push_back(std::move(completion));
        }
        wake();
    });
}

void ConnectionLoop::complete(Completion completion)
{
    // The connection may have been dropped or evicted meanwhile; its reply is then discarded.
    const auto found = connections_.find(completion.id);
    if (found == connections_.end())
        return;
    Connection& connection = *found->second;
    // Appended, since output may still hold unsent bytes such as part of a 100 Continue.
    connection.output += completion.reply.bytes;
    if (completion.reply.close) {
        connection.phase = Connection::Phase::closing;
    } else {
        connection.phase = Connection::Phase::idle;
        connection.since = now_;
        // The keep-alive timeout starts now; send_output() re-arms it from since once the reply is
        // out.
        arm(connection, now_ + server_.keep_alive_timeout());
    }
    // After a successful send, advance() parses a pipelined request that is already in input.
    if (send_output(connection))
        advance(connection);
}

// Sends as much of output as the socket takes without blocking; answers false only when the
// connection was dropped.
bool ConnectionLoop::send_output(Connection& connection)
{
    const std::size_t before = connection.sent;
    while (connection.sent < connection.output.size()) {
        const ssize_t n = ::send(connection.socket, connection.output.data() + connection.sent,
            connection.output.size() - connection.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            connection.sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            drop(connection);
            return false;
        }
    }
    // Output left over: the write timeout restarts when bytes went out or when EPOLLOUT is not yet
    // watched, so a client that takes nothing gets one timeout, not a fresh one per attempt.
    if (connection.sent < connection.output.size()) {
        // The client has the write timeout to take more of it.
        if (connection.sent > before || connection.events == 0 || !(connection.events & EPOLLOUT))
            arm(connection, now_ + server_.write_timeout());
        update_interest(connection);
        return true;
    }
    // All sent: the buffer is emptied and the phase's own deadline is restored from since,
    // replacing the write timeout.
    connection.output.clear();
    connection.sent = 0;
    switch (connection.phase) {
    case Connection::Phase::closing:
        // A closing connection's last reply is out.
        return begin_linger(connection);
    case Connection::Phase::idle:
        arm(connection, connection.since + server_.keep_alive_timeout());
        break;
    case Connection::Phase::reading:
        arm(connection, connection.since + limits_.request_deadline);
        break;
    default: break;
    }
    update_interest(connection);
    return true;
}

// Shutting down writes sends the client the end of the reply while the loop keeps draining what it
// sends.
bool ConnectionLoop::begin_linger(Connection& connection)
{
    ::shutdown(connection.socket, SHUT_WR);
    // The client has already closed its side, so there is nothing to drain.
    if (connection.input_ended) {
        drop(connection);
        return false;
    }
    connection.phase = Connection::Phase::lingering;
    connection.since = now_;
    // Buffered unread input counts toward linger_bytes.
    connection.dropped = connection.input.size();
    connection.input.clear();
    arm(connection, now_ + linger_time);
    update_interest(connection);
    return true;
}

// Reads are wanted when lingering, or when idle or reading with input still open and room left
// under max_head + max_body; writes are wanted whenever output is pending.
void ConnectionLoop::update_interest(Connection& connection)
{
    using Phase = Connection::Phase;
    std::uint32_t events = 0;
    if (connection.phase == Phase::lingering)
        events |= EPOLLIN;
    else if ((connection.phase == Phase::idle || connection.phase == Phase::reading) && !connection.input_ended
        && connection.input.size() < limits_.max_head + limits_.max_body)
        events |= EPOLLIN;
    if (connection.sent < connection.output.size())
        events |= EPOLLOUT;
    if (events == connection.events)
        return;
    connection.events = events;
    epoll_event event {};
    event.events = events;
    event.data.u64 = connection.id;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.socket, &event);
}

// Only ever lowers next_sweep_; a later deadline is picked up when sweep() recomputes it from all
// connections, so a sweep may run early and find nothing due.
void ConnectionLoop::arm(Connection& connection, Clock::time_point deadline)
{
    connection.deadline = deadline;
    next_sweep_ = std::min(next_sweep_, deadline);
}

void ConnectionLoop::sweep()
{
    using Phase = Connection::Phase;
    next_sweep_ = nothing_due;
    // The pause is over: the listeners get EPOLLIN again under their index-plus-one keys.
    if (accept_paused_ && now_ >= accepting_again_) {
        accept_paused_ = false;
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            epoll_event event {};
            event.events = EPOLLIN;
            event.data.u64 = i + 1;
            ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listeners_[i], &event);
        }
    } else if (accept_paused_) {
        next_sweep_ = std::min(next_sweep_, accepting_again_);
    }
    // Expired connections are dropped after the scan, because drop() erases from connections_ and
    // would invalidate the iteration.
    std::vector<Connection*> expired;
    for (auto& [id, connection] : connections_) {
        // A handler's request has no deadline, unless its reply waits for the client.
        const bool waiting = connection->phase != Phase::answering || connection->sent < connection->output.size();
        if (!waiting)
            continue;
        if (now_ >= connection->deadline)
            expired.push_back(connection.get());
        else
            next_sweep_ = std::min(next_sweep_, connection->deadline);
    }
    for (Connection* connection : expired)
        drop(*connection);
}

// Erasing destroys the Connection; every caller returns right after, answering false where it can.
void ConnectionLoop::drop(Connection& connection)
{
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, connection.socket, nullptr);
    ::close(connection.socket);
    connections_.erase(connection.id);
}

} // namespace qw::web
