#pragma once

#include <iosfwd>

#include "lib/support/core_ext/Logger.h"

namespace qw::support {

// Writes lines to standard output (or the stream it is given) as `puts` does: each
// argument on a line of its own, the elements of a list one by one (nested lists too),
// one empty line for an empty list or for no arguments; a text that already ends with a
// line feed gets no second one. The stream is flushed after every call.
class StdoutLogger final : public Logger {
public:
    StdoutLogger();
    explicit StdoutLogger(std::ostream& out) : out_(&out) {}

    // Answers nil.
    runtime::Value log(const std::vector<runtime::Value>& arguments) override;

private:
    std::ostream* out_;
};

} // namespace qw::support
