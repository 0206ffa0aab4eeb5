// Feeds arbitrary bytes to the audio layer's decoder as a sound file held in memory (the
// way a song is opened from its bytes), then asks the decoded sound its length.

#include "platform/AudioSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace democore;

namespace {
AudioSystem* audio = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Decoding needs no device: nothing is played.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (audioSystemCreate(&audio) != AUDIO_OK || audio->init(4, 0, nullptr) != AUDIO_OK) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    AudioCreateSoundExInfo info{};
    info.cbsize = sizeof(AudioCreateSoundExInfo);
    info.length = static_cast<unsigned int>(size);
    AudioSound* sound = nullptr;
    const AudioResult result =
        audio->createSound(reinterpret_cast<const char*>(data), AUDIO_OPENMEMORY, &info, &sound);
    if (result == AUDIO_OK) {
        if (!sound) std::abort();
        unsigned int length = 0;
        sound->getLength(&length, AUDIO_TIMEUNIT_PCM);
        sound->release();
    } else if (sound) {
        std::abort();
    }
    return 0;
}
