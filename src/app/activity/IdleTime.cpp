/*
 * Uses the system's idle-time reader whenever the one given is null.
 */
#include "app/activity/IdleTime.h"

namespace qw::app {

IdleTime::IdleTime(std::shared_ptr<platform::IdleTimeReader> reader)
    : reader_(reader ? std::move(reader) : platform::IdleTimeReader::system())
{
}

} // namespace qw::app
