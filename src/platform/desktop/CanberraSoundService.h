#pragma once

#include <filesystem>
#include <map>

#include "platform/desktop/SoundOutputProbe.h"
#include "platform/services/SystemSoundService.h"

struct ca_context;

namespace qw::platform::desktop {

// Short sounds through libcanberra and the desktop's sound server. Where no sound can go
// (no server, no playback device) the first play logs what is missing, once, and every play
// is silent without waking the sound library, which would complain on the error output at
// every try.
class CanberraSoundService final : public SystemSoundService {
public:
    explicit CanberraSoundService(SoundOutputProbe probe = SoundOutputProbe::ofThisSession());
    ~CanberraSoundService() override;
    CanberraSoundService(const CanberraSoundService&) = delete;
    CanberraSoundService& operator=(const CanberraSoundService&) = delete;

    SoundId create_sound(const std::filesystem::path& file) override;
    void play(SoundId sound) override;

private:
    bool open();

    SoundOutputProbe probe_;
    ca_context* context_ = nullptr;
    bool tried_open_ = false;
    bool failure_logged_ = false;
    std::map<SoundId, std::filesystem::path> sounds_;
};

} // namespace qw::platform::desktop
