// Synthesises the production template's music and writes it as OGG Vorbis: a short
// loop whose beat is plain to hear, so a new production shows its sync at once.
//
// 120 BPM (a beat every 500 ms, bar = 2000 ms), 8 bars = 16 s, 44.1 kHz stereo, A minor,
// chords Am - F - C - G, one per bar. A kick on every beat from the start, hats and bass
// from bar 2, a fade over the last bar. The instruments are the shared synthesiser of
// Synth.h; noise comes from a fixed-state generator, so every run gives the same samples.
//
// Usage: make_template_music [output.ogg]
//        (default: templates/production/data/audio/music.ogg)

#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace synth;

constexpr double kBpm = 120.0;
constexpr double kBeat = 60.0 / kBpm; // seconds
constexpr double kBar = 4.0 * kBeat;
constexpr int kBars = 8;
constexpr double kLength = kBars * kBar; // 16 s

struct Chord {
    double root;
    std::array<double, 3> notes;
};
const std::array<Chord, 4> kChords = {{
    {45, {57, 60, 64}}, // Am
    {41, {57, 60, 65}}, // F
    {48, {55, 60, 64}}, // C
    {43, {55, 59, 62}}, // G
}};

Stereo render() {
    const size_t n = toSample(kLength);
    Stereo drums(n), bass(n), pad(n), mix(n);
    Noise noise;
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kChords[static_cast<size_t>(bar % 4)];
        const double t0 = bar * kBar;
        for (double note : chord.notes)
            padNote(pad, t0, kBar - 0.05, note, 0.14, 900 + 150 * bar);
        for (int beat = 0; beat < 4; ++beat) {
            const double t = t0 + beat * kBeat;
            kick(drums, t, 0.85);
            if (bar >= 2) {
                hat(drums, noise, t + kBeat / 2, 0.22, 0.04, 0.3f);
                bassNote(bass, t, kBeat * 0.45, chord.root, 0.35, 0.5);
                bassNote(bass, t + kBeat / 2, kBeat * 0.4, chord.root + 12, 0.25, 0.6);
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        mix.l[i] = drums.l[i] + bass.l[i] + pad.l[i];
        mix.r[i] = drums.r[i] + bass.r[i] + pad.r[i];
    }
    // Fades out over the last bar.
    const size_t f0 = toSample(kLength - kBar);
    for (size_t i = f0; i < n; ++i) {
        const double x = static_cast<double>(i - f0) / static_cast<double>(n - f0);
        const float g = static_cast<float>(0.5 + 0.5 * std::cos(kPi * x));
        mix.l[i] *= g;
        mix.r[i] *= g;
    }
    float peak = 0.0f;
    for (size_t i = 0; i < n; ++i)
        peak = std::max({peak, std::fabs(mix.l[i]), std::fabs(mix.r[i])});
    // Peaks 2 dB under full scale: Vorbis encoding overshoots them a little.
    const double target = std::pow(10.0, -2.0 / 20.0);
    if (peak > 0) {
        const float scale = static_cast<float>(target * 1.2 / peak);
        for (size_t i = 0; i < n; ++i)
            mix.l[i] *= scale, mix.r[i] *= scale;
    }
    limit(mix, target);
    return mix;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : "templates/production/data/audio/music.ogg";
    std::error_code ec;
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);

    const Stereo mix = render();
    const std::filesystem::path wav =
        std::filesystem::temp_directory_path() / ("make_template_music_" + std::to_string(getpid()) + ".wav");
    if (!writeWav(wav.string(), mix)) return 1;
    const bool ok = encodeOgg(wav.string(), out.string());
    std::filesystem::remove(wav, ec);
    if (!ok) {
        std::fprintf(stderr, "oggenc failed for %s\n", out.string().c_str());
        return 1;
    }
    std::printf("wrote %s (%.1f s, %d Hz stereo, %d BPM)\n", out.string().c_str(), kLength, kRate,
                static_cast<int>(kBpm));
    return 0;
}
