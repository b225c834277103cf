#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qw::web::client {

// How a transfer answers an authentication challenge.
enum class AuthScheme { none, basic, digest };

// Everything the transport needs to send one request of one hop: plain data, built on
// the main thread and only read by the worker afterwards.
struct TransferSpec {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::shared_ptr<const std::string> body;  // none: no body
    // No connection, and no byte either way, for this long fails the transfer.
    std::chrono::milliseconds idle_timeout { 30000 };
    // The transfer fails when it is not done by then, however steadily bytes arrive.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // A response body (or announced length) beyond this fails the transfer and stops it.
    std::size_t max_body_size = 64 << 20;
    // Whether the process's in-memory cookie jar is read and filled.
    bool cookies = true;
    AuthScheme auth = AuthScheme::none;
    std::string username;
    std::string password;
};

} // namespace qw::web::client
