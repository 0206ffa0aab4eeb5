#pragma once
// The music: the whole file in memory, decoded by the audio system of Sound, and the
// channel that plays it. Positions, lengths and seeks are in milliseconds.

#include "platform/AudioSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace democore {

class MusicStream {
  public:
    MusicStream() = default;
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Reads the whole file and makes the sound. Logs "Cannot load sound stream " + path
    // when the file cannot be opened; a file the decoder rejects is false without a line.
    bool load(const std::string& path);
    // Starts decoding the file at `path` on a worker thread, so that a later load of the
    // same file finds it decoded (load still logs and fails exactly as it would have).
    static void predecode(const std::string& path);
    // Frees the sound (stopping its channel) and the file bytes; the length becomes 0.
    void release();

    void play();
    // Also remembered for a play that starts again after the end (setPosition).
    void setPaused(bool paused);
    void pause() { setPaused(true); }
    // 0 without a channel; the length once the play has reached the end of the music.
    uint32_t position();
    uint32_t length() const { return length_; }
    // Moves the play to ms. After the play has reached the end, a position inside the
    // music plays it again from there (paused when the music was paused); one at or past
    // the end leaves it ended.
    void setPosition(int32_t ms);
    // Moves by delta ms; below 0 goes to 0; at or past the end nothing moves.
    void seekRelative(int32_t delta);
    // True once the play has reached the end of the music (until a seek plays it again).
    bool hasEnded();
    // True once the output has begun playing the music (at once without a sound device;
    // a device that is slow to start plays nothing for a while, and the position stands
    // still meanwhile). False without a play.
    bool hasStarted();

    // The music's spectrum at ms of the music: count entries (at most 512 are filled, the
    // last entry asked for is always 0) of a 1024-point real FFT, rectangular window, of
    // the 1024 decoded frames that end at ms, the two sides' mean (mono); a full-scale
    // sine on a bin reads 1. Entry k is the band around k * 44100 / 1024 Hz (43 Hz wide)
    // for 44.1 kHz music. The music's own sound: the volume, the mute and the sound switch
    // leave it alone, so a muted run, a machine without sound and a capture read the
    // same. Zeros when nothing is loaded.
    void spectrumAt(double ms, float* values, int count) const;
    // Sum of the first count (at most 511) entries of the 512-entry spectrum at ms.
    float spectrumSumAt(double ms, int count) const;
    // spectrumAt and spectrumSumAt at the stream's time: the play position while the
    // music plays, so a live run reads what is heard (zeros once the play has ended);
    // else where the stream was cued.
    void spectrum(float* values, int count);
    float spectrumSum(int count);
    // The stream's time while it is not played: a capture, which never plays the music,
    // cues it at each frame's time, so its scenes read the spectrum a live run shows
    // there.
    void cue(double ms) { cue_ = ms; }
    // The stream's time: the play position (ms, to the frame) while it plays, else its
    // cue; false once the play has ended or when nothing is loaded.
    bool spectrumTime(double& ms);
    // count entries of the playing channel's wave data; the last entry is always 0.
    // Zeros without a playing channel.
    void waveData(float* values, int count);

    // The play jumps from endMs back to startMs in the mixer, on the sample (every play
    // made later keeps it); endMs <= startMs clears it. An end past the music loops
    // nothing here: the demo clock brings the music back (DemoSystem).
    void setLoop(int32_t startMs, int32_t endMs);

    // The decoded music (interleaved stereo floats); false when none is loaded.
    bool decoded(const float*& samples, uint64_t& frames, int& rate) const;

    bool isPlaying() const { return playing_; }
    float volume() const { return volume_; }
    bool isLoaded() const { return sound_ != nullptr; }

  private:
    friend void setVolume(MusicStream* stream, float v);
    bool hasChannel() const { return playing_ && !channel_.isNull(); }
    // The spectrum at frame `end` of the decoded music (see spectrumAt).
    void spectrumAtFrame(int64_t end, float* values, int count) const;
    // The frame spectrum and spectrumSum read at; false when there is none (a play that
    // has ended, or nothing loaded).
    bool spectrumFrame(int64_t& end);

    bool playing_ = false;
    bool paused_ = false;
    AudioSound* sound_ = nullptr;
    float volume_ = 1.0f;
    std::vector<char> fileData_;
    uint32_t length_ = 0;
    AudioChannel channel_;
    int32_t loopStart_ = 0;
    int32_t loopEnd_ = 0;
    double cue_ = 0.0;
};

// The volume after the audio-on switch (v when audio is on, else 0), kept in the stream
// and set on its channel when there is one. Nothing happens without a stream.
void setVolume(MusicStream* stream, float v);

} // namespace democore
