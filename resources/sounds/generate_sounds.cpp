// Writes the program's four end-of-session sounds as 16-bit mono PCM WAV files:
//   generate_sounds OUTPUT_FOLDER
// ding:  a small bell, struck once: inharmonic partials, a sharp attack, a long ring;
// bowl:  a singing bowl: a low hum with slowly beating partials, a soft attack;
// happy: a rising major arpeggio of plucked notes;
// epic:  a full major chord over four octaves that swells and fades.
// Everything is computed here; the same build always writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Partial {
    double ratio;  // of the fundamental
    double level;
    double decay;  // per second (exponential)
};

using Samples = std::vector<double>;

Samples silence(double seconds)
{
    return Samples(static_cast<std::size_t>(seconds * kRate), 0.0);
}

// Adds a struck tone starting at `at` seconds.
void add_tone(Samples& out, double at, double frequency, const std::vector<Partial>& partials, double attack,
    double level, double detune = 0.0)
{
    const auto start = static_cast<std::size_t>(at * kRate);
    for (std::size_t i = start; i < out.size(); ++i) {
        const double t = static_cast<double>(i - start) / kRate;
        const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
        double sample = 0;
        for (const Partial& p : partials) {
            const double f = frequency * p.ratio;
            double voice = std::sin(2 * kPi * f * t);
            if (detune > 0)  // a second voice slightly apart makes the partial beat
                voice = 0.5 * (voice + std::sin(2 * kPi * (f + detune * p.ratio) * t));
            sample += p.level * std::exp(-p.decay * t) * voice;
        }
        out[i] += level * rise * sample;
    }
}

// Scales to the given peak and fades the last 20 ms out so that the file ends silently.
void finish(Samples& out, double peak)
{
    double max = 0;
    for (double s : out)
        max = std::max(max, std::abs(s));
    const double gain = max > 0 ? peak / max : 0;
    const std::size_t fade = kRate / 50;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double s = out[i] * gain;
        if (i + fade > out.size())
            s *= static_cast<double>(out.size() - i) / fade;
        out[i] = s;
    }
}

Samples ding()
{
    Samples out = silence(1.4);
    // Partials of a small bell (hum, prime, tierce, quint, nominal and above).
    add_tone(out, 0, 1046.5,
        { { 0.5, 0.35, 2.0 }, { 1.0, 1.0, 3.0 }, { 1.183, 0.45, 3.5 }, { 1.506, 0.3, 4.5 }, { 2.0, 0.4, 5.0 },
            { 2.514, 0.2, 7.0 }, { 2.662, 0.15, 8.0 }, { 3.011, 0.1, 10.0 } },
        0.002, 1.0);
    finish(out, 0.8);
    return out;
}

Samples bowl()
{
    Samples out = silence(2.0);
    // The modes of a bowl lie far apart; each is a pair of voices a little apart.
    add_tone(out, 0, 196.0, { { 1.0, 1.0, 0.9 }, { 2.76, 0.5, 1.3 }, { 5.18, 0.25, 2.0 }, { 8.16, 0.1, 3.0 } },
        0.08, 1.0, 1.6);
    finish(out, 0.75);
    return out;
}

Samples happy()
{
    Samples out = silence(1.1);
    // C5, E5, G5, C6: a plucked tone with a few harmonics, one every 120 ms.
    const std::vector<Partial> pluck { { 1, 1.0, 5.0 }, { 2, 0.5, 7.0 }, { 3, 0.25, 9.0 }, { 4, 0.12, 12.0 } };
    const double notes[] = { 523.25, 659.25, 783.99, 1046.5 };
    for (int n = 0; n < 4; ++n)
        add_tone(out, 0.12 * n, notes[n], pluck, 0.004, n == 3 ? 1.2 : 1.0);
    finish(out, 0.8);
    return out;
}

Samples epic()
{
    Samples out = silence(1.9);
    // C major over four octaves, each voice rich in harmonics, swelling in 0.35 s.
    std::vector<Partial> brass;
    for (int h = 1; h <= 8; ++h)
        brass.push_back({ static_cast<double>(h), 1.0 / h, 1.2 + 0.3 * h });
    const double chord[] = { 65.41, 130.81, 196.0, 261.63, 329.63, 392.0, 523.25 };
    for (double f : chord)
        add_tone(out, 0, f, brass, 0.35, 1.0, 0.8);
    finish(out, 0.85);
    return out;
}

void put16(std::ofstream& file, std::uint16_t v)
{
    const char bytes[2] = { static_cast<char>(v & 0xff), static_cast<char>(v >> 8) };
    file.write(bytes, 2);
}

void put32(std::ofstream& file, std::uint32_t v)
{
    put16(file, static_cast<std::uint16_t>(v & 0xffff));
    put16(file, static_cast<std::uint16_t>(v >> 16));
}

bool write_wav(const std::filesystem::path& path, const Samples& samples)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
    file.write("RIFF", 4);
    put32(file, 36 + data_size);
    file.write("WAVEfmt ", 8);
    put32(file, 16);
    put16(file, 1);  // PCM
    put16(file, 1);  // mono
    put32(file, kRate);
    put32(file, kRate * 2);
    put16(file, 2);
    put16(file, 16);
    file.write("data", 4);
    put32(file, data_size);
    for (double s : samples) {
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        put16(file, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::pair<const char*, std::function<Samples()>> sounds[] = {
        { "ding", ding }, { "bowl", bowl }, { "happy", happy }, { "epic", epic } };
    for (const auto& [name, make] : sounds) {
        const auto path = folder / (std::string(name) + ".wav");
        if (!write_wav(path, make())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
