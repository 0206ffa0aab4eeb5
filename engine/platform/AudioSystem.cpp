// The audio layer's systems: creation, the settings recorded before init, init, close
// and release. Sounds live in AudioSound.cpp, channels in AudioChannel.cpp, the shared
// output in AudioDevice.cpp, the mixer in AudioMixer.cpp, the decoder in AudioDecoder.cpp
// and the spectrum and wave data in AudioSpectrum.cpp.
#include "platform/AudioSystem.h"
#include "platform/AudioInternal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace democore {

using namespace audio_detail;

// Creates and frees audio systems, records their settings and connects them to the shared output.
// A system takes its settings while uninitialised, then init gives it channel slots and puts it in
// the output's list, through which the mixer reaches them. close ends the channels and leaves that
// list but keeps the sounds; release frees those and the object too. Failures come back as result
// codes, which audioErrorString turns into fixed text.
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

// The constructor is private, so systems are made here. On AUDIO_ERR_MEMORY the caller's pointer
// has been set to null.
AudioResult audioSystemCreate(AudioSystem** system) {
    if (!system) return AUDIO_ERR_INVALID_PARAM;
    *system = new (std::nothrow) AudioSystem();
    return *system ? AUDIO_OK : AUDIO_ERR_MEMORY;
}

AudioSystem::AudioSystem() : state_(new State) {}

// Frees only the state; the sounds it lists are raw pointers that release deletes beforehand.
AudioSystem::~AudioSystem() {
    delete state_;
}

AudioResult AudioSystem::getVersion(unsigned int* version) {
    if (!version) return AUDIO_ERR_INVALID_PARAM;
    *version = kAudioVersion;
    return AUDIO_OK;
}

// Only driver 0 exists, and each output pointer may be null. A test hook of 0 or more replaces the
// reported value, while -1 keeps the default.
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

// The mode must be chosen before init and lie between RAW and 7POINT1, both included; a rejected
// call keeps the earlier value.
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

// Needs a nonzero length and at least two buffers. Both values are stored together or not at all.
AudioResult AudioSystem::setDSPBufferSize(unsigned int bufferLength, int numBuffers) {
    if (initialized_) return AUDIO_ERR_INITIALIZED;
    if (bufferLength == 0 || numBuffers < 2) return AUDIO_ERR_INVALID_PARAM;
    state_->dspBufferLength = bufferLength;
    state_->dspNumBuffers = numBuffers;
    return AUDIO_OK;
}

// Either pointer may be null to skip that value, and the call works before init as well as after.
AudioResult AudioSystem::getDSPBufferSize(unsigned int* bufferLength, int* numBuffers) {
    if (bufferLength) *bufferLength = state_->dspBufferLength;
    if (numBuffers) *numBuffers = state_->dspNumBuffers;
    return AUDIO_OK;
}

AudioResult AudioSystem::getDriverName(int driver, char* name, int nameLength) {
    if (driver != 0 || !name || nameLength < 1) return AUDIO_ERR_INVALID_PARAM;
    const std::string text =
        hooks().driverName.empty() ? std::string("SDL audio output") : hooks().driverName;
    // One byte is kept for the terminator, so a longer name is cut: nameLength 4 turns the default
    // into "SDL", and nameLength 1 gives an empty string.
    const size_t n = std::min(text.size(), static_cast<size_t>(nameLength - 1));
    std::memcpy(name, text.data(), n);
    name[n] = '\0';
    return AUDIO_OK;
}

AudioResult AudioSystem::setSoftwareFormat(int sampleRate, int format, int outputChannels,
                                           int maxInputChannels, int resampler) {
    if (initialized_) return AUDIO_ERR_INITIALIZED;
    // Only the rate and the format are checked; the other three values are stored as given and
    // read back unchanged.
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
    // Each simulated failure uses up one count and returns before any state changes, so with a
    // count of 2 two calls fail and the third proceeds. Calls refused by the checks above do not
    // use up a count.
    if (hooks().initFailures > 0) {
        --hooks().initFailures;
        return hooks().initFailureResult;
    }
    // The mixer walks the output's list and its systems' channels under this lock, so the slots
    // are swapped and the system is listed while it is held.
    std::lock_guard<std::mutex> guard(audioLock());
    // Brings the systems already listed up to the present on the wall clock before this one joins
    // them.
    AudioMixer::pump();
    // Serials carry over a close and a new start, so no handle of an earlier play can
    // name a later one.
    std::vector<ChannelSlot> channels(static_cast<size_t>(maxChannels));
    // The shorter of the two sizes bounds the copy: going from 32 channels to 8 carries over the
    // first 8 serials. On a first init there may be no old slots to copy from.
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
        // Ends paused channels too, which drops the slots' references to sounds. The sounds
        // themselves stay in the state, to be freed by their own release or the system's.
        for (ChannelSlot& slot : state_->channels)
            AudioMixer::end(slot);
        auto& systems = output().systems;
        systems.erase(std::remove(systems.begin(), systems.end(), this), systems.end());
        initialized_ = false;
    }
    // Runs after the guard's scope ends, when this system is already off the output's list and no
    // longer counts as a user.
    closeOutputIfUnused();
    return AUDIO_OK;
}

AudioResult AudioSystem::release() {
    // close must come first: it ends the channels and takes the system out of the mixer's reach,
    // so the sounds can then be deleted without the lock. A system closed earlier may still hold
    // sounds, which is why the loop runs either way.
    if (initialized_) close();
    for (AudioSound* sound : state_->sounds)
        delete sound;
    state_->sounds.clear();
    // The system frees itself, so the caller's pointer and every sound pointer obtained from it
    // are dead after this call.
    delete this;
    return AUDIO_OK;
}

} // namespace democore
