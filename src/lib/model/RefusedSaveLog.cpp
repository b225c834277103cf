/*
 * Throttles log lines for refused saves per record type. report keeps one state per type in a map
 * guarded by a single mutex. It writes a line when none was written for that type in the last
 * minute, and otherwise only counts the refusal for the next line. The write itself happens after
 * the lock is released.
 */
#include "lib/model/RefusedSaveLog.h"

#include <chrono>
#include <map>
#include <mutex>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

namespace qw::model {

namespace {

constexpr std::chrono::minutes interval { 1 };

struct TypeState {
    std::chrono::nanoseconds last_line { 0 };
    bool logged = false;
    long long unlogged = 0;
};

std::mutex mutex;

std::map<std::string, TypeState>& states()
{
    static std::map<std::string, TypeState> by_type;
    return by_type;
}

} // namespace

void RefusedSaveLog::report(const std::string& record_type, const std::string& reason)
{
    const auto now = platform::Clock::current().now();
    std::string line;
    {
        std::lock_guard lock(mutex);
        TypeState& state = states()[record_type];
        // Example: reports at 0 s, 20 s and 70 s for one type log at 0 s, count one at 20 s, and
        // log at 70 s with "(1 more refused since the last report)".
        if (state.logged && now - state.last_line < interval) {
            ++state.unlogged;
            return;
        }
        line = "Could not save a " + record_type + ": " + reason;
        if (state.unlogged > 0)
            line += " (" + std::to_string(state.unlogged) + " more refused since the last report)";
        state.logged = true;
        state.last_line = now;
        state.unlogged = 0;
    }
    platform::Log::write(line);
}

void RefusedSaveLog::reset()
{
    std::lock_guard lock(mutex);
    states().clear();
}

} // namespace qw::model
