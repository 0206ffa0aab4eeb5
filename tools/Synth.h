#pragma once
// The synthesiser shared by the music generators: oscillators, filter, envelopes,
// instruments, effects, a limiter and the WAV and OGG writers. Everything is plain
// arithmetic on fixed inputs (noise from a fixed-state generator), so every run gives
// the same samples.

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

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

inline double midiHz(double note) {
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
inline double adsr(double t, double dur, double a, double d, double s, double r) {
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

inline size_t toSample(double seconds) {
    return static_cast<size_t>(std::llround(std::max(0.0, seconds) * kRate));
}

// Pad: three detuned saws per chord note through a soft low-pass, slow attack.
inline void padNote(Stereo& out, double start, double dur, double midi, double gain, double cutoff) {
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
inline void bassNote(Stereo& out, double start, double dur, double midi, double gain, double bright) {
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
inline void leadNote(Stereo& out, double start, double dur, double midi, double gain, float pan) {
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
inline void pluckNote(Stereo& out, double start, double midi, double gain, float pan, double cutoff) {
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

inline void kick(Stereo& out, double start, double gain) {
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
inline void clap(Stereo& out, Noise& noise, double start, double gain) {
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
inline void snare(Stereo& out, Noise& noise, double start, double gain) {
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
inline void hat(Stereo& out, Noise& noise, double start, double gain, double decay, float pan) {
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

inline void crash(Stereo& out, Noise& noise, double start, double gain) {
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
inline void riser(Stereo& out, Noise& noise, double start, double len, double gain) {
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

// Ping-pong delay of `delay` seconds with damped feedback.
inline void pingPong(const Stereo& in, Stereo& out, double delay, double feedback, double wet) {
    const size_t d = toSample(delay);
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
inline void reverb(const Stereo& in, Stereo& out, double wet) {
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
inline std::vector<float> sidechain(const std::vector<double>& kicks, size_t n, double depth) {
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

// Limiter with a short look-ahead: gain never lets the peak pass `ceiling`.
inline void limit(Stereo& s, double ceiling) {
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

// The voices of a song, each rendered into a track of its own, with the noise they share and
// the kick times that duck the others.
struct Voices {
    explicit Voices(size_t length) : n(length), drums(n), bass(n), pad(n), lead(n), arp(n), fx(n) {}
    size_t n;
    Stereo drums, bass, pad, lead, arp, fx;
    Noise noise;
    std::vector<double> kicks;
};

// Mixes the voices at their fixed levels (bass, pad and arpeggio breathe with `duck`) and adds
// their sends through a ping-pong delay of `delay` seconds and the reverb.
inline Stereo mixVoices(const Voices& v, const std::vector<float>& duck, double delay, double feedback,
                        double delayWet, double reverbWet) {
    const size_t n = v.n;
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
        put(v.drums, 1.0f, 0.0f, 0.12f);
        put(v.bass, d, 0.0f, 0.0f);
        put(v.pad, 0.6f + 0.4f * d, 0.0f, 0.5f);
        put(v.lead, 1.0f, 0.35f, 0.35f);
        put(v.arp, 0.5f + 0.5f * d, 0.5f, 0.3f);
        put(v.fx, 1.0f, 0.0f, 0.4f);
    }
    pingPong(delaySend, mix, delay, feedback, delayWet);
    reverb(reverbSend, mix, reverbWet);
    return mix;
}

// Scales the loudest peak to `overshoot` times the ceiling and lets the limiter bring those few
// transients down. The ceiling is -2 dBFS: the WAV stays 1 dB under -1 dBFS, as Vorbis encoding
// overshoots peaks by up to about that much.
inline void master(Stereo& mix, double overshoot) {
    const size_t n = mix.size();
    float peak = 0.0f;
    for (size_t i = 0; i < n; ++i)
        peak = std::max({peak, std::fabs(mix.l[i]), std::fabs(mix.r[i])});
    const double target = std::pow(10.0, -2.0 / 20.0);
    if (peak > 0) {
        const float scale = static_cast<float>(target * overshoot / peak);
        for (size_t i = 0; i < n; ++i)
            mix.l[i] *= scale, mix.r[i] *= scale;
    }
    limit(mix, target);
}

inline bool writeWav(const std::string& path, const Stereo& s) {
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
inline bool encodeOgg(const std::string& wav, const std::string& ogg) {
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

// Writes the mix as OGG Vorbis at `ogg` through a temporary WAV named after `tool`.
inline bool writeOgg(const Stereo& mix, const std::filesystem::path& ogg, const std::string& tool) {
    const std::filesystem::path wav =
        std::filesystem::temp_directory_path() / (tool + "_" + std::to_string(getpid()) + ".wav");
    if (!writeWav(wav.string(), mix)) return false;
    const bool ok = encodeOgg(wav.string(), ogg.string());
    std::error_code ec;
    std::filesystem::remove(wav, ec);
    if (!ok) std::fprintf(stderr, "oggenc failed for %s\n", ogg.string().c_str());
    return ok;
}

} // namespace synth
