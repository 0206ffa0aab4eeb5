#include "sync/MusicStream.h"

#include "base/FileHelpers.h"
#include "base/Log.h"
#include "platform/AudioSystem.h"
#include "sync/Sound.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace democore {

MusicStream::~MusicStream() {
    release();
}

bool MusicStream::load(const std::string& path) {
    release(); // a second load replaces the first sound instead of leaking it
    // Opened by its real name on disk: the script's song name may differ in case.
    const std::string real = resolvePath(path);
    std::error_code error;
    std::ifstream in;
    if (!std::filesystem::is_directory(real, error)) in.open(real, std::ios::binary);
    if (!in) {
        logMessage("Cannot load sound stream " + path);
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0) {
        logMessage("Cannot load sound stream " + path);
        return false;
    }
    fileData_.resize(static_cast<size_t>(size));
    in.read(fileData_.data(), size);
    fileData_.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));

    AudioSystem* system = Sound::system();
    if (!system) return false;
    // A file that is there but holds no sound plays as silence; the user learns which.
    if (fileData_.empty()) {
        logMessage("Cannot decode sound stream " + path + ": the file is empty");
        return false;
    }
    AudioCreateSoundExInfo info;
    info.cbsize = 76;
    info.length = static_cast<unsigned int>(fileData_.size());
    AudioSound* sound = nullptr;
    if (system->createSound(fileData_.data(), AUDIO_2D | AUDIO_SOFTWARE | AUDIO_OPENMEMORY, &info, &sound) !=
            AUDIO_OK ||
        !sound) {
        logMessage("Cannot decode sound stream " + path);
        release();
        return false;
    }
    sound_ = sound;
    unsigned int ms = 0;
    sound_->getLength(&ms, AUDIO_TIMEUNIT_MS);
    length_ = ms;
    return true;
}

void MusicStream::predecode(const std::string& path) {
    const std::string real = resolvePath(path);
    std::error_code error;
    if (std::filesystem::is_regular_file(real, error)) predecodeSoundFile(real);
}

void MusicStream::release() {
    if (sound_) sound_->release(); // stops the channel that plays it
    sound_ = nullptr;
    fileData_.clear();
    fileData_.shrink_to_fit();
    channel_ = AudioChannel();
    playing_ = false;
    length_ = 0; // nothing loaded: a stale length would pull the clock to position 0
}

void MusicStream::play() {
    AudioSystem* system = Sound::system();
    if (!system || !sound_) return;
    // Playing again restarts the music instead of layering a second copy over it.
    if (!channel_.isNull()) channel_.stop();
    AudioChannel channel;
    if (system->playSound(AUDIO_CHANNEL_FREE, sound_, false, &channel) != AUDIO_OK || channel.isNull())
        return;
    channel_ = channel;
    channel_.setVolume(volume_);
    channel_.setLoop(static_cast<unsigned>(loopStart_), static_cast<unsigned>(loopEnd_));
    channel_.setPaused(false);
    playing_ = true;
    paused_ = false;
}

void MusicStream::setPaused(bool paused) {
    if (!hasChannel()) return;
    paused_ = paused;
    channel_.setPaused(paused);
}

uint32_t MusicStream::position() {
    if (!hasChannel()) return 0;
    unsigned int ms = 0;
    // The channel of a play that reached the end is gone: the music stands at its end.
    if (channel_.getPosition(&ms, AUDIO_TIMEUNIT_MS) != AUDIO_OK) return length_;
    return ms;
}

bool MusicStream::hasEnded() {
    if (!hasChannel()) return false;
    bool playing = false;
    channel_.isPlaying(&playing);
    return !playing;
}

bool MusicStream::hasStarted() {
    if (!hasChannel()) return false;
    bool started = false;
    // A play that is over has been played.
    if (channel_.hasStarted(&started) != AUDIO_OK) return true;
    return started;
}

void MusicStream::setPosition(int32_t ms) {
    if (!hasChannel()) return;
    const auto target = static_cast<unsigned int>(std::max(ms, 0));
    if (!hasEnded()) {
        channel_.setPosition(target, AUDIO_TIMEUNIT_MS);
        return;
    }
    if (target >= length_) return;
    // Back into music that has played to its end: a new play from there, in the pause
    // state and at the volume the music had.
    AudioSystem* system = Sound::system();
    AudioChannel channel;
    if (!system || system->playSound(AUDIO_CHANNEL_FREE, sound_, true, &channel) != AUDIO_OK ||
        channel.isNull())
        return;
    channel_ = channel;
    channel_.setVolume(volume_);
    channel_.setLoop(static_cast<unsigned>(loopStart_), static_cast<unsigned>(loopEnd_));
    channel_.setPosition(target, AUDIO_TIMEUNIT_MS);
    if (!paused_) channel_.setPaused(false);
}

bool MusicStream::decoded(const float*& samples, uint64_t& frames, int& rate) const {
    if (sound_ == nullptr || sound_->frames() == 0) return false;
    samples = sound_->samples().data();
    frames = sound_->frames();
    rate = sound_->rate();
    return true;
}

void MusicStream::setLoop(int32_t startMs, int32_t endMs) {
    loopStart_ = std::max(startMs, 0);
    loopEnd_ = endMs > loopStart_ ? endMs : 0;
    if (!channel_.isNull())
        channel_.setLoop(static_cast<unsigned>(loopStart_), static_cast<unsigned>(loopEnd_));
}

void MusicStream::seekRelative(int32_t delta) {
    int64_t p = static_cast<int64_t>(position()) + delta;
    if (p < 0) p = 0;
    if (p < static_cast<int64_t>(length_)) setPosition(static_cast<int32_t>(p));
}

namespace {

// The frame a time of ms stands on: a play position read back in ms from its frame comes
// back to that frame, not the one before it.
int64_t frameAt(double ms, int rate) {
    return static_cast<int64_t>(std::floor(ms * rate / 1000.0 + 1e-6));
}

// spectrumSum's sum: the first count entries of a 512-entry spectrum, at most 511.
float sumOfFirst(const float* values, int count) {
    if (count > 510) count = 511;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    return sum;
}

} // namespace

void MusicStream::spectrumAtFrame(int64_t end, float* values, int count) const {
    std::fill(values, values + count, 0.0f);
    if (sound_) audioSpectrum(*sound_, end, kAudioSpectrumBothSides, 1.0f, values, std::min(count, kAudioSpectrumSize));
}

bool MusicStream::spectrumFrame(int64_t& end) {
    if (!sound_) return false;
    if (!hasChannel()) {
        end = frameAt(cue_, sound_->rate());
        return true;
    }
    unsigned int frame = 0;
    if (channel_.getPosition(&frame, AUDIO_TIMEUNIT_PCM) != AUDIO_OK) return false; // ended
    end = frame;
    return true;
}

bool MusicStream::spectrumTime(double& ms) {
    int64_t end = 0;
    if (!spectrumFrame(end)) return false;
    ms = hasChannel() ? static_cast<double>(end) * 1000.0 / sound_->rate() : cue_;
    return true;
}

void MusicStream::spectrumAt(double ms, float* values, int count) const {
    if (!values || count < 1) return;
    spectrumAtFrame(sound_ ? frameAt(ms, sound_->rate()) : 0, values, count);
    values[count - 1] = 0.0f;
}

float MusicStream::spectrumSumAt(double ms, int count) const {
    float values[kAudioSpectrumSize];
    spectrumAtFrame(sound_ ? frameAt(ms, sound_->rate()) : 0, values, kAudioSpectrumSize);
    return sumOfFirst(values, count);
}

void MusicStream::spectrum(float* values, int count) {
    if (!values || count < 1) return;
    std::fill(values, values + count, 0.0f);
    int64_t end = 0;
    if (spectrumFrame(end)) spectrumAtFrame(end, values, count);
    values[count - 1] = 0.0f;
}

float MusicStream::spectrumSum(int count) {
    int64_t end = 0;
    if (!spectrumFrame(end)) return 0.0f;
    float values[kAudioSpectrumSize];
    spectrumAtFrame(end, values, kAudioSpectrumSize);
    return sumOfFirst(values, count);
}

void MusicStream::waveData(float* values, int count) {
    if (!values || count < 1) return;
    std::fill(values, values + count, 0.0f);
    if (hasChannel()) channel_.getWaveData(values, std::min(count, kAudioMaxWaveData), 0);
    values[count - 1] = 0.0f;
}

void setVolume(MusicStream* stream, float v) {
    if (!stream) return;
    const float applied = Sound::isAudioOn() ? v : 0.0f;
    stream->volume_ = applied;
    if (!stream->channel_.isNull()) stream->channel_.setVolume(applied);
}

} // namespace democore
