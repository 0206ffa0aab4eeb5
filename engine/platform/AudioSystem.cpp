// The audio layer's systems, sounds and channels. The shared output lives in
// AudioDevice.cpp, the mixer in AudioMixer.cpp, the decoder in AudioDecoder.cpp and the
// spectrum and wave data in AudioSpectrum.cpp.
#include "platform/AudioSystem.h"
#include "platform/AudioInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <utility>

namespace democore {

using namespace audio_detail;

// Manages the life of audio systems, loads sounds into them and controls playback through channel
// handles. Format settings are accepted only before init, which builds the channel table and joins
// the shared output; creating and playing sounds need an initialised system. playSound fills a
// slot and returns a handle made of index and serial, and the channel methods look that slot up
// again under the lock the mixer also runs under. close ends the plays but keeps the sounds, while
// release frees the sounds and the system itself.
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

// The caller owns the new system and gives it up with release(), which deletes it.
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

// Driver 0 is the only one, and callers may pass null for values they don't want. A negative hook
// value means no override.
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

// The mode is kept for getSpeakerMode; the mixer writes stereo whatever is set here.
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

// The sizes are kept for getDSPBufferSize; ensureOutput asks SDL for kOutputFrames regardless of
// them.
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
    // Keeps one byte for the terminator, so a long name is cut: with nameLength 8, "SDL audio
    // output" becomes "SDL aud".
    const size_t n = std::min(text.size(), static_cast<size_t>(nameLength - 1));
    std::memcpy(name, text.data(), n);
    name[n] = '\0';
    return AUDIO_OK;
}

// These values are stored and read back by getSoftwareFormat, while mixing stays at kOutputRate in
// float stereo.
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
    // Counts down forced failures: with initFailures at 2, two calls fail and the third goes on.
    // Calls rejected by the checks above don't use one up.
    if (hooks().initFailures > 0) {
        --hooks().initFailures;
        return hooks().initFailureResult;
    }
    std::lock_guard<std::mutex> guard(audioLock());
    // Spends the time already due on the systems listed so far, before this one joins them.
    AudioMixer::pump();
    // Serials carry over a close and a new start, so no handle of an earlier play can
    // name a later one.
    std::vector<ChannelSlot> channels(static_cast<size_t>(maxChannels));
    for (size_t i = 0; i < std::min(channels.size(), state_->channels.size()); ++i)
        channels[i].serial = state_->channels[i].serial;
    state_->channels = std::move(channels);
    // From here the mixer can reach this system, so the new channel table has to be in place
    // first.
    output().systems.push_back(this);
    initialized_ = true;
    return AUDIO_OK;
}

// Ending the slots makes outstanding channel handles invalid. The sounds stay in the list and can
// be played again after another init.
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
    // Called after the guard's scope ends, because it takes the same non-recursive mutex itself.
    closeOutputIfUnused();
    return AUDIO_OK;
}

// Closing first takes the system out of the output's list, so the mixer can no longer reach the
// sounds deleted below. Pointers to this system and its sounds dangle afterwards.
AudioResult AudioSystem::release() {
    if (initialized_) close();
    for (AudioSound* sound : state_->sounds)
        delete sound;
    state_->sounds.clear();
    delete this;
    return AUDIO_OK;
}

// With AUDIO_OPENMEMORY data is the encoded bytes and exInfo gives their length; otherwise it is a
// file path. The result pointer is cleared early, so later failures leave it null.
AudioResult AudioSystem::createSound(const char* data, unsigned int mode, AudioCreateSoundExInfo* exInfo,
                                     AudioSound** sound) {
    if (!sound) return AUDIO_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!data) return AUDIO_ERR_INVALID_PARAM;
    if (!initialized_) return AUDIO_ERR_UNINITIALIZED;

    // Declared outside the branch because bytes points into it until decoding is done.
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
    // A result decoded ahead may itself be an error, so both routes go through the same check
    // below. Running out of memory in decode becomes an error code instead of an exception leaving
    // this call.
    if (!takePredecoded(bytes, size, result, created->samples_, created->frames_, created->rate_)) {
        try {
            result = decode(bytes, size, created->samples_, created->frames_, created->rate_);
        } catch (const std::bad_alloc&) {
            result = AUDIO_ERR_MEMORY;
        }
    }
    if (result != AUDIO_OK) {
        // The sound is not in the list yet, so it can be deleted without the lock.
        delete created;
        return result;
    }
    created->system_ = this;
    {
        // Only the list change is locked. Decoding a whole file under the lock would hold up the
        // audio callback.
        std::lock_guard<std::mutex> guard(audioLock());
        state_->sounds.push_back(created);
    }
    *sound = created;
    return AUDIO_OK;
}

AudioResult AudioSystem::playSound(int channelIndex, AudioSound* sound, bool paused, AudioChannel* channel) {
    // A sound belongs to the system that created it, and only that one can play it.
    if (!sound || sound->system_ != this) return AUDIO_ERR_INVALID_PARAM;
    if (!initialized_) return AUDIO_ERR_UNINITIALIZED;
    auto& slots = state_->channels;
    if (channelIndex != AUDIO_CHANNEL_FREE &&
        (channelIndex < 0 || channelIndex >= static_cast<int>(slots.size())))
        return AUDIO_ERR_INVALID_PARAM;
    // Has to come before the guard, because ensureOutput takes the lock itself.
    ensureOutput();

    std::lock_guard<std::mutex> guard(audioLock());
    // On the wall clock this ends plays that have run out, which frees their slots for the search
    // below, and keeps time from before this play from being counted towards it.
    AudioMixer::pump();
    int index = channelIndex;
    if (index == AUDIO_CHANNEL_FREE) {
        // The free channel used longest ago, so a stale handle is reused as late as possible.
        for (int i = 0; i < static_cast<int>(slots.size()); ++i)
            if (!slots[static_cast<size_t>(i)].active &&
                (index < 0 ||
                 slots[static_cast<size_t>(i)].lastUse < slots[static_cast<size_t>(index)].lastUse))
                index = i;
        // A play on AUDIO_CHANNEL_FREE fails when all slots are active rather than cutting one
        // off. An explicit index replaces whatever plays there.
        if (index < 0) return AUDIO_ERR_CHANNEL_ALLOC;
    }
    ChannelSlot& slot = slots[static_cast<size_t>(index)];
    slot.active = true;
    // Invalidates handles to the slot's former play, including when that play was still running.
    slot.serial += 1;
    slot.sound = sound;
    slot.paused = paused;
    slot.volume = 1.0f;
    slot.position = slot.anchorPosition = 0.0;
    slot.anchorTime = Clock::now();
    // The counter grows with each play, so the smallest lastUse is the oldest. Slots not yet used
    // since init hold 0 and are chosen first.
    slot.lastUse = ++state_->plays;
    // A loop does not carry over to the next play, so setLoop has to be called after playSound.
    slot.loopStart = slot.loopEnd = 0.0;
    slot.fadeLeft = 0;
    slot.wrappedBy = 0.0;
    if (channel) *channel = AudioChannel(this, index, slot.serial);
    return AUDIO_OK;
}

// Milliseconds are rounded down: 100000 frames at 44100 Hz give 2267. The product is formed in 64
// bits, as frames times 1000 would soon overflow 32.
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

// Channels playing this sound are ended under the lock before the delete; otherwise the mixer
// could read freed samples. Their handles become invalid.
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

// A call that changes nothing returns early. Setting the anchor again on a running channel would
// move the heard position ahead to the end of the last mixed buffer.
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
    // Restarting the anchor now keeps the time spent paused out of what heard adds after a resume.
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

// NaN is handled apart because std::clamp would let it through into the mix. Other values are
// limited, so 1.5 becomes 1.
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
    // At 44100 Hz, 1 ms is 44.1 frames and becomes 45, which getPosition reads as 1.02 and returns
    // as 1. Rounded down to 44 it would read back as 0.
    uint64_t frame = 0;
    if (timeUnit == AUDIO_TIMEUNIT_MS) // rounded up, so the position reads back as given
        frame = (static_cast<uint64_t>(position) * static_cast<uint64_t>(sound.rate_) + 999) / 1000;
    else if (timeUnit == AUDIO_TIMEUNIT_PCM)
        frame = position;
    else
        return AUDIO_ERR_INVALID_PARAM;
    // The length itself is refused too, so the last valid target is the final frame.
    if (frame >= sound.frames_) return AUDIO_ERR_INVALID_POSITION;
    slot->position = slot->anchorPosition = static_cast<double>(frame);
    slot->anchorTime = Clock::now();
    // Drops what is left of an earlier loop jump: the old tail must not blend into the new place,
    // and heard must not subtract a jump that no longer applies.
    slot->fadeLeft = 0;
    slot->wrappedBy = 0.0;
    return AUDIO_OK;
}

// An end at or before the start switches looping off. Limits are kept as fractional frames, so 500
// ms at 44100 Hz is 22050. The current position is not moved.
AudioResult AudioChannel::setLoop(unsigned int startMs, unsigned int endMs) {
    AUDIO_CHANNEL_SLOT
    const double rate = slot->sound->rate_;
    slot->loopStart = static_cast<double>(startMs) * rate / 1000.0;
    slot->loopEnd = endMs > startMs ? static_cast<double>(endMs) * rate / 1000.0 : 0.0;
    return AUDIO_OK;
}

// Truncates to whole units, which setPosition's rounding up allows for. With a device the result
// can lie behind the slot's position, which is already at the end of the mixed buffer.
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

// A stale handle is an ordinary answer here, false with AUDIO_OK, so the lookup is written out
// instead of using the macro that returns an error. A paused channel counts as playing.
AudioResult AudioChannel::isPlaying(bool* playing) {
    if (!playing) return AUDIO_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(audioLock());
    AudioMixer::pump();
    ChannelSlot* slot = nullptr;
    *playing = AudioMixer::valid(*this, system_, index_, serial_, slot);
    return AUDIO_OK;
}

// The handle is invalid from here on, so a second stop returns AUDIO_ERR_INVALID_HANDLE.
AudioResult AudioChannel::stop() {
    AUDIO_CHANNEL_SLOT
    AudioMixer::end(*slot);
    return AUDIO_OK;
}

#undef AUDIO_CHANNEL_SLOT

} // namespace democore
