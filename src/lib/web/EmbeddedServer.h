#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include <httplib.h>

#include "lib/web/ConnectionAddresses.h"

namespace qw::web {

// The HTTP library's server, used for what it does with one request: it reads the request
// from memory, routes it and writes the reply. It never listens: the connection loop reads
// whole requests from the sockets and sends the replies.
//
// The library's settings still apply: every handler, and the keep-alive count, the
// keep-alive timeout and the write timeout, which the connection loop reads.
class EmbeddedServer final : public httplib::Server {
public:
    struct Reply {
        std::string bytes;
        // Whether the connection ends once the reply is sent.
        bool close = false;
    };

    // Answers `request`, read whole from the connection between `addresses`. `last`: the
    // connection ends after it, and the reply says so.
    Reply answer(std::string_view request, const ConnectionAddresses& addresses, bool last);

    // Called from a handler: the connection ends once the reply to `request` is sent, and
    // the reply says so ("Connection: close"). For a refused request whose body, if any,
    // is left unread. Does nothing on a thread that answers no request.
    static void close_after_reply(const httplib::Request& request);

    std::size_t keep_alive_max_count() const { return keep_alive_max_count_; }
    std::chrono::milliseconds keep_alive_timeout() const { return std::chrono::seconds(keep_alive_timeout_sec_); }
    std::chrono::milliseconds write_timeout() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_));
    }
};

} // namespace qw::web
