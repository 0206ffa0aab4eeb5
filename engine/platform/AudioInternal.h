#pragma once
// What the audio layer's parts share behind AudioSystem.h: the shared output (AudioDevice.cpp),
// the mixer (AudioMixer.cpp), the decoder (AudioDecoder.cpp), the spectrum and wave data
// (AudioSpectrum.cpp) and the systems (AudioSystem.cpp), sounds (AudioSound.cpp) and
// channels (AudioChannel.cpp) themselves.
// Not for the engine's other code.

#include "platform/AudioSystem.h"

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace democore {

namespace audio_detail {

using Clock = std::chrono::steady_clock;

constexpr int kOutputRate = 44100;
constexpr int kOutputFrames = 1024;
constexpr int kFftSize = 2 * kAudioSpectrumSize;

// Guards every system's channels and sounds and the output's list of systems: the main
// thread changes them, SDL's audio thread mixes them. Never destroyed, so a callback that
// runs during process exit still finds it.
std::mutex& audioLock();

struct ChannelSlot {
    bool active = false;
    uint32_t serial = 0;
    AudioSound* sound = nullptr;
    bool paused = false;
    float volume = 1.0f;
    double position = 0.0; // source frames mixed so far
    // Wall-clock interpolation between mixer callbacks: the position at the last
    // callback (or seek) and when it was taken.
    double anchorPosition = 0.0;
    Clock::time_point anchorTime;
    uint64_t lastUse = 0;
    // A loop (source frames, loopEnd 0 for none): a play reaching loopEnd from before it
    // goes on at loopStart, crossfading from what followed loopEnd over kLoopFade frames
    // so the jump makes no click.
    double loopStart = 0.0;
    double loopEnd = 0.0;
    double fadeTail = 0.0; // source position of the faded-out continuation
    int fadeLeft = 0;
    double wrappedBy = 0.0; // loop lengths jumped in the last mixed buffer
    // The output has begun playing this play: set by the first buffer mixed for it, or at
    // once on the silent wall-clock output.
    bool started = false;
};

// About 3 ms at 44.1 kHz: long enough to hide the seam, short enough to keep the beat.
constexpr int kLoopFade = 128;

struct Output {
    std::vector<AudioSystem*> systems; // initialised systems, mixed together
    SDL_AudioDeviceID device = 0;
    bool testDevice = false; // the tests' device (AudioTestHooks::testDevice) stands open
    uint64_t requests = 0;   // buffers the open device has asked for
    bool wallClock = false;
    Clock::time_point wallStart;
    uint64_t wallFrames = 0;
    std::string driver;
};

// The one process-wide output, and the test hooks; both live for the whole process.
Output& output();
AudioTestHooks& hooks();

inline double secondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Decodes a whole file to interleaved float stereo (mono is doubled; of more channels
// the first two are kept).
AudioResult decode(const unsigned char* data, size_t size, std::vector<float>& samples, uint64_t& frames,
                   int& rate);
// What predecodeSoundFile made of `data` when those are the bytes it read (waiting for its
// worker if needed): true with the decoder's result and samples. False when nothing was
// decoded ahead or it was another file. The worker's result is taken once either way.
bool takePredecoded(const unsigned char* data, size_t size, AudioResult& result, std::vector<float>& samples,
                    uint64_t& frames, int& rate);

// A device (SDL's or the tests') is open: positions run between its requests.
inline bool deviceOpen(const Output& o) {
    return o.device != 0 || o.testDevice;
}

// One request of the device: fills out (frames stereo frames) with the mix, taking the
// lock. The first request after the device opens is answered with silence (see
// AudioDevice.cpp).
void deviceRequest(float* out, int frames);

// Opens the shared device at the first play; without one the silent wall-clock output
// takes its place. Main thread, lock not held (SDL joins its thread on failure paths).
void ensureOutput();
// When no system is left, the device closes so the next one starts afresh.
void closeOutputIfUnused();

} // namespace audio_detail

struct AudioSystem::State {
    unsigned int caps = AUDIO_CAPS_NONE;
    int speakerMode = AUDIO_SPEAKERMODE_STEREO;
    unsigned int dspBufferLength = audio_detail::kOutputFrames;
    int dspNumBuffers = 4;
    int softwareRate = audio_detail::kOutputRate;
    int softwareFormat = AUDIO_SOUND_FORMAT_PCMFLOAT;
    int softwareOutputChannels = 2;
    int softwareMaxInputChannels = 6;
    int softwareResampler = AUDIO_DSP_RESAMPLER_LINEAR;
    std::vector<audio_detail::ChannelSlot> channels;
    std::vector<AudioSound*> sounds;
    uint64_t plays = 0;
};

// Everything that reads or moves channels; called with audioLock() held.
struct AudioMixer {
    using ChannelSlot = audio_detail::ChannelSlot;
    using Clock = audio_detail::Clock;

    static int liveSounds(const std::vector<AudioSystem*>& systems);
    static bool valid(const AudioChannel& c, AudioSystem* system, int index, uint32_t serial,
                      ChannelSlot*& slot);
    static void end(ChannelSlot& slot);
    // Mixes frames output frames of one channel into out (stereo). The position stops at
    // the end of the sound; the channel itself ends at the next callback (mixAll), when
    // the listener has reached the end: until then its position keeps running up to the
    // length and it can still be moved back.
    static void mixChannel(ChannelSlot& slot, float* out, int frames);
    // The sound at a source position, linearly interpolated; silence outside it.
    static void sample(const AudioSound& sound, double position, float& l, float& r);
    static bool looping(const ChannelSlot& slot);
    static void mixAll(float* out, int frames, Clock::time_point now);
    // The silent output: advances every playing channel by the output frames the wall
    // clock has run since the previous call.
    static void pump();
    // The position the listener is at: between callbacks of a device, the last
    // callback's position plus the wall time since, never beyond what has been mixed.
    static double heard(const ChannelSlot& slot, Clock::time_point now);
    // count samples of one side of the sound ending at the heard position, after volume.
    static void recent(const ChannelSlot& slot, float* values, int count, int side);
};

// Opens an AudioChannel member function: takes the lock, brings the silent output up to
// date and finds the channel's slot, or returns AUDIO_ERR_INVALID_HANDLE for a stale handle.
#define AUDIO_CHANNEL_SLOT                                                                                   \
    std::lock_guard<std::mutex> guard(audio_detail::audioLock());                                            \
    AudioMixer::pump();                                                                                      \
    audio_detail::ChannelSlot* slot = nullptr;                                                               \
    if (!AudioMixer::valid(*this, system_, index_, serial_, slot)) return AUDIO_ERR_INVALID_HANDLE;

} // namespace democore
