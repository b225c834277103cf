#include "lib/web/EmbeddedServer.h"

#include "lib/web/RequestStream.h"

namespace qw::web {

namespace {

// What the handlers of the request being answered decided about its connection.
struct ConnectionState {
    bool close_after_reply = false;
};

thread_local ConnectionState* current_connection = nullptr;

// The request's state is the handlers' while it is answered, and no longer.
struct Answering {
    explicit Answering(ConnectionState& state) { current_connection = &state; }
    ~Answering() { current_connection = nullptr; }
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;
};

} // namespace

EmbeddedServer::EmbeddedServer(Connections connections) : connections_(connections)
{
    // The library's own copies name them in the Keep-Alive header of its replies.
    set_keep_alive_max_count(connections_.keep_alive_max_count);
    set_keep_alive_timeout(connections_.keep_alive_timeout.count());
    set_write_timeout(connections_.write_timeout);
}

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

EmbeddedServer::Reply EmbeddedServer::answer(std::string_view request, const ConnectionAddresses& addresses, bool last)
{
    RequestStream stream(request, addresses);
    ConnectionState state;
    const Answering answering(state);
    bool client_closes = false;
    const bool answered = process_request(stream, last, client_closes, nullptr);
    // Bytes the library left unread would otherwise be read as the next request.
    const bool close = !answered || last || client_closes || state.close_after_reply || stream.unread() > 0;
    return { stream.take_output(), close };
}

} // namespace qw::web
