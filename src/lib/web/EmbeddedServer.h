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
// Of the library it uses the handlers and settings a server offers to all, and one member
// offered only to subclasses, process_request(), which is no part of the library's public
// interface and may change from one release to the next: configuring the build checks that
// the installed release is one this class was built and tested with
// (cmake/CheckHttplib.cmake).
class EmbeddedServer final : public httplib::Server {
public:
    // How long and how often a connection is kept, for the connection loop; the library
    // names them in its replies' Keep-Alive header.
    struct Connections {
        std::size_t keep_alive_max_count = 5;
        std::chrono::seconds keep_alive_timeout { 5 };
        std::chrono::milliseconds write_timeout { 5000 };
    };

    explicit EmbeddedServer(Connections connections);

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

    std::size_t keep_alive_max_count() const { return connections_.keep_alive_max_count; }
    std::chrono::milliseconds keep_alive_timeout() const { return connections_.keep_alive_timeout; }
    std::chrono::milliseconds write_timeout() const { return connections_.write_timeout; }

private:
    // Set through Connections only, so that the connection loop and the library's replies
    // agree.
    using httplib::Server::set_keep_alive_max_count;
    using httplib::Server::set_keep_alive_timeout;
    using httplib::Server::set_write_timeout;

    Connections connections_;
};

} // namespace qw::web
