#pragma once

#include <string>

namespace qw::app {

// The log of a write that runs by itself again and again (the planning seconds, a
// running session's progress): a failure is logged once, with the words of the first
// one, and the first write that works again is logged too. Main thread only.
class BackgroundWriteLog {
public:
    // `what` names the writes in the log ("the planning time").
    explicit BackgroundWriteLog(std::string what) : m_what(std::move(what)) { }

    void failed(const std::string& reason);
    void succeeded();
    bool failing() const { return m_failing; }

private:
    std::string m_what;
    bool m_failing = false;
};

} // namespace qw::app
