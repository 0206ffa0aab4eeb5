#include "sync/Sound.h"

#include <new>
#include <stdexcept>
#include <string>

namespace democore {

bool Sound::instanceExists_ = false;
AudioSystem* Sound::system_ = nullptr;
bool Sound::audioOn_ = false;

Sound* Sound::create() {
    if (instanceExists_) throw std::runtime_error("One instance of class Sound allready running");
    Sound* sound = new (std::nothrow) Sound();
    if (!sound) throw std::runtime_error("Sound::create(): Memory allocation error");
    instanceExists_ = true;
    return sound;
}

bool Sound::init() {
    // A second start keeps the running system (sounds made by it stay valid) instead of
    // making another that nothing would close, holding the output device open for good;
    // one whose start failed is replaced.
    if (system_) {
        if (system_->isInitialized()) return true;
        system_->release();
        system_ = nullptr;
    }
    AudioSystem* system = nullptr;
    if (audioSystemCreate(&system) != AUDIO_OK || !system) return false;
    // A failed start leaves no system behind: loading then fails and the clock runs free.
    auto fail = [system] {
        system->release();
        return false;
    };
    unsigned int version = 0;
    if (system->getVersion(&version) != AUDIO_OK || version < 0x40408) return fail();

    unsigned int caps = 0;
    int speakerMode = AUDIO_SPEAKERMODE_STEREO;
    system->getDriverCaps(0, &caps, nullptr, nullptr, &speakerMode);
    system->setSpeakerMode(speakerMode);
    if (caps & AUDIO_CAPS_HARDWARE_EMULATED) system->setDSPBufferSize(1024, 10);

    char name[256] = {};
    system->getDriverName(0, name, sizeof name);
    if (std::string(name).find("SigmaTel") != std::string::npos)
        system->setSoftwareFormat(48000, AUDIO_SOUND_FORMAT_PCMFLOAT, 0, 0, AUDIO_DSP_RESAMPLER_LINEAR);

    if (system->init(100, AUDIO_INIT_NORMAL, nullptr) == AUDIO_ERR_OUTPUT_CREATEBUFFER) {
        // The speaker set-up of the control panel cannot be opened: plain stereo.
        system->setSpeakerMode(AUDIO_SPEAKERMODE_STEREO);
        system->init(100, AUDIO_INIT_NORMAL, nullptr);
    }
    system_ = system;
    return true;
}

void Sound::close() {
    if (system_) {
        system_->close();
        system_->release();
        system_ = nullptr;
    }
    instanceExists_ = false;
    delete this;
}

} // namespace democore
