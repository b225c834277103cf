#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qw::platform::desktop {

// Where a short sound can go on this desktop: a sound server's socket, or a playback device
// of the kernel's sound system. The sound library only finds out by trying, and then writes
// its own complaints to the error output at every try; asking first keeps a machine without
// sound quiet.
struct SoundOutputProbe {
    std::string pulseServer;          // $PULSE_SERVER, when set
    std::filesystem::path runtimeDir; // $XDG_RUNTIME_DIR, where sound servers keep their sockets
    std::filesystem::path deviceDir = "/dev/snd";
    std::filesystem::path ossDevice = "/dev/dsp";

    static SoundOutputProbe ofThisSession();

    // Nothing when a sound can be played; otherwise what is missing, in words for the log.
    std::optional<std::string> missingOutput() const;
};

} // namespace qw::platform::desktop
