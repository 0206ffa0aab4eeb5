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

// How a song plays each voice; a level of 0 leaves the voice out.
struct PadVoice {
    double level, cutoff;
};
struct BassVoice {
    double level;
    int perBar; // notes per bar
};
struct ArpVoice {
    double level;
    int perBeat;
    double cutoff;
};
struct LeadVoice {
    double level;
    bool octave; // doubled an octave up in the last phrase
};
struct DrumVoice {
    double kick = 0;
    int kicksPerBar = 0;
    double clap = 0;
    double hats = 0;
    double hatDecay = 0;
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
    PadVoice pad;
    BassVoice bass;
    ArpVoice arp;
    LeadVoice lead;
    DrumVoice drums;
    bool riserBeforeLast = false; // a riser over the two bars before the last phrase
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

void arrange(const Song& s, Voices& p) {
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
        if (s.pad.level > 0)
            for (double n : c.notes)
                padNote(p.pad, t0, closing ? bar * 0.7 : bar - 0.05, n, s.pad.level,
                        s.pad.cutoff * (closing ? 0.7 : 1.0));
        if (closing) {
            if (s.bass.level > 0) bassNote(p.bass, t0, bar * 0.6, c.root, s.bass.level * 0.8, 0.2);
            if (s.drums.kick > 0) {
                kick(p.drums, t0, s.drums.kick);
                p.kicks.push_back(t0);
            }
            continue;
        }
        if (s.bass.level > 0) {
            const double len = bar / s.bass.perBar;
            for (int i = 0; i < s.bass.perBar; ++i) {
                // Every other note an octave up when the line moves fast: it bounces.
                const double note = c.root + (s.bass.perBar >= 8 && i % 4 == 3 ? 12 : 0);
                bassNote(p.bass, t0 + i * len, len * 0.8, note, s.bass.level,
                         s.bass.perBar >= 8 ? 0.5 : 0.15);
            }
        }
        if (s.arp.level > 0 && b > 0) {
            const std::array<int, 8> order = {0, 2, 1, 3, 2, 1, 3, 2};
            const int steps = 4 * s.arp.perBeat;
            for (int i = 0; i < steps; ++i) {
                const double note = c.notes[static_cast<size_t>(order[static_cast<size_t>(i % 8)])] + 12;
                const float pan = (i % 2) ? 0.4f : -0.4f;
                pluckNote(p.arp, t0 + i * beat / s.arp.perBeat, note, s.arp.level * (i % 4 == 0 ? 1.0 : 0.7),
                          pan, s.arp.cutoff);
            }
        }
        const bool drums = b >= 2 && !(s.riserBeforeLast && b >= lastPass - 2 && b < lastPass);
        for (int beatIndex = 0; beatIndex < 4 && drums; ++beatIndex) {
            const double t = t0 + beatIndex * beat;
            const bool kickHere = s.drums.kicksPerBar == 4 ||
                                  (s.drums.kicksPerBar == 2 && beatIndex % 2 == 0) ||
                                  (s.drums.kicksPerBar == 1 && beatIndex == 0);
            if (s.drums.kick > 0 && kickHere) {
                kick(p.drums, t, s.drums.kick);
                p.kicks.push_back(t);
            }
            if (s.drums.clap > 0 && beatIndex % 2 == 1) clap(p.drums, p.noise, t, s.drums.clap);
            if (s.drums.hats > 0) {
                hat(p.drums, p.noise, t, s.drums.hats * 0.6, 0.02, -0.3f);
                hat(p.drums, p.noise, t + beat * 0.5, s.drums.hats, s.drums.hatDecay, 0.3f);
            }
        }
    }
    // Drums rest for the two bars before the last phrase while a riser climbs into it.
    if (s.riserBeforeLast) {
        riser(p.fx, p.noise, (lastPass - 2) * bar, 2 * bar - beat, 0.45);
        crash(p.fx, p.noise, lastPass * bar, 0.3);
    }
    if (s.lead.level > 0) {
        for (int b = s.melodyFrom; b <= lastPass; b += s.melodyBars) {
            for (const Note& n : s.melody) {
                const double t = b * bar + n.step * beat * 0.5;
                const double dur = n.len * beat * 0.5 - 0.03;
                leadNote(p.lead, t, dur, n.midi, s.lead.level, 0.0f);
                if (s.lead.octave && b == lastPass)
                    leadNote(p.lead, t, dur, n.midi + 12, s.lead.level * 0.35, 0.2f);
            }
        }
    }
}

Stereo mixdown(const Song& s, Voices& p, size_t n) {
    Stereo mix = mixVoices(p, sidechain(p.kicks, n, s.drums.kick > 0 ? 0.45 : 0.0), beatOf(s) * 0.75, 0.4,
                           s.delayWet, s.reverbWet);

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
    master(mix, 1.3);
    return mix;
}

// clang-format off
std::vector<Song> songs() {
    return {
        // D minor, slow: Dm - Bb - Gm - A.
        {.file = "amber_pier.ogg", .title = "Amber Pier", .bpm = 72, .bars = 12,
         .chords = {{38, {53, 57, 62, 65}}, {34, {53, 58, 62, 65}}, {31, {55, 58, 62, 67}}, {33, {52, 57, 61, 64}}},
         .melody = {{0, 3, 74},  {3, 1, 72},  {4, 4, 69},  {8, 2, 70},  {10, 2, 69}, {12, 4, 67},
                    {16, 3, 67}, {19, 1, 69}, {20, 4, 70}, {24, 2, 69}, {26, 2, 67}, {28, 4, 64}},
         .melodyBars = 4, .melodyFrom = 3,
         .pad = {0.17, 1100}, .bass = {0.22, 2}, .arp = {0.08, 2, 1600}, .lead = {0.26, false},
         .drums = {.hats = 0.12, .hatDecay = 0.05},
         .reverbWet = 1.2, .delayWet = 0.55},
        // G major, bouncing: G - Em - C - D.
        {.file = "brass_wheels.ogg", .title = "Brass Wheels", .bpm = 104, .bars = 16,
         .chords = {{43, {55, 59, 62, 67}}, {40, {55, 59, 64, 67}}, {36, {55, 60, 64, 67}}, {38, {54, 57, 62, 66}}},
         .melody = {{0, 1, 79},  {1, 1, 78},  {2, 2, 74},  {4, 2, 71},  {6, 2, 74},  {8, 1, 76},
                    {9, 1, 74},  {10, 2, 71}, {12, 4, 67}, {16, 1, 72}, {17, 1, 74}, {18, 2, 76},
                    {20, 2, 79}, {22, 2, 76}, {24, 2, 74}, {26, 1, 72}, {27, 1, 71}, {28, 4, 69}},
         .melodyBars = 4, .melodyFrom = 3,
         .pad = {0.1, 1800}, .bass = {0.3, 8}, .arp = {0.1, 4, 3200}, .lead = {0.3, false},
         .drums = {.kick = 0.7, .kicksPerBar = 2, .clap = 0.45, .hats = 0.2, .hatDecay = 0.03},
         .reverbWet = 0.7, .delayWet = 0.35},
        // E minor, driving: Em - C - G - D.
        {.file = "cedar_smoke.ogg", .title = "Cedar Smoke", .bpm = 136, .bars = 21,
         .chords = {{40, {52, 55, 59, 64}}, {36, {52, 55, 60, 64}}, {43, {55, 59, 62, 67}}, {38, {54, 57, 62, 66}}},
         .melody = {{0, 2, 76},  {2, 1, 79},  {3, 1, 76},  {4, 2, 74},  {6, 2, 71},  {8, 3, 72},
                    {11, 1, 71}, {12, 4, 67}, {16, 2, 74}, {18, 1, 76}, {19, 1, 74}, {20, 2, 71},
                    {22, 2, 67}, {24, 3, 69}, {27, 1, 71}, {28, 4, 66}},
         .melodyBars = 4, .melodyFrom = 4,
         .pad = {0.13, 2200}, .bass = {0.34, 8}, .arp = {0.08, 4, 2600}, .lead = {0.34, true},
         .drums = {.kick = 0.85, .kicksPerBar = 4, .clap = 0.5, .hats = 0.28, .hatDecay = 0.09},
         .riserBeforeLast = true, .reverbWet = 0.8, .delayWet = 0.4},
    };
}
// clang-format on

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = argc > 1 ? argv[1] : "data/audio";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const Song& s : songs()) {
        const size_t n = toSample(lengthOf(s));
        Voices parts(n);
        arrange(s, parts);
        const Stereo mix = mixdown(s, parts, n);
        const std::filesystem::path out = dir / s.file;
        if (!writeOgg(mix, out, "make_songs")) return 1;
        std::printf("wrote %s \"%s\" (%.1f s, %d BPM)\n", out.string().c_str(), s.title, lengthOf(s),
                    static_cast<int>(s.bpm));
    }
    return 0;
}
