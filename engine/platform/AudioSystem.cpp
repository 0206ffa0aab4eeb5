#include "platform/AudioSystem.h"

#include <SDL.h>
#include <kiss_fftr.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace democore {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOutputRate = 44100;
constexpr int kOutputFrames = 1024;
constexpr int kFftSize = 2 * kAudioSpectrumSize;

// Guards every system's channels and sounds and the output's list of systems: the main
// thread changes them, SDL's audio thread mixes them. Never destroyed, so a callback that
// runs during process exit still finds it.
std::mutex& audioLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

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
};

// About 3 ms at 44.1 kHz: long enough to hide the seam, short enough to keep the beat.
constexpr int kLoopFade = 128;

struct Output {
    std::vector<AudioSystem*> systems; // initialised systems, mixed together
    SDL_AudioDeviceID device = 0;
    bool wallClock = false;
    Clock::time_point wallStart;
    uint64_t wallFrames = 0;
    std::string driver;
};

Output& output() {
    static Output* out = new Output;
    return *out;
}

AudioTestHooks& hooks() {
    static AudioTestHooks* h = new AudioTestHooks;
    return *h;
}

double secondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Memory reader for libsndfile's virtual I/O.
struct MemoryFile {
    const unsigned char* data;
    sf_count_t size;
    sf_count_t pos;
};

sf_count_t memLength(void* user) {
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR) target = f->pos + offset;
    if (whence == SEEK_END) target = f->size + offset;
    if (target < 0 || target > f->size) return -1;
    f->pos = target;
    return f->pos;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(f->size - f->pos, 0, std::max<sf_count_t>(count, 0));
    std::memcpy(ptr, f->data + f->pos, static_cast<size_t>(n));
    f->pos += n;
    return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memTell(void* user) {
    return static_cast<MemoryFile*>(user)->pos;
}

uint32_t chunkSize(const unsigned char* p, bool bigEndian) {
    return bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                     : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

bool printableId(const unsigned char* id) {
    return std::all_of(id, id + 4, [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

// libsndfile (1.2) can loop for ever inside sf_open on a RIFF, RIFX or RF64 WAVE holding a
// damaged LIST or INFO chunk: its reader of their sub-chunks takes a size near 2^32 for a
// negative one and steps back. Such files are refused here: inside every LIST chunk (after
// its kind) and every INFO chunk, each sub-chunk must have a printable name and end inside
// the chunk (and the file). The other chunks are left to libsndfile, which copes with odd
// and overlong sizes; the audio data may be cut short, as recordings often are. Other
// formats pass.
bool waveListsAreSound(const unsigned char* data, size_t size) {
    if (size < 12 || std::memcmp(data + 8, "WAVE", 4) != 0) return true;
    const bool rifx = std::memcmp(data, "RIFX", 4) == 0;
    if (std::memcmp(data, "RIFF", 4) != 0 && std::memcmp(data, "RF64", 4) != 0 && !rifx) return true;
    uint64_t pos = 12;
    while (pos + 8 <= size) {
        const unsigned char* header = data + pos;
        const uint64_t length = chunkSize(header + 4, rifx);
        const uint64_t end = pos + 8 + length;
        const bool list = std::memcmp(header, "LIST", 4) == 0;
        if (list || std::memcmp(header, "INFO", 4) == 0) {
            const uint64_t listEnd = std::min<uint64_t>(end, size);
            uint64_t sub = pos + (list ? 12 : 8);
            while (sub + 8 <= listEnd) {
                const uint64_t subEnd = sub + 8 + chunkSize(data + sub + 4, rifx);
                if (!printableId(data + sub) || subEnd > listEnd) return false;
                sub = subEnd + (subEnd & 1);
            }
        }
        if (end > size) break; // cut short: nothing follows
        pos = end + (length & 1);
    }
    return true;
}

// Decodes a whole file to interleaved float stereo (mono is doubled; of more channels
// the first two are kept).
AudioResult decode(const unsigned char* data, size_t size, std::vector<float>& samples, uint64_t& frames,
                   int& rate) {
    if (!waveListsAreSound(data, size)) return AUDIO_ERR_FORMAT;
    MemoryFile file{data, static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    // Closed on every way out, a failed allocation included.
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> sf(sf_open_virtual(&io, SFM_READ, &info, &file),
                                                         sf_close);
    if (!sf) return AUDIO_ERR_FORMAT;
    if (info.channels < 1 || info.samplerate < 1) return AUDIO_ERR_FORMAT;
    const int channels = info.channels;
    const sf_count_t chunk = std::max<sf_count_t>(1, 65536 / channels);
    std::vector<float> block(static_cast<size_t>(chunk * channels));
    samples.clear();
    // The header's frame count is only a hint: one that claims more than memory holds
    // must not reject what the file really contains, and a damaged header must not reserve
    // gigabytes for a small file: the hint is cut to 16 frames per byte of the file, and the
    // samples grow past it where a file really holds more.
    const sf_count_t hint = std::min<sf_count_t>(info.frames, static_cast<sf_count_t>(size) * 16);
    if (hint > 0 && hint < (sf_count_t(1) << 31)) {
        try {
            samples.reserve(static_cast<size_t>(hint) * 2);
        } catch (const std::bad_alloc&) {
        }
    }
    for (;;) {
        const sf_count_t got = sf_readf_float(sf.get(), block.data(), chunk);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = &block[static_cast<size_t>(i * channels)];
            samples.push_back(frame[0]);
            samples.push_back(channels > 1 ? frame[1] : frame[0]);
        }
    }
    const int error = sf_error(sf.get());
    // A stream the decoder gave up on, or one without a single frame, is no sound.
    if (error != SF_ERR_NO_ERROR || samples.empty()) return AUDIO_ERR_FORMAT;
    frames = samples.size() / 2;
    rate = info.samplerate;
    return AUDIO_OK;
}

void sdlCallback(void* user, Uint8* stream, int bytes);

} // namespace

struct AudioSystem::State {
    unsigned int caps = AUDIO_CAPS_NONE;
    int speakerMode = AUDIO_SPEAKERMODE_STEREO;
    unsigned int dspBufferLength = kOutputFrames;
    int dspNumBuffers = 4;
    int softwareRate = kOutputRate;
    int softwareFormat = AUDIO_SOUND_FORMAT_PCMFLOAT;
    int softwareOutputChannels = 2;
    int softwareMaxInputChannels = 6;
    int softwareResampler = AUDIO_DSP_RESAMPLER_LINEAR;
    std::vector<ChannelSlot> channels;
    std::vector<AudioSound*> sounds;
    uint64_t plays = 0;
};

// Everything that reads or moves channels; called with audioLock() held.
struct AudioMixer {
    static int liveSounds(const std::vector<AudioSystem*>& systems) {
        size_t count = 0;
        for (const AudioSystem* system : systems)
            count += system->state_->sounds.size();
        return static_cast<int>(count);
    }

    static bool valid(const AudioChannel& c, AudioSystem* system, int index, uint32_t serial,
                      ChannelSlot*& slot) {
        if (!system || !c) return false;
        auto& channels = system->state_->channels;
        if (index < 0 || index >= static_cast<int>(channels.size())) return false;
        slot = &channels[static_cast<size_t>(index)];
        return slot->active && slot->serial == serial;
    }

    static void end(ChannelSlot& slot) {
        slot.active = false;
        slot.sound = nullptr;
    }

    // Mixes frames output frames of one channel into out (stereo). The position stops at
    // the end of the sound; the channel itself ends at the next callback (mixAll), when
    // the listener has reached the end: until then its position keeps running up to the
    // length and it can still be moved back.
    // The sound at a source position, linearly interpolated; silence outside it.
    static void sample(const AudioSound& sound, double position, float& l, float& r) {
        if (position < 0.0 || position >= static_cast<double>(sound.frames_)) {
            l = r = 0.0f;
            return;
        }
        const float* s = sound.samples_.data();
        const auto i0 = static_cast<uint64_t>(position);
        const float frac = static_cast<float>(position - static_cast<double>(i0));
        const uint64_t i1 = i0 + 1 < sound.frames_ ? i0 + 1 : i0;
        l = s[i0 * 2] + (s[i1 * 2] - s[i0 * 2]) * frac;
        r = s[i0 * 2 + 1] + (s[i1 * 2 + 1] - s[i0 * 2 + 1]) * frac;
    }

    static bool looping(const ChannelSlot& slot) {
        return slot.loopEnd > slot.loopStart && slot.loopEnd <= static_cast<double>(slot.sound->frames_);
    }

    static void mixChannel(ChannelSlot& slot, float* out, int frames) {
        const AudioSound& sound = *slot.sound;
        const double step = static_cast<double>(sound.rate_) / kOutputRate;
        const double total = static_cast<double>(sound.frames_);
        const float v = slot.volume;
        slot.wrappedBy = 0.0;
        for (int i = 0; i < frames && slot.position < total; ++i) {
            float l = 0.0f;
            float r = 0.0f;
            sample(sound, slot.position, l, r);
            if (slot.fadeLeft > 0) {
                float tl = 0.0f;
                float tr = 0.0f;
                sample(sound, slot.fadeTail, tl, tr);
                const float g = static_cast<float>(slot.fadeLeft) / kLoopFade;
                l = l * (1.0f - g) + tl * g;
                r = r * (1.0f - g) + tr * g;
                slot.fadeTail += step;
                --slot.fadeLeft;
            }
            out[i * 2] += l * v;
            out[i * 2 + 1] += r * v;
            const double before = slot.position;
            slot.position += step;
            if (looping(slot) && before < slot.loopEnd && slot.position >= slot.loopEnd) {
                const double length = slot.loopEnd - slot.loopStart;
                slot.fadeTail = slot.position;
                slot.fadeLeft = kLoopFade;
                slot.position -= length;
                slot.wrappedBy += length;
            }
        }
        slot.position = std::min(slot.position, total);
    }

    static void mixAll(float* out, int frames, Clock::time_point now) {
        for (AudioSystem* system : output().systems)
            for (ChannelSlot& slot : system->state_->channels) {
                if (!slot.active || slot.paused) continue;
                if (slot.position >= static_cast<double>(slot.sound->frames_)) {
                    end(slot); // the buffer with the last frames has been played
                    continue;
                }
                slot.anchorPosition = slot.position;
                slot.anchorTime = now;
                mixChannel(slot, out, frames);
            }
    }

    // The silent output: advances every playing channel by the output frames the wall
    // clock has run since the previous call.
    static void pump() {
        Output& o = output();
        if (!o.wallClock) return;
        const Clock::time_point now = Clock::now();
        const auto due = static_cast<uint64_t>(secondsBetween(o.wallStart, now) * kOutputRate);
        if (due <= o.wallFrames) return;
        const int64_t frames = static_cast<int64_t>(due - o.wallFrames);
        o.wallFrames = due;
        for (AudioSystem* system : o.systems)
            for (ChannelSlot& slot : system->state_->channels) {
                if (!slot.active || slot.paused) continue;
                // Large gaps are advanced in one step: position only, no mixing.
                const double before = slot.position;
                slot.position += static_cast<double>(slot.sound->rate_) / kOutputRate * frames;
                if (looping(slot) && before < slot.loopEnd && slot.position >= slot.loopEnd)
                    slot.position = slot.loopStart + std::fmod(slot.position - slot.loopEnd,
                                                               slot.loopEnd - slot.loopStart);
                if (slot.position >= static_cast<double>(slot.sound->frames_)) end(slot);
                slot.anchorPosition = slot.position;
                slot.anchorTime = now;
            }
    }

    // The position the listener is at: between callbacks of a device, the last
    // callback's position plus the wall time since, never beyond what has been mixed.
    static double heard(const ChannelSlot& slot, Clock::time_point now) {
        if (slot.paused || output().wallClock || !output().device) return slot.position;
        const double elapsed = std::max(0.0, secondsBetween(slot.anchorTime, now));
        // Past a loop's jump in the last buffer the listener is still before it, then after.
        double h = std::min(slot.anchorPosition + elapsed * slot.sound->rate_, slot.position + slot.wrappedBy);
        if (slot.wrappedBy > 0.0 && h >= slot.loopEnd) h -= slot.wrappedBy;
        return h;
    }

    // count samples of one side of the sound ending at the heard position, after volume.
    static void recent(const ChannelSlot& slot, float* values, int count, int side) {
        const AudioSound& sound = *slot.sound;
        const auto end = static_cast<int64_t>(heard(slot, Clock::now()));
        for (int i = 0; i < count; ++i) {
            const int64_t frame = end - count + i;
            values[i] = frame >= 0 && frame < static_cast<int64_t>(sound.frames_)
                            ? sound.samples_[static_cast<size_t>(frame) * 2 + side] * slot.volume
                            : 0.0f;
        }
    }
};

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

// Opens the shared device at the first play; without one the silent wall-clock output
// takes its place. Main thread, lock not held (SDL joins its thread on failure paths).
void ensureOutput() {
    Output& o = output();
    if (o.device || o.wallClock) return;
    bool opened = false;
    if (!hooks().deviceFails && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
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
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (opened) {
        SDL_PauseAudioDevice(o.device, 0);
        return;
    }
    std::lock_guard<std::mutex> guard(audioLock());
    o.wallClock = true;
    o.wallStart = Clock::now();
    o.wallFrames = 0;
}

// When no system is left, the device closes so the next one starts afresh.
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

} // namespace

const char* audioErrorString(AudioResult result) {
    switch (result) {
    case AUDIO_OK:
        return "No errors.";
    case AUDIO_ERR_INVALID_PARAM:
        return "An invalid parameter was passed to this function.";
    case AUDIO_ERR_INVALID_HANDLE:
        return "An invalid object handle was used.";
    case AUDIO_ERR_UNINITIALIZED:
        return "This command failed because the system was not initialized.";
    case AUDIO_ERR_INITIALIZED:
        return "Cannot call this command after the system has been initialized.";
    case AUDIO_ERR_FORMAT:
        return "Unsupported file or audio format.";
    case AUDIO_ERR_FILE_NOT_FOUND:
        return "File not found.";
    case AUDIO_ERR_MEMORY:
        return "Not enough memory or resources.";
    case AUDIO_ERR_INVALID_POSITION:
        return "An invalid seek position was passed to this function.";
    case AUDIO_ERR_CHANNEL_ALLOC:
        return "Error trying to allocate a channel.";
    case AUDIO_ERR_OUTPUT_CREATEBUFFER:
        return "Error creating hardware sound buffer.";
    default:
        return "Unknown error.";
    }
}

AudioResult audioSystemCreate(AudioSystem** system) {
    if (!system) return AUDIO_ERR_INVALID_PARAM;
    *system = new (std::nothrow) AudioSystem();
    return *system ? AUDIO_OK : AUDIO_ERR_MEMORY;
}

AudioSystem::AudioSystem() : state_(new State) {}

AudioSystem::~AudioSystem() {
    delete state_;
}

AudioResult AudioSystem::getVersion(unsigned int* version) {
    if (!version) return AUDIO_ERR_INVALID_PARAM;
    *version = kAudioVersion;
    return AUDIO_OK;
}

AudioResult AudioSystem::getDriverCaps(int driver, unsigned int* caps, int* minFrequency, int* maxFrequency,
                                       int* speakerMode) {
    if (driver != 0) return AUDIO_ERR_INVALID_PARAM;
    if (caps)
        *caps = hooks().driverCaps >= 0 ? static_cast<unsigned int>(hooks().driverCaps) : AUDIO_CAPS_NONE;
    if (minFrequency) *minFrequency = kOutputRate;
    if (maxFrequency) *maxFrequency = kOutputRate;
    if (speakerMode)
        *speakerMode = hooks().driverSpeakerMode >= 0 ? hooks().driverSpeakerMode : AUDIO_SPEAKERMODE_STEREO;
    return AUDIO_OK;
}

AudioResult AudioSystem::setSpeakerMode(int speakerMode) {
    if (initialized_) return AUDIO_ERR_INITIALIZED;
    if (speakerMode < AUDIO_SPEAKERMODE_RAW || speakerMode > AUDIO_SPEAKERMODE_7POINT1)
        return AUDIO_ERR_INVALID_PARAM;
    state_->speakerMode = speakerMode;
    return AUDIO_OK;
}

AudioResult AudioSystem::getSpeakerMode(int* speakerMode) {
    if (!speakerMode) return AUDIO_ERR_INVALID_PARAM;
    *speakerMode = state_->speakerMode;
    return AUDIO_OK;
}

AudioResult AudioSystem::setDSPBufferSize(unsigned int bufferLength, int numBuffers) {
    if (initialized_) return AUDIO_ERR_INITIALIZED;
    if (bufferLength == 0 || numBuffers < 2) return AUDIO_ERR_INVALID_PARAM;
    state_->dspBufferLength = bufferLength;
    state_->dspNumBuffers = numBuffers;
    return AUDIO_OK;
}

AudioResult AudioSystem::getDSPBufferSize(unsigned int* bufferLength, int* numBuffers) {
    if (bufferLength) *bufferLength = state_->dspBufferLength;
    if (numBuffers) *numBuffers = state_->dspNumBuffers;
    return AUDIO_OK;
}

AudioResult AudioSystem::getDriverName(int driver, char* name, int nameLength) {
    if (driver != 0 || !name || nameLength < 1) return AUDIO_ERR_INVALID_PARAM;
    const std::string text =
        hooks().driverName.empty() ? std::string("SDL audio output") : hooks().driverName;
    const size_t n = std::min(text.size(), static_cast<size_t>(nameLength - 1));
    std::memcpy(name, text.data(), n);
    name[n] = '\0';
    return AUDIO_OK;
}

AudioResult AudioSystem::setSoftwareFormat(int sampleRate, int format, int outputChannels,
                                           int maxInputChannels, int resampler) {
    if (initialized_) return AUDIO_ERR_INITIALIZED;
    if (sampleRate < 8000 || format < AUDIO_SOUND_FORMAT_NONE || format > AUDIO_SOUND_FORMAT_PCMFLOAT)
        return AUDIO_ERR_INVALID_PARAM;
    state_->softwareRate = sampleRate;
    state_->softwareFormat = format;
    state_->softwareOutputChannels = outputChannels;
    state_->softwareMaxInputChannels = maxInputChannels;
    state_->softwareResampler = resampler;
    return AUDIO_OK;
}

AudioResult AudioSystem::getSoftwareFormat(int* sampleRate, int* format, int* outputChannels,
                                           int* maxInputChannels, int* resampler) {
    if (sampleRate) *sampleRate = state_->softwareRate;
    if (format) *format = state_->softwareFormat;
    if (outputChannels) *outputChannels = state_->softwareOutputChannels;
    if (maxInputChannels) *maxInputChannels = state_->softwareMaxInputChannels;
    if (resampler) *resampler = state_->softwareResampler;
    return AUDIO_OK;
}

AudioResult AudioSystem::init(int maxChannels, unsigned int /*flags*/, void* /*extraDriverData*/) {
    if (initialized_) return AUDIO_ERR_INITIALIZED;
    if (maxChannels < 1 || maxChannels > 4093) return AUDIO_ERR_INVALID_PARAM;
    if (hooks().initFailures > 0) {
        --hooks().initFailures;
        return hooks().initFailureResult;
    }
    std::lock_guard<std::mutex> guard(audioLock());
    AudioMixer::pump();
    // Serials carry over a close and a new start, so no handle of an earlier play can
    // name a later one.
    std::vector<ChannelSlot> channels(static_cast<size_t>(maxChannels));
    for (size_t i = 0; i < std::min(channels.size(), state_->channels.size()); ++i)
        channels[i].serial = state_->channels[i].serial;
    state_->channels = std::move(channels);
    output().systems.push_back(this);
    initialized_ = true;
    return AUDIO_OK;
}

AudioResult AudioSystem::close() {
    if (!initialized_) return AUDIO_ERR_UNINITIALIZED;
    {
        std::lock_guard<std::mutex> guard(audioLock());
        for (ChannelSlot& slot : state_->channels)
            AudioMixer::end(slot);
        auto& systems = output().systems;
        systems.erase(std::remove(systems.begin(), systems.end(), this), systems.end());
        initialized_ = false;
    }
    closeOutputIfUnused();
    return AUDIO_OK;
}

AudioResult AudioSystem::release() {
    if (initialized_) close();
    for (AudioSound* sound : state_->sounds)
        delete sound;
    state_->sounds.clear();
    delete this;
    return AUDIO_OK;
}

AudioResult AudioSystem::createSound(const char* data, unsigned int mode, AudioCreateSoundExInfo* exInfo,
                                     AudioSound** sound) {
    if (!sound) return AUDIO_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!data) return AUDIO_ERR_INVALID_PARAM;
    if (!initialized_) return AUDIO_ERR_UNINITIALIZED;

    std::vector<char> fileBytes;
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    if (mode & AUDIO_OPENMEMORY) {
        if (!exInfo || exInfo->cbsize < 8 || exInfo->length == 0) return AUDIO_ERR_INVALID_PARAM;
        bytes = reinterpret_cast<const unsigned char*>(data);
        size = exInfo->length;
    } else {
        std::ifstream in(data, std::ios::binary);
        if (!in) return AUDIO_ERR_FILE_NOT_FOUND;
        fileBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (fileBytes.empty()) return AUDIO_ERR_FORMAT;
        bytes = reinterpret_cast<const unsigned char*>(fileBytes.data());
        size = fileBytes.size();
    }

    auto* created = new (std::nothrow) AudioSound();
    if (!created) return AUDIO_ERR_MEMORY;
    AudioResult result = AUDIO_OK;
    try {
        result = decode(bytes, size, created->samples_, created->frames_, created->rate_);
    } catch (const std::bad_alloc&) {
        result = AUDIO_ERR_MEMORY;
    }
    if (result != AUDIO_OK) {
        delete created;
        return result;
    }
    created->system_ = this;
    {
        std::lock_guard<std::mutex> guard(audioLock());
        state_->sounds.push_back(created);
    }
    *sound = created;
    return AUDIO_OK;
}

AudioResult AudioSystem::playSound(int channelIndex, AudioSound* sound, bool paused, AudioChannel* channel) {
    if (!sound || sound->system_ != this) return AUDIO_ERR_INVALID_PARAM;
    if (!initialized_) return AUDIO_ERR_UNINITIALIZED;
    auto& slots = state_->channels;
    if (channelIndex != AUDIO_CHANNEL_FREE &&
        (channelIndex < 0 || channelIndex >= static_cast<int>(slots.size())))
        return AUDIO_ERR_INVALID_PARAM;
    ensureOutput();

    std::lock_guard<std::mutex> guard(audioLock());
    AudioMixer::pump();
    int index = channelIndex;
    if (index == AUDIO_CHANNEL_FREE) {
        // The free channel used longest ago, so a stale handle is reused as late as possible.
        for (int i = 0; i < static_cast<int>(slots.size()); ++i)
            if (!slots[static_cast<size_t>(i)].active &&
                (index < 0 ||
                 slots[static_cast<size_t>(i)].lastUse < slots[static_cast<size_t>(index)].lastUse))
                index = i;
        if (index < 0) return AUDIO_ERR_CHANNEL_ALLOC;
    }
    ChannelSlot& slot = slots[static_cast<size_t>(index)];
    slot.active = true;
    slot.serial += 1;
    slot.sound = sound;
    slot.paused = paused;
    slot.volume = 1.0f;
    slot.position = slot.anchorPosition = 0.0;
    slot.anchorTime = Clock::now();
    slot.lastUse = ++state_->plays;
    slot.loopStart = slot.loopEnd = 0.0;
    slot.fadeLeft = 0;
    slot.wrappedBy = 0.0;
    if (channel) *channel = AudioChannel(this, index, slot.serial);
    return AUDIO_OK;
}

AudioResult AudioSound::getLength(unsigned int* length, unsigned int timeUnit) {
    if (!length) return AUDIO_ERR_INVALID_PARAM;
    if (timeUnit == AUDIO_TIMEUNIT_MS)
        *length = static_cast<unsigned int>(frames_ * 1000 / static_cast<uint64_t>(rate_));
    else if (timeUnit == AUDIO_TIMEUNIT_PCM)
        *length = static_cast<unsigned int>(frames_);
    else
        return AUDIO_ERR_INVALID_PARAM;
    return AUDIO_OK;
}

AudioResult AudioSound::release() {
    AudioSystem* system = system_;
    {
        std::lock_guard<std::mutex> guard(audioLock());
        for (ChannelSlot& slot : system->state_->channels)
            if (slot.sound == this) AudioMixer::end(slot);
        auto& sounds = system->state_->sounds;
        sounds.erase(std::remove(sounds.begin(), sounds.end(), this), sounds.end());
    }
    delete this;
    return AUDIO_OK;
}

#define AUDIO_CHANNEL_SLOT                                                                                   \
    std::lock_guard<std::mutex> guard(audioLock());                                                          \
    AudioMixer::pump();                                                                                      \
    ChannelSlot* slot = nullptr;                                                                             \
    if (!AudioMixer::valid(*this, system_, index_, serial_, slot)) return AUDIO_ERR_INVALID_HANDLE;

AudioResult AudioChannel::setPaused(bool paused) {
    AUDIO_CHANNEL_SLOT
    if (paused == slot->paused) return AUDIO_OK;
    const Clock::time_point now = Clock::now();
    if (paused) {
        // Freeze at what was heard; the rest of the last mixed buffer is mixed again on
        // resume, so the position stands exactly still.
        slot->position = AudioMixer::heard(*slot, now);
    }
    slot->paused = paused;
    slot->anchorPosition = slot->position;
    slot->anchorTime = now;
    return AUDIO_OK;
}

AudioResult AudioChannel::getPaused(bool* paused) {
    if (!paused) return AUDIO_ERR_INVALID_PARAM;
    AUDIO_CHANNEL_SLOT
    *paused = slot->paused;
    return AUDIO_OK;
}

AudioResult AudioChannel::setVolume(float volume) {
    AUDIO_CHANNEL_SLOT
    slot->volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    return AUDIO_OK;
}

AudioResult AudioChannel::getVolume(float* volume) {
    if (!volume) return AUDIO_ERR_INVALID_PARAM;
    AUDIO_CHANNEL_SLOT
    *volume = slot->volume;
    return AUDIO_OK;
}

AudioResult AudioChannel::setPosition(unsigned int position, unsigned int timeUnit) {
    AUDIO_CHANNEL_SLOT
    const AudioSound& sound = *slot->sound;
    uint64_t frame = 0;
    if (timeUnit == AUDIO_TIMEUNIT_MS) // rounded up, so the position reads back as given
        frame = (static_cast<uint64_t>(position) * static_cast<uint64_t>(sound.rate_) + 999) / 1000;
    else if (timeUnit == AUDIO_TIMEUNIT_PCM)
        frame = position;
    else
        return AUDIO_ERR_INVALID_PARAM;
    if (frame >= sound.frames_) return AUDIO_ERR_INVALID_POSITION;
    slot->position = slot->anchorPosition = static_cast<double>(frame);
    slot->anchorTime = Clock::now();
    slot->fadeLeft = 0;
    slot->wrappedBy = 0.0;
    return AUDIO_OK;
}

AudioResult AudioChannel::setLoop(unsigned int startMs, unsigned int endMs) {
    AUDIO_CHANNEL_SLOT
    const double rate = slot->sound->rate_;
    slot->loopStart = static_cast<double>(startMs) * rate / 1000.0;
    slot->loopEnd = endMs > startMs ? static_cast<double>(endMs) * rate / 1000.0 : 0.0;
    return AUDIO_OK;
}

AudioResult AudioChannel::getPosition(unsigned int* position, unsigned int timeUnit) {
    if (!position) return AUDIO_ERR_INVALID_PARAM;
    AUDIO_CHANNEL_SLOT
    const double frame = AudioMixer::heard(*slot, Clock::now());
    if (timeUnit == AUDIO_TIMEUNIT_MS)
        *position = static_cast<unsigned int>(frame * 1000.0 / slot->sound->rate_);
    else if (timeUnit == AUDIO_TIMEUNIT_PCM)
        *position = static_cast<unsigned int>(frame);
    else
        return AUDIO_ERR_INVALID_PARAM;
    return AUDIO_OK;
}

AudioResult AudioChannel::isPlaying(bool* playing) {
    if (!playing) return AUDIO_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(audioLock());
    AudioMixer::pump();
    ChannelSlot* slot = nullptr;
    *playing = AudioMixer::valid(*this, system_, index_, serial_, slot);
    return AUDIO_OK;
}

AudioResult AudioChannel::stop() {
    AUDIO_CHANNEL_SLOT
    AudioMixer::end(*slot);
    return AUDIO_OK;
}

AudioResult AudioChannel::getSpectrum(float* values, int count, int channelOffset, int window) {
    if (!values || count < 1 || count > kAudioSpectrumSize || channelOffset < 0 || channelOffset > 1 ||
        window != AUDIO_DSP_FFT_WINDOW_RECT)
        return AUDIO_ERR_INVALID_PARAM;
    float input[kFftSize];
    {
        AUDIO_CHANNEL_SLOT
        AudioMixer::recent(*slot, input, kFftSize, channelOffset);
    }
    static kiss_fftr_cfg config = kiss_fftr_alloc(kFftSize, 0, nullptr, nullptr);
    kiss_fft_cpx bins[kFftSize / 2 + 1];
    kiss_fftr(config, input, bins);
    // Scaled so that a full-scale sine on a bin reads 1.
    for (int k = 0; k < count; ++k)
        values[k] = std::sqrt(bins[k].r * bins[k].r + bins[k].i * bins[k].i) * (2.0f / kFftSize);
    return AUDIO_OK;
}

AudioResult AudioChannel::getWaveData(float* values, int count, int channelOffset) {
    if (!values || count < 1 || count > kAudioMaxWaveData || channelOffset < 0 || channelOffset > 1)
        return AUDIO_ERR_INVALID_PARAM;
    AUDIO_CHANNEL_SLOT
    AudioMixer::recent(*slot, values, count, channelOffset);
    return AUDIO_OK;
}

#undef AUDIO_CHANNEL_SLOT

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
