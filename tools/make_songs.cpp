// Synthesises the poetry disk's three songs with the shared synthesiser of Synth.h and
// writes them as OGG Vorbis (a temporary WAV encoded with oggenc):
//
//   amber_pier.ogg    72 BPM, D minor, 12 bars (40 s): slow pad, soft plucks, a sparse
//                     lead over a brushed pulse; calm and wistful
//   brass_wheels.ogg 104 BPM, G major, 16 bars (37 s): ticking sixteenth plucks, bouncing
//                     bass, claps and a light lead; playful
//   cedar_smoke.ogg  136 BPM, E minor, 21 bars (37 s): four-on-the-floor kick, driving
//                     eighth bass, open hats, a riser into a doubled lead; urgent
//
// Each song fades in over its first beat and out over its last bar. Every run gives the
// same bytes (fixed noise state, fixed stream serial).
//
// Usage: make_songs [directory]   (default: data/audio)

#include "Synth.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace synth;

struct Chord {
    double root;                 // bass note
    std::array<double, 4> notes; // pad voicing
};

struct Note {
    int step; // eighths from the start of the phrase
    int len;  // eighths
    double midi;
};

struct Song {
    const char* file;
    const char* title;
    double bpm;
    int bars;
    std::vector<Chord> chords; // one per bar, repeating
    std::vector<Note> melody;  // a phrase of melodyBars bars, repeating from melodyFrom
    int melodyBars;
    int melodyFrom;
    // Levels (0 leaves the part out) and colours.
    double pad, padCutoff;
    double bass;
    int bassPerBar; // notes per bar
    double arp;
    int arpPerBeat;
    double arpCutoff;
    double lead;
    bool leadOctave;
    double kick;
    int kicksPerBar;
    double clap;
    double hats;
    double hatDecay;
    bool riserBeforeLast; // a riser over the two bars before the last phrase
    double reverbWet, delayWet;
};

double beatOf(const Song& s) {
    return 60.0 / s.bpm;
}
double barOf(const Song& s) {
    return 4.0 * beatOf(s);
}
double lengthOf(const Song& s) {
    return s.bars * barOf(s);
}

struct Parts {
    explicit Parts(size_t n) : drums(n), bass(n), pad(n), lead(n), arp(n), fx(n) {}
    Stereo drums, bass, pad, lead, arp, fx;
    Noise noise;
    std::vector<double> kicks;
};

void arrange(const Song& s, Parts& p) {
    const double beat = beatOf(s), bar = barOf(s);
    const int last = s.bars - 1; // the last bar holds the closing chord
    // The melody runs phrase after phrase from melodyFrom up to the closing bar.
    int lastPass = s.melodyFrom;
    while (lastPass + 2 * s.melodyBars <= last)
        lastPass += s.melodyBars;
    for (int b = 0; b < s.bars; ++b) {
        const Chord& c = s.chords[static_cast<size_t>(b) % s.chords.size()];
        const double t0 = b * bar;
        const bool closing = b == last;
        if (s.pad > 0)
            for (double n : c.notes)
                padNote(p.pad, t0, closing ? bar * 0.7 : bar - 0.05, n, s.pad,
                        s.padCutoff * (closing ? 0.7 : 1.0));
        if (closing) {
            if (s.bass > 0) bassNote(p.bass, t0, bar * 0.6, c.root, s.bass * 0.8, 0.2);
            if (s.kick > 0) {
                kick(p.drums, t0, s.kick);
                p.kicks.push_back(t0);
            }
            continue;
        }
        if (s.bass > 0) {
            const double len = bar / s.bassPerBar;
            for (int i = 0; i < s.bassPerBar; ++i) {
                // Every other note an octave up when the line moves fast: it bounces.
                const double note = c.root + (s.bassPerBar >= 8 && i % 4 == 3 ? 12 : 0);
                bassNote(p.bass, t0 + i * len, len * 0.8, note, s.bass, s.bassPerBar >= 8 ? 0.5 : 0.15);
            }
        }
        if (s.arp > 0 && b > 0) {
            const std::array<int, 8> order = {0, 2, 1, 3, 2, 1, 3, 2};
            const int steps = 4 * s.arpPerBeat;
            for (int i = 0; i < steps; ++i) {
                const double note = c.notes[static_cast<size_t>(order[static_cast<size_t>(i % 8)])] + 12;
                const float pan = (i % 2) ? 0.4f : -0.4f;
                pluckNote(p.arp, t0 + i * beat / s.arpPerBeat, note, s.arp * (i % 4 == 0 ? 1.0 : 0.7), pan,
                          s.arpCutoff);
            }
        }
        const bool drums = b >= 2 && !(s.riserBeforeLast && b >= lastPass - 2 && b < lastPass);
        for (int beatIndex = 0; beatIndex < 4 && drums; ++beatIndex) {
            const double t = t0 + beatIndex * beat;
            const bool kickHere = s.kicksPerBar == 4 || (s.kicksPerBar == 2 && beatIndex % 2 == 0) ||
                                  (s.kicksPerBar == 1 && beatIndex == 0);
            if (s.kick > 0 && kickHere) {
                kick(p.drums, t, s.kick);
                p.kicks.push_back(t);
            }
            if (s.clap > 0 && beatIndex % 2 == 1) clap(p.drums, p.noise, t, s.clap);
            if (s.hats > 0) {
                hat(p.drums, p.noise, t, s.hats * 0.6, 0.02, -0.3f);
                hat(p.drums, p.noise, t + beat * 0.5, s.hats, s.hatDecay, 0.3f);
            }
        }
    }
    // Drums rest for the two bars before the last phrase while a riser climbs into it.
    if (s.riserBeforeLast) {
        riser(p.fx, p.noise, (lastPass - 2) * bar, 2 * bar - beat, 0.45);
        crash(p.fx, p.noise, lastPass * bar, 0.3);
    }
    if (s.lead > 0) {
        for (int b = s.melodyFrom; b <= lastPass; b += s.melodyBars) {
            for (const Note& n : s.melody) {
                const double t = b * bar + n.step * beat * 0.5;
                const double dur = n.len * beat * 0.5 - 0.03;
                leadNote(p.lead, t, dur, n.midi, s.lead, 0.0f);
                if (s.leadOctave && b == lastPass) leadNote(p.lead, t, dur, n.midi + 12, s.lead * 0.35, 0.2f);
            }
        }
    }
}

Stereo mixdown(const Song& s, Parts& p, size_t n) {
    const std::vector<float> duck = sidechain(p.kicks, n, s.kick > 0 ? 0.45 : 0.0);
    Stereo mix(n), delaySend(n), reverbSend(n);
    for (size_t i = 0; i < n; ++i) {
        const float d = duck[i];
        auto put = [&](const Stereo& src, float g, float toDelay, float toReverb) {
            mix.l[i] += src.l[i] * g;
            mix.r[i] += src.r[i] * g;
            delaySend.l[i] += src.l[i] * g * toDelay;
            delaySend.r[i] += src.r[i] * g * toDelay;
            reverbSend.l[i] += src.l[i] * g * toReverb;
            reverbSend.r[i] += src.r[i] * g * toReverb;
        };
        put(p.drums, 1.0f, 0.0f, 0.12f);
        put(p.bass, d, 0.0f, 0.0f);
        put(p.pad, 0.6f + 0.4f * d, 0.0f, 0.5f);
        put(p.lead, 1.0f, 0.35f, 0.35f);
        put(p.arp, 0.5f + 0.5f * d, 0.5f, 0.3f);
        put(p.fx, 1.0f, 0.0f, 0.4f);
    }
    pingPong(delaySend, mix, beatOf(s) * 0.75, 0.4, s.delayWet);
    reverb(reverbSend, mix, s.reverbWet);

    // Fade in over the first beat, out over the last bar.
    const size_t in = toSample(beatOf(s)), out0 = toSample(lengthOf(s) - barOf(s));
    for (size_t i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < in) g = static_cast<double>(i) / static_cast<double>(in);
        if (i >= out0) {
            const double x = static_cast<double>(i - out0) / static_cast<double>(n - out0);
            g *= 0.5 + 0.5 * std::cos(kPi * std::min(1.0, x));
        }
        mix.l[i] = static_cast<float>(mix.l[i] * g);
        mix.r[i] = static_cast<float>(mix.r[i] * g);
    }
    float peak = 0.0f;
    for (size_t i = 0; i < n; ++i)
        peak = std::max({peak, std::fabs(mix.l[i]), std::fabs(mix.r[i])});
    const double target = std::pow(10.0, -2.0 / 20.0);
    if (peak > 0) {
        const float scale = static_cast<float>(target * 1.3 / peak);
        for (size_t i = 0; i < n; ++i)
            mix.l[i] *= scale, mix.r[i] *= scale;
    }
    limit(mix, target);
    return mix;
}

std::vector<Song> songs() {
    std::vector<Song> list;

    // D minor, slow: Dm - Bb - Gm - A.
    Song amber{};
    amber.file = "amber_pier.ogg";
    amber.title = "Amber Pier";
    amber.bpm = 72;
    amber.bars = 12;
    amber.chords = {
        {38, {53, 57, 62, 65}}, {34, {53, 58, 62, 65}}, {31, {55, 58, 62, 67}}, {33, {52, 57, 61, 64}}};
    amber.melody = {{0, 3, 74},  {3, 1, 72},  {4, 4, 69},  {8, 2, 70},  {10, 2, 69}, {12, 4, 67},
                    {16, 3, 67}, {19, 1, 69}, {20, 4, 70}, {24, 2, 69}, {26, 2, 67}, {28, 4, 64}};
    amber.melodyBars = 4;
    amber.melodyFrom = 3;
    amber.pad = 0.17;
    amber.padCutoff = 1100;
    amber.bass = 0.22;
    amber.bassPerBar = 2;
    amber.arp = 0.08;
    amber.arpPerBeat = 2;
    amber.arpCutoff = 1600;
    amber.lead = 0.26;
    amber.hats = 0.12;
    amber.hatDecay = 0.05;
    amber.reverbWet = 1.2;
    amber.delayWet = 0.55;
    list.push_back(amber);

    // G major, bouncing: G - Em - C - D.
    Song brass{};
    brass.file = "brass_wheels.ogg";
    brass.title = "Brass Wheels";
    brass.bpm = 104;
    brass.bars = 16;
    brass.chords = {
        {43, {55, 59, 62, 67}}, {40, {55, 59, 64, 67}}, {36, {55, 60, 64, 67}}, {38, {54, 57, 62, 66}}};
    brass.melody = {{0, 1, 79},  {1, 1, 78},  {2, 2, 74},  {4, 2, 71},  {6, 2, 74},  {8, 1, 76},
                    {9, 1, 74},  {10, 2, 71}, {12, 4, 67}, {16, 1, 72}, {17, 1, 74}, {18, 2, 76},
                    {20, 2, 79}, {22, 2, 76}, {24, 2, 74}, {26, 1, 72}, {27, 1, 71}, {28, 4, 69}};
    brass.melodyBars = 4;
    brass.melodyFrom = 3;
    brass.pad = 0.1;
    brass.padCutoff = 1800;
    brass.bass = 0.3;
    brass.bassPerBar = 8;
    brass.arp = 0.1;
    brass.arpPerBeat = 4;
    brass.arpCutoff = 3200;
    brass.lead = 0.3;
    brass.kick = 0.7;
    brass.kicksPerBar = 2;
    brass.clap = 0.45;
    brass.hats = 0.2;
    brass.hatDecay = 0.03;
    brass.reverbWet = 0.7;
    brass.delayWet = 0.35;
    list.push_back(brass);

    // E minor, driving: Em - C - G - D.
    Song cedar{};
    cedar.file = "cedar_smoke.ogg";
    cedar.title = "Cedar Smoke";
    cedar.bpm = 136;
    cedar.bars = 21;
    cedar.chords = {
        {40, {52, 55, 59, 64}}, {36, {52, 55, 60, 64}}, {43, {55, 59, 62, 67}}, {38, {54, 57, 62, 66}}};
    cedar.melody = {{0, 2, 76},  {2, 1, 79},  {3, 1, 76},  {4, 2, 74},  {6, 2, 71},  {8, 3, 72},
                    {11, 1, 71}, {12, 4, 67}, {16, 2, 74}, {18, 1, 76}, {19, 1, 74}, {20, 2, 71},
                    {22, 2, 67}, {24, 3, 69}, {27, 1, 71}, {28, 4, 66}};
    cedar.melodyBars = 4;
    cedar.melodyFrom = 4;
    cedar.pad = 0.13;
    cedar.padCutoff = 2200;
    cedar.bass = 0.34;
    cedar.bassPerBar = 8;
    cedar.arp = 0.08;
    cedar.arpPerBeat = 4;
    cedar.arpCutoff = 2600;
    cedar.lead = 0.34;
    cedar.leadOctave = true;
    cedar.kick = 0.85;
    cedar.kicksPerBar = 4;
    cedar.clap = 0.5;
    cedar.hats = 0.28;
    cedar.hatDecay = 0.09;
    cedar.riserBeforeLast = true;
    cedar.reverbWet = 0.8;
    cedar.delayWet = 0.4;
    list.push_back(cedar);
    return list;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = argc > 1 ? argv[1] : "data/audio";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const Song& s : songs()) {
        const size_t n = toSample(lengthOf(s));
        Parts parts(n);
        arrange(s, parts);
        const Stereo mix = mixdown(s, parts, n);
        const std::filesystem::path wav =
            std::filesystem::temp_directory_path() / ("make_songs_" + std::to_string(getpid()) + ".wav");
        const std::filesystem::path out = dir / s.file;
        if (!writeWav(wav.string(), mix)) return 1;
        const bool ok = encodeOgg(wav.string(), out.string());
        std::filesystem::remove(wav, ec);
        if (!ok) {
            std::fprintf(stderr, "oggenc failed for %s\n", out.string().c_str());
            return 1;
        }
        std::printf("wrote %s \"%s\" (%.1f s, %d BPM)\n", out.string().c_str(), s.title, lengthOf(s),
                    static_cast<int>(s.bpm));
    }
    return 0;
}
