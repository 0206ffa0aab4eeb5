#pragma once
// The process-wide audio system of the music: one instance, created by Sound::create()
// and ended by close(), and the audio-on switch that decides whether any music volume
// reaches the output.

#include "platform/AudioSystem.h"

namespace democore {

class Sound {
  public:
    // The single instance. A second call before close() throws std::runtime_error with
    // "One instance of class Sound allready running" (nothing catches it: the program
    // ends); an allocation failure throws "Sound::create(): Memory allocation error".
    static Sound* create();
    // Creates and starts the audio system (a running one is kept); false when it cannot
    // be made.
    bool init();
    // Closes and releases the audio system, then deletes this instance and clears the
    // guard: the pointer from create() is dead afterwards.
    void close();

    static void setAudioOn(bool on) { audioOn_ = on; }
    static bool isAudioOn() { return audioOn_; }
    // The running audio system, null until init.
    static AudioSystem* system() { return system_; }

  private:
    Sound() = default;
    static bool instanceExists_;
    static AudioSystem* system_;
    static bool audioOn_;
};

} // namespace democore
