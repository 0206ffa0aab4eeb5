// The audio layer's output: one process-wide SDL device that mixes every playing channel
// of every system, or the silent wall-clock output when no device opens.
#include "platform/AudioInternal.h"

#include "base/Log.h"

#include <algorithm>

namespace democore {

namespace audio_detail {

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

namespace {

void sdlCallback(void*, Uint8* stream, int bytes) {
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    std::fill(out, out + frames * 2, 0.0f);
    std::lock_guard<std::mutex> guard(audioLock());
    AudioMixer::mixAll(out, frames, Clock::now());
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace

void ensureOutput() {
    Output& o = output();
    if (o.device || o.wallClock) return;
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

AudioOutputStatus audioOutputStatus() {
    std::lock_guard<std::mutex> guard(audioLock());
    const Output& o = output();
    AudioOutputStatus status;
    status.deviceOpen = o.device != 0;
    status.wallClock = o.wallClock;
    status.driver = o.driver;
    status.systems = static_cast<int>(o.systems.size());
    status.sounds = AudioMixer::liveSounds(o.systems);
    return status;
}

} // namespace democore
