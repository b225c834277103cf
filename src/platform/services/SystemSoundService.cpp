/*
 * Keeps the installed sound service in one atomic pointer that starts null; current() reads it
 * with acquire order and install() swaps it, answering the previous one.
 */
#include "platform/services/SystemSoundService.h"

#include <atomic>

namespace qw::platform {

namespace {
std::atomic<SystemSoundService*> installedSounds { nullptr };
}

SystemSoundService* SystemSoundService::current()
{
    return installedSounds.load(std::memory_order_acquire);
}

SystemSoundService* SystemSoundService::install(SystemSoundService* service)
{
    return installedSounds.exchange(service, std::memory_order_acq_rel);
}

} // namespace qw::platform
