/*
 * Serves one already-received request to the HTTP library as a stream: read hands out its bytes
 * front to back, write gathers the reply, and the address getters copy the connection's addresses.
 */
#include "lib/web/RequestStream.h"

#include <algorithm>
#include <cstring>

namespace qw::web {

RequestStream::RequestStream(std::string_view request, const ConnectionAddresses& addresses)
    : request_(request)
    , addresses_(addresses)
{
}

ssize_t RequestStream::read(char* ptr, std::size_t size)
{
    // With 10 bytes left and size 4096 this copies 10, and the next read answers 0.
    const std::size_t count = std::min(size, request_.size());
    std::memcpy(ptr, request_.data(), count);
    request_.remove_prefix(count);
    return static_cast<ssize_t>(count);
}

ssize_t RequestStream::write(const char* ptr, std::size_t size)
{
    output_.append(ptr, size);
    return static_cast<ssize_t>(size);
}

void RequestStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    ip = addresses_.remote_ip;
    port = addresses_.remote_port;
}

void RequestStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    ip = addresses_.local_ip;
    port = addresses_.local_port;
}

} // namespace qw::web
