#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/LogSink.h"

namespace qw::platform {

// The process log. Entries are written as they are: a percent sign or a brace in the
// text is an ordinary character. Safe to call from any thread.
class Log {
public:
    static void write(std::string_view entry);
    // A value as a log line shows it: its first 200 characters and, when it is longer,
    // its full length in characters, so that a huge value cannot make a huge line.
    static std::string excerpt(std::string_view text);

    // Replaces the sink (nullptr restores standard error) and answers the previous one.
    static std::shared_ptr<LogSink> set_sink(std::shared_ptr<LogSink> sink);
};

} // namespace qw::platform
