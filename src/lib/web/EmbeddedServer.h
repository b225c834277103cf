#pragma once

#include <cstddef>
#include <mutex>
#include <unordered_set>

#include <httplib.h>

namespace qw::web {

// The HTTP library's server with a connection loop of our own. The library's loop reads
// each request through a new stream, losing whatever of the next request was read with
// it, and keeps no list of its connections, so stopping waits for every client however
// slowly it sends. Here one ConnectionStream serves a connection from its first request
// to its last, requests sent without waiting are answered in order, each request may read
// only its budget, and close_connections() ends every connection at once.
//
// The library's settings still apply: the keep-alive count and timeout, the read and
// write timeouts and every handler.
class EmbeddedServer final : public httplib::Server {
public:
    // `request_budget`: the bytes one request may read, head and body together.
    explicit EmbeddedServer(std::size_t request_budget);

    // Ends every open connection and refuses those accepted from now on: for stopping,
    // whatever the clients do. Requests being answered are answered, unread ones are not.
    void close_connections();

    // Called from a handler: the connection ends once the reply to `request` is sent, and
    // the reply says so ("Connection: close"). For a refused request whose body, if any,
    // is left unread. Does nothing on a thread that serves no connection.
    static void close_after_reply(const httplib::Request& request);

private:
    bool process_and_close_socket(int socket) override;
    bool admit(int socket);
    void release(int socket);
    bool closing() const;
    void linger(int socket) const;

    std::size_t request_budget_;
    mutable std::mutex mutex_;
    std::unordered_set<int> open_;
    bool closing_ = false;
};

} // namespace qw::web
