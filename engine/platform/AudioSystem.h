#pragma once
// The engine's audio layer: audio systems, sounds decoded from memory and channels that
// play them, with millisecond positions, pause, volume, seeking, spectrum and wave data.
//
// Every system behaves on its own (the music stream and the jukebox each create one),
// while one process-wide SDL output device (44100 Hz, float stereo, 1024-frame buffers)
// mixes every playing channel of every system in one callback on SDL's audio thread.
// The device opens with the first channel played and closes when the last system
// closes. SDL_AUDIODRIVER picks its driver when set. The device's first buffer is silence
// and positions run from its second request, when it really plays (hasStarted). When no
// device can be opened the output is silent and runs on the wall clock, so positions
// still advance in real time.
//
// What a system reports, so that callers' set-up sequences take their normal path:
//   version       kAudioVersion (0x00050000, above the 0x00040408 minimum callers accept)
//   driver caps   0 (no hardware emulation: no DSP buffer change is asked for)
//   speaker mode  AUDIO_SPEAKERMODE_STEREO
//   driver name   "SDL audio output" (never one that asks for a special software format)
// setSpeakerMode, setDSPBufferSize and setSoftwareFormat are recorded (before init) and
// read back by their getters; the shared device stays 44.1 kHz float stereo and
// resamples sounds of other rates linearly.
//
// Threads: the API is called from one thread (the main thread); the mixer runs on SDL's
// thread. One lock guards every channel and sound the mixer reads.

#include <cstdint>
#include <string>
#include <vector>

namespace democore {

using AudioResult = int;

// Result codes. 0 is success; 49 is the output device that cannot be created.
constexpr AudioResult AUDIO_OK = 0;
constexpr AudioResult AUDIO_ERR_INVALID_PARAM = 1;
constexpr AudioResult AUDIO_ERR_INVALID_HANDLE = 2;
constexpr AudioResult AUDIO_ERR_UNINITIALIZED = 3;
constexpr AudioResult AUDIO_ERR_INITIALIZED = 4;
constexpr AudioResult AUDIO_ERR_FORMAT = 5;
constexpr AudioResult AUDIO_ERR_FILE_NOT_FOUND = 6;
constexpr AudioResult AUDIO_ERR_MEMORY = 7;
constexpr AudioResult AUDIO_ERR_INVALID_POSITION = 8;
constexpr AudioResult AUDIO_ERR_CHANNEL_ALLOC = 9;
constexpr AudioResult AUDIO_ERR_OUTPUT_CREATEBUFFER = 49;

// The description of a result code.
const char* audioErrorString(AudioResult result);

constexpr unsigned int kAudioVersion = 0x00050000;

// Driver capability bits.
constexpr unsigned int AUDIO_CAPS_NONE = 0;
constexpr unsigned int AUDIO_CAPS_HARDWARE_EMULATED = 2;

// Speaker modes.
constexpr int AUDIO_SPEAKERMODE_RAW = 0;
constexpr int AUDIO_SPEAKERMODE_MONO = 1;
constexpr int AUDIO_SPEAKERMODE_STEREO = 2;
constexpr int AUDIO_SPEAKERMODE_QUAD = 3;
constexpr int AUDIO_SPEAKERMODE_SURROUND = 4;
constexpr int AUDIO_SPEAKERMODE_5POINT1 = 5;
constexpr int AUDIO_SPEAKERMODE_7POINT1 = 6;

// Sample formats and resamplers of setSoftwareFormat.
constexpr int AUDIO_SOUND_FORMAT_NONE = 0;
constexpr int AUDIO_SOUND_FORMAT_PCM8 = 1;
constexpr int AUDIO_SOUND_FORMAT_PCM16 = 2;
constexpr int AUDIO_SOUND_FORMAT_PCM24 = 3;
constexpr int AUDIO_SOUND_FORMAT_PCM32 = 4;
constexpr int AUDIO_SOUND_FORMAT_PCMFLOAT = 5;
constexpr int AUDIO_DSP_RESAMPLER_NOINTERP = 0;
constexpr int AUDIO_DSP_RESAMPLER_LINEAR = 1;

// init flags.
constexpr unsigned int AUDIO_INIT_NORMAL = 0;

// createSound modes (bits): 2D software sound opened from memory is 0x848.
constexpr unsigned int AUDIO_DEFAULT = 0x0;
constexpr unsigned int AUDIO_2D = 0x8;
constexpr unsigned int AUDIO_SOFTWARE = 0x40;
constexpr unsigned int AUDIO_OPENMEMORY = 0x800;

// Time units.
constexpr unsigned int AUDIO_TIMEUNIT_MS = 1;
constexpr unsigned int AUDIO_TIMEUNIT_PCM = 2;

// playSound: any free channel.
constexpr int AUDIO_CHANNEL_FREE = -1;

// Spectrum windows.
constexpr int AUDIO_DSP_FFT_WINDOW_RECT = 0;

// Spectrum analysis: a 1024-point real FFT of the channel's output gives 512 magnitudes.
constexpr int kAudioSpectrumSize = 512;
constexpr int kAudioMaxWaveData = 16384;

// Extended information of createSound. Callers fill cbsize (76) and, for sounds opened
// from memory, length = the number of bytes.
struct AudioCreateSoundExInfo {
    int cbsize = 0;
    unsigned int length = 0;
    unsigned char reserved[68] = {};
};
static_assert(sizeof(AudioCreateSoundExInfo) == 76);

class AudioSystem;

// A sound: the whole file decoded to float stereo at creation.
class AudioSound {
  public:
    AudioResult getLength(unsigned int* length, unsigned int timeUnit);
    // Stops the channels playing it and frees it; the pointer is dead afterwards.
    AudioResult release();
    // The decoded sound: interleaved stereo float frames at rate() per second. Fixed once
    // created (the mixer only reads it).
    const std::vector<float>& samples() const { return samples_; }
    uint64_t frames() const { return frames_; }
    int rate() const { return rate_; }

  private:
    friend class AudioSystem;
    friend class AudioChannel;
    friend struct AudioMixer;
    AudioSound() = default;
    AudioSystem* system_ = nullptr;
    std::vector<float> samples_; // interleaved stereo
    uint64_t frames_ = 0;
    int rate_ = 44100;
};

// A channel handle: names one play of a sound on one of the system's channels. It goes
// stale when the sound ends, is stopped or its channel is reused; every call on a stale
// or null handle returns AUDIO_ERR_INVALID_HANDLE and leaves its outputs untouched.
class AudioChannel {
  public:
    AudioChannel() = default;
    bool isNull() const { return system_ == nullptr; }
    explicit operator bool() const { return system_ != nullptr; }

    AudioResult setPaused(bool paused);
    AudioResult getPaused(bool* paused);
    AudioResult setVolume(float volume); // clamped to 0..1
    AudioResult getVolume(float* volume);
    AudioResult setPosition(unsigned int position, unsigned int timeUnit);
    AudioResult getPosition(unsigned int* position, unsigned int timeUnit);
    AudioResult isPlaying(bool* playing);
    // True once the output has begun playing this play: at once on the silent wall-clock
    // output; on a device with the first buffer mixed for it. A device that has just
    // opened answers its first request with silence and mixes from the next one, when it
    // shows it takes samples (some hold their first buffer for seconds): until then the
    // position stands where the play started.
    AudioResult hasStarted(bool* started);
    // A play that reaches endMs from before it goes on at startMs, crossfaded over a few
    // ms (no click). endMs <= startMs, or an end past the sound, loops nothing.
    AudioResult setLoop(unsigned int startMs, unsigned int endMs);
    AudioResult stop();
    // count magnitudes (count <= 512) of a 1024-point FFT of the last 1024 frames played
    // on this channel (channelOffset 0 left, 1 right), after its volume.
    AudioResult getSpectrum(float* values, int count, int channelOffset, int window);
    // The last count samples (count <= 16384) played on the channel, after its volume.
    AudioResult getWaveData(float* values, int count, int channelOffset);

  private:
    friend class AudioSystem;
    AudioChannel(AudioSystem* system, int index, uint32_t serial)
        : system_(system), index_(index), serial_(serial) {}
    AudioSystem* system_ = nullptr;
    int index_ = -1;
    uint32_t serial_ = 0;
};

class AudioSystem {
  public:
    AudioResult getVersion(unsigned int* version);
    AudioResult getDriverCaps(int driver, unsigned int* caps, int* minFrequency, int* maxFrequency,
                              int* speakerMode);
    AudioResult setSpeakerMode(int speakerMode);
    AudioResult getSpeakerMode(int* speakerMode);
    AudioResult setDSPBufferSize(unsigned int bufferLength, int numBuffers);
    AudioResult getDSPBufferSize(unsigned int* bufferLength, int* numBuffers);
    AudioResult getDriverName(int driver, char* name, int nameLength);
    AudioResult setSoftwareFormat(int sampleRate, int format, int outputChannels, int maxInputChannels,
                                  int resampler);
    AudioResult getSoftwareFormat(int* sampleRate, int* format, int* outputChannels, int* maxInputChannels,
                                  int* resampler);
    AudioResult init(int maxChannels, unsigned int flags, void* extraDriverData);
    bool isInitialized() const { return initialized_; }
    // Stops every channel and leaves the output; the system can be initialised again.
    AudioResult close();
    // Closes, frees the sounds still alive and the system itself.
    AudioResult release();

    // data: the file bytes with AUDIO_OPENMEMORY (exInfo->length = byte count), else a
    // file name. The whole file is decoded here (OGG Vorbis, MP3, FLAC, WAV, ...).
    AudioResult createSound(const char* data, unsigned int mode, AudioCreateSoundExInfo* exInfo,
                            AudioSound** sound);
    AudioResult playSound(int channelIndex, AudioSound* sound, bool paused, AudioChannel* channel);

  private:
    friend AudioResult audioSystemCreate(AudioSystem** system);
    friend class AudioChannel;
    friend class AudioSound;
    friend struct AudioMixer;
    AudioSystem();
    ~AudioSystem();
    struct State;
    State* state_;
    bool initialized_ = false;
};

AudioResult audioSystemCreate(AudioSystem** system);

// The spectrum of `sound` at frame `end`: count magnitudes (at most kAudioSpectrumSize are
// filled) of a 1024-point real FFT, rectangular window, of one side (0 left, 1 right, or
// kAudioSpectrumBothSides for their mean) of the 1024 frames before `end`, each times
// volume; frames outside the sound are silence. Scaled so that a full-scale sine on a bin
// reads 1. AudioChannel::getSpectrum is this at the channel's heard position and volume.
// Main thread (as the rest of the API).
constexpr int kAudioSpectrumBothSides = 2;
void audioSpectrum(const AudioSound& sound, int64_t end, int side, float volume, float* values, int count);

// Reads and decodes the file at `path` on a worker thread, ahead of the createSound that
// will be given its bytes: that call then takes the worker's samples (the same decoder,
// the same samples) instead of decoding again, waiting for the worker if it is not done.
// One file at a time; a later call replaces an earlier one. Logs nothing and touches no
// system, so it may run before any system exists.
void predecodeSoundFile(const std::string& path);

// Seams for tests.
struct AudioTestHooks {
    int initFailures = 0; // the next this many init calls fail with initFailureResult
    AudioResult initFailureResult = AUDIO_ERR_OUTPUT_CREATEBUFFER;
    bool deviceFails = false;   // opening the output device fails: wall-clock output
    std::string driverName;     // non-empty: reported as driver 0's name
    int driverCaps = -1;        // >= 0: reported as driver 0's caps
    int driverSpeakerMode = -1; // >= 0: reported as driver 0's speaker mode
    // The output opens the tests' device instead of SDL's: nothing is mixed until the test
    // asks for buffers with audioTestDeviceRequest, as a device's thread would.
    bool testDevice = false;
};
AudioTestHooks& audioTestHooks();

// One request of the tests' device (any thread): out gets frames stereo frames of the mix,
// as SDL's callback fills a device's buffer. False when the tests' device is not open.
bool audioTestDeviceRequest(float* out, int frames);

struct AudioOutputStatus {
    bool deviceOpen = false; // a device (SDL's or the tests') mixes (else wall clock or none yet)
    bool wallClock = false;  // the silent wall-clock output runs
    std::string driver;      // SDL's driver name while a device is open
    int systems = 0;         // initialised systems sharing the output
    int sounds = 0;          // sounds of those systems not yet released
};
AudioOutputStatus audioOutputStatus();

// Clears the hooks. The shared device closes by itself when the last system closes, so
// a test that releases its systems leaves the next one free to pick another driver.
void audioResetTestHooks();

} // namespace democore
