#pragma once

#include <cstddef>
#include <string_view>

namespace httplib {
struct Request;
}

// The checks every request passes before its route, on a server that only the programs of
// this machine reach. They are limits, not logins: whoever reaches the port and names it
// as a local host is answered.
namespace qw::web::request_checks {

// No route takes a body; a request announcing a larger one is refused before it is read.
inline constexpr std::size_t max_body = 64 * 1024;
// The head of a request (request line and header fields) that is read at most.
inline constexpr std::size_t max_head = 64 * 1024;

// Whether `host`, a Host header's value, names this machine's loopback server on `port`:
// "127.0.0.1", "localhost" (in any case) or "[::1]", alone or with ":" and the port. A
// web page that rebinds its own name to 127.0.0.1 still sends its name.
bool names_loopback(std::string_view host, int port);

// The status that refuses the request before its route, or 0 when it goes on:
// 403 for a Host that is not this machine's loopback server (400 for several), 405 for a
// method without dispatcher, 413 for a body over max_body or any chunked body (no route
// takes one), 400 for a body length that is not a number. A request without Host (as
// HTTP/1.0 sends them) goes on.
int refusal(const httplib::Request& request);

// Whether the request carries a body that the library leaves unread (a GET with a body,
// say): the connection must close after the reply, or the body would be read as the next
// request.
bool leaves_body_unread(const httplib::Request& request);

// The bytes of body the library reads before the route of a request that is not refused:
// the announced length for the methods that carry a body (0 without one), none for the
// others, whose body stays unread.
std::size_t body_to_read(const httplib::Request& request);

// Whether the library would read the request's body until the client closes: a POST,
// PUT, PATCH or DELETE without a length (nor chunks), which has no body in HTTP/1.1.
bool reads_body_until_close(const httplib::Request& request);

// Whether a request line the library refused as a bad request was well formed but for a
// method the library does not know: such a request is answered 405, as the known methods
// without a dispatcher are.
bool has_unknown_method(const httplib::Request& request);

} // namespace qw::web::request_checks
