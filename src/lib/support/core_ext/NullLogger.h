#pragma once

#include "lib/support/core_ext/Logger.h"

namespace qw::support {

// Drops every line.
class NullLogger final : public Logger {
public:
    runtime::Value log(const std::vector<runtime::Value>&) override { return runtime::Value(); }
};

} // namespace qw::support
