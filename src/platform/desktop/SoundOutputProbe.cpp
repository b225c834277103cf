/*
 * Decides whether this session has anywhere to send a sound, so the sound library need not be
 * tried on a machine without one. ofThisSession reads the environment once, and missingOutput then
 * checks, in order, a named sound server, a server socket in the runtime folder, a kernel playback
 * device and the older OSS device, stopping at the first one found.
 */
#include "platform/desktop/SoundOutputProbe.h"

#include <cstdlib>
#include <system_error>

namespace qw::platform::desktop {

namespace fs = std::filesystem;

SoundOutputProbe SoundOutputProbe::ofThisSession()
{
    SoundOutputProbe probe;
    if (const char* server = std::getenv("PULSE_SERVER"))
        probe.pulseServer = server;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
        probe.runtimeDir = runtime;
    return probe;
}

std::optional<std::string> SoundOutputProbe::missingOutput() const
{
    // One error_code serves every filesystem call, so none of them throws; a check that fails
    // counts as nothing found and the search goes on.
    std::error_code ec;
    if (!pulseServer.empty())
        return std::nullopt;
    if (!runtimeDir.empty()) {
        for (const char* socket : { "pulse/native", "pipewire-0" })
            if (fs::exists(runtimeDir / socket, ec))
                return std::nullopt;
    }
    // A kernel playback device is named pcmC<card>D<device>p.
    for (fs::directory_iterator it(deviceDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Example: pcmC0D0p is a playback device and ends the search; pcmC0D0c ends in c, a
        // capture device, and is passed over.
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p')
            return std::nullopt;
    }
    if (fs::exists(ossDevice, ec))
        return std::nullopt;
    // Example: with neither variable set the text reads "no sound server (no PULSE_SERVER, no
    // XDG_RUNTIME_DIR) and no playback device in /dev/snd".
    return "no sound server (no PULSE_SERVER"
        + std::string(runtimeDir.empty() ? ", no XDG_RUNTIME_DIR" : ", no socket in " + runtimeDir.string())
        + ") and no playback device in " + deviceDir.string();
}

} // namespace qw::platform::desktop
