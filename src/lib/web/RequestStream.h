#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <httplib.h>

#include "lib/web/ConnectionAddresses.h"

namespace qw::web {

// One request, read whole by the connection loop, as the HTTP library reads it: its bytes
// and then the end, so that a request cut short reads as one the client ended. What the
// library writes is gathered for the loop to send.
class RequestStream final : public httplib::Stream {
public:
    // The stream reads `request` without owning it.
    RequestStream(std::string_view request, const ConnectionAddresses& addresses);

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, std::size_t size) override;
    ssize_t write(const char* ptr, std::size_t size) override;
    using httplib::Stream::write;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    // No socket: the handler's thread never touches the connection.
    int socket() const override { return -1; }

    // The bytes of the request the library left unread.
    std::size_t unread() const { return request_.size(); }
    std::string take_output() { return std::move(output_); }

private:
    std::string_view request_;
    const ConnectionAddresses& addresses_;
    std::string output_;
};

} // namespace qw::web
