// The audio layer's sounds: created from a file or its bytes in memory (decoded whole,
// or taken from the worker that decoded them ahead), their length and their release.
#include "platform/AudioSystem.h"
#include "platform/AudioInternal.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

namespace democore {

using namespace audio_detail;

// Builds sounds from encoded bytes and hands them to the system that owns them. createSound
// gathers the bytes, takes samples decoded ahead or decodes them itself, and adds the sound to the
// system's list under the audio lock only once it is complete. release reverses this, detaching
// the sound from channels and list before freeing it.
AudioResult AudioSystem::createSound(const char* data, unsigned int mode, AudioCreateSoundExInfo* exInfo,
                                     AudioSound** sound) {
    if (!sound) return AUDIO_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!data) return AUDIO_ERR_INVALID_PARAM;
    if (!initialized_) return AUDIO_ERR_UNINITIALIZED;

    // Must outlive the decoding below, since bytes points into it when a file is read.
    std::vector<char> fileBytes;
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    if (mode & AUDIO_OPENMEMORY) {
        // Eight bytes cover cbsize and length, the only two fields read here.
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
    // A true return means result and the sound's fields are already filled, including a failure
    // result; only false leads to decoding here.
    if (!takePredecoded(bytes, size, result, created->samples_, created->frames_, created->rate_)) {
        try {
            result = decode(bytes, size, created->samples_, created->frames_, created->rate_);
        } catch (const std::bad_alloc&) {
            result = AUDIO_ERR_MEMORY;
        }
    }
    // The sound is not in any list yet, so it can be deleted directly, and the caller's pointer
    // stays null.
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

// Milliseconds round down: 100 frames at 44100 Hz give 2. The product is formed in 64 bits before
// the division, and an unknown unit leaves length untouched.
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
        // Ending the channels and leaving the list happen under one lock, so the mixer cannot meet
        // the sound between the two steps. Once the lock is released no slot of this system refers
        // to it, and it can be deleted.
        std::lock_guard<std::mutex> guard(audioLock());
        for (ChannelSlot& slot : system->state_->channels)
            if (slot.sound == this) AudioMixer::end(slot);
        auto& sounds = system->state_->sounds;
        sounds.erase(std::remove(sounds.begin(), sounds.end(), this), sounds.end());
    }
    delete this;
    return AUDIO_OK;
}

} // namespace democore
