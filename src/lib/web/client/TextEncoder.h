#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qw::web::client {

// Writes texts into a request body in one of the platform's text encodings: UTF-8 (4),
// ASCII (1), ISO Latin 1 (5) or UTF-16 with a byte-order mark (10).
class TextEncoder {
public:
    static bool supports(std::int64_t encoding);
    // The text's bytes in the encoding. Under UTF-8 the bytes are taken as they are, so a
    // text may carry any data. ArgumentError for an encoding not listed above and for a
    // text that the encoding cannot write (or that is not UTF-8 to begin with).
    static std::string encode(std::string_view text, std::int64_t encoding);
};

} // namespace qw::web::client
