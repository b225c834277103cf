/*
 * Sends log lines to a TCP listener from a run loop without ever blocking the caller. The
 * constructor checks the port and schedules Impl::start for the loop's next turn. start either
 * uses a numeric address directly or starts a detached name lookup thread, whose answer comes back
 * through an event descriptor watched by the loop. connectNext then tries each address in turn
 * with non-blocking sockets, and onSocket finishes the connect, discards anything the listener
 * sends and drives flush. Lines pass through enqueue into a byte-bounded queue. fail is the single
 * terminal path: it releases every resource, drops the queue and logs once.
 */
#include "lib/support/core_ext/NetworkLogger.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SocketWatch.h"
#include "platform/foundation/TimerHandle.h"
#include "runtime/ArgumentError.h"
#include "runtime/List.h"

namespace qw::support {

using platform::SocketWatch;
using runtime::Value;

namespace {

// A socket address of either family together with its length, in the form that connect() expects.
struct Address {
    sockaddr_storage storage {};
    socklen_t length = 0;
};

// Formats as "a.b.c.d:port" or "[v6]:port". Any family other than AF_INET6 is read as IPv4.
std::string describe(const Address& a)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (a.storage.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a.storage);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        return fmt::format("[{}]:{}", text, ntohs(in6->sin6_port));
    }
    const auto* in = reinterpret_cast<const sockaddr_in*>(&a.storage);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    return fmt::format("{}:{}", text, ntohs(in->sin_port));
}

// The address of a numeric host (or of "localhost"), without a name lookup.
std::optional<Address> numericAddress(const std::string& host, int port)
{
    Address a;
    auto* in = reinterpret_cast<sockaddr_in*>(&a.storage);
    if (inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &in->sin_addr) == 1) {
        in->sin_family = AF_INET;
        in->sin_port = htons(static_cast<std::uint16_t>(port));
        a.length = sizeof(sockaddr_in);
        return a;
    }
    const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
    const std::string bare = bracketed ? host.substr(1, host.size() - 2) : host;
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
    if (inet_pton(AF_INET6, bare.c_str(), &in6->sin6_addr) == 1) {
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<std::uint16_t>(port));
        a.length = sizeof(sockaddr_in6);
        return a;
    }
    return std::nullopt;
}

// Text of an errno-style code, from the system error category.
std::string errorText(int error)
{
    return std::system_category().message(error);
}

// A name lookup on a helper thread, shared by the thread and the logger. The thread
// signals the event descriptor when it is done, so the answer reaches the logger through
// its run loop; if the logger is gone by then, the last owner closes the descriptor.
struct Lookup {
    // Written by the helper thread when it finishes. It is closed by ~Lookup only, so it stays
    // open for that write even if the logger has already gone.
    int event = -1;
    std::mutex mutex;
    std::vector<Address> found;
    std::string error;

    // The helper thread and the logger each hold a shared_ptr, so whichever releases the last one
    // closes the descriptor.
    ~Lookup()
    {
        if (event >= 0)
            ::close(event);
    }
};

// Runs on the helper thread. It takes the lookup by shared_ptr, so the descriptor and result
// fields outlive the logger.
void lookUp(const std::shared_ptr<Lookup>& lookup, const std::string& host, int port)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &results);
    {
        std::lock_guard lock(lookup->mutex);
        if (rc != 0) {
            lookup->error = gai_strerror(rc);
        } else {
            for (addrinfo* r = results; r; r = r->ai_next) {
                // Skips any result too large for the storage instead of overflowing it.
                if (r->ai_addrlen > sizeof(sockaddr_storage))
                    continue;
                Address a;
                std::memcpy(&a.storage, r->ai_addr, r->ai_addrlen);
                a.length = r->ai_addrlen;
                lookup->found.push_back(a);
            }
            freeaddrinfo(results);
        }
    }
    // The write runs on failure too, so the loop always wakes and reports the error.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(lookup->event, &one, sizeof one);
}

} // namespace

// Mutable state of the logger. It is touched only on the run loop's thread, except for the Lookup
// fields, which have their own mutex.
struct NetworkLogger::Impl {
    std::string host;
    int port;
    platform::RunLoop* loop;
    State state = State::connecting;
    std::vector<Address> addresses;
    // Index of the next address to try. It persists across calls, so a failed connect moves on to
    // the following address and never retries an earlier one.
    std::size_t next = 0;
    std::optional<std::string> address;
    std::string lastError;
    int fd = -1;
    platform::TimerHandle startTimer;
    SocketWatch watch;
    std::shared_ptr<Lookup> lookup;
    std::deque<std::string> queue;
    std::size_t offset = 0;  // of the first queued line, already written
    // Count of queued bytes not yet sent, including the unsent rest of a part-written front line.
    // It is compared against queue_limit.
    std::size_t queuedBytes = 0;
    std::size_t dropped = 0;

    // The timer and the watch are cancelled before the socket is closed, so no callback holding
    // the raw `this` is left pending.
    ~Impl()
    {
        startTimer.cancel();
        watch.cancel();
        closeSocket();
    }

    // A bare IPv6 host gets brackets. For example, "::1" with port 2000 gives "[::1]:2000", while
    // "[::1]" and host names are left as they are.
    std::string target() const
    {
        return host.find(':') != std::string::npos && host.front() != '[' ? fmt::format("[{}]:{}", host, port)
                                                                           : fmt::format("{}:{}", host, port);
    }

    void closeSocket()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // Runs once, from the start timer.
    void start()
    {
        if (auto a = numericAddress(host, port)) {
            addresses = { *a };
            connectNext();
            return;
        }
        state = State::resolving;
        lookup = std::make_shared<Lookup>();
        // The descriptor is non-blocking and close-on-exec. It becomes readable once the helper
        // thread writes its count.
        lookup->event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (lookup->event < 0) {
            fail("name lookup: " + errorText(errno));
            return;
        }
        watch = loop->watch_socket(lookup->event, SocketWatch::readable, [this](unsigned) { lookedUp(); });
        try {
            // The detached thread gets its own copies of host and port, plus a share of the
            // lookup.
            std::thread(lookUp, lookup, host, port).detach();
        } catch (const std::system_error& e) {
            fail(std::string("name lookup: ") + e.what());
        }
    }

    // The watch is cancelled rather than the event being read, so it does not fire again. Moving
    // `lookup` into a local drops the Impl's share while keeping the object alive until the lock
    // is released.
    void lookedUp()
    {
        watch.cancel();
        std::shared_ptr<Lookup> done = std::move(lookup);
        std::lock_guard lock(done->mutex);
        // An empty result means failure, with the getaddrinfo message when there was one.
        if (done->found.empty()) {
            fail("cannot resolve the host: " + done->error);
            return;
        }
        addresses = done->found;
        state = State::connecting;
        connectNext();
    }

    void connectNext()
    {
        // A previous attempt's watch and socket are dropped before the next address is tried.
        watch.cancel();
        closeSocket();
        while (next < addresses.size()) {
            const Address& a = addresses[next++];
            address = describe(a);
            fd = ::socket(a.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                lastError = errorText(errno);
                continue;
            }
            // Connecting a non-blocking socket either succeeds at once, reports EINPROGRESS, or
            // fails outright. Only EINPROGRESS waits for the socket to become writable.
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.storage), a.length) == 0) {
                connected();
                return;
            }
            if (errno == EINPROGRESS) {
                state = State::connecting;
                watch = loop->watch_socket(fd, SocketWatch::writable, [this](unsigned ready) { onSocket(ready); });
                return;
            }
            lastError = errorText(errno);
            closeSocket();
        }
        // This is reached when every address has failed. Only the last error is reported.
        fail(lastError.empty() ? std::string("no address") : lastError);
    }

    void connected()
    {
        state = State::connected;
        // When the connection completed asynchronously, the writable watch already exists, and
        // flush adjusts its events instead of creating a new one.
        if (!watch.is_active())
            watch = loop->watch_socket(fd, SocketWatch::readable, [this](unsigned ready) { onSocket(ready); });
        flush();
    }

    void onSocket(unsigned ready)
    {
        // While connecting, SO_ERROR gives the outcome of the pending connect. For example, a
        // refused first address sets lastError and moves on to the second.
        if (state == State::connecting) {
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
                error = errno;
            if (error != 0) {
                lastError = errorText(error);
                connectNext();
            } else if (ready & SocketWatch::writable) {
                connected();
            }
            return;
        }
        if (state != State::connected)
            return;
        if (ready & (SocketWatch::readable | SocketWatch::error)) {
            // The listener says nothing; what it sends is read and dropped. End of stream
            // is the listener going away.
            char buffer[512];
            // MSG_DONTWAIT keeps the read from blocking even if the readiness report was spurious.
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) {
                fail("closed by the listener");
                return;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                fail(errorText(errno));
                return;
            }
        }
        if (ready & SocketWatch::writable)
            flush();
    }

    // Sends queued lines until the socket would block. Partial sends are resumed through `offset`.
    // For example, if 4 bytes of a 10-byte line are sent, offset becomes 4, queuedBytes drops by
    // 4, and the next send starts at byte 4.
    void flush()
    {
        while (!queue.empty()) {
            const std::string& line = queue.front();
            // MSG_NOSIGNAL makes a broken connection report EPIPE instead of raising SIGPIPE.
            const ssize_t n = ::send(fd, line.data() + offset, line.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                fail(errorText(errno));
                return;
            }
            offset += static_cast<std::size_t>(n);
            queuedBytes -= static_cast<std::size_t>(n);
            if (offset == line.size()) {
                queue.pop_front();
                offset = 0;
            }
        }
        // Writable interest is kept only while something is queued, so the loop does not keep
        // waking for an idle writable socket.
        watch.set_events(SocketWatch::readable | (queue.empty() ? SocketWatch::none : SocketWatch::writable));
    }

    void enqueue(std::string line)
    {
        // The byte limit is checked before the line is added. With 1048570 bytes queued, a 10-byte
        // line gives 1048580, which exceeds 1048576, so the line is dropped. A single line longer
        // than queue_limit is always dropped.
        if (state == State::failed || queuedBytes + line.size() > queue_limit) {
            ++dropped;
            return;
        }
        queuedBytes += line.size();
        queue.push_back(std::move(line));
        // Before the connection is up, lines only wait in the queue. connected() flushes them
        // later.
        if (state == State::connected)
            flush();
    }

    // Runs at most once. Later calls return at once, so only one message is ever logged.
    void fail(const std::string& reason)
    {
        if (state == State::failed)
            return;
        state = State::failed;
        startTimer.cancel();
        watch.cancel();
        closeSocket();
        lookup.reset();
        // The part-sent front line counts as a whole dropped line. The logged count also includes
        // lines dropped earlier for lack of room.
        dropped += queue.size();
        queue.clear();
        queuedBytes = 0;
        offset = 0;
        platform::Log::write(fmt::format("NetworkLogger: no connection to {} ({}); {} line{} dropped", target(), reason,
            dropped, dropped == 1 ? "" : "s"));
    }
};

// The port is checked before anything is allocated, so a bad port throws without creating a
// connection.
NetworkLogger::NetworkLogger(std::string host, int port, platform::RunLoop* loop)
{
    if (port < 1 || port > 65535)
        throw runtime::ArgumentError("port out of range");
    impl_ = std::make_unique<Impl>();
    impl_->host = std::move(host);
    impl_->port = port;
    impl_->loop = loop ? loop : platform::RunLoop::main();
    // For a numeric host, address() already has its answer before the connection starts.
    if (auto a = numericAddress(impl_->host, port))
        impl_->address = describe(*a);
    // Without a run loop, the logger fails at once. Every later line is then counted as dropped.
    if (!impl_->loop) {
        impl_->fail("no run loop");
        return;
    }
    // The connection is opened on the loop's next turn, never inside the caller.
    impl_->startTimer = impl_->loop->schedule_once(
        std::chrono::nanoseconds(0), [impl = impl_.get()] { impl->start(); }, platform::RunLoop::Modes::DefaultAndModal);
}

NetworkLogger::~NetworkLogger() = default;

// Each argument is written as its own line. The answer is a new list of the same arguments.
Value NetworkLogger::log(const std::vector<Value>& arguments)
{
    for (const Value& argument : arguments)
        write_line(line_text(argument));
    return Value(std::make_shared<runtime::List>(arguments));
}

void NetworkLogger::write_line(std::string text)
{
    text += '\n';
    impl_->enqueue(std::move(text));
}

const std::string& NetworkLogger::host() const { return impl_->host; }
int NetworkLogger::port() const { return impl_->port; }
std::optional<std::string> NetworkLogger::address() const { return impl_->address; }
NetworkLogger::State NetworkLogger::state() const { return impl_->state; }
// Counts whole lines, including a part-sent front line.
std::size_t NetworkLogger::queued_lines() const { return impl_->queue.size(); }
std::size_t NetworkLogger::dropped_lines() const { return impl_->dropped; }

} // namespace qw::support
