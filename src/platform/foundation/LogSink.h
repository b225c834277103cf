#pragma once

#include <string_view>

namespace qw::platform {

// Where log entries go. An entry is plain text and may span several lines; a sink
// writes it as one record and never interprets it.
class LogSink {
public:
    virtual ~LogSink() = default;
    // Called from any thread, one entry at a time (Log serialises the calls).
    virtual void write(std::string_view entry) = 0;
};

} // namespace qw::platform
