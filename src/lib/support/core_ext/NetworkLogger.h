#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "lib/support/core_ext/Logger.h"

namespace qw::platform {
class RunLoop;
}

namespace qw::support {

// Writes lines to a TCP listener. The connection is opened when the logger is made and
// served by a run loop (the main one unless another is given); nothing waits for it and
// nothing blocks. A numeric address or "localhost" (127.0.0.1) is used as it is; any
// other host name is looked up on a helper thread. Lines written before the connection
// is up, or while the socket takes no more, wait in a queue of up to `queue_limit` bytes;
// a line that does not fit is dropped and counted. A part-written line is completed.
// When the connection is refused, breaks or cannot be made, the queued lines are dropped
// and that is logged once, with host:port and the count of lines dropped; later lines
// are dropped too. There is no reconnecting. Belongs to its run loop's thread.
class NetworkLogger final : public Logger {
public:
    static constexpr const char* default_host = "localhost";
    static constexpr int default_port = 2000;
    static constexpr std::size_t queue_limit = 1 << 20;

    enum class State { resolving, connecting, connected, failed };

    // ArgumentError "port out of range" unless port is in 1..65535.
    explicit NetworkLogger(std::string host = default_host, int port = default_port, platform::RunLoop* loop = nullptr);
    ~NetworkLogger() override;
    NetworkLogger(const NetworkLogger&) = delete;
    NetworkLogger& operator=(const NetworkLogger&) = delete;

    // Writes each argument's text as a line (UTF-8, ending in a line feed); answers the
    // list of the arguments.
    runtime::Value log(const std::vector<runtime::Value>& arguments) override;
    void write_line(std::string text);

    const std::string& host() const;
    int port() const;
    // The address it connects (or tried last) to, as "127.0.0.1:2000" or "[::1]:2000";
    // nothing while a host name is being looked up.
    std::optional<std::string> address() const;
    State state() const;
    std::size_t queued_lines() const;
    std::size_t dropped_lines() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qw::support
