#pragma once

#include <cstring>
#include <stdexcept>
#include <sys/time.h>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Real HTTP on the loopback address for tests: a port that is free now, and raw
// requests whose whole reply is read back.
namespace local_http {

// A TCP port that nothing listens on at the moment of the call.
inline int free_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("no free port");
    }
    const int port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A connection to `port` on 127.0.0.1 (or ::1); -1 when nothing listens. Reads on it give
// up after 10 seconds, so that a server that never answers fails a test instead of
// hanging it.
inline int connect_loopback(int port, bool ipv6 = false)
{
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    int connected;
    if (ipv6) {
        sockaddr_in6 address {};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(port);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (connected != 0) {
        ::close(fd);
        return -1;
    }
    timeval limit { 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

// Sends all of `data`; false when the server stopped taking it.
inline bool send_text(int fd, const std::string& data)
{
    for (std::size_t sent = 0; sent < data.size();) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Everything the server sends until it closes the connection (or stops sending for 10
// seconds).
inline std::string read_to_end(int fd)
{
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(n));
    return reply;
}

// One reply read from a connection that stays open: its head and as much body as its
// Content-Length says; what arrived when the server ends the connection or stops sending.
inline std::string read_reply(int fd)
{
    std::string reply;
    char buffer[4096];
    for (;;) {
        const auto end = reply.find("\r\n\r\n");
        if (end != std::string::npos) {
            const auto field = reply.find("Content-Length: ");
            const std::size_t length = field < end ? std::stoul(reply.substr(field + 16)) : 0;
            if (reply.size() >= end + 4 + length)
                return reply;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return reply;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
}

// Sends `request` as it stands to 127.0.0.1 (or ::1) and answers everything the server
// sends until it closes the connection; empty when nothing listens.
inline std::string raw_exchange(int port, const std::string& request, bool ipv6 = false)
{
    const int fd = connect_loopback(port, ipv6);
    if (fd < 0)
        return {};
    send_text(fd, request);
    std::string reply = read_to_end(fd);
    ::close(fd);
    return reply;
}

// A request line and headers with an empty body and "Connection: close".
inline std::string raw_request(int port, const std::string& method, const std::string& target, bool ipv6 = false)
{
    return raw_exchange(port,
        method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", ipv6);
}

// The status code of a raw reply, 0 when there is none.
inline int status_of(const std::string& reply)
{
    if (reply.compare(0, 9, "HTTP/1.1 ") != 0 || reply.size() < 12)
        return 0;
    return std::stoi(reply.substr(9, 3));
}

inline std::string body_of(const std::string& reply)
{
    const auto end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

} // namespace local_http
