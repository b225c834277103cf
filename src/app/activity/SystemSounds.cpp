/*
 * Plays the program's named sound files through the platform sound service. Each file is
 * registered with the service once, and its id is cached by path in a process-wide map of shared
 * cells. play_system_sound builds the path from the resource folder and the name, then plays only
 * a valid id; reset empties the cache so the next play registers again.
 */
#include "app/activity/SystemSounds.h"

#include "platform/foundation/Bundle.h"

namespace qw::app {

namespace {

// A function-local static, so the map is built on first use and outlives every caller.
std::map<std::string, SystemSounds::Cell>& cache()
{
    static std::map<std::string, SystemSounds::Cell> sounds;
    return sounds;
}

} // namespace

std::string SystemSounds::BASE_AUDIO_PATH()
{
    return (platform::Bundle::mainBundle().resourcePath() / "audio").string() + "/";
}

void SystemSounds::play_system_sound(const runtime::Value& name)
{
    const std::string text = name.isText() ? name.asText() : name.toText();
    const Cell cell = find_or_create_sound_id(BASE_AUDIO_PATH() + text);
    // Nothing plays while no service is installed or the file gave no valid id.
    if (auto* service = platform::SystemSoundService::current(); service && *cell != platform::SystemSoundService::invalid_sound)
        service->play(*cell);
}

SystemSounds::Cell SystemSounds::find_or_create_sound_id(const std::string& path)
{
    auto& sounds = cache();
    if (auto found = sounds.find(path); found != sounds.end())
        return found->second;
    // The cell is cached even when no service exists or registration fails. Its invalid id then
    // sticks for that path until reset(), even if a service appears later.
    auto cell = std::make_shared<platform::SystemSoundService::SoundId>(platform::SystemSoundService::invalid_sound);
    if (auto* service = platform::SystemSoundService::current())
        *cell = service->create_sound(path + ".wav");
    sounds.emplace(path, cell);
    return cell;
}

const std::map<std::string, SystemSounds::Cell>& SystemSounds::system_sounds()
{
    return cache();
}

void SystemSounds::reset()
{
    cache().clear();
}

} // namespace qw::app
