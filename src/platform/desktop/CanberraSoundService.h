#pragma once

#include <filesystem>
#include <map>

#include "platform/services/SystemSoundService.h"

struct ca_context;

namespace qw::platform::desktop {

// Short sounds through libcanberra and the desktop's sound server. Without a sound
// server the first play logs why, once, and every play is silent.
class CanberraSoundService final : public SystemSoundService {
public:
    CanberraSoundService();
    ~CanberraSoundService() override;
    CanberraSoundService(const CanberraSoundService&) = delete;
    CanberraSoundService& operator=(const CanberraSoundService&) = delete;

    SoundId create_sound(const std::filesystem::path& file) override;
    void play(SoundId sound) override;

private:
    bool open();

    ca_context* context_ = nullptr;
    bool tried_open_ = false;
    bool failure_logged_ = false;
    std::map<SoundId, std::filesystem::path> sounds_;
};

} // namespace qw::platform::desktop
