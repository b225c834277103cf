/*
 * Turns a run of failing repeated writes into two log lines: the first failure with its reason,
 * and the first success after it.
 */
#include "app/day/BackgroundWriteLog.h"

#include "platform/foundation/Log.h"

namespace qw::app {

void BackgroundWriteLog::failed(const std::string& reason)
{
    if (m_failing)
        return;
    m_failing = true;
    platform::Log::write("Could not store " + m_what + " (" + reason + "); trying again at every tick");
}

void BackgroundWriteLog::succeeded()
{
    if (!m_failing)
        return;
    m_failing = false;
    platform::Log::write("Stored " + m_what + " again");
}

} // namespace qw::app
