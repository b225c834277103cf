#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qw::web::client {

// What the transport reports about a transfer, in this order: a response (the last
// header block, once the body starts or the transfer ends), body chunks, upload steps
// at any time, and one finish. `begin` is the main thread's own first event of a hop.
struct TransferEvent {
    enum class Kind { begin, response, data, upload, finished };

    Kind kind = Kind::begin;

    // response
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::int64_t expected_length = -1;  // -1 when the response announced none

    // data
    std::string chunk;

    // upload: bytes sent in this step, in all, and to send in all
    std::int64_t sent_step = 0;
    std::int64_t sent_total = 0;
    std::int64_t send_expected = 0;

    // finished: `error_code` 0 for success, else an NSURLErrorDomain code
    int error_code = 0;
    std::string error_detail;
};

} // namespace qw::web::client
