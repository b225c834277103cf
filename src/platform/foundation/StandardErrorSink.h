#pragma once

#include "platform/foundation/LogSink.h"

namespace qw::platform {

// Writes each entry to standard error followed by a line break.
class StandardErrorSink final : public LogSink {
public:
    void write(std::string_view entry) override;
};

} // namespace qw::platform
