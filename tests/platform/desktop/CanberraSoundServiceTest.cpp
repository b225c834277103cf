/*
 * Tests the probe that decides whether any sound output exists, and the sound service's behavior
 * when it finds none. probeIn points the probe's runtime, device and OSS paths into a temporary
 * folder, so each case builds only the files it names; touch creates an empty file together with
 * its parent folders.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "common/LogCapture.h"
#include "model/TempFolder.h"
#include "platform/desktop/CanberraSoundService.h"

using qw::platform::desktop::CanberraSoundService;
using qw::platform::desktop::SoundOutputProbe;

namespace {

SoundOutputProbe probeIn(const std::filesystem::path& root)
{
    SoundOutputProbe probe;
    probe.runtimeDir = root / "run";
    probe.deviceDir = root / "snd";
    probe.ossDevice = root / "dsp";
    std::filesystem::create_directories(probe.runtimeDir);
    std::filesystem::create_directories(probe.deviceDir);
    return probe;
}

void touch(const std::filesystem::path& file)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "";
}

} // namespace

TEST(SoundOutputProbeTest, ASoundServerOrAPlaybackDeviceIsAnOutput)
{
    struct Case {
        const char* what;
        const char* file; // made under the probe's root; nullptr: nothing
        const char* server;
        bool found;
    };
    // Capture devices (the c suffix) and the control device do not count; a playback device, a
    // server socket, the OSS device or a named server each do.
    const Case cases[] = {
        { "nothing at all", nullptr, "", false },
        { "a capture device only", "snd/pcmC0D0c", "", false },
        { "the control device only", "snd/controlC0", "", false },
        { "a playback device", "snd/pcmC0D0p", "", true },
        { "a sound server's socket", "run/pulse/native", "", true },
        { "a PipeWire socket", "run/pipewire-0", "", true },
        { "an OSS device", "dsp", "", true },
        { "a named server", nullptr, "tcp:localhost:4713", true },
    };
    for (const auto& c : cases) {
        TempFolder root;
        auto probe = probeIn(root.path());
        // An empty server string means none is named.
        probe.pulseServer = c.server;
        if (c.file)
            touch(root.path() / c.file);
        const auto missing = probe.missingOutput();
        // An empty result from missingOutput means an output was found.
        EXPECT_EQ(!missing, c.found) << c.what;
        if (missing) {
            // The message names the device folder it searched.
            EXPECT_NE(missing->find("no playback device in " + probe.deviceDir.string()), std::string::npos) << *missing;
        }
    }
}

TEST(CanberraSoundServiceTest, WithoutAnOutputEveryPlayIsSilentOneLineIsLoggedAndNothingIsWritten)
{
    TempFolder root;
    touch(root.path() / "ding.wav");
    qw::platform::LogCapture log;
    // The probe's folders hold no device or socket, so the service starts with no output.
    CanberraSoundService sounds(probeIn(root.path()));
    const auto ding = sounds.create_sound(root.path() / "ding.wav");
    // A sound can still be created without an output.
    ASSERT_NE(ding, CanberraSoundService::invalid_sound);
    // Stderr is captured to check that the plays print nothing.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i)
        sounds.play(ding);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Five plays must yield a single "sounds:" log line, not one per play.
    int lines = 0;
    for (const auto& entry : log.entries())
        lines += entry.find("sounds:") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.contains("sounds: no sound output device, sounds are silent: no sound server"));
}
