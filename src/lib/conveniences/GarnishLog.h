#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/conveniences/BuildEnvironment.h"

namespace qw::conveniences {

// The library's deferred warning log. A warning is kept back for a later flush while
// suppression is on, written to the process log at once while logging is on, and
// dropped otherwise. Logging is off by default outside a development build. Belongs to
// the main thread.
class GarnishLog {
public:
    explicit GarnishLog(std::string_view buildEnvironment = kBuildEnvironment);

    // The process-wide log of the library.
    static GarnishLog& shared();

    // Records a warning as the switches say; answers this log.
    GarnishLog& log(std::string_view warning);
    // The warnings kept back, in the order received.
    const std::vector<std::string>& kept();

    // Writes the kept warnings, each distinct text once, as one entry under a header,
    // and forgets them. Nothing is written when none are kept.
    void flushLog();

    // Whether warnings are written at once; decided by the build environment until set.
    bool logging();
    // Setting either switch to false discards what was kept back.
    void setLogging(bool on);
    std::optional<bool> suppress() const { return suppress_; }
    void setSuppress(bool on);

    // Writes one entry to the process log as plain text.
    static void writeStderr(std::string_view text);

private:
    std::string environment_;
    std::optional<std::vector<std::string>> kept_;
    std::optional<bool> logging_;
    std::optional<bool> suppress_;
};

} // namespace qw::conveniences
