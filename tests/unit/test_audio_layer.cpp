// The audio layer: decoding from memory, the shared output device (SDL's disk driver
// shows what was played), the silent wall-clock output, channel handles, spectrum and
// wave data, and the test seams of init.

#include "TestSupport.h"
#include "platform/AudioSystem.h"
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace democore;
using namespace audiotest;

namespace {

constexpr float kPi = 3.14159265358979f;

// A started system that is released at the end of the test.
struct System {
    AudioSystem* system = nullptr;
    System() {
        // gtest's fatal assertions return from a void function and can't be used in a constructor,
        // so these are EXPECT and the test runs on after a failure.
        EXPECT_EQ(audioSystemCreate(&system), AUDIO_OK);
        EXPECT_EQ(system->init(100, AUDIO_INIT_NORMAL, nullptr), AUDIO_OK);
    }
    // Tests that read the disk driver's output keep their System in an inner block, so this
    // release comes before the file is read.
    ~System() { system->release(); }
    // Hands the whole file over as memory. The byte buffer dies on return while callers play the
    // sound later, so createSound must have finished with the bytes by then. A refusal gives back
    // null, with its code in `result` when the caller asks for it.
    AudioSound* load(const std::string& path, AudioResult* result = nullptr) {
        const std::vector<char> bytes = readBytes(path);
        AudioCreateSoundExInfo info;
        info.cbsize = 76;
        info.length = static_cast<unsigned int>(bytes.size());
        AudioSound* sound = nullptr;
        // data() of an empty vector may be null, so an empty file is passed as a valid pointer
        // with a length of 0.
        const AudioResult r = system->createSound(
            bytes.empty() ? "" : bytes.data(), AUDIO_2D | AUDIO_SOFTWARE | AUDIO_OPENMEMORY, &info, &sound);
        if (result) *result = r;
        return sound;
    }
};

// Polls up to 20000 times with at least 1 ms between tries, so a channel that hangs fails the test
// after 20 s or a little more. The assertion returns from this helper alone: the caller goes on
// with the test already marked as failed.
void waitUntilStopped(AudioChannel& channel) {
    bool playing = true;
    for (int i = 0; i < 20000 && playing; ++i) {
        channel.isPlaying(&playing);
        if (playing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(playing);
}

// A failed call is recorded as a test failure, and the 0 set here is returned unless the call
// wrote something.
unsigned int positionOf(AudioChannel& channel) {
    unsigned int ms = 0;
    EXPECT_EQ(channel.getPosition(&ms, AUDIO_TIMEUNIT_MS), AUDIO_OK);
    return ms;
}

class AudioLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The hooks are shared by the whole process: a deviceFails left set by one test would
        // silence the device of the next. They are reset before and after each test for that
        // reason.
        audioResetTestHooks();
        dir = testsupport::scratchDir("audio");
    }
    void TearDown() override {
        audioResetTestHooks();
        // Locals of the test body are destroyed before TearDown runs, so a count above 0 here
        // means that a system was never released.
        EXPECT_EQ(audioOutputStatus().systems, 0);
    }
    std::string dir;
};

} // namespace

TEST_F(AudioLayer, DiskOutputPlaysExactlyTheDecodedSamplesFromTheSeekPosition) {
    // 31 s, never 0, so the leading silence of the device is told apart.
    const std::string wav = dir + "/long.wav";
    ASSERT_TRUE(writeCountingWav(wav, 31 * 44100));
    const std::vector<float> decoded = decodeFile(wav);

    EnvGuard env;
    const std::string raw = dir + "/out.raw";
    useDiskDriver(env, raw);
    {
        System s;
        AudioSound* sound = s.load(wav);
        ASSERT_NE(sound, nullptr);
        AudioChannel channel;
        ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, sound, true, &channel), AUDIO_OK);
        ASSERT_EQ(channel.setPosition(30000, AUDIO_TIMEUNIT_MS), AUDIO_OK);
        EXPECT_EQ(positionOf(channel), 30000u); // exact right after the seek
        EXPECT_EQ(audioOutputStatus().driver, "disk");
        ASSERT_EQ(channel.setPaused(false), AUDIO_OK);
        waitUntilStopped(channel);
    }
    const std::vector<float> out = readFloats(raw);
    const size_t first = firstSound(out);
    ASSERT_EQ(first % 2, 0u);
    const size_t start = 30 * 44100, frames = decoded.size() - start;
    ASSERT_GE(out.size(), first + frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        ASSERT_EQ(out[first + 2 * i], decoded[start + i]) << "frame " << i;
        ASSERT_EQ(out[first + 2 * i + 1], decoded[start + i]) << "frame " << i;
    }
    for (size_t i = first + frames * 2; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << "after the end, sample " << i;
}

TEST_F(AudioLayer, SoundsOfOtherRatesAreResampledLinearly) {
    std::vector<short> values(2205);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<short>(500 + 7 * i);
    const std::string wav = dir + "/low.wav";
    ASSERT_TRUE(writeWav16(wav, 22050, values));
    const std::vector<float> decoded = decodeFile(wav);

    EnvGuard env;
    const std::string raw = dir + "/low.raw";
    useDiskDriver(env, raw);
    {
        System s;
        AudioSound* sound = s.load(wav);
        ASSERT_NE(sound, nullptr);
        unsigned int length = 0;
        sound->getLength(&length, AUDIO_TIMEUNIT_MS);
        EXPECT_EQ(length, 100u);
        AudioChannel channel;
        ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, sound, false, &channel), AUDIO_OK);
        waitUntilStopped(channel);
    }
    const std::vector<float> out = readFloats(raw);
    const size_t first = firstSound(out);
    ASSERT_GE(out.size(), first + 2 * 2 * (decoded.size() - 1));
    for (size_t k = 0; k + 1 < decoded.size(); ++k) {
        ASSERT_FLOAT_EQ(out[first + 4 * k], decoded[k]);
        ASSERT_FLOAT_EQ(out[first + 4 * k + 2], (decoded[k] + decoded[k + 1]) * 0.5f);
    }
}

TEST_F(AudioLayer, OneDeviceMixesTheChannelsOfEverySystem) {
    const std::string a = dir + "/a.wav", b = dir + "/b.wav";
    ASSERT_TRUE(
        writeSound(a, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 44100, [](long, int) { return 0.25f; }));
    ASSERT_TRUE(
        writeSound(b, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 44100, [](long, int) { return 0.125f; }));
    EnvGuard env;
    const std::string raw = dir + "/mix.raw";
    // 5 ms per buffer: the second channel starts long before the first one could end,
    // even when this thread is held up between the two calls.
    useDiskDriver(env, raw, 5);
    {
        System first, second;
        AudioChannel ca, cb;
        // The sound is loaded before its play call, and both plays begin paused, so reading the
        // second file can't delay one start against the other.
        ASSERT_EQ(first.system->playSound(AUDIO_CHANNEL_FREE, first.load(a), true, &ca), AUDIO_OK);
        ASSERT_EQ(second.system->playSound(AUDIO_CHANNEL_FREE, second.load(b), true, &cb), AUDIO_OK);
        EXPECT_EQ(audioOutputStatus().systems, 2);
        ca.setPaused(false);
        cb.setPaused(false);
        waitUntilStopped(ca);
        waitUntilStopped(cb);
    }
    EXPECT_FALSE(audioOutputStatus().deviceOpen); // the last system closed it
    const std::vector<float> out = readFloats(raw);
    size_t both = 0;
    // 0.25 + 0.125 is exact in binary, so the sum can be compared with ==. A full overlap of the
    // two one-second sounds would give 88200 such samples; more than half of that is asked for,
    // which leaves room for the channels starting in different buffers.
    for (float v : out)
        if (v == 0.375f) ++both;
    EXPECT_GT(both, 2u * 22050u);
}

TEST_F(AudioLayer, AChannelPlaysUntilItsLastBufferHasBeenHeard) {
#ifdef _WIN32
    GTEST_SKIP() << "SDL 2.26 on Windows reads the disk driver's file name and its delay into one buffer, so no "
                    "delay can be set beside the file, and this test needs the device to wait 300 ms a buffer";
#endif
    // One buffer of sound (1024 frames, 23 ms) on a device that asks for a buffer every
    // 300 ms: the mixer reaches the end at once, the listener 23 ms later.
    const std::string wav = dir + "/buffer.wav";
    ASSERT_TRUE(writeSteadyWav(wav, 1024, 0.1f));
    EnvGuard env;
    useDiskDriver(env, dir + "/buffer.raw", 300);
    System s;
    AudioChannel channel;
    ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, s.load(wav), false, &channel), AUDIO_OK);
    unsigned int ms = 0;
    for (int i = 0; i < 5000 && ms < 23; ++i) {
        if (channel.getPosition(&ms, AUDIO_TIMEUNIT_MS) != AUDIO_OK) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(ms, 23u); // the position reached the length while the channel still played
    waitUntilStopped(channel);
}

TEST_F(AudioLayer, ASoundDecodedAheadIsTakenOnlyForTheSameBytes) {
    // Only decoding matters here, so the test runs on the silent output.
    audioTestHooks().deviceFails = true;
    const std::string a = dir + "/ahead_a.wav", b = dir + "/ahead_b.wav", text = dir + "/ahead.txt";
    auto write = [](const std::string& path, float value) {
        return writeSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 441, [value](long, int) { return value; });
    };
    ASSERT_TRUE(write(a, 0.25f));
    ASSERT_TRUE(write(b, 0.5f));
    testsupport::writeFile(text, "not a sound at all");
    System s;
    // What the early decode saw, what is then loaded (after a rewrite when given), and the
    // first sample the loaded sound must hold.
    struct Case {
        std::string ahead, loaded;
        float rewrite;
        float first;
    };
    // The order counts, because the cases share the files: the second leaves 0.75 in the first
    // file, which is why the third expects 0.75 and not the 0.25 written at the start.
    const Case cases[] = {
        {a, a, 0.0f, 0.25f},  // the same file: the worker's samples
        {a, a, 0.75f, 0.75f}, // rewritten after the early read: decoded again
        {b, a, 0.0f, 0.75f},  // another file
    };
    for (const Case& c : cases) {
        predecodeSoundFile(c.ahead);
        // A rewrite of 0 means that the file is left alone. Otherwise the new bytes have the same
        // format and frame count, so the samples alone tell a stale decode from a new one.
        if (c.rewrite != 0.0f) ASSERT_TRUE(write(c.loaded, c.rewrite));
        AudioSound* sound = s.load(c.loaded);
        ASSERT_NE(sound, nullptr) << c.ahead;
        ASSERT_EQ(sound->frames(), 441u);
        EXPECT_EQ(sound->samples()[0], c.first) << c.ahead;
        // Samples are held as stereo pairs even for this mono file: 441 frames make 882 floats,
        // and index 881 is the right side of the last frame.
        EXPECT_EQ(sound->samples()[881], c.first) << c.ahead;
    }
    // Not a sound: refused as it would be without the early decode.
    predecodeSoundFile(text);
    // Starts as AUDIO_OK so that the error expected below can only come from the load.
    AudioResult result = AUDIO_OK;
    EXPECT_EQ(s.load(text, &result), nullptr);
    EXPECT_EQ(result, AUDIO_ERR_FORMAT);
}

TEST_F(AudioLayer, FormatsDecodeFromMemory) {
    struct Case {
        const char* name;
        int format;
        unsigned int tolerance; // ms of encoder padding
    };
    const Case cases[] = {
        {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0},
        {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0},
        {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 80},
    };
    audioTestHooks().deviceFails = true;
    System s;
    for (const Case& c : cases) {
        const std::string path = dir + "/tone." + c.name;
        // The right channel has twice the frequency of the left. 44100 frames at 44100 Hz give the
        // 1000 ms that the length is compared with, so the MP3 may come out between 920 and 1080
        // ms.
        ASSERT_TRUE(writeSound(path, c.format, 44100, 2, 44100, [](long i, int ch) {
            return 0.3f * std::sin(0.05f * (ch + 1) * i);
        })) << c.name;
        // Starts at a value other than AUDIO_OK, so a load that reported nothing would fail the
        // check.
        AudioResult result = -1;
        AudioSound* sound = s.load(path, &result);
        ASSERT_EQ(result, AUDIO_OK) << c.name;
        unsigned int length = 0;
        ASSERT_EQ(sound->getLength(&length, AUDIO_TIMEUNIT_MS), AUDIO_OK);
        EXPECT_NEAR(static_cast<double>(length), 1000.0, c.tolerance + 0.0) << c.name;
        sound->release();
    }
}

TEST_F(AudioLayer, CorruptTruncatedAndEmptyFilesAreRejected) {
    const std::string ogg = dir + "/good.ogg";
    ASSERT_TRUE(writeSound(ogg, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 44100,
                           [](long i, int) { return 0.3f * std::sin(0.05f * i); }));
    const std::vector<char> bytes = readBytes(ogg);
    // 60 bytes are too few for the three headers a Vorbis stream needs before its audio, so there
    // is nothing to decode.
    testsupport::writeFile(dir + "/cut.ogg", std::string(bytes.data(), 60));
    testsupport::writeFile(dir + "/garbage.ogg", std::string(4096, 'x') + "OggS not really");
    testsupport::writeFile(dir + "/empty.ogg", "");
    audioTestHooks().deviceFails = true;
    System s;
    struct Case {
        const char* name;
        AudioResult result;
    };
    for (const Case& c : {Case{"cut", AUDIO_ERR_FORMAT}, Case{"garbage", AUDIO_ERR_FORMAT},
                          Case{"empty", AUDIO_ERR_INVALID_PARAM}}) {
        AudioResult result = AUDIO_OK;
        EXPECT_EQ(s.load(dir + "/" + c.name + ".ogg", &result), nullptr) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
    // A damaged LIST or INFO chunk, before or after the audio, would keep the decoder looping for
    // ever: such files are refused at once; a sound LIST is read past as usual.
    const auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // Builds a small WAV with extra chunks before or after its audio. 16000 bytes a second at 8000
    // Hz make two bytes a frame, so the 8 data bytes are the 4 frames expected of listed.wav.
    // Literals with zero bytes need their explicit length, or they would be cut at the first zero.
    const auto wave = [&](const std::string& before, const std::string& after) {
        const std::string fmt = "fmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) + le32(8000) + le32(16000) +
                                std::string("\x02\x00\x10\x00", 4);
        const std::string body = "WAVE" + fmt + before + "data" + le32(8) + std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8) + after;
        // The RIFF size counts from "WAVE" onwards and leaves out the tag and the size field
        // themselves.
        return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
    };
    const std::string info = "INFO" + std::string("INAM") + le32(4) + std::string("abc\0", 4);
    // The list size covers what follows it: "INFO", "INAM", the length and the text, 4 bytes each,
    // 16 in all.
    const std::string soundList = "LIST" + le32(static_cast<uint32_t>(info.size())) + info;
    // What the fuzzer found, cut to its core: an unknown LIST kind and bytes that read as -8.
    const std::string badList = "LIST" + le32(16) + std::string("\x10\xff\xff\xff", 4) + std::string(8, '\xff') +
                                std::string("\xf8\xff\xff\xff", 4);
    // substr(8) drops the "LIST" tag and its size and keeps the 16 bad bytes, which now sit in a
    // top-level INFO chunk of matching size.
    const std::string badInfo = "INFO" + le32(16) + badList.substr(8);
    testsupport::writeFile(dir + "/listed.wav", wave(soundList, soundList));
    testsupport::writeFile(dir + "/badinfo.wav", wave(badInfo, ""));
    testsupport::writeFile(dir + "/badlist1.wav", wave(badList, ""));
    testsupport::writeFile(dir + "/badlist2.wav", wave("", badList));
    AudioSound* listed = s.load(dir + "/listed.wav");
    ASSERT_NE(listed, nullptr);
    unsigned int frames = 0;
    listed->getLength(&frames, AUDIO_TIMEUNIT_PCM);
    EXPECT_EQ(frames, 4u);
    listed->release();
    for (const std::string& name : {std::string(TEST_SOURCE_DIR) + "/fuzz/findings/audio-wav-list-hang.wav",
                                    dir + "/badlist1.wav", dir + "/badlist2.wav", dir + "/badinfo.wav"}) {
        AudioResult result = AUDIO_OK;
        EXPECT_EQ(s.load(name, &result), nullptr) << name;
        EXPECT_EQ(result, AUDIO_ERR_FORMAT) << name;
    }

    // Cut in the middle of its audio: what is there plays, nothing reads past the end.
    testsupport::writeFile(dir + "/half.ogg", std::string(bytes.data(), bytes.size() / 2));
    AudioResult result = -1;
    AudioSound* half = s.load(dir + "/half.ogg", &result);
    // Both outcomes are accepted, as the decoder may keep the part it can read or refuse the file.
    // What is ruled out is a full-length sound or some other error.
    if (half) {
        unsigned int length = 0;
        half->getLength(&length, AUDIO_TIMEUNIT_MS);
        EXPECT_LT(length, 1000u);
        AudioChannel channel;
        EXPECT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, half, false, &channel), AUDIO_OK);
    } else {
        EXPECT_EQ(result, AUDIO_ERR_FORMAT);
    }
}

TEST_F(AudioLayer, WithoutADevicePositionsRunOnTheWallClockAndPauseFreezesThem) {
    audioTestHooks().deviceFails = true;
    const std::string wav = dir + "/ten.wav";
    ASSERT_TRUE(writeSteadyWav(wav, 441000, 0.1f));
    System s;
    AudioSound* sound = s.load(wav);
    AudioChannel channel;
    const auto begin = std::chrono::steady_clock::now(); // before the play: an upper bound
    ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, sound, false, &channel), AUDIO_OK);
    EXPECT_TRUE(audioOutputStatus().wallClock);
    EXPECT_FALSE(audioOutputStatus().deviceOpen);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const unsigned int p = positionOf(channel);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    EXPECT_GE(p, 195u);
    EXPECT_LE(p, static_cast<unsigned int>(elapsed.count()) + 1);

    ASSERT_EQ(channel.setPaused(true), AUDIO_OK);
    const unsigned int frozen = positionOf(channel);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(positionOf(channel), frozen);
    channel.setPaused(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_GE(positionOf(channel), frozen + 55);
}

// A device that takes its first buffer at once and then holds it for long before it
// plays (PulseAudio's null sink holds it for 1.3-2 s): that buffer is silence and the
// play stands at its start until the device asks again; the music starts with that
// request, from its first frame.
TEST_F(AudioLayer, ADeviceSlowToStartGetsSilenceFirstAndThePositionWaitsForIt) {
    const std::string wav = dir + "/counting.wav";
    ASSERT_TRUE(writeCountingWav(wav, 44100));
    const std::vector<float> decoded = decodeFile(wav);
    audioTestHooks().testDevice = true;
    System s;
    AudioChannel channel;
    ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, s.load(wav), false, &channel), AUDIO_OK);
    EXPECT_TRUE(audioOutputStatus().deviceOpen);
    EXPECT_EQ(audioOutputStatus().driver, "test device");
    std::vector<float> buffer(2 * 1024, 1.0f);
    ASSERT_TRUE(audioTestDeviceRequest(buffer.data(), 1024));
    for (size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0.0f) << "the first buffer, sample " << i;
    bool started = true;
    ASSERT_EQ(channel.hasStarted(&started), AUDIO_OK);
    EXPECT_FALSE(started);
    // Longer than a buffer lasts: a position that ran from the first request would be at
    // its end (23 ms) by now.
    const auto held = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - held < std::chrono::milliseconds(40))
        EXPECT_EQ(positionOf(channel), 0u);

    ASSERT_TRUE(audioTestDeviceRequest(buffer.data(), 1024));
    for (size_t i = 0; i < 1024; ++i) {
        ASSERT_EQ(buffer[2 * i], decoded[i]) << "frame " << i;
        ASSERT_EQ(buffer[2 * i + 1], decoded[i]) << "frame " << i;
    }
    ASSERT_EQ(channel.hasStarted(&started), AUDIO_OK);
    EXPECT_TRUE(started);
    // From this request the position runs on, up to what has been mixed.
    unsigned int ms = 0;
    for (int i = 0; i < 5000 && ms < 23; ++i) {
        ms = positionOf(channel);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(ms, 23u);
    ASSERT_TRUE(audioTestDeviceRequest(buffer.data(), 1024));
    EXPECT_EQ(buffer[0], decoded[1024]);
    // A play started on the running device starts with its next buffer: no silence first.
    AudioChannel second;
    ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, s.load(wav), false, &second), AUDIO_OK);
    ASSERT_EQ(second.hasStarted(&started), AUDIO_OK);
    EXPECT_FALSE(started);
    ASSERT_TRUE(audioTestDeviceRequest(buffer.data(), 1024));
    EXPECT_EQ(buffer[0], decoded[2048] + decoded[0]);
    ASSERT_EQ(second.hasStarted(&started), AUDIO_OK);
    EXPECT_TRUE(started);
}

// Without a device the wall clock plays at once.
TEST_F(AudioLayer, TheWallClockOutputHasStartedAtOnce) {
    audioTestHooks().deviceFails = true;
    const std::string wav = dir + "/steady.wav";
    ASSERT_TRUE(writeSteadyWav(wav, 4410, 0.1f));
    System s;
    AudioChannel channel;
    ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, s.load(wav), true, &channel), AUDIO_OK);
    bool started = false;
    ASSERT_EQ(channel.hasStarted(&started), AUDIO_OK);
    EXPECT_TRUE(started);
    float buffer[2 * 16];
    EXPECT_FALSE(audioTestDeviceRequest(buffer, 16)); // no tests' device is open
    channel.stop();
    EXPECT_EQ(channel.hasStarted(&started), AUDIO_ERR_INVALID_HANDLE);
}

TEST_F(AudioLayer, DummyDeviceRunsInRealTimeAndSeeksAreExact) {
    EnvGuard env;
    env.set("SDL_AUDIODRIVER", "dummy");
    const std::string wav = dir + "/ten.wav";
    ASSERT_TRUE(writeSteadyWav(wav, 441000, 0.1f));
    System s;
    AudioChannel channel;
    ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, s.load(wav), false, &channel), AUDIO_OK);
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(audioOutputStatus().deviceOpen);
    EXPECT_EQ(audioOutputStatus().driver, "dummy");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const unsigned int p = positionOf(channel);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
            .count();
    // The dummy device's thread paces itself with sleeps: roughly real time, never ahead
    // of what it has mixed.
    EXPECT_GE(p, 150u);
    EXPECT_LE(p, static_cast<unsigned int>(elapsed) + 50);
    ASSERT_EQ(channel.setPosition(5000, AUDIO_TIMEUNIT_MS), AUDIO_OK);
    EXPECT_EQ(positionOf(channel), 5000u);
    // Seeking at or past the end is refused and leaves the position alone.
    EXPECT_EQ(channel.setPosition(10000, AUDIO_TIMEUNIT_MS), AUDIO_ERR_INVALID_POSITION);
    EXPECT_GE(positionOf(channel), 5000u);
    EXPECT_LT(positionOf(channel), 5100u);
}

TEST_F(AudioLayer, SpectrumAndWaveDataOfThePlayingChannel) {
    // Sines exactly on bins 10 and 511 of a 1024-point transform.
    const std::string wav = dir + "/bins.wav";
    // Both sines complete a whole number of cycles in 1024 frames, 10 and 511. That makes i % 1024
    // the same phase as i for the second one, while it keeps the argument small: at large values a
    // float is too coarse for an accurate sine.
    auto signal = [](long i, int) {
        return 0.5f * std::sin(2 * kPi * 10 * i / 1024.0f) +
               0.25f * std::sin(2 * kPi * 511 * (i % 1024) / 1024.0f);
    };
    ASSERT_TRUE(writeSound(wav, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 44100, signal));
    const std::vector<float> decoded = decodeFile(wav);
    audioTestHooks().deviceFails = true;
    System s;
    AudioChannel channel;
    ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, s.load(wav), true, &channel), AUDIO_OK);
    // 20480 is 20 * 1024, a full period of the signal. The channel is paused, so the calls below
    // all see the same position.
    ASSERT_EQ(channel.setPosition(20480, AUDIO_TIMEUNIT_PCM), AUDIO_OK);

    float spectrum[512];
    ASSERT_EQ(channel.getSpectrum(spectrum, 512, 0, AUDIO_DSP_FFT_WINDOW_RECT), AUDIO_OK);
    for (int k = 0; k < 512; ++k) {
        // With a rectangular window, a sine of whole cycles falls into a single bin. The expected
        // values are thus the amplitudes themselves, and every other bin should be near 0.
        const float expected = k == 10 ? 0.5f : k == 511 ? 0.25f : 0.0f;
        EXPECT_NEAR(spectrum[k], expected, 1e-3f) << "bin " << k;
    }
    float wave[256];
    ASSERT_EQ(channel.getWaveData(wave, 256, 1), AUDIO_OK);
    // Wave data is the stretch that ends just before the position: 256 samples from frame 20224 to
    // 20479. Side 1 of this mono sound carries the same values as side 0.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(wave[i], decoded[20480 - 256 + i]);
    channel.setVolume(0.5f);
    ASSERT_EQ(channel.getWaveData(wave, 256, 0), AUDIO_OK);
    // The volume is applied to what is returned. Halving a float is exact here, so equality can be
    // asked for.
    EXPECT_EQ(wave[255], decoded[20479] * 0.5f);
    EXPECT_EQ(channel.getSpectrum(spectrum, 513, 0, AUDIO_DSP_FFT_WINDOW_RECT), AUDIO_ERR_INVALID_PARAM);
}

TEST_F(AudioLayer, StoppedOrFinishedChannelsAreStaleHandles) {
    audioTestHooks().deviceFails = true;
    const std::string wav = dir + "/short.wav";
    ASSERT_TRUE(writeSteadyWav(wav, 441, 0.1f));
    System s;
    AudioSound* sound = s.load(wav);
    AudioChannel first, second, none;
    ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, sound, false, &first), AUDIO_OK);
    ASSERT_EQ(first.stop(), AUDIO_OK);
    unsigned int ms = 77;
    EXPECT_EQ(first.getPosition(&ms, AUDIO_TIMEUNIT_MS), AUDIO_ERR_INVALID_HANDLE);
    EXPECT_EQ(ms, 77u);
    EXPECT_EQ(none.setVolume(1.0f), AUDIO_ERR_INVALID_HANDLE);
    ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, sound, false, &second), AUDIO_OK);
    EXPECT_EQ(first.setPaused(true), AUDIO_ERR_INVALID_HANDLE); // not the new play
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // 10 ms of sound
    bool playing = true;
    second.isPlaying(&playing);
    EXPECT_FALSE(playing);
    // Releasing a sound stops what plays it.
    AudioChannel third;
    ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, sound, true, &third), AUDIO_OK);
    sound->release();
    third.isPlaying(&playing);
    EXPECT_FALSE(playing);
    // A handle from before a close and a new start does not name a later play.
    System fresh;
    AudioChannel before, after;
    ASSERT_EQ(fresh.system->playSound(AUDIO_CHANNEL_FREE, fresh.load(wav), true, &before), AUDIO_OK);
    fresh.system->close();
    ASSERT_EQ(fresh.system->init(100, AUDIO_INIT_NORMAL, nullptr), AUDIO_OK);
    ASSERT_EQ(fresh.system->playSound(AUDIO_CHANNEL_FREE, fresh.load(wav), true, &after), AUDIO_OK);
    before.isPlaying(&playing);
    EXPECT_FALSE(playing);
}

TEST_F(AudioLayer, ReportsTheNormalPathAndHasSeamsForInit) {
    AudioSystem* system = nullptr;
    ASSERT_EQ(audioSystemCreate(&system), AUDIO_OK);
    // 0 lies below the lowest version accepted, so a call that wrote nothing would be noticed.
    unsigned int version = 0, caps = 99;
    int mode = -1;
    char name[256];
    EXPECT_EQ(system->getVersion(&version), AUDIO_OK);
    EXPECT_GE(version, 0x40408u);
    EXPECT_EQ(system->getDriverCaps(0, &caps, nullptr, nullptr, &mode), AUDIO_OK);
    EXPECT_EQ(caps & AUDIO_CAPS_HARDWARE_EMULATED, 0u);
    EXPECT_EQ(mode, AUDIO_SPEAKERMODE_STEREO);
    EXPECT_EQ(system->getDriverName(0, name, sizeof name), AUDIO_OK);
    EXPECT_EQ(std::string(name), "SDL audio output");

    // One failure is asked for and the hook is not reset, so the second init below succeeds
    // because the first has used it up.
    audioTestHooks().initFailures = 1;
    EXPECT_EQ(system->init(100, AUDIO_INIT_NORMAL, nullptr), AUDIO_ERR_OUTPUT_CREATEBUFFER);
    EXPECT_FALSE(system->isInitialized());
    EXPECT_STREQ(audioErrorString(AUDIO_ERR_OUTPUT_CREATEBUFFER), "Error creating hardware sound buffer.");
    EXPECT_EQ(system->init(100, AUDIO_INIT_NORMAL, nullptr), AUDIO_OK);
    // The speaker mode has to be chosen before init; a running system refuses the change.
    EXPECT_EQ(system->setSpeakerMode(AUDIO_SPEAKERMODE_MONO), AUDIO_ERR_INITIALIZED);
    // This test creates its system by hand, because System expects its first init to succeed, and
    // so it must release it too.
    system->release();
}

TEST_F(AudioLayer, ALoopJumpsOnTheSampleWithAShortCrossfadeAndNoSilence) {
    // 2 s, never 0; loop 500 to 1000 ms.
    const std::string wav = dir + "/loop.wav";
    ASSERT_TRUE(writeCountingWav(wav, 2 * 44100));
    const std::vector<float> decoded = decodeFile(wav);

    EnvGuard env;
    const std::string raw = dir + "/loop.raw";
    useDiskDriver(env, raw);
    {
        System s;
        AudioSound* sound = s.load(wav);
        ASSERT_NE(sound, nullptr);
        AudioChannel channel;
        ASSERT_EQ(s.system->playSound(AUDIO_CHANNEL_FREE, sound, true, &channel), AUDIO_OK);
        ASSERT_EQ(channel.setLoop(500, 1000), AUDIO_OK);
        ASSERT_EQ(channel.setPaused(false), AUDIO_OK);
        // Three times round the loop at least, then stop: a looping play never ends.
        for (int i = 0; i < 20000 && readFloats(raw).size() < 4u * 44100 * 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bool playing = false;
        channel.isPlaying(&playing);
        EXPECT_TRUE(playing); // went past the sound's end without ending
        unsigned int ms = 0;
        ASSERT_EQ(channel.getPosition(&ms, AUDIO_TIMEUNIT_MS), AUDIO_OK);
        EXPECT_GE(ms, 500u);
        EXPECT_LT(ms, 1000u);
        channel.stop();
    }
    const std::vector<float> out = readFloats(raw);
    const size_t first = firstSound(out);
    const size_t loopStart = 22050, loopEnd = 44100, length = loopEnd - loopStart;
    ASSERT_GE(out.size(), first + (loopEnd + 2 * length) * 2);
    auto left = [&](size_t frame) { return out[first + 2 * frame]; };
    for (size_t i = 0; i < loopEnd; ++i)
        ASSERT_EQ(left(i), decoded[i]) << "before the first jump, frame " << i;
    for (size_t round = 0; round < 2; ++round) {
        const size_t seam = loopEnd + round * length;
        for (size_t j = 0; j < length; ++j) {
            const float v = left(seam + j);
            ASSERT_NE(v, 0.0f) << "silence after the jump, frame " << j;
            if (j >= 128) {
                ASSERT_EQ(v, decoded[loopStart + j]) << "round " << round << " frame " << j;
            } else {
                // The crossfade lies between what followed the end and the loop's start.
                const float a = decoded[loopStart + j];
                const float b = loopEnd + j < decoded.size() ? decoded[loopEnd + j] : 0.0f;
                ASSERT_GE(v, std::min(a, b) - 1e-6f) << j;
                ASSERT_LE(v, std::max(a, b) + 1e-6f) << j;
            }
        }
    }
}
