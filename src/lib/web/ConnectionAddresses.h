#pragma once

#include <string>

namespace qw::web {

// Both ends of an accepted connection, as numeric addresses and ports.
struct ConnectionAddresses {
    std::string local_ip;
    int local_port = 0;
    std::string remote_ip;
    int remote_port = 0;
};

} // namespace qw::web
