#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <httplib.h>

namespace qw::web {

// One accepted connection as the HTTP library reads and writes it. Unlike the library's
// own stream, which lives for one request, this one lives as long as the connection: the
// requests that a client sends without waiting for the replies, read into the buffer
// together with an earlier one, are still there for the next turn.
//
// Each read waits at most the read timeout for data, and a reply waits at most the write
// timeout for room. One request may read at most its budget of bytes (its head and the
// largest body that is let through); past it reads fail, so a header block without end
// never grows in memory. Replies are gathered and sent at once by flush().
class ConnectionStream final : public httplib::Stream {
public:
    struct Limits {
        std::chrono::milliseconds read_timeout { 2000 };
        std::chrono::milliseconds write_timeout { 2000 };
        std::size_t request_budget = 128 * 1024;
    };

    // The stream does not own the socket.
    ConnectionStream(int socket, Limits limits);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, std::size_t size) override;
    ssize_t write(const char* ptr, std::size_t size) override;
    using httplib::Stream::write;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return socket_; }

    // Waits up to `timeout` for the first byte of another request; true when one is
    // buffered already or arrives, false on a timeout, an error or the client's end.
    bool wait_for_request(std::chrono::milliseconds timeout);
    // Starts the budget of the next request.
    void begin_request();
    // Whether the current request read past its budget.
    bool over_budget() const { return over_budget_; }
    // Sends what was written since the last flush; false when the client does not take it
    // within the write timeout.
    bool flush();

private:
    bool wait(short events, std::chrono::milliseconds timeout) const;
    bool send_all(const char* data, std::size_t size);

    int socket_;
    Limits limits_;
    std::vector<char> input_;
    std::size_t input_begin_ = 0;
    std::size_t input_end_ = 0;
    std::string output_;
    std::size_t spent_ = 0;
    bool over_budget_ = false;
    bool failed_ = false;
};

} // namespace qw::web
