#pragma once

#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace qw::web::client {

// The client's support functions (Cushion::HTTP::Patch, with its JSON and
// NetworkIndicator modules): library settings, platform checks, identifiers and JSON.
class Patch {
public:
    // The library-wide settings (nil unless set, which counts as false).
    static runtime::Value use_weak_callbacks();
    static runtime::Value debug();
    // Which toolkit the program runs on: the desktop one, always.
    static bool ios();
    static bool osx();
    // A new UUID's text, different at every call.
    static std::string create_uuid();

    // Compact JSON of a dictionary or list.
    static std::string json_generate(const runtime::Value& value);
    // Nil for nil or false; otherwise the value read from the text, or the block's answer
    // for it when a block is given. Cushion::JSON::ParserError for text that is not JSON.
    static runtime::Value json_parse(const runtime::Value& input, const runtime::Value& block = runtime::Value());

    // Forwards `show` or `hide` to Cushion::NetworkIndicator when the program defines
    // one; nothing does, so both answer nil.
    static runtime::Value network_indicator(std::string_view operation);
};

} // namespace qw::web::client
