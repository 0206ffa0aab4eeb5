#pragma once
// The poetry disk's song player: the songs the script declares, one of which plays at a
// time, chosen by index. It runs an audio system of its own beside the music stream's
// and reads each song file whole into memory before the sound is made from it.

#include "platform/AudioSystem.h"
#include "SongInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace poemdisk {

class Jukebox {
  public:
    Jukebox() = default;
    // Stops the song and releases it and the audio system.
    ~Jukebox();
    Jukebox(const Jukebox&) = delete;
    Jukebox& operator=(const Jukebox&) = delete;

    // Logs "adding song <title> to index <n>" (n = the count before adding), appends.
    void addSong(std::unique_ptr<SongInfo> song);

    // Creates and starts the audio system; on a failure logs "Jukebox init error: FMOD
    // error! (<code>) : <description>", keeps no system and returns false. A running
    // system is kept.
    bool initAudio();
    // Plays the song at index (clamped into the list with a log line), replacing the one
    // that plays. Logs "requesting song <title> with filename <filename>". Without an
    // audio system nothing plays.
    void requestSong(int index);
    // Reads data/audio/<name> (any case) whole and makes the sound from it. Logs "Cannot
    // load sound stream <path>" when the file cannot be read, "Cannot decode sound stream
    // <path>: the file is empty" when it holds nothing.
    bool loadSong(const std::string& path);

    // Audio on: songs play at full volume; off (the dialog's Sound box unchecked): they
    // run silently. Applies to the song that plays.
    void setAudioOn(bool on);
    bool isAudioOn() const { return audioOn_; }

    // Stops the song and frees it, its file bytes and the audio system.
    void release();

    const std::vector<std::unique_ptr<SongInfo>>& songs() const { return songs_; }
    int songCount() const { return static_cast<int>(songs_.size()); }
    bool isPlaying() const { return playing_; }
    bool hasAudio() const { return system_ != nullptr; }
    // The song that plays (or was last started), -1 before any.
    int currentIndex() const { return currentIndex_; }
    unsigned int lengthMs() const { return lengthMs_; }
    size_t fileSize() const { return fileBuffer_.size(); }
    bool hasSound() const { return sound_ != nullptr; }
    democore::AudioChannel channel() const { return channel_; }

  private:
    void reportError(democore::AudioResult result) const;
    void releaseSong();

    // Songs are never removed: indices handed out earlier stay valid.
    std::vector<std::unique_ptr<SongInfo>> songs_;
    std::vector<char> fileBuffer_;
    unsigned int lengthMs_ = 0;
    bool playing_ = false;
    bool audioOn_ = true;
    int currentIndex_ = -1;
    democore::AudioSystem* system_ = nullptr;
    democore::AudioSound* sound_ = nullptr;
    democore::AudioChannel channel_;
};

} // namespace poemdisk
