/*
 * Tests SystemSounds in two ways: on the bundled clip files, which it parses with a small
 * RIFF/WAVE reader, and on playback through a fake sound service. The fixture resets the
 * SystemSounds cache and installs the fake service before each test. Afterwards it puts the
 * previous service back and resets again, so no test sees sounds cached by another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/activity/SystemSounds.h"
#include "common/FakeSystemSoundService.h"

using qw::app::SystemSounds;
using qw::platform::FakeSystemSoundService;
using qw::platform::SystemSoundService;

namespace {

struct Wav {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<double> samples;  // -1 .. 1
    double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

// Builds a little-endian unsigned value by folding from the last byte down; for example, bytes 01
// 02 with size 2 give 0x0201, which is 513.
std::uint32_t le(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Gives an empty Wav (rate 0, no samples) for a missing, short or non-RIFF/WAVE file. The fields
// come only from a PCM "fmt " chunk, and the samples only from a "data" chunk that comes after a
// 16-bit format.
Wav read_wav(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Wav wav;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return wav;
    // Chunks begin after the 12-byte RIFF header, each with a 4-byte id and a 4-byte length. The
    // loop stops once fewer than 8 bytes remain for a header.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = le(bytes, at + 4, 4);
        if (id == "fmt " && le(bytes, at + 8, 2) == 1) {
            wav.channels = static_cast<int>(le(bytes, at + 10, 2));
            wav.rate = static_cast<int>(le(bytes, at + 12, 4));
            wav.bits = static_cast<int>(le(bytes, at + 22, 2));
        } else if (id == "data" && wav.bits == 16) {
            // Stops at the chunk's stated end or the file's end, whichever comes first, so a
            // truncated file just yields fewer samples. Dividing by 32768 maps signed 16-bit
            // values into -1..1.
            for (std::size_t i = at + 8; i + 2 <= at + 8 + size && i + 2 <= bytes.size(); i += 2)
                wav.samples.push_back(static_cast<std::int16_t>(le(bytes, i, 2)) / 32768.0);
        }
        // Chunk bodies are padded to even length, so an odd size skips one extra byte.
        at += 8 + size + (size & 1);
    }
    return wav;
}

class SystemSoundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SystemSounds::reset();
        previous = SystemSoundService::install(&service);
    }
    void TearDown() override
    {
        SystemSoundService::install(previous);
        SystemSounds::reset();
    }

    FakeSystemSoundService service;
    SystemSoundService* previous = nullptr;
};

} // namespace

TEST(GeneratedSoundsTest, FourDistinctMonoClipsOfAudibleLevel)
{
    const char* names[] = { "ding", "bowl", "happy", "epic" };
    std::vector<Wav> sounds;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const Wav wav = read_wav(SystemSounds::BASE_AUDIO_PATH() + name + ".wav");
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_GE(wav.seconds(), 0.3);
        EXPECT_LE(wav.seconds(), 2.0);
        double peak = 0;
        double energy = 0;
        for (double s : wav.samples) {
            peak = std::max(peak, std::abs(s));
            energy += s * s;
        }
        // An empty clip gives 0 here rather than dividing by zero, and then fails the level check.
        const double rms = wav.samples.empty() ? 0 : std::sqrt(energy / wav.samples.size());
        EXPECT_GT(peak, 0.5);   // loud enough to be heard
        EXPECT_LT(peak, 0.99);  // and never clipped
        EXPECT_GT(rms, 0.05);
        sounds.push_back(wav);
    }
    // No two alike: their waveforms are far from one another (normalised correlation).
    for (std::size_t a = 0; a < sounds.size(); ++a) {
        for (std::size_t b = a + 1; b < sounds.size(); ++b) {
            // Only the common prefix of two clips is compared. The absolute value is tested, so an
            // inverted copy of a clip also counts as alike.
            const std::size_t n = std::min(sounds[a].samples.size(), sounds[b].samples.size());
            double ab = 0, aa = 0, bb = 0;
            for (std::size_t i = 0; i < n; ++i) {
                ab += sounds[a].samples[i] * sounds[b].samples[i];
                aa += sounds[a].samples[i] * sounds[a].samples[i];
                bb += sounds[b].samples[i] * sounds[b].samples[i];
            }
            EXPECT_LT(std::abs(ab) / std::sqrt(aa * bb), 0.3) << names[a] << " and " << names[b];
        }
    }
}

TEST_F(SystemSoundsTest, EachSoundIsRegisteredOnceAndPlayedEveryTime)
{
    SystemSounds::play_system_sound("ding");
    SystemSounds::play_system_sound("ding");
    // Two plays of one name register its file once but play it twice, so the cache is keyed by
    // full path.
    ASSERT_EQ(service.registered.size(), 1u);
    EXPECT_EQ(service.registered[0], SystemSounds::BASE_AUDIO_PATH() + "ding.wav");
    EXPECT_EQ(service.played.size(), 2u);

    SystemSounds::play_system_sound("bowl");
    EXPECT_EQ(SystemSounds::system_sounds().size(), 2u);
    EXPECT_EQ(service.played.back(), SystemSounds::BASE_AUDIO_PATH() + "bowl.wav");
}

TEST_F(SystemSoundsTest, ANameWithoutAFileIsSilentAndStillCached)
{
    // The integer 0 and the string "1" both become names under BASE_AUDIO_PATH. The service
    // answers each with invalid_sound, which is cached and never played.
    SystemSounds::play_system_sound(0);
    SystemSounds::play_system_sound("1");
    SystemSounds::play_system_sound(0);
    EXPECT_TRUE(service.played.empty());
    EXPECT_EQ(service.created.size(), 2u);  // "0" and "1", each asked for once
    EXPECT_TRUE(SystemSounds::system_sounds().count(SystemSounds::BASE_AUDIO_PATH() + "0"));
    EXPECT_EQ(*SystemSounds::system_sounds().at(SystemSounds::BASE_AUDIO_PATH() + "0"), SystemSoundService::invalid_sound);
}
