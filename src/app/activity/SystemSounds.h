#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/services/SystemSoundService.h"
#include "runtime/Value.h"

namespace qw::app {

// The program's own short sounds ("ding", "bowl", "happy", "epic"), played by name
// through the desktop's sound service. Each file is registered with the service at its
// first play and its id kept for every later one; a name without a file keeps an
// invalid id and plays nothing. Main thread only.
class SystemSounds {
public:
    using Cell = std::shared_ptr<platform::SystemSoundService::SoundId>;

    // The folder of the sound files, ending in "/".
    static std::string BASE_AUDIO_PATH();

    // Plays the sound of a name; any other value is taken in its text form (0 is "0").
    static void play_system_sound(const runtime::Value& name);
    // The cell holding the sound id of a path without ".wav", made at the first call.
    static Cell find_or_create_sound_id(const std::string& path);

    // The cached ids, by path without ".wav".
    static const std::map<std::string, Cell>& system_sounds();
    // Forgets the cached ids (tests install a new service and start again).
    static void reset();
};

} // namespace qw::app
