/*
 * Decides from a request's head alone whether it is refused and how much body follows, judged as
 * the HTTP library will read it. refusal applies its checks in order: Host count and value,
 * method, transfer encoding, then announced length. The other functions tell the connection code
 * how many body bytes to frame and when bytes would stay unread.
 */
#include "lib/web/RequestChecks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include <httplib.h>

#include "lib/web/HttpMethod.h"

namespace qw::web::request_checks {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    // Only a is lowered, so b must already be lower case, as the caller's "localhost" is.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == y;
    });
}

// The characters of a method name (a token).
bool is_token(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

// A decimal length, saturated at the largest value; nothing for any other text.
std::optional<std::uint64_t> length_of(std::string_view text)
{
    // Signs, blanks and empty text are refused first, since from_chars alone would accept a digit
    // prefix such as "12 ".
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t length = 0;
    // Every character is a digit, so only overflow fails here; such a value saturates and then
    // exceeds max_body.
    if (std::from_chars(text.data(), text.data() + text.size(), length).ec != std::errc())
        return UINT64_MAX;
    return length;
}

// The body length a request announces: 0 without one, nothing when its length fields
// are not numbers or disagree.
std::optional<std::uint64_t> announced_length(const httplib::Request& request)
{
    // Starts at 0, so a request without Content-Length announces an empty body.
    std::optional<std::uint64_t> length = 0;
    const auto [from, to] = request.headers.equal_range("Content-Length");
    for (auto field = from; field != to; ++field) {
        const auto value = length_of(field->second);
        // Each later field must repeat the first value: "5" and "5" give 5, while "5" and "6" give
        // nothing.
        if (!value || (field != from && value != length))
            return std::nullopt;
        length = value;
    }
    return length;
}

// The methods whose body the library reads before the route.
bool reads_body(std::string_view method)
{
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE" || method == "PRI";
}

} // namespace

bool names_loopback(std::string_view host, int port)
{
    std::string_view name = host;
    std::string_view rest;
    if (host.starts_with('[')) {
        const auto end = host.find(']');
        if (end == std::string_view::npos)
            return false;
        // The brackets stay in the name to match "[::1]" below, and anything after ']' must be the
        // port.
        name = host.substr(0, end + 1);
        rest = host.substr(end + 1);
    } else if (const auto colon = host.find(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        rest = host.substr(colon);
    }
    if (!rest.empty() && rest != ":" + std::to_string(port))
        return false;
    return name == "127.0.0.1" || name == "[::1]" || equals_ignoring_case(name, "localhost");
}

int refusal(const httplib::Request& request)
{
    switch (request.get_header_value_count("Host")) {
    case 0: break;
    case 1:
        if (!names_loopback(request.get_header_value("Host"), request.local_port))
            return 403;
        break;
    default: return 400;
    }
    if (!method_named(request.method))
        return 405;
    // Any Transfer-Encoding is refused before the length is looked at, so a chunked request never
    // reaches the length check.
    if (request.has_header("Transfer-Encoding"))
        return 413;
    const auto length = announced_length(request);
    if (!length)
        return 400;
    if (*length > max_body)
        return 413;
    return 0;
}

bool leaves_body_unread(const httplib::Request& request)
{
    const auto length = announced_length(request);
    // A GET with Content-Length 10 gives true; a POST with the same length gives false, because
    // the library reads its body.
    return (!length || *length > 0 || request.has_header("Transfer-Encoding")) && !reads_body(request.method);
}

std::size_t body_to_read(const httplib::Request& request)
{
    if (!reads_body(request.method) || request.has_header("Transfer-Encoding"))
        return 0;
    const auto length = announced_length(request);
    // Lengths over max_body give 0 here; RequestFrame runs refusal first, which refuses such
    // requests.
    return length && *length <= max_body ? static_cast<std::size_t>(*length) : 0;
}

bool reads_body_until_close(const httplib::Request& request)
{
    return reads_body(request.method) && !request.has_header("Content-Length")
        && !request.has_header("Transfer-Encoding");
}

bool has_unknown_method(const httplib::Request& request)
{
    static constexpr std::array<std::string_view, 10> known { "GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT",
        "OPTIONS", "TRACE", "PATCH", "PRI" };
    // Requires a target and an HTTP/1.0 or HTTP/1.1 version, so only a well-formed line with an
    // unlisted token method counts.
    return is_token(request.method) && std::find(known.begin(), known.end(), request.method) == known.end()
        && !request.target.empty() && (request.version == "HTTP/1.1" || request.version == "HTTP/1.0");
}

} // namespace qw::web::request_checks
