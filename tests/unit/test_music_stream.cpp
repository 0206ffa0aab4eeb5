// The music stream over the audio layer, the single audio system of Sound, and the demo
// clock locked to the music through DemoSystem.

#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "platform/AudioSystem.h"
#include "sync/MusicBands.h"
#include "sync/MusicStream.h"
#include "sync/Sound.h"
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

using namespace democore;
using namespace audiotest;
using testsupport::LogCapture;

namespace {

constexpr float kPi = 3.14159265358979f;

class MusicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        audioResetTestHooks();
        // The silent wall-clock output unless a test asks for a device.
        audioTestHooks().deviceFails = true;
        dir = testsupport::scratchDir("music");
        Sound::setAudioOn(true);
    }
    void TearDown() override {
        stream.reset();
        if (sound) sound->close();
        DemoSystem::instance().resetForTests();
        audioResetTestHooks();
        EXPECT_EQ(audioOutputStatus().systems, 0);
    }
    void startAudio() {
        sound = Sound::create();
        ASSERT_TRUE(sound->init());
        stream = std::make_unique<MusicStream>();
    }
    std::string tone(const std::string& name, long frames, float value = 0.1f) {
        const std::string path = dir + "/" + name;
        writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, frames,
                   [value](long, int) { return value; });
        return path;
    }
    std::string dir;
    Sound* sound = nullptr;
    std::unique_ptr<MusicStream> stream;
};

} // namespace

TEST_F(MusicTest, OneAudioSystemPerProcess) {
    Sound* first = Sound::create();
    try {
        Sound::create();
        FAIL() << "a second instance was made";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "One instance of class Sound allready running");
    }
    first->close();
    Sound* again = Sound::create(); // close cleared the guard
    ASSERT_TRUE(again->init());
    ASSERT_TRUE(again->init()); // keeps the running system instead of making a second
    EXPECT_EQ(audioOutputStatus().systems, 1);
    again->close();
    EXPECT_EQ(audioOutputStatus().systems, 0);
}

TEST_F(MusicTest, InitRetriesInStereoWhenTheSpeakerSetUpCannotBeOpened) {
    audioTestHooks().driverSpeakerMode = AUDIO_SPEAKERMODE_5POINT1;
    audioTestHooks().initFailures = 1;
    startAudio();
    ASSERT_NE(Sound::system(), nullptr);
    EXPECT_TRUE(Sound::system()->isInitialized());
    int mode = -1;
    Sound::system()->getSpeakerMode(&mode);
    EXPECT_EQ(mode, AUDIO_SPEAKERMODE_STEREO);
    EXPECT_EQ(audioTestHooks().initFailures, 0);
}

TEST_F(MusicTest, DriverCapsAndNameChooseBufferAndSoftwareFormat) {
    struct Case {
        const char* name;
        int caps;
        int rate;
        unsigned int bufferLength;
        int buffers;
    };
    const Case cases[] = {
        {"", -1, 44100, 1024, 4}, // the layer's normal path: nothing changed
        {"Realtek SigmaTel HD Audio", 0, 48000, 1024, 4},
        {"SigmaTel", AUDIO_CAPS_HARDWARE_EMULATED, 48000, 1024, 10},
        {"Generic", AUDIO_CAPS_HARDWARE_EMULATED, 44100, 1024, 10},
    };
    for (const Case& c : cases) {
        audioTestHooks().driverName = c.name;
        audioTestHooks().driverCaps = c.caps;
        Sound* s = Sound::create();
        ASSERT_TRUE(s->init());
        int rate = 0, format = 0, outputs = -1, inputs = -1, resampler = -1;
        Sound::system()->getSoftwareFormat(&rate, &format, &outputs, &inputs, &resampler);
        EXPECT_EQ(rate, c.rate) << c.name;
        EXPECT_EQ(format, AUDIO_SOUND_FORMAT_PCMFLOAT) << c.name;
        if (c.rate == 48000) {
            EXPECT_EQ(outputs, 0);
            EXPECT_EQ(inputs, 0);
            EXPECT_EQ(resampler, AUDIO_DSP_RESAMPLER_LINEAR);
        }
        unsigned int length = 0;
        int buffers = 0;
        Sound::system()->getDSPBufferSize(&length, &buffers);
        EXPECT_EQ(length, c.bufferLength) << c.name;
        EXPECT_EQ(buffers, c.buffers) << c.name;
        EXPECT_TRUE(Sound::system()->isInitialized());
        s->close();
        EXPECT_EQ(Sound::system(), nullptr);
    }
}

TEST_F(MusicTest, MissingFileIsLoggedAndLeavesASilentEmptyStream) {
    startAudio();
    LogCapture log;
    const std::string path = dir + "/nothere.ogg";
    EXPECT_FALSE(stream->load(path));
    EXPECT_FALSE(stream->load(dir)); // a directory (an empty song name) is no file either
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Cannot load sound stream " + path,
                                                   "Cannot load sound stream " + dir}));
    stream->play();
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_EQ(stream->length(), 0u);
    EXPECT_EQ(stream->position(), 0u);
    EXPECT_EQ(stream->spectrumSum(600), 0.0f);
    float values[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    stream->waveData(values, 8);
    for (float v : values)
        EXPECT_EQ(v, 0.0f);
}

TEST_F(MusicTest, CorruptOrTruncatedFilesLoadFalseAndAreNamed) {
    startAudio();
    const std::string ogg = dir + "/good.ogg";
    ASSERT_TRUE(writeSound(ogg, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 22050,
                           [](long i, int) { return 0.3f * std::sin(0.05f * i); }));
    const std::vector<char> bytes = readBytes(ogg);
    testsupport::writeFile(dir + "/cut.ogg", std::string(bytes.data(), 80));
    testsupport::writeFile(dir + "/text.ogg", std::string(3000, 'z'));
    testsupport::writeFile(dir + "/empty.ogg", "");
    LogCapture log;
    for (const char* name : {"cut.ogg", "text.ogg", "empty.ogg"}) {
        MusicStream music;
        EXPECT_FALSE(music.load(dir + "/" + name)) << name;
        EXPECT_EQ(music.length(), 0u);
        music.play();
        EXPECT_EQ(music.position(), 0u);
    }
    // The music then plays as silence: one line each tells the user which file it was.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Cannot decode sound stream " + dir + "/cut.ogg",
                                                   "Cannot decode sound stream " + dir + "/text.ogg",
                                                   "Cannot decode sound stream " + dir +
                                                       "/empty.ogg: the file is empty"}));
    EXPECT_TRUE(stream->load(dir + "/GOOD.OGG")); // opened by its real name
    EXPECT_EQ(stream->length(), 500u);
    // A failed reload leaves nothing loaded, the old length included: the clock would
    // otherwise be pulled to position 0 every frame.
    EXPECT_FALSE(stream->load(dir + "/cut.ogg"));
    EXPECT_EQ(stream->length(), 0u);
}

TEST_F(MusicTest, LoadWithoutAnAudioSystemFails) {
    MusicStream music;
    EXPECT_FALSE(music.load(tone("a.wav", 4410)));
    music.play();
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(MusicTest, PauseFreezesThePositionAndSeeksStayInsideTheMusic) {
    startAudio();
    ASSERT_TRUE(stream->load(tone("ten.wav", 441000)));
    EXPECT_EQ(stream->length(), 10000u);
    stream->play();
    ASSERT_TRUE(stream->isPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stream->pause();
    const uint32_t frozen = stream->position();
    EXPECT_GE(frozen, 45u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stream->position(), frozen);

    stream->setPosition(2000);
    stream->seekRelative(-5000);
    EXPECT_EQ(stream->position(), 0u);
    stream->setPosition(7000); // 3000 ms before the end
    stream->seekRelative(5000);
    EXPECT_EQ(stream->position(), 7000u);
    stream->seekRelative(2999);
    EXPECT_EQ(stream->position(), 9999u);

    stream->setPosition(1000);
    stream->setPaused(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(stream->position(), 1045u);
}

TEST_F(MusicTest, VolumePassesTheAudioOnSwitch) {
    startAudio();
    ASSERT_TRUE(stream->load(tone("v.wav", 88200)));
    Sound::setAudioOn(false);
    setVolume(stream.get(), 1.0f);
    EXPECT_EQ(stream->volume(), 0.0f);
    stream->play(); // the volume set before play takes effect at play
    float wave[4];
    stream->setPosition(1000);
    stream->waveData(wave, 4);
    EXPECT_EQ(wave[0], 0.0f);
    Sound::setAudioOn(true);
    setVolume(stream.get(), 0.5f);
    EXPECT_EQ(stream->volume(), 0.5f);
    stream->pause();
    stream->setPosition(1000);
    stream->waveData(wave, 4);
    EXPECT_NEAR(wave[0], 0.05f, 1e-4f);
    EXPECT_EQ(wave[3], 0.0f); // the last entry is always cleared
    setVolume(nullptr, 1.0f); // no stream: nothing happens
}

TEST_F(MusicTest, SpectrumSumReadsAtMost511Entries) {
    startAudio();
    // Sines on bins 10 (0.5) and 511 (0.25) of the 1024-point transform.
    const std::string path = dir + "/bins.wav";
    ASSERT_TRUE(writeSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 44100, [](long i, int) {
        return 0.5f * std::sin(2 * kPi * 10 * i / 1024.0f) +
               0.25f * std::sin(2 * kPi * 511 * (i % 1024) / 1024.0f);
    }));
    ASSERT_TRUE(stream->load(path));
    stream->play();
    stream->pause();
    stream->setPosition(500);
    EXPECT_NEAR(stream->spectrumSum(600), 0.5f, 2e-3f); // bin 511 is left out
    EXPECT_NEAR(stream->spectrumSum(511), 0.5f, 2e-3f);
    EXPECT_NEAR(stream->spectrumSum(10), 0.0f, 2e-3f);
    EXPECT_FLOAT_EQ(stream->spectrumSum(600), stream->spectrumSum(512));
    float values[512];
    stream->spectrum(values, 512);
    EXPECT_NEAR(values[10], 0.5f, 1e-3f);
    EXPECT_EQ(values[511], 0.0f);
}

namespace {
// Half a second of a sine on bin 10 of the 1024-point transform, then one on bin 40,
// with one on bin 100 throughout: the spectrum tells the times apart.
float twoHalves(long i, int) {
    const float first = i < 22050 ? 0.5f * std::sin(2 * kPi * 10 * i / 1024.0f) : 0.0f;
    const float second = i >= 22050 ? 0.5f * std::sin(2 * kPi * 40 * i / 1024.0f) : 0.0f;
    return first + second + 0.25f * std::sin(2 * kPi * 100 * i / 1024.0f);
}

// The magnitude of bin k of the 1024 frames before `end` (left side), by the definition.
float referenceBin(const std::vector<float>& stereo, long end, int k) {
    double re = 0.0, im = 0.0;
    for (long n = 0; n < 1024; ++n) {
        const long frame = end - 1024 + n;
        const double x = frame >= 0 ? stereo[static_cast<size_t>(frame) * 2] : 0.0;
        re += x * std::cos(2 * M_PI * k * n / 1024.0);
        im -= x * std::sin(2 * M_PI * k * n / 1024.0);
    }
    return static_cast<float>(std::sqrt(re * re + im * im) * 2.0 / 1024.0);
}
} // namespace

// What a capture reads at a frame's time (the music not played, cued there, or spectrumAt)
// is what the live output shows when its play stands at that time: the same entries and
// sums, computed from the decoded frames that play there.
TEST_F(MusicTest, TheSpectrumAtATimeIsTheOneThePlayShowsThere) {
    audioTestHooks().deviceFails = false;
    audioTestHooks().testDevice = true;
    startAudio();
    const std::string path = dir + "/halves.wav";
    ASSERT_TRUE(writeSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 2 * 44100, twoHalves));
    ASSERT_TRUE(stream->load(path));
    MusicStream captured;
    ASSERT_TRUE(captured.load(path));
    const float* samples = nullptr;
    uint64_t frames = 0;
    int rate = 0;
    ASSERT_TRUE(captured.decoded(samples, frames, rate));
    const std::vector<float> decoded(samples, samples + frames * 2);

    stream->play();
    std::vector<float> buffer(2 * 1024);
    while (stream->position() < 700) // the device plays on, then the play is paused
        ASSERT_TRUE(audioTestDeviceRequest(buffer.data(), 1024));
    stream->pause();
    // Times on whole frames (a multiple of 10 ms is one of 441 frames), so that the paused
    // play stands exactly there: before the music, in each half and across the change.
    for (const int ms : {0, 300, 510, 700, 1230, 1990}) {
        stream->setPosition(ms);
        ASSERT_EQ(stream->position(), static_cast<uint32_t>(ms));
        float live[512], cued[512], at[512];
        stream->spectrum(live, 512);
        captured.cue(ms);
        captured.spectrum(cued, 512);
        captured.spectrumAt(ms, at, 512);
        const long end = ms * 441 / 10;
        for (int k = 0; k < 512; ++k) {
            ASSERT_EQ(cued[k], live[k]) << ms << " ms, entry " << k;
            ASSERT_EQ(at[k], live[k]) << ms << " ms, entry " << k;
        }
        for (int k : {10, 40, 100})
            EXPECT_NEAR(live[k], referenceBin(decoded, end, k), 1e-3f) << ms << " ms, bin " << k;
        EXPECT_EQ(captured.spectrumSum(511), stream->spectrumSum(511)) << ms << " ms";
        EXPECT_EQ(captured.spectrumSumAt(ms, 511), stream->spectrumSum(511)) << ms << " ms";
        EXPECT_EQ(stream->spectrumSumAt(ms, 100), stream->spectrumSum(100)) << ms << " ms";
        // The shader scenes' bands: the same at the play position and at the cue.
        float liveBands[kMusicBandCount], cuedBands[kMusicBandCount], atBands[kMusicBandCount];
        const float liveSum = musicBands(stream.get(), liveBands);
        EXPECT_EQ(musicBands(&captured, cuedBands), liveSum);
        EXPECT_EQ(musicBandsAt(&captured, ms, atBands), liveSum);
        EXPECT_EQ(liveSum, stream->spectrumSum(511));
        const int* edge = musicBandEdges();
        float bins[513]; // one past the spectrum: bin 511 is filled, the zeroed last is not one
        captured.spectrumAt(ms, bins, 513);
        for (int b = 0; b < kMusicBandCount; ++b) {
            ASSERT_EQ(cuedBands[b], liveBands[b]) << ms << " ms, band " << b;
            ASSERT_EQ(atBands[b], liveBands[b]) << ms << " ms, band " << b;
            float sum = 0.0f;
            for (int k = edge[b]; k < edge[b + 1]; ++k)
                sum += bins[k];
            EXPECT_NEAR(liveBands[b], sum, 1e-5f) << ms << " ms, band " << b;
        }
        if (ms == 0)
            EXPECT_EQ(stream->spectrumSum(511), 0.0f); // nothing before the music
        else
            EXPECT_GT(stream->spectrumSum(511), 0.7f) << ms << " ms"; // two sines, 0.5 and 0.25
    }
    // The times a 60 fps capture asks for, between whole frames: the frame they fall on.
    float between[512], onFrame[512];
    captured.spectrumAt(1000.0 * 43 / 60, between, 512); // 716.67 ms: frame 31605
    captured.spectrumAt(31605 * 1000.0 / 44100, onFrame, 512);
    for (int k = 0; k < 512; ++k)
        ASSERT_EQ(between[k], onFrame[k]) << "entry " << k;
    EXPECT_NEAR(between[40], referenceBin(decoded, 31605, 40), 1e-3f);
}

// The spectrum is the music's own: the two sides' mean, whatever the volume, the mute or
// the sound switch, so a muted run reads what a capture reads.
TEST_F(MusicTest, TheSpectrumIsTheMusicsOwnMonoSoundWhateverTheVolume) {
    startAudio();
    // Bin 10 on the left side only, bin 40 on the right only, both at 0.5.
    const std::string path = dir + "/sides.wav";
    ASSERT_TRUE(writeSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 44100, [](long i, int side) {
        return 0.5f * std::sin(2 * kPi * (side == 0 ? 10 : 40) * i / 1024.0f);
    }));
    ASSERT_TRUE(stream->load(path));
    stream->play();
    stream->pause();
    stream->setPosition(500);
    float full[512], muted[512];
    stream->spectrum(full, 512);
    EXPECT_NEAR(full[10], 0.25f, 1e-3f);
    EXPECT_NEAR(full[40], 0.25f, 1e-3f);
    setVolume(stream.get(), 0.0f);
    stream->spectrum(muted, 512);
    for (int k = 0; k < 512; ++k)
        ASSERT_EQ(muted[k], full[k]) << "entry " << k;
    Sound::setAudioOn(false);
    setVolume(stream.get(), 1.0f);
    EXPECT_EQ(stream->volume(), 0.0f);
    EXPECT_EQ(stream->spectrumSum(511), stream->spectrumSumAt(500, 511));
    EXPECT_NEAR(stream->spectrumSum(511), 0.5f, 2e-3f);
}

TEST_F(MusicTest, ReleaseStopsTheMusicAndQueriesReturnZeros) {
    startAudio();
    ASSERT_TRUE(stream->load(tone("r.wav", 44100)));
    stream->play();
    stream->release();
    EXPECT_FALSE(stream->isLoaded());
    EXPECT_EQ(stream->length(), 0u);
    EXPECT_EQ(stream->position(), 0u);
    EXPECT_EQ(stream->spectrumSum(100), 0.0f);
}

// The clock of the demo follows the music: DemoSystem drives both.
class MusicClockTest : public MusicTest {
  protected:
    void SetUp() override {
        MusicTest::SetUp();
        DemoSystem::instance().resetForTests();
        DemoSystem::instance().setTickSource(&ticks);
    }
    void TearDown() override {
        DemoSystem::instance().setTickSource(nullptr);
        MusicTest::TearDown();
    }
    ManualTicks ticks{1000};
};

TEST_F(MusicClockTest, ClockIsPulledToTheMusicOnlyBeyondThirtyMs) {
    DemoSystem& system = DemoSystem::instance();
    ASSERT_TRUE(system.loadMusic(tone("ten.wav", 441000)));
    ASSERT_NE(system.music(), nullptr);
    system.startClock();
    system.setPaused(true); // music and clock stand still
    system.setJumpTime(5000);
    system.jumpToJumpTime();
    EXPECT_EQ(system.music()->position(), 5000u);
    EXPECT_EQ(system.currentTime(), 5000);
    system.timer().setPaused(false); // the clock runs, the music stays at 5000

    LogCapture log;
    system.timer().setTime(4971);
    system.updateClock();
    EXPECT_EQ(system.currentTime(), 4971);
    EXPECT_TRUE(log.lines.empty());
    system.timer().setTime(4969);
    system.updateClock();
    EXPECT_EQ(system.currentTime(), 5000);
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "audio out of sync! timer elapsed time = 4969 audio timer = 5000 delta = 31\n"});
}

TEST_F(MusicClockTest, SeeksMoveMusicAndClockAndPastTheEndOnlyTheClock) {
    DemoSystem& system = DemoSystem::instance();
    ASSERT_TRUE(system.loadMusic(tone("ten.wav", 441000)));
    system.startClock();
    system.setPaused(true);
    system.seekRelative(2000);
    EXPECT_EQ(system.music()->position(), 2000u);
    EXPECT_EQ(system.currentTime(), 2000);
    system.seekRelative(-5000);
    EXPECT_EQ(system.music()->position(), 0u);
    EXPECT_EQ(system.currentTime(), 0);
    system.seekRelative(9000);
    system.seekRelative(5000); // past the end: the music stays
    EXPECT_EQ(system.music()->position(), 9000u);
    EXPECT_EQ(system.currentTime(), 14000);
    system.setPaused(false);
    ticks.advance(16);
    system.updateClock(); // beyond the end of the music: never pulled back
    EXPECT_EQ(system.currentTime(), 14016);
}

TEST_F(MusicClockTest, MuteAndSoundSwitchSetTheMusicVolume) {
    DemoSystem& system = DemoSystem::instance();
    ASSERT_TRUE(system.loadMusic(tone("m.wav", 44100)));
    EXPECT_TRUE(Sound::isAudioOn());
    EXPECT_EQ(system.music()->volume(), 1.0f);
    system.toggleMute();
    EXPECT_FALSE(system.isUnmuted());
    EXPECT_EQ(system.music()->volume(), 0.0f);
    system.setSoundEnabled(true); // the S key's second call: the mute holds
    EXPECT_EQ(system.music()->volume(), 0.0f);
    system.toggleMute();
    EXPECT_EQ(system.music()->volume(), 1.0f);
    system.setSoundEnabled(true); // full volume through the switch
    EXPECT_EQ(system.music()->volume(), 1.0f);
    system.releaseMusic();
    EXPECT_EQ(system.music(), nullptr);

    // Sound switched off before loading: the switch is off and every volume is 0.
    system.setSoundEnabled(false);
    ASSERT_TRUE(system.loadMusic(tone("m.wav", 44100))); // a second load after release
    EXPECT_FALSE(Sound::isAudioOn());
    EXPECT_EQ(system.music()->volume(), 0.0f);
    system.toggleMute();
    system.toggleMute();
    EXPECT_EQ(system.music()->volume(), 0.0f);
}

TEST_F(MusicClockTest, MissingMusicLeavesTheClockFree) {
    DemoSystem& system = DemoSystem::instance();
    LogCapture log;
    const std::string path = dir + "/missing.ogg";
    EXPECT_TRUE(system.loadMusic(path));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Cannot load sound stream " + path});
    system.startClock();
    ticks.advance(5000);
    system.updateClock();
    EXPECT_EQ(system.currentTime(), 5000);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(MusicClockTest, WithoutADeviceTheMusicStillRunsInRealTime) {
    DemoSystem& system = DemoSystem::instance();
    system.setTickSource(nullptr); // the system ticks
    ASSERT_TRUE(system.loadMusic(tone("ten.wav", 441000)));
    LogCapture log;
    system.startClock();
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        system.updateClock();
    }
    EXPECT_TRUE(audioOutputStatus().wallClock);
    EXPECT_GE(system.music()->position(), 300u);
    EXPECT_LE(std::abs(static_cast<int>(system.music()->position()) - system.currentTime()), 30);
    EXPECT_TRUE(log.lines.empty());
}

namespace {
// Polls cond (real time) for up to ten seconds.
template <typename Cond> bool waitFor(Cond cond) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
} // namespace

// A sound device that takes its first buffer at once and then holds it for long before
// it plays: the frames keep coming with the clock at 0 and no "audio out of sync!" line,
// and once the device plays, the clock runs from the music's position and stays with it.
// The device here is a thread asking for a buffer per buffer's duration, as SDL's does.
TEST_F(MusicClockTest, TheClockWaitsAtZeroForADeviceSlowToStartAndThenFollowsIt) {
    audioTestHooks().deviceFails = false;
    audioTestHooks().testDevice = true;
    DemoSystem& system = DemoSystem::instance();
    system.setTickSource(nullptr); // the system ticks: the device plays in real time
    ASSERT_TRUE(system.loadMusic(tone("ten.wav", 441000)));
    MusicStream& music = *system.music();
    LogCapture log;
    system.startClock();
    std::vector<float> buffer(2 * 1024);
    ASSERT_TRUE(audioTestDeviceRequest(buffer.data(), 1024)); // taken at once, then held
    for (int frame = 0; frame < 30; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        system.updateClock();
        ASSERT_EQ(system.currentTime(), 0) << "frame " << frame;
        ASSERT_EQ(music.position(), 0u) << "frame " << frame;
        ASSERT_FALSE(music.hasStarted());
    }

    std::atomic<bool> stop{false};
    std::thread device([&] {
        std::vector<float> out(2 * 1024);
        auto next = std::chrono::steady_clock::now();
        while (!stop) {
            audioTestDeviceRequest(out.data(), 1024);
            next += std::chrono::microseconds(1024 * 1000000LL / 44100);
            std::this_thread::sleep_until(next);
        }
    });
    int framesWhileHeld = 0;
    int largestGap = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (music.position() < 1500 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        const bool started = music.hasStarted();
        system.updateClock();
        if (!started) {
            ++framesWhileHeld;
            EXPECT_EQ(system.currentTime(), 0);
        } else {
            largestGap = std::max(largestGap, std::abs(system.currentTime() - static_cast<int>(music.position())));
        }
    }
    stop = true;
    device.join();
    EXPECT_GE(music.position(), 1500u) << "the music never played on";
    EXPECT_LE(framesWhileHeld, 3); // the clock went with the first buffer played
    EXPECT_LE(largestGap, 30);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// A device that never plays is not waited for without end: after kMusicStartWaitMs the
// clock runs on its own (one line says so), and when the device plays at last the music
// joins the picture where the clock stands.
TEST_F(MusicClockTest, ADeviceThatNeverStartsIsWaitedForOnlyAWhile) {
    audioTestHooks().deviceFails = false;
    audioTestHooks().testDevice = true;
    DemoSystem& system = DemoSystem::instance();
    ASSERT_TRUE(system.loadMusic(tone("ten.wav", 441000)));
    MusicStream& music = *system.music();
    LogCapture log;
    system.startClock();
    std::vector<float> buffer(2 * 1024);
    ASSERT_TRUE(audioTestDeviceRequest(buffer.data(), 1024));
    // A pause does not use the wait up.
    system.setPaused(true);
    ticks.advance(10000);
    system.updateClock();
    system.setPaused(false);
    for (uint32_t waited = 16; waited < DemoSystem::kMusicStartWaitMs; waited += 16) {
        ticks.advance(16);
        system.updateClock();
        ASSERT_EQ(system.currentTime(), 0) << "after " << waited << " ms";
    }
    EXPECT_TRUE(log.lines.empty());
    ticks.advance(16);
    system.updateClock();
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "the sound device has played nothing for 4 s: the demo runs without waiting for it"});
    ticks.advance(600);
    system.updateClock();
    EXPECT_EQ(system.currentTime(), 600);
    EXPECT_EQ(music.position(), 0u);

    ASSERT_TRUE(audioTestDeviceRequest(buffer.data(), 1024)); // the device plays at last
    ticks.advance(16);
    system.updateClock();
    EXPECT_EQ(system.currentTime(), 616);
    EXPECT_EQ(music.position(), 616u);
    EXPECT_EQ(log.lines.size(), 1u);
}

// Music that has played to its end stands there: past it the clock runs free, and a seek
// or jump back into it plays the music again from there, with the clock following it.
TEST_F(MusicClockTest, SeekingBackAfterTheEndPlaysTheMusicAgainAndTheClockFollows) {
    DemoSystem& system = DemoSystem::instance();
    ASSERT_TRUE(system.loadMusic(tone("short.wav", 13230))); // 300 ms
    MusicStream& music = *system.music();
    system.startClock();
    ASSERT_TRUE(waitFor([&] { return music.position() == 300u; })) << "the music never stood at its end";
    EXPECT_TRUE(music.hasEnded());

    LogCapture log;
    ticks.advance(500);
    system.updateClock();
    EXPECT_EQ(system.currentTime(), 500); // past the end: free
    system.seekRelative(1000);            // further past the end: the music stays ended
    ticks.advance(10);
    system.updateClock();
    EXPECT_EQ(system.currentTime(), 1510);
    EXPECT_TRUE(music.hasEnded());
    EXPECT_EQ(music.position(), 300u);

    system.setPaused(true);
    system.seekRelative(-1390); // back into the music: it plays again from 120, paused
    EXPECT_EQ(system.currentTime(), 120);
    EXPECT_FALSE(music.hasEnded());
    EXPECT_EQ(music.position(), 120u);
    system.timer().setPaused(false); // the clock runs, the music stays at 120
    ticks.advance(20);
    system.updateClock();
    EXPECT_EQ(system.currentTime(), 140);
    ticks.advance(20);
    system.updateClock(); // slowed by the 20 ms gap towards the standing music, then pulled to it
    EXPECT_EQ(system.currentTime(), 120); // the clock follows the music
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "audio out of sync! timer elapsed time = 156 audio timer = 120 delta = -36\n"});

    system.setPaused(false); // the music plays on to its end again
    ASSERT_TRUE(waitFor([&] { return music.hasEnded(); }));
    EXPECT_EQ(music.position(), 300u);
    system.setPaused(true);
    system.setJumpTime(50);
    system.jumpToJumpTime();
    EXPECT_FALSE(music.hasEnded());
    EXPECT_EQ(music.position(), 50u);
    EXPECT_EQ(system.currentTime(), 50);
}

// The music goes on while the clock waits for its next frame, so a pause freezes the music
// ahead of the clock (by a part of a frame; seeks can part them further). Resuming plays
// the music from the time the clock shows: the clock is not pulled ahead after the
// resume, it goes on from where it stood.
TEST_F(MusicClockTest, ResumingPlaysTheMusicFromWhereTheClockStood) {
    DemoSystem& system = DemoSystem::instance();
    ASSERT_TRUE(system.loadMusic(tone("ten.wav", 441000)));
    MusicStream& music = *system.music();
    system.startClock(); // the manual ticks hold the clock at 0
    ASSERT_TRUE(waitFor([&] { return music.position() >= 200u; }));
    system.setPaused(true);
    EXPECT_GE(music.position(), 200u);
    EXPECT_EQ(system.currentTime(), 0);
    for (int i = 0; i < 10; ++i) {
        ticks.advance(500);
        system.updateClock();
    }
    struct Case {
        int32_t seek; // while paused, before resuming
        int32_t shown;
    };
    LogCapture log;
    for (const Case& c : {Case{0, 0}, Case{3000, 3000}, Case{-1000, 2000}}) {
        system.seekRelative(c.seek);
        EXPECT_EQ(system.currentTime(), c.shown);
        system.setPaused(false);
        const uint32_t resumedAt = music.position();
        system.setPaused(true);
        EXPECT_GE(resumedAt, static_cast<uint32_t>(c.shown)) << c.shown;
        EXPECT_LT(resumedAt, static_cast<uint32_t>(c.shown) + 25u) << c.shown;
        ticks.advance(16);
        system.updateClock();
        EXPECT_EQ(system.currentTime(), c.shown);
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// What is heard: music that has played to its end, moved back to 200 ms, plays again from
// there to its end (SDL's disk driver writes every sample played).
TEST_F(MusicTest, EndedMusicMovedBackIsHeardAgainFromThere) {
    audioTestHooks().deviceFails = false;
    EnvGuard env;
    const std::string raw = dir + "/heard.raw";
    useDiskDriver(env, raw);
    std::vector<short> values(13230); // 300 ms counting up, never 0
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<short>(1000 + i);
    const std::string wav = dir + "/count.wav";
    ASSERT_TRUE(writeWav16(wav, 44100, values));
    const std::vector<float> decoded = decodeFile(wav);

    startAudio();
    ASSERT_TRUE(stream->load(wav));
    stream->play();
    ASSERT_TRUE(waitFor([&] { return stream->hasEnded(); }));
    EXPECT_EQ(stream->position(), 300u);
    stream->setPosition(200);
    EXPECT_FALSE(stream->hasEnded());
    ASSERT_TRUE(waitFor([&] { return stream->hasEnded(); }));
    stream.reset();
    sound->close(); // the device closes: the file is complete
    sound = nullptr;

    const std::vector<float> out = readFloats(raw);
    size_t at = 0;
    // Heard from `from` to the end of the music, after any silence.
    auto expectPlayedFrom = [&](size_t from) {
        while (at < out.size() && out[at] == 0.0f)
            ++at;
        ASSERT_GE(out.size(), at + (decoded.size() - from) * 2);
        for (size_t i = from; i < decoded.size(); ++i, at += 2) {
            ASSERT_EQ(out[at], decoded[i]) << "frame " << i;
            ASSERT_EQ(out[at + 1], decoded[i]) << "frame " << i;
        }
    };
    expectPlayedFrom(0);
    expectPlayedFrom(8820); // 200 ms
    for (; at < out.size(); ++at)
        ASSERT_EQ(out[at], 0.0f) << "after the second end, sample " << at;
}

// A run that never plays its music (a capture): the clock runs on the ticks alone, no
// device opens, and the music is cued at the clock's time, so the spectrum the scenes
// read each frame is the one at that time.
TEST_F(MusicClockTest, MusicNotPlayedIsCuedAtTheClocksTime) {
    audioTestHooks().deviceFails = false;
    audioTestHooks().testDevice = true;
    DemoSystem& system = DemoSystem::instance();
    const std::string path = dir + "/halves.wav";
    ASSERT_TRUE(writeSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 2 * 44100, twoHalves));
    ASSERT_TRUE(system.loadMusic(path));
    system.setMusicPlayed(false);
    LogCapture log;
    system.startClock();
    MusicStream& music = *system.music();
    EXPECT_FALSE(music.isPlaying());
    for (const int32_t t : {300, 1300}) {
        ticks.advance(static_cast<uint32_t>(t - system.currentTime()));
        system.updateClock();
        EXPECT_EQ(system.currentTime(), t);
        EXPECT_EQ(music.position(), 0u);
        float now[512], at[512];
        music.spectrum(now, 512);
        music.spectrumAt(t, at, 512);
        for (int k = 0; k < 512; ++k)
            ASSERT_EQ(now[k], at[k]) << t << " ms, entry " << k;
        EXPECT_NEAR(now[t < 500 ? 10 : 40], 0.5f, 1e-3f) << t << " ms";
        EXPECT_GT(music.spectrumSum(511), 0.7f);
        float bands[kMusicBandCount], bandsAt[kMusicBandCount];
        EXPECT_EQ(musicBands(&music, bands), musicBandsAt(&music, t, bandsAt));
        for (int b = 0; b < kMusicBandCount; ++b)
            ASSERT_EQ(bands[b], bandsAt[b]) << t << " ms, band " << b;
    }
    EXPECT_FALSE(audioOutputStatus().deviceOpen);
    EXPECT_FALSE(audioOutputStatus().wallClock);
    EXPECT_TRUE(log.lines.empty());
}
