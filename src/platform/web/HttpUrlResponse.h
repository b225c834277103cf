#pragma once

#include <cstdint>
#include <string>

namespace qw::platform {

// The HTTP side of a URL response, by name NSHTTPURLResponse; so far only its texts.
class HttpUrlResponse {
public:
    // The reason phrase of RFC 9110 in lower case ("no content"); a code without one gets
    // the word of its class ("success", "client error"), and a code outside 100 to 599
    // "unknown".
    static std::string localizedStringForStatusCode(std::int64_t code);
};

} // namespace qw::platform
