#pragma once

#include <string>

namespace qw::model {

// Logs the saves that the database refused, at most one line a minute per record type,
// so that a loop of failing saves cannot flood the log. A line counts the refusals that
// were not logged since the previous line of that type. Safe from any thread.
class RefusedSaveLog {
public:
    // One refused save of a record of `record_type`, with the database's message.
    static void report(const std::string& record_type, const std::string& reason);
    // Forgets every earlier report (for tests).
    static void reset();
};

} // namespace qw::model
