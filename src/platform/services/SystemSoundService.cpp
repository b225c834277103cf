#include "platform/services/SystemSoundService.h"

#include <atomic>

namespace qw::platform {

namespace {
std::atomic<SystemSoundService*> installed { nullptr };
}

SystemSoundService* SystemSoundService::current()
{
    return installed.load(std::memory_order_acquire);
}

SystemSoundService* SystemSoundService::install(SystemSoundService* service)
{
    return installed.exchange(service, std::memory_order_acq_rel);
}

} // namespace qw::platform
