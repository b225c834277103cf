#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qw::web {

// Where the request at the start of a connection's input ends, found as its bytes arrive
// and judged as the HTTP library will read it: the head ends at its first empty line, and
// the body the library reads follows (none for a request refused before its route, none
// for a method whose body the library leaves unread). Each byte is looked at once, however
// the head trickles in.
class RequestFrame {
public:
    enum class Status {
        incomplete,
        complete,
        // No end of the head within the bytes a head may take.
        head_too_large,
    };

    // Looks at `input`, the bytes read so far from the start of the request (the same
    // bytes as at the last call, and perhaps more). `local_port` is the port the request
    // reached, which its Host may name.
    Status scan(std::string_view input, std::size_t max_head, int local_port);

    bool head_complete() const { return head_size_ > 0; }
    // The bytes of the head and of the body to read, once the head is complete.
    std::size_t size() const { return head_size_ + body_size_; }
    // Whether the client waits for "100 Continue" before it sends the body.
    bool expects_continue() const { return expects_continue_ && body_size_ > 0; }
    // The request without its "Expect" field, for a client that was told to continue.
    std::string without_expectation(std::string_view request) const;

    void reset() { *this = RequestFrame(); }

private:
    void read_head(std::string_view head, int local_port);

    std::size_t line_start_ = 0;
    std::size_t scanned_ = 0;
    std::size_t head_size_ = 0;
    std::size_t body_size_ = 0;
    std::size_t expect_begin_ = 0;
    std::size_t expect_end_ = 0;
    bool expects_continue_ = false;
};

} // namespace qw::web
