/*
 * Stores the installed notification centre in an atomic pointer that starts null; default_center()
 * reads it and install() swaps in a new one, answering the old.
 */
#include "platform/services/UserNotificationCenter.h"

#include <atomic>

namespace qw::platform {

namespace {

std::atomic<UserNotificationCenter*> installedCenter { nullptr };

} // namespace

UserNotificationCenter* UserNotificationCenter::default_center()
{
    return installedCenter.load(std::memory_order_acquire);
}

UserNotificationCenter* UserNotificationCenter::install(UserNotificationCenter* center)
{
    return installedCenter.exchange(center, std::memory_order_acq_rel);
}

} // namespace qw::platform
