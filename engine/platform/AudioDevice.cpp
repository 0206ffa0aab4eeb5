// The audio layer's output: one process-wide SDL device that mixes every playing channel
// of every system, or the silent wall-clock output when no device opens.
#include "platform/AudioInternal.h"

#include "base/Log.h"

#include <algorithm>

namespace democore {

namespace audio_detail {

// Gives the process one stereo float output that the audio systems share. ensureOutput opens an
// SDL device or, failing that, starts a wall clock that takes its place. With a device, SDL's
// thread enters sdlCallback, which takes the lock and has AudioMixer fill the buffer.
// closeOutputIfUnused undoes either choice once the list of systems is empty.
std::mutex& audioLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

Output& output() {
    static Output* out = new Output;
    return *out;
}

AudioTestHooks& hooks() {
    static AudioTestHooks* h = new AudioTestHooks;
    return *h;
}

void deviceRequest(float* out, int frames) {
    std::fill(out, out + frames * 2, 0.0f);
    std::lock_guard<std::mutex> guard(audioLock());
    // A device that has just opened asks for its first buffer before it plays anything and
    // may hold it for a long time before it does (PulseAudio's null sink holds it 1.3-2 s):
    // when that buffer is heard is unknown, so it is silence and nothing moves. The next
    // request shows the device taking samples; the channels start with it, and a channel's
    // position runs from there, as the device really plays.
    if (output().requests++ == 0) return;
    AudioMixer::mixAll(out, frames, Clock::now());
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

namespace {

void sdlCallback(void*, Uint8* stream, int bytes) {
    deviceRequest(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

} // namespace

void ensureOutput() {
    Output& o = output();
    if (deviceOpen(o) || o.wallClock) return;
    if (hooks().testDevice && !hooks().deviceFails) {
        std::lock_guard<std::mutex> guard(audioLock());
        o.testDevice = true;
        o.requests = 0;
        o.driver = "test device";
        return;
    }
    bool opened = false;
    std::string why;
    if (!hooks().deviceFails && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else if (!hooks().deviceFails) {
        SDL_AudioSpec want{};
        want.freq = kOutputRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = kOutputFrames;
        want.callback = sdlCallback;
        SDL_AudioSpec have{};
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device) {
            const char* driver = SDL_GetCurrentAudioDriver();
            std::lock_guard<std::mutex> guard(audioLock());
            o.device = device;
            o.requests = 0;
            o.driver = driver ? driver : "";
            opened = true;
        } else {
            why = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (opened) {
        SDL_PauseAudioDevice(o.device, 0);
        return;
    }
    // Said once per process: a demo that opens and closes its music again stays quiet.
    // The test seam that stands for a missing device says nothing.
    static bool told = false;
    if (!told && !hooks().deviceFails) {
        told = true;
        logMessage("no sound device (" + (why.empty() ? std::string("no device") : why) +
                   "): the demo plays silently on the wall clock");
    }
    std::lock_guard<std::mutex> guard(audioLock());
    o.wallClock = true;
    o.wallStart = Clock::now();
    o.wallFrames = 0;
}

void closeOutputIfUnused() {
    Output& o = output();
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard<std::mutex> guard(audioLock());
        if (!o.systems.empty()) return;
        device = o.device;
        o.device = 0;
        o.testDevice = false;
        o.requests = 0;
        o.wallClock = false;
        o.driver.clear();
    }
    if (device) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

} // namespace audio_detail

using namespace audio_detail;

AudioTestHooks& audioTestHooks() {
    return hooks();
}

void audioResetTestHooks() {
    hooks() = AudioTestHooks{};
}

bool audioTestDeviceRequest(float* out, int frames) {
    if (!out || frames < 1) return false;
    {
        std::lock_guard<std::mutex> guard(audioLock());
        if (!output().testDevice) return false;
    }
    deviceRequest(out, frames);
    return true;
}

AudioOutputStatus audioOutputStatus() {
    std::lock_guard<std::mutex> guard(audioLock());
    const Output& o = output();
    AudioOutputStatus status;
    status.deviceOpen = deviceOpen(o);
    status.wallClock = o.wallClock;
    status.driver = o.driver;
    status.systems = static_cast<int>(o.systems.size());
    status.sounds = AudioMixer::liveSounds(o.systems);
    return status;
}

} // namespace democore
