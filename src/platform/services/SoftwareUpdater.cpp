#include "platform/services/SoftwareUpdater.h"

#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

namespace qw::platform {

SoftwareUpdater::SoftwareUpdater(UserDefaults& defaults) : m_defaults(defaults) {}

SoftwareUpdater& SoftwareUpdater::shared()
{
    static SoftwareUpdater updater(UserDefaults::standard());
    return updater;
}

void SoftwareUpdater::resetUpdateCycle()
{
    // Without a feed there is no cycle to restart: nothing is scheduled.
}

bool SoftwareUpdater::automaticallyChecksForUpdates() const
{
    auto v = m_defaults.value(AutomaticChecksKey);
    return v.isTrue();
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool on) { m_defaults.set_value(AutomaticChecksKey, runtime::Value(on)); }

double SoftwareUpdater::updateCheckInterval() const
{
    auto v = m_defaults.value(CheckIntervalKey);
    return v.isNumber() && v.asFloat() > 0 ? v.asFloat() : DefaultCheckInterval;
}

void SoftwareUpdater::setUpdateCheckInterval(double seconds)
{
    if (std::isfinite(seconds) && seconds > 0)
        m_defaults.set_value(CheckIntervalKey, runtime::Value(seconds));
}

bool SoftwareUpdater::checkForUpdatesInBackground()
{
    // This build has no feed (feedURL() answers nothing): there is nobody to ask.
    if (!m_loggedNoFeed)
        Log::write("updates: no update feed is configured; no check is made");
    m_loggedNoFeed = true;
    return false;
}

} // namespace qw::platform
