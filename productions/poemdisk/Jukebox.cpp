#include "Jukebox.h"

#include "base/FileHelpers.h"
#include "base/Log.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace poemdisk {

using namespace democore;

namespace {

// The oldest audio-system version the jukebox accepts is the one after this.
constexpr unsigned int kNewestRefusedVersion = 263175;

// A song name stays inside the audio directory: no absolute path, no step upwards.
bool staysInside(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    std::string part;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (part == "..") return false;
            part.clear();
        } else {
            part += name[i];
        }
    }
    return true;
}

} // namespace

Jukebox::~Jukebox() {
    release();
}

void Jukebox::addSong(std::unique_ptr<SongInfo> song) {
    if (!song) return;
    logMessage("adding song " + song->title + " to index " + std::to_string(songs_.size()));
    songs_.push_back(std::move(song));
}

void Jukebox::reportError(AudioResult result) const {
    logMessage("Jukebox init error: FMOD error! (" + std::to_string(result) +
               ") : " + audioErrorString(result));
}

bool Jukebox::initAudio() {
    if (system_) return true;
    AudioSystem* system = nullptr;
    AudioResult result = audioSystemCreate(&system);
    if (result != AUDIO_OK || !system) {
        reportError(result);
        return false;
    }
    // A failed start keeps no half-made system: later requests see none and play nothing.
    auto fail = [this, system](AudioResult code) {
        reportError(code);
        system->release();
        return false;
    };
    unsigned int version = 0;
    if ((result = system->getVersion(&version)) != AUDIO_OK) return fail(result);
    if (version <= kNewestRefusedVersion) return fail(AUDIO_OK);

    unsigned int caps = 0;
    int speakerMode = AUDIO_SPEAKERMODE_STEREO;
    if ((result = system->getDriverCaps(0, &caps, nullptr, nullptr, &speakerMode)) != AUDIO_OK)
        return fail(result);
    if ((result = system->setSpeakerMode(speakerMode)) != AUDIO_OK) return fail(result);
    if (caps & AUDIO_CAPS_HARDWARE_EMULATED) {
        if ((result = system->setDSPBufferSize(1024, 10)) != AUDIO_OK) return fail(result);
    }
    char name[256] = {};
    if ((result = system->getDriverName(0, name, sizeof name)) != AUDIO_OK) return fail(result);
    if (std::strstr(name, "SigmaTel") != nullptr) {
        result =
            system->setSoftwareFormat(48000, AUDIO_SOUND_FORMAT_PCMFLOAT, 0, 0, AUDIO_DSP_RESAMPLER_LINEAR);
        if (result != AUDIO_OK) return fail(result);
    }
    result = system->init(100, AUDIO_INIT_NORMAL, nullptr);
    if (result == AUDIO_ERR_OUTPUT_CREATEBUFFER) {
        // The speaker set-up of the control panel cannot be opened: plain stereo.
        if ((result = system->setSpeakerMode(AUDIO_SPEAKERMODE_STEREO)) != AUDIO_OK) return fail(result);
        result = system->init(100, AUDIO_INIT_NORMAL, nullptr);
    }
    if (result != AUDIO_OK) return fail(result);
    system_ = system;
    logMessage("FMOD init successful");
    return true;
}

void Jukebox::releaseSong() {
    if (playing_) channel_.stop();
    // The decoded song is large (about 21 MB a minute): each request frees the last one.
    if (sound_) sound_->release();
    sound_ = nullptr;
    channel_ = AudioChannel();
    fileBuffer_.clear();
    fileBuffer_.shrink_to_fit();
    lengthMs_ = 0;
    playing_ = false;
}

bool Jukebox::loadSong(const std::string& path) {
    const std::string prefix = "data/audio/";
    const bool inside = path.rfind(prefix, 0) == 0 && staysInside(path.substr(prefix.size()));
    // Opened by its real name on disk: the script's file name may differ in case.
    const std::string real = inside ? resolvePath(path) : std::string();
    std::error_code error;
    std::ifstream in;
    if (inside && !std::filesystem::is_directory(real, error)) in.open(real, std::ios::binary);
    std::streamoff size = -1;
    if (in) {
        in.seekg(0, std::ios::end);
        size = in.tellg();
        in.seekg(0, std::ios::beg);
    }
    // The sound is made from one memory block whose length the audio layer takes as an
    // unsigned int.
    if (size < 0 || size > static_cast<std::streamoff>(UINT_MAX)) {
        logMessage("Cannot load sound stream " + path);
        return false;
    }
    fileBuffer_.resize(static_cast<size_t>(size));
    in.read(fileBuffer_.data(), size);
    fileBuffer_.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (!system_) return false;
    // A file that is there but holds no sound plays nothing; the user learns which.
    if (fileBuffer_.empty()) {
        logMessage("Cannot decode sound stream " + path + ": the file is empty");
        return false;
    }

    AudioCreateSoundExInfo info;
    info.cbsize = 76;
    info.length = static_cast<unsigned int>(fileBuffer_.size());
    AudioSound* sound = nullptr;
    const AudioResult result =
        system_->createSound(fileBuffer_.data(), AUDIO_2D | AUDIO_SOFTWARE | AUDIO_OPENMEMORY, &info, &sound);
    if (result != AUDIO_OK || !sound) {
        reportError(result);
        return false;
    }
    sound_ = sound;
    sound_->getLength(&lengthMs_, AUDIO_TIMEUNIT_MS);
    return true;
}

void Jukebox::requestSong(int index) {
    if (songs_.empty()) return;
    if (index < 0) {
        logMessage("trying to request a song with invalid index " + std::to_string(index));
        index = 0;
    } else if (index >= songCount()) {
        logMessage("trying to request a song with invalid index " + std::to_string(index));
        index = songCount() - 1;
    }
    const SongInfo& song = *songs_[static_cast<size_t>(index)];
    logMessage("requesting song " + song.title + " with filename " + song.filename);
    releaseSong();
    currentIndex_ = index;
    if (!loadSong("data/audio/" + song.filename)) return;
    AudioChannel channel;
    if (system_->playSound(AUDIO_CHANNEL_FREE, sound_, false, &channel) != AUDIO_OK || channel.isNull())
        return;
    channel_ = channel;
    channel_.setVolume(audioOn_ ? 1.0f : 0.0f);
    playing_ = true;
}

void Jukebox::setAudioOn(bool on) {
    audioOn_ = on;
    if (playing_) channel_.setVolume(on ? 1.0f : 0.0f);
}

void Jukebox::release() {
    releaseSong();
    if (system_) {
        system_->close();
        system_->release();
        system_ = nullptr;
    }
}

} // namespace poemdisk
