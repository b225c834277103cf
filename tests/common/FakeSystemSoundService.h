#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/services/SystemSoundService.h"

namespace qw::platform {

// A sound service for tests: registers the files that exist and keeps what it was asked.
class FakeSystemSoundService final : public SystemSoundService {
public:
    SoundId create_sound(const std::filesystem::path& file) override
    {
        created.push_back(file);
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            return invalid_sound;
        registered.push_back(file);
        return static_cast<SoundId>(registered.size());
    }

    void play(SoundId sound) override
    {
        if (sound != invalid_sound && sound <= registered.size())
            played.push_back(registered[sound - 1]);
        else
            ++silent_plays;
    }

    std::vector<std::filesystem::path> created;     // every registration asked for
    std::vector<std::filesystem::path> registered;  // the ones that found a file, by id
    std::vector<std::filesystem::path> played;      // the files heard, in order
    int silent_plays = 0;
};

} // namespace qw::platform
