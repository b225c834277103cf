/*
 * Wraps one connected socket as a blocking stream with timeouts: poll() waits stand in for
 * blocking, reads come through a 4096-byte buffer, and writes gather in output_ until 16 KiB or an
 * explicit flush. begin_request() opens a per-request read budget that read() charges, so reading
 * past limits_.request_budget fails with over_budget_ set. A failed send sets failed_, after which
 * reads, writes and flushes all fail.
 */
#include "lib/web/ConnectionStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace qw::web {

namespace {

constexpr std::size_t input_size = 4096;
// Replies of the routes are small; anything larger goes out as it is written.
constexpr std::size_t output_limit = 16 * 1024;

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

} // namespace

ConnectionStream::ConnectionStream(int socket, Limits limits)
    : socket_(socket)
    , limits_(limits)
    , input_(input_size)
{
}

// Waits for the events up to timeout, restarting after a signal with the full timeout again.
bool ConnectionStream::wait(short events, std::chrono::milliseconds timeout) const
{
    pollfd entry { socket_, events, 0 };
    for (;;) {
        const int ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // A hang-up or an error counts as ready: the read or write that follows says which.
        return ready > 0;
    }
}

bool ConnectionStream::is_readable() const
{
    // Buffered bytes count as readable without touching the socket.
    return input_begin_ < input_end_ || wait(POLLIN, limits_.read_timeout);
}

bool ConnectionStream::is_writable() const
{
    // Below the output limit a write only appends, so it counts as writable at once.
    return !failed_ && (output_.size() < output_limit || wait(POLLOUT, limits_.write_timeout));
}

// Waits for the first byte of the next request without consuming it; false on timeout, on failure
// or when the connection has closed.
bool ConnectionStream::wait_for_request(std::chrono::milliseconds timeout)
{
    if (input_begin_ < input_end_)
        return true;
    if (failed_ || !wait(POLLIN, timeout))
        return false;
    // Peeked, not read: an end of the connection shows as nothing to read.
    char byte;
    ssize_t n;
    do
        n = ::recv(socket_, &byte, 1, MSG_PEEK);
    while (n < 0 && errno == EINTR);
    return n > 0;
}

void ConnectionStream::begin_request()
{
    // Starts a fresh budget; each request's reads need this call first.
    spent_ = 0;
    over_budget_ = false;
}

ssize_t ConnectionStream::read(char* ptr, std::size_t size)
{
    if (failed_)
        return -1;
    if (spent_ >= limits_.request_budget) {
        over_budget_ = true;
        return -1;
    }
    // Example: a budget of 1000 with 990 spent caps a 4096-byte read at 10.
    size = std::min(size, limits_.request_budget - spent_);
    if (input_begin_ == input_end_) {
        // What was written may be what the client waits for ("100 Continue").
        if (!output_.empty() && !flush())
            return -1;
        if (!wait(POLLIN, limits_.read_timeout))
            return -1;
        ssize_t n;
        do
            n = ::recv(socket_, input_.data(), input_.size(), 0);
        while (n < 0 && errno == EINTR);
        // 0 at end of stream and -1 on error pass to the caller unchanged, with the buffer left
        // empty.
        if (n <= 0)
            return n;
        input_begin_ = 0;
        input_end_ = static_cast<std::size_t>(n);
    }
    const std::size_t count = std::min(size, input_end_ - input_begin_);
    std::memcpy(ptr, input_.data() + input_begin_, count);
    input_begin_ += count;
    spent_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, std::size_t size)
{
    if (failed_)
        return -1;
    output_.append(ptr, size);
    // Reaching output_limit flushes everything buffered so far, this write included.
    if (output_.size() >= output_limit && !flush())
        return -1;
    return static_cast<ssize_t>(size);
}

bool ConnectionStream::flush()
{
    if (failed_)
        return false;
    const bool sent = send_all(output_.data(), output_.size());
    // output_ is cleared even when sending fails; failed_ then stays set for every later call.
    output_.clear();
    failed_ = !sent;
    return sent;
}

bool ConnectionStream::send_all(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(socket_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Each stall may wait the full write timeout, so a slow but moving client can take
            // longer in total.
            if (!wait(POLLOUT, limits_.write_timeout))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Leaves ip and port unchanged when the lookup fails.
void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address {};
    socklen_t size = sizeof address;
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        address_of(address, size, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address {};
    socklen_t size = sizeof address;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        address_of(address, size, ip, port);
}

} // namespace qw::web
