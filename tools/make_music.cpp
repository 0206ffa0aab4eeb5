// Synthesises the intro's music track and writes it as OGG Vorbis: a WAV is
// rendered with libsndfile into a temporary file and encoded with oggenc.
//
// 120 BPM (bar = 2000 ms), 45 bars = 90 s, 44.1 kHz stereo, key of F major,
// chords F - C - Dm - Bb, one per bar. Sections start on bar lines:
//   bar  0 intro pad        bar 20 breakdown      bar 44 end chord
//   bar  4 drums and bass   bar 28 build          fade-out from 86 s to 90 s
//   bar 12 main theme       bar 32 finale
// Noise comes from a fixed-state generator, so every run gives the same samples.
//
// Usage: make_music [output.ogg]   (default: data/audio/orvi.ogg)

#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kBpm = 120.0;
constexpr double kBeat = 60.0 / kBpm; // seconds
constexpr double kBar = 4.0 * kBeat;  // seconds
constexpr double kStep = kBeat / 4.0; // a sixteenth
constexpr int kBars = 45;
constexpr double kLength = kBars * kBar; // 90 s
constexpr double kFadeStart = 86.0;
constexpr double kPi = 3.14159265358979323846;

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
double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// xorshift32: the same noise on every run.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
    size_t size() const { return l.size(); }
    void add(size_t i, float v, float pan) { // pan -1..1, constant power
        if (i >= l.size()) return;
        const float a = static_cast<float>((pan + 1.0) * 0.25 * kPi);
        l[i] += v * std::cos(a);
        r[i] += v * std::sin(a);
    }
};

// Topology-preserving state-variable filter (low, band and high outputs).
struct Svf {
    double g = 0, k = 1, ic1 = 0, ic2 = 0;
    double low = 0, band = 0, high = 0;
    void set(double hz, double q) {
        hz = std::clamp(hz, 20.0, kRate * 0.45);
        g = std::tan(kPi * hz / kRate);
        k = 1.0 / q;
    }
    void process(double x) {
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + g * a1 * v3;
        const double v2 = ic2 + g * v1;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        low = v2;
        band = v1;
        high = x - k * v1 - v2;
    }
};

// Band-limited sawtooth (polyBLEP) so high notes do not alias into harsh tones.
struct Saw {
    double phase = 0, inc = 0;
    double polyBlep(double t) const {
        if (t < inc) {
            t /= inc;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - inc) {
            t = (t - 1.0) / inc;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
    double next() {
        double v = 2.0 * phase - 1.0 - polyBlep(phase);
        phase += inc;
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
};

// Attack / decay / sustain / release, linear attack and exponential-ish fall; never jumps.
double adsr(double t, double dur, double a, double d, double s, double r) {
    auto held = [&](double u) {
        if (u < a) return u / a;
        return s + (1.0 - s) * std::exp(-(u - a) / d);
    };
    if (t < 0) return 0;
    if (t < dur) return held(t);
    const double rt = t - dur;
    if (rt >= r) return 0;
    const double c = std::cos(0.5 * kPi * rt / r);
    return held(dur) * c * c;
}

size_t toSample(double seconds) {
    return static_cast<size_t>(std::llround(std::max(0.0, seconds) * kRate));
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

// ---------------------------------------------------------------- instruments

// Pad: three detuned saws per chord note through a soft low-pass, slow attack.
void padNote(Stereo& out, double start, double dur, double midi, double gain, double cutoff) {
    const double release = 1.2;
    const size_t s0 = toSample(start), n = toSample(dur + release);
    const std::array<double, 3> detune = {-0.11, 0.0, 0.12};
    const std::array<float, 3> pans = {-0.8f, 0.0f, 0.8f};
    std::array<Saw, 3> osc;
    for (size_t v = 0; v < 3; ++v) {
        osc[v].inc = midiHz(midi + detune[v]) / kRate;
        osc[v].phase = 0.31 * v + std::fmod(midi * 0.137, 1.0);
    }
    std::array<Svf, 3> filt;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = adsr(t, dur, 0.9, 1.5, 0.8, release);
        const double lfo = 1.0 + 0.25 * std::sin(2 * kPi * 0.23 * (start + t));
        for (size_t v = 0; v < 3; ++v) {
            filt[v].set(cutoff * lfo, 0.7);
            filt[v].process(osc[v].next());
            out.add(s0 + i, static_cast<float>(filt[v].low * env * gain / 3.0), pans[v]);
        }
    }
}

// Bass: saw plus sub sine, filter envelope for a plucky attack.
void bassNote(Stereo& out, double start, double dur, double midi, double gain, double bright) {
    const double release = 0.03;
    const size_t s0 = toSample(start), n = toSample(dur + release);
    Saw saw;
    saw.inc = midiHz(midi) / kRate;
    Svf f;
    double subPhase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = adsr(t, dur, 0.004, 0.25, 0.7, release);
        f.set(180.0 + bright * 1400.0 * std::exp(-t / 0.09), 1.1);
        f.process(saw.next());
        const double sub = std::sin(2 * kPi * subPhase);
        subPhase += midiHz(midi) / kRate;
        out.add(s0 + i, static_cast<float>((f.low * 0.6 + sub * 0.55) * env * gain), 0.0f);
    }
}

// Lead: two detuned saws and a square-ish FM tone, with delayed vibrato.
void leadNote(Stereo& out, double start, double dur, double midi, double gain, float pan) {
    const double release = 0.18;
    const size_t s0 = toSample(start), n = toSample(dur + release);
    Saw a, b;
    const double hz = midiHz(midi);
    Svf f;
    double fmPhase = 0, carPhase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double vib = 1.0 + 0.004 * std::min(1.0, t / 0.3) * std::sin(2 * kPi * 5.5 * t);
        a.inc = hz * vib * 1.004 / kRate;
        b.inc = hz * vib * 0.996 / kRate;
        const double env = adsr(t, dur, 0.008, 0.35, 0.6, release);
        f.set(900.0 + 3200.0 * std::exp(-t / 0.2), 0.9);
        f.process(0.5 * (a.next() + b.next()));
        const double index = 1.2 * std::exp(-t / 0.15) + 0.3;
        const double fm = std::sin(2 * kPi * carPhase + index * std::sin(2 * kPi * fmPhase));
        carPhase += hz * vib / kRate;
        fmPhase += 2.0 * hz * vib / kRate;
        carPhase -= std::floor(carPhase);
        fmPhase -= std::floor(fmPhase);
        out.add(s0 + i, static_cast<float>((f.low * 0.7 + fm * 0.35) * env * gain), pan);
    }
}

// Arpeggio pluck: a bright, fast-decaying saw.
void pluckNote(Stereo& out, double start, double midi, double gain, float pan, double cutoff) {
    const double dur = 0.06, release = 0.2;
    const size_t s0 = toSample(start), n = toSample(dur + release);
    Saw s;
    s.inc = midiHz(midi) / kRate;
    Svf f;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = adsr(t, dur, 0.002, 0.08, 0.35, release);
        f.set(cutoff * (0.4 + 0.6 * std::exp(-t / 0.05)), 1.2);
        f.process(s.next());
        out.add(s0 + i, static_cast<float>(f.low * env * gain), pan);
    }
}

void kick(Stereo& out, double start, double gain) {
    const size_t s0 = toSample(start), n = toSample(0.38);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hz = 48.0 + 110.0 * std::exp(-t / 0.035);
        phase += hz / kRate;
        const double attack = std::min(1.0, t / 0.001);
        const double tail = t > 0.32 ? std::cos(0.5 * kPi * (t - 0.32) / 0.06) : 1.0;
        const double env = std::exp(-t / 0.12) * attack * tail;
        const double click = std::exp(-t / 0.004) * attack * 0.25;
        out.add(s0 + i, static_cast<float>((std::sin(2 * kPi * phase) + click) * env * gain), 0.0f);
    }
}

// Clap: three quick band-passed noise bursts then a short tail.
void clap(Stereo& out, Noise& noise, double start, double gain) {
    const size_t s0 = toSample(start), n = toSample(0.35);
    Svf fl, fr;
    fl.set(1300, 1.4);
    fr.set(1150, 1.4);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double env = std::exp(-std::max(0.0, t - 0.022) / 0.09) * std::min(1.0, t / 0.0015);
        for (int b = 0; b < 3; ++b) {
            const double tb = t - b * 0.009;
            if (tb >= 0 && tb < 0.009) env = std::max(env, std::exp(-tb / 0.003));
        }
        if (t > 0.3) env *= std::cos(0.5 * kPi * (t - 0.3) / 0.05);
        fl.process(noise.next());
        fr.process(noise.next());
        out.add(s0 + i, static_cast<float>(fl.band * env * gain * 1.4), -1.0f);
        out.add(s0 + i, static_cast<float>(fr.band * env * gain * 1.4), 1.0f);
    }
}

// Snare for the build: noise plus a short body tone.
void snare(Stereo& out, Noise& noise, double start, double gain) {
    const size_t s0 = toSample(start), n = toSample(0.2);
    Svf f;
    f.set(3000, 0.8);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.001);
        const double tail = t > 0.17 ? std::cos(0.5 * kPi * (t - 0.17) / 0.03) : 1.0;
        f.process(noise.next());
        const double body = std::sin(2 * kPi * 185.0 * t) * std::exp(-t / 0.04);
        const double v = (f.band * 0.9 * std::exp(-t / 0.06) + body * 0.5) * attack * tail;
        out.add(s0 + i, static_cast<float>(v * gain), 0.1f);
    }
}

// Hi-hat: high-passed noise, short (closed) or longer (open) decay.
void hat(Stereo& out, Noise& noise, double start, double gain, double decay, float pan) {
    const double len = decay * 6.0;
    const size_t s0 = toSample(start), n = toSample(len);
    Svf f;
    f.set(7500, 0.8);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.0008);
        const double tail = std::cos(0.5 * kPi * t / len);
        f.process(noise.next());
        out.add(s0 + i, static_cast<float>(f.high * std::exp(-t / decay) * attack * tail * gain), pan);
    }
}

void crash(Stereo& out, Noise& noise, double start, double gain) {
    const double len = 3.0;
    const size_t s0 = toSample(start), n = toSample(len);
    Svf fl, fr;
    fl.set(5000, 0.6);
    fr.set(5200, 0.6);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::exp(-t / 0.7) * std::min(1.0, t / 0.002) * std::cos(0.5 * kPi * t / len);
        fl.process(noise.next());
        fr.process(noise.next());
        out.add(s0 + i, static_cast<float>(fl.high * env * gain), -0.8f);
        out.add(s0 + i, static_cast<float>(fr.high * env * gain), 0.8f);
    }
}

// Noise riser: band-pass sweeping upwards and getting louder over the build.
void riser(Stereo& out, Noise& noise, double start, double len, double gain) {
    const size_t s0 = toSample(start), n = toSample(len);
    Svf fl, fr;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = t / len;
        const double hz = 300.0 * std::pow(25.0, x);
        fl.set(hz, 2.0);
        fr.set(hz * 1.07, 2.0);
        fl.process(noise.next());
        fr.process(noise.next());
        const double env = x * x * std::min(1.0, (len - t) / 0.01);
        out.add(s0 + i, static_cast<float>(fl.band * env * gain), -0.7f);
        out.add(s0 + i, static_cast<float>(fr.band * env * gain), 0.7f);
    }
}

// ---------------------------------------------------------------- effects

// Ping-pong delay, dotted eighth, with damped feedback.
void pingPong(const Stereo& in, Stereo& out, double feedback, double wet) {
    const size_t d = toSample(kBeat * 0.75);
    std::vector<float> bl(d, 0.0f), br(d, 0.0f);
    double lpL = 0, lpR = 0;
    size_t pos = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const float dl = bl[pos], dr = br[pos];
        lpL += 0.35 * (dl - lpL);
        lpR += 0.35 * (dr - lpR);
        // Mono input goes into the left line; feedback crosses sides.
        bl[pos] = static_cast<float>(0.5 * (in.l[i] + in.r[i]) + lpR * feedback);
        br[pos] = static_cast<float>(lpL * feedback);
        out.l[i] += static_cast<float>(dl * wet);
        out.r[i] += static_cast<float>(dr * wet);
        pos = (pos + 1) % d;
    }
}

// A small Schroeder/Freeverb-style room: parallel damped combs then allpasses.
void reverb(const Stereo& in, Stereo& out, double wet) {
    const std::array<size_t, 8> combs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const std::array<size_t, 4> allpasses = {556, 441, 341, 225};
    for (int side = 0; side < 2; ++side) {
        const size_t spread = side ? 23 : 0;
        const std::vector<float>& x = side ? in.r : in.l;
        std::vector<float> acc(x.size(), 0.0f);
        for (size_t c : combs) {
            std::vector<float> buf(c + spread, 0.0f);
            double store = 0;
            size_t p = 0;
            for (size_t i = 0; i < x.size(); ++i) {
                const float y = buf[p];
                store = y * 0.7 + store * 0.3;
                buf[p] = static_cast<float>(x[i] * 0.015 + store * 0.84);
                acc[i] += y;
                p = (p + 1) % buf.size();
            }
        }
        for (size_t a : allpasses) {
            std::vector<float> buf(a + spread, 0.0f);
            size_t p = 0;
            for (size_t i = 0; i < acc.size(); ++i) {
                const float b = buf[p];
                buf[p] = acc[i] + b * 0.5f;
                acc[i] = b - acc[i];
                p = (p + 1) % buf.size();
            }
        }
        std::vector<float>& y = side ? out.r : out.l;
        for (size_t i = 0; i < y.size(); ++i)
            y[i] += static_cast<float>(acc[i] * wet);
    }
}

// Gain curve that dips after each kick so pad and bass breathe with the beat.
std::vector<float> sidechain(const std::vector<double>& kicks, size_t n, double depth) {
    std::vector<float> g(n, 1.0f);
    for (double k : kicks) {
        const size_t s0 = toSample(k), len = toSample(0.45);
        for (size_t i = 0; i < len && s0 + i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double env = std::min(1.0, t / 0.006) * std::exp(-t / 0.13);
            g[s0 + i] = static_cast<float>(std::min<double>(g[s0 + i], 1.0 - depth * env));
        }
    }
    return g;
}

// ---------------------------------------------------------------- arrangement

struct Track {
    size_t n = toSample(kLength);
    Stereo drums{n}, bass{n}, pad{n}, lead{n}, arp{n}, fx{n};
    Noise noise;
    std::vector<double> kicks;
};

void arrangePad(Track& tr) {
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

void arrangeDrums(Track& tr) {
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

void arrangeBass(Track& tr) {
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

void arrangeLead(Track& tr) {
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

void arrangeArp(Track& tr) {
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

// Limiter with a short look-ahead: gain never lets the peak pass `ceiling`.
void limit(Stereo& s, double ceiling) {
    const size_t n = s.size(), look = toSample(0.005);
    std::vector<float> need(n);
    for (size_t i = 0; i < n; ++i) {
        const double p = std::max(std::fabs(s.l[i]), std::fabs(s.r[i]));
        need[i] = static_cast<float>(p > ceiling ? ceiling / p : 1.0);
    }
    // Minimum over the coming window (simple sliding scan, window is small).
    std::vector<float> target(n, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        float m = 1.0f;
        for (size_t j = i; j < std::min(n, i + look); ++j)
            m = std::min(m, need[j]);
        target[i] = m;
    }
    double g = 1.0;
    const double attack = 1.0 / static_cast<double>(look), rel = 1.0 - std::exp(-1.0 / (0.12 * kRate));
    for (size_t i = 0; i < n; ++i) {
        if (target[i] < g)
            g = std::max<double>(target[i], g - attack);
        else
            g += (target[i] - g) * rel;
        g = std::min(g, static_cast<double>(need[i]));
        s.l[i] = static_cast<float>(s.l[i] * g);
        s.r[i] = static_cast<float>(s.r[i] * g);
    }
}

Stereo mixdown(Track& tr) {
    const size_t n = tr.n;
    const std::vector<float> duck = sidechain(tr.kicks, n, 0.55);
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
        put(tr.drums, 1.0f, 0.0f, 0.12f);
        put(tr.bass, d, 0.0f, 0.0f);
        put(tr.pad, 0.6f + 0.4f * d, 0.0f, 0.5f);
        put(tr.lead, 1.0f, 0.35f, 0.35f);
        put(tr.arp, 0.5f + 0.5f * d, 0.5f, 0.3f);
        put(tr.fx, 1.0f, 0.0f, 0.4f);
    }
    pingPong(delaySend, mix, 0.45, 0.5);
    reverb(reverbSend, mix, 0.9);

    // Fade-out: cosine from 86 s to silence at the end.
    const size_t f0 = toSample(kFadeStart);
    for (size_t i = f0; i < n; ++i) {
        const double x = static_cast<double>(i - f0) / static_cast<double>(n - f0);
        const double g = 0.5 + 0.5 * std::cos(kPi * std::min(1.0, x));
        mix.l[i] = static_cast<float>(mix.l[i] * g);
        mix.r[i] = static_cast<float>(mix.r[i] * g);
    }
    // Scale the loudest peak 3 dB over the ceiling and let the limiter bring those few transients down.
    float peak = 0.0f;
    for (size_t i = 0; i < n; ++i)
        peak = std::max({peak, std::fabs(mix.l[i]), std::fabs(mix.r[i])});
    // The WAV stays 1 dB under -1 dBFS: Vorbis encoding overshoots peaks by up to about that much.
    const double target = std::pow(10.0, -2.0 / 20.0);
    if (peak > 0) {
        const float scale = static_cast<float>(target * 1.4 / peak);
        for (size_t i = 0; i < n; ++i)
            mix.l[i] *= scale, mix.r[i] *= scale;
    }
    limit(mix, target);
    return mix;
}

bool writeWav(const std::string& path, const Stereo& s) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    std::vector<float> frames(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        frames[2 * i] = std::clamp(s.l[i], -1.0f, 1.0f);
        frames[2 * i + 1] = std::clamp(s.r[i], -1.0f, 1.0f);
    }
    // Samples are in -1..1, so they map straight onto the 16-bit range.
    sf_command(f, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    const sf_count_t written = sf_writef_float(f, frames.data(), static_cast<sf_count_t>(s.size()));
    sf_close(f);
    return written == static_cast<sf_count_t>(s.size());
}

// Runs oggenc with fixed arguments (and a fixed stream serial, so reruns give the same file);
// no shell is involved, so file names are taken literally.
bool encodeOgg(const std::string& wav, const std::string& ogg) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execlp("oggenc", "oggenc", "--quiet", "-q", "4", "-s", "1", "-o", ogg.c_str(), "--", wav.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : "data/audio/orvi.ogg";
    std::error_code ec;
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);

    Track tr;
    arrangeDrums(tr);
    arrangeBass(tr);
    arrangePad(tr);
    arrangeLead(tr);
    arrangeArp(tr);
    const Stereo mix = mixdown(tr);

    const std::filesystem::path wav =
        std::filesystem::temp_directory_path() / ("make_music_" + std::to_string(getpid()) + ".wav");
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
