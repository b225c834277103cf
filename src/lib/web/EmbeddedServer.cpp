#include "lib/web/EmbeddedServer.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "lib/web/ConnectionStream.h"
#include "platform/foundation/ScopeGuard.h"

namespace qw::web {

namespace {

using namespace std::chrono;

// What the handlers of the request being answered decided about its connection.
struct ConnectionState {
    bool close_after_reply = false;
};

thread_local ConnectionState* current_connection = nullptr;

// Unread bytes of a refused request that are read and dropped before the connection
// closes, so that the client reads the refusal instead of a reset. The client gets this
// long and this much; a larger body is cut off.
constexpr milliseconds linger_time { 500 };
constexpr std::size_t linger_bytes = 256 * 1024;

milliseconds duration_of(time_t seconds, time_t microseconds)
{
    return duration_cast<milliseconds>(std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds));
}

} // namespace

EmbeddedServer::EmbeddedServer(std::size_t request_budget) : request_budget_(request_budget) { }

void EmbeddedServer::close_after_reply(const httplib::Request& request)
{
    if (!current_connection)
        return;
    current_connection->close_after_reply = true;
    // The library writes "Connection: close" for a request that asked for it, and its
    // keep-alive offer otherwise; the request the library owns (and hands on as read-only)
    // is marked so that the reply says what happens.
    auto& headers = const_cast<httplib::Request&>(request).headers;
    headers.erase("Connection");
    headers.emplace("Connection", "close");
}

bool EmbeddedServer::admit(int socket)
{
    std::lock_guard lock(mutex_);
    if (closing_)
        return false;
    open_.insert(socket);
    return true;
}

void EmbeddedServer::release(int socket)
{
    std::lock_guard lock(mutex_);
    open_.erase(socket);
}

bool EmbeddedServer::closing() const
{
    std::lock_guard lock(mutex_);
    return closing_;
}

void EmbeddedServer::close_connections()
{
    std::lock_guard lock(mutex_);
    closing_ = true;
    // Shut down, not closed: the socket stays the connection's until its thread lets go
    // of it, and its reads and writes end at once.
    for (int socket : open_)
        ::shutdown(socket, SHUT_RDWR);
}

bool EmbeddedServer::process_and_close_socket(int socket)
{
    if (!admit(socket)) {
        ::close(socket);
        return false;
    }
    ConnectionStream stream(socket,
        { duration_of(read_timeout_sec_, read_timeout_usec_), duration_of(write_timeout_sec_, write_timeout_usec_),
            request_budget_ });
    ConnectionState state;
    current_connection = &state;
    platform::ScopeGuard forget([] { current_connection = nullptr; });

    const milliseconds keep_alive = duration_of(keep_alive_timeout_sec_, 0);
    bool answered = true;
    for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
        if (svr_sock_ == INVALID_SOCKET || closing() || !stream.wait_for_request(keep_alive))
            break;
        stream.begin_request();
        bool client_closes = false;
        answered = process_request(stream, left == 1, client_closes, nullptr);
        answered = stream.flush() && answered;
        if (!answered || client_closes || state.close_after_reply || stream.over_budget())
            break;
    }
    if (state.close_after_reply || stream.over_budget())
        linger(socket);
    release(socket);
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return answered;
}

void EmbeddedServer::linger(int socket) const
{
    ::shutdown(socket, SHUT_WR);
    const auto until = steady_clock::now() + linger_time;
    char buffer[16 * 1024];
    std::size_t dropped = 0;
    while (dropped < linger_bytes && !closing()) {
        const auto left = duration_cast<milliseconds>(until - steady_clock::now());
        pollfd entry { socket, POLLIN, 0 };
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            return;
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EINTR))
            return;
        if (n > 0)
            dropped += static_cast<std::size_t>(n);
    }
}

} // namespace qw::web
