// Synthesises the intro's music track and writes it as OGG Vorbis: a WAV is
// rendered with libsndfile into a temporary file and encoded with oggenc.
//
// 120 BPM (bar = 2000 ms), 45 bars = 90 s, 44.1 kHz stereo, key of F major,
// chords F - C - Dm - Bb, one per bar. Sections start on bar lines:
//   bar  0 intro pad        bar 20 breakdown      bar 44 end chord
//   bar  4 drums and bass   bar 28 build          fade-out from 86 s to 90 s
//   bar 12 main theme       bar 32 finale
// The instruments and effects are the shared synthesiser of Synth.h; noise comes from
// a fixed-state generator, so every run gives the same samples.
//
// Usage: make_music [output.ogg]   (default: data/audio/orvi.ogg)

#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace synth;

constexpr double kBpm = 120.0;
constexpr double kBeat = 60.0 / kBpm; // seconds
constexpr double kBar = 4.0 * kBeat;  // seconds
constexpr double kStep = kBeat / 4.0; // a sixteenth
constexpr int kBars = 45;
constexpr double kLength = kBars * kBar; // 90 s
constexpr double kFadeStart = 86.0;

// Section starts in bars.
constexpr int kDrumsBar = 4;
constexpr int kThemeBar = 12;
constexpr int kBreakBar = 20;
constexpr int kBuildBar = 28;
constexpr int kFinaleBar = 32;
constexpr int kEndBar = 44;

double barTime(int bar) {
    return bar * kBar;
}

// ---------------------------------------------------------------- music data

struct Chord {
    double root;                 // bass note
    std::array<double, 4> notes; // pad voicing
};
const std::array<Chord, 4> kChords = {{
    {41, {53, 57, 60, 65}}, // F
    {36, {52, 55, 60, 64}}, // C
    {38, {53, 57, 62, 65}}, // Dm
    {34, {53, 58, 62, 65}}, // Bb
}};
const Chord& chordAt(int bar) {
    return kChords[static_cast<size_t>(bar % 4)];
}

struct Note {
    int step; // eighths from the start of an 8-bar phrase
    int len;  // eighths
    double midi;
};
// Eight bars of melody over two chord cycles: a call and its answer.
const std::vector<Note> kMelody = {
    {0, 2, 72},  {2, 1, 69},  {3, 1, 72},  {4, 3, 77},  {7, 1, 76},  // F
    {8, 2, 74},  {10, 2, 72}, {12, 4, 67},                           // C
    {16, 2, 69}, {18, 1, 72}, {19, 1, 74}, {20, 3, 77}, {23, 1, 76}, // Dm
    {24, 2, 74}, {26, 2, 72}, {28, 2, 70}, {30, 2, 69},              // Bb
    {32, 2, 72}, {34, 1, 69}, {35, 1, 72}, {36, 3, 77}, {39, 1, 79}, // F
    {40, 3, 79}, {43, 1, 77}, {44, 2, 76}, {46, 2, 72},              // C
    {48, 2, 74}, {50, 2, 77}, {52, 2, 76}, {54, 2, 74},              // Dm
    {56, 2, 74}, {58, 2, 72}, {60, 4, 69},                           // Bb
};

// ---------------------------------------------------------------- arrangement

void arrangePad(Voices& tr) {
    for (int bar = 0; bar < kEndBar; ++bar) {
        const Chord& c = chordAt(bar);
        const double t0 = barTime(bar);
        double gain = 0.16, cutoff = 1400;
        if (bar < kDrumsBar) cutoff = 700 + 180 * bar;
        if (bar >= kBreakBar && bar < kBuildBar) cutoff = 900 + 80 * (bar - kBreakBar);
        if (bar >= kBuildBar && bar < kFinaleBar) cutoff = 1300 + 500 * (bar - kBuildBar);
        if (bar >= kFinaleBar) cutoff = 2600, gain = 0.2;
        for (double note : c.notes)
            padNote(tr.pad, t0, kBar - 0.05, note, gain, cutoff);
    }
    // The final chord rings out under the fade.
    for (double note : chordAt(0).notes)
        padNote(tr.pad, barTime(kEndBar), kBar * 0.6, note, 0.18, 1800);
    padNote(tr.pad, barTime(kEndBar), kBar * 0.6, 41 + 12, 0.12, 900);
}

void arrangeDrums(Voices& tr) {
    auto& nz = tr.noise;
    for (int bar = kDrumsBar; bar < kEndBar; ++bar) {
        const double t0 = barTime(bar);
        const bool breakdown = bar >= kBreakBar && bar < kBuildBar;
        const bool build = bar >= kBuildBar && bar < kFinaleBar;
        const bool finale = bar >= kFinaleBar;
        for (int beat = 0; beat < 4; ++beat) {
            const double t = t0 + beat * kBeat;
            if (!breakdown && !build) {
                kick(tr.drums, t, bar < kThemeBar ? 0.75 : 0.8);
                tr.kicks.push_back(t);
                if (beat % 2 == 1) clap(tr.drums, nz, t, finale ? 0.6 : 0.5);
            }
            if (build && bar >= kBuildBar + 2 && !(bar == kFinaleBar - 1 && beat == 3)) {
                kick(tr.drums, t, 0.6 + 0.1 * (bar - kBuildBar - 2));
                tr.kicks.push_back(t);
            }
            // Hats: closed on every eighth, open on the off-beat; soft in the second half of the breakdown.
            const bool hats = !build && (!breakdown || bar >= kBreakBar + 4);
            if (hats) {
                const double hg = breakdown ? 0.18 : finale ? 0.32 : 0.28;
                hat(tr.drums, nz, t, hg * 0.7, 0.025, -0.3f);
                hat(tr.drums, nz, t + kBeat * 0.5, hg, breakdown ? 0.03 : 0.09, 0.3f);
                if (finale || bar >= kThemeBar) { // sixteenth ghost notes for drive
                    hat(tr.drums, nz, t + kBeat * 0.25, hg * 0.35, 0.015, 0.5f);
                    hat(tr.drums, nz, t + kBeat * 0.75, hg * 0.35, 0.015, -0.5f);
                }
            }
        }
    }
    // Build: snare roll in quarters, eighths, sixteenths, then thirty-seconds; the last beat rests.
    for (int bar = kBuildBar; bar < kFinaleBar; ++bar) {
        const int perBeat = 1 << (bar - kBuildBar);
        const int beats = bar == kFinaleBar - 1 ? 3 : 4;
        for (int i = 0; i < beats * perBeat; ++i) {
            const double x = ((bar - kBuildBar) * 4.0 + static_cast<double>(i) / perBeat) / 16.0;
            snare(tr.drums, nz, barTime(bar) + i * kBeat / perBeat, 0.18 + 0.3 * x);
        }
    }
    riser(tr.fx, nz, barTime(kBuildBar), 4 * kBar - kBeat, 0.5);
    crash(tr.fx, nz, barTime(kFinaleBar), 0.35);
    crash(tr.fx, nz, barTime(kFinaleBar + 8), 0.25);
    crash(tr.fx, nz, barTime(kDrumsBar), 0.2);
    crash(tr.fx, nz, barTime(kThemeBar), 0.25);
}

void arrangeBass(Voices& tr) {
    for (int bar = kDrumsBar; bar < kEndBar; ++bar) {
        const double root = chordAt(bar).root;
        const double t0 = barTime(bar);
        const bool breakdown = bar >= kBreakBar && bar < kBuildBar;
        const bool build = bar >= kBuildBar && bar < kFinaleBar;
        if (breakdown) { // long soft notes
            bassNote(tr.bass, t0, kBar - 0.05, root, 0.22, 0.1);
            continue;
        }
        if (build) { // pulsing eighths on the root, rest before the drop
            for (int e = 0; e < 8; ++e) {
                if (bar == kFinaleBar - 1 && e >= 6) break;
                bassNote(tr.bass, t0 + e * kBeat * 0.5, kBeat * 0.4, root, 0.28,
                         0.3 + 0.1 * (bar - kBuildBar));
            }
            continue;
        }
        // Off-beat bass with an octave jump: root on the "and", octave on the last eighth.
        for (int beat = 0; beat < 4; ++beat) {
            const double t = t0 + beat * kBeat;
            const double gain = bar < kThemeBar ? 0.32 : bar < kFinaleBar ? 0.35 : 0.4;
            bassNote(tr.bass, t + kBeat * 0.5, kBeat * 0.42, root + (beat == 3 ? 12 : 0), gain, 0.6);
            if (beat == 0) bassNote(tr.bass, t, kBeat * 0.2, root, 0.25, 0.3);
        }
    }
}

void arrangeLead(Voices& tr) {
    // Plays the melody's eighth steps [from, to) starting at `bar`.
    auto phrase = [&](int bar, int from, int to, double gain, bool octave) {
        for (const Note& nt : kMelody) {
            if (nt.step < from || nt.step >= to) continue;
            const double t = barTime(bar) + (nt.step - from) * kBeat * 0.5;
            const double dur = nt.len * kBeat * 0.5 - 0.03;
            leadNote(tr.lead, t, dur, nt.midi, gain, 0.0f);
            if (octave) leadNote(tr.lead, t, dur, nt.midi + 12, gain * 0.35, 0.25f);
        }
    };
    phrase(kThemeBar, 0, 64, 0.38, false);
    phrase(kFinaleBar, 0, 64, 0.42, true);
    // The finale's last four bars repeat the answer, which ends on a settled note.
    phrase(kFinaleBar + 8, 32, 64, 0.42, true);
    // The melody's opening, half time, as a hint in the breakdown.
    for (size_t i = 0; i < 5; ++i) {
        const Note& nt = kMelody[i];
        leadNote(tr.lead, barTime(kBreakBar + 4) + nt.step * kBeat, nt.len * kBeat - 0.05, nt.midi, 0.18,
                 0.0f);
    }
}

void arrangeArp(Voices& tr) {
    const std::array<int, 8> order = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int bar = kThemeBar; bar < kEndBar; ++bar) {
        const bool breakdown = bar >= kBreakBar && bar < kBuildBar;
        const bool build = bar >= kBuildBar && bar < kFinaleBar;
        double gain = 0.1, cutoff = 2500;
        if (breakdown) gain = 0.15, cutoff = 1200 + 250 * (bar - kBreakBar);
        if (build) gain = 0.13, cutoff = 3000;
        if (bar >= kFinaleBar) gain = 0.09, cutoff = 3500;
        const Chord& c = chordAt(bar);
        for (int s = 0; s < 16; ++s) {
            if (bar == kFinaleBar - 1 && s >= 12) break;
            const double note = c.notes[static_cast<size_t>(order[static_cast<size_t>(s % 8)])] + 12;
            const float pan = (s % 2) ? 0.35f : -0.35f;
            pluckNote(tr.arp, barTime(bar) + s * kStep, note, gain * (s % 4 == 0 ? 1.0 : 0.75), pan, cutoff);
        }
    }
}

Stereo mixdown(Voices& tr) {
    const size_t n = tr.n;
    Stereo mix = mixVoices(tr, sidechain(tr.kicks, n, 0.55), kBeat * 0.75, 0.45, 0.5, 0.9);

    // Fade-out: cosine from 86 s to silence at the end.
    const size_t f0 = toSample(kFadeStart);
    for (size_t i = f0; i < n; ++i) {
        const double x = static_cast<double>(i - f0) / static_cast<double>(n - f0);
        const double g = 0.5 + 0.5 * std::cos(kPi * std::min(1.0, x));
        mix.l[i] = static_cast<float>(mix.l[i] * g);
        mix.r[i] = static_cast<float>(mix.r[i] * g);
    }
    // The loudest peak 3 dB over the ceiling.
    master(mix, 1.4);
    return mix;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : "data/audio/orvi.ogg";
    std::error_code ec;
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);

    Voices tr(toSample(kLength));
    arrangeDrums(tr);
    arrangeBass(tr);
    arrangePad(tr);
    arrangeLead(tr);
    arrangeArp(tr);
    const Stereo mix = mixdown(tr);

    if (!writeOgg(mix, out, "make_music")) return 1;
    std::printf("wrote %s (%.1f s, %d Hz stereo, %d BPM)\n", out.string().c_str(), kLength, kRate,
                static_cast<int>(kBpm));
    return 0;
}
