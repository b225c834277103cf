#pragma once

#include <cstdint>
#include <filesystem>

namespace qw::platform {

// The desktop's service for short sounds: a sound file is registered once and then played
// by its id as often as wanted. Playing never waits for the sound and reports nothing.
// The program installs its implementation at start; tests install a FakeSystemSoundService.
// Main thread only.
class SystemSoundService {
public:
    using SoundId = std::uint32_t;
    // The id of a sound that could not be registered; playing it is silent.
    static constexpr SoundId invalid_sound = 0;

    virtual ~SystemSoundService() = default;

    // Registers the file; invalid_sound when there is no readable file at the path.
    virtual SoundId create_sound(const std::filesystem::path& file) = 0;
    // Plays a registered sound; does nothing for invalid_sound or an unknown id.
    virtual void play(SoundId sound) = 0;

    // The installed service, or nullptr (then no sound is ever heard).
    static SystemSoundService* current();
    // Installs `service` (nullptr removes it) and answers the one it replaces; the service
    // must outlive its installation.
    static SystemSoundService* install(SystemSoundService* service);
};

} // namespace qw::platform
