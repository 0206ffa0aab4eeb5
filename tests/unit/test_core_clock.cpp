// The demo clock, the frame-rate counter, the log line format and GL error names.

#include "base/DemoTimer.h"
#include "base/Log.h"
#include "core/DemoSystem.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using namespace democore;
using testsupport::LogCapture;

// The timer stands at 1000 ms and is compared with the audio position: a difference of 29 either
// way is left alone, while 31 makes it jump to the position and log once. With a length of 1030
// only 30 ms of music remain, so even a position of 2000 is ignored.
TEST(DemoTimer, ResyncsOnlyBeyondThirtyMsAndNotNearTheEnd) {
    struct Case {
        int32_t position;
        int32_t length;
        int32_t expected;
        const char* line; // nullptr: no correction
    };
    const Case cases[] = {
        {1029, 60000, 1000, nullptr},
        {971, 60000, 1000, nullptr},
        {1031, 60000, 1031, "audio out of sync! timer elapsed time = 1000 audio timer = 1031 delta = 31\n"},
        {969, 60000, 969, "audio out of sync! timer elapsed time = 1000 audio timer = 969 delta = -31\n"},
        {2000, 1030, 1000, nullptr}, // within the last 40 ms of the music
        {2000, 900, 1000, nullptr},  // past its end
        {0, 0, 1000, nullptr},       // no music: runs free
    };
    for (const Case& c : cases) {
        LogCapture log;
        // The counter starts at 5000, not 0, to show that time counts from start() and not from
        // the raw tick value.
        ManualTicks ticks(5000);
        DemoTimer timer(&ticks);
        timer.start();
        ticks.advance(1000);
        timer.sync(c.position, c.length);
        EXPECT_EQ(timer.time(), c.expected) << c.position << "/" << c.length;
        if (c.line) {
            // An assertion and not an expectation, because the next line reads the first element
            // and must not run on an empty list.
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0], c.line);
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

// 50 ms before the pause and 10 after it make 60; the 5000 in between must not appear later, which
// would give 5060. The length of 0 passed to sync means no music, so no correction mixes in. Going
// back beyond the start stops at 0.
TEST(DemoTimer, PauseHoldsTimeWithoutBankingThePausedInterval) {
    ManualTicks ticks(100);
    DemoTimer timer(&ticks);
    timer.start();
    ticks.advance(50);
    timer.sync(0, 0);
    timer.setPaused(true);
    ticks.advance(5000);
    timer.sync(0, 0);
    EXPECT_EQ(timer.time(), 50);
    timer.setPaused(false);
    ticks.advance(10);
    timer.sync(0, 0);
    EXPECT_EQ(timer.time(), 60);
    timer.seekRelative(-100);
    EXPECT_EQ(timer.time(), 0);
    timer.setTime(-5);
    EXPECT_EQ(timer.time(), 0);
}

TEST(DemoTimer, SurvivesTheTickCounterWrapping) {
    // Sixteen ticks before the 32-bit counter wraps: after 0x20 more it reads 0x10, and the
    // unsigned difference 0x10 - 0xFFFFFFF0 is still 0x20.
    ManualTicks ticks(0xFFFFFFF0u);
    DemoTimer timer(&ticks);
    timer.start();
    ticks.advance(0x20);
    timer.sync(0, 0);
    EXPECT_EQ(timer.time(), 0x20);
}

// Both ways of moving forward are held at INT32_MAX, the seek and the running clock. Plain signed
// addition would overflow, which is undefined in C++.
TEST(DemoTimer, StopsAtTheTopOfTheRangeInsteadOfWrapping) {
    ManualTicks ticks(0);
    DemoTimer timer(&ticks);
    timer.start();
    timer.setTime(INT32_MAX - 10);
    timer.seekRelative(1000);
    EXPECT_EQ(timer.time(), INT32_MAX);
    ticks.advance(20);
    timer.sync(0, 0);
    EXPECT_EQ(timer.time(), INT32_MAX);
}

// A held clock lets the ticks pass unused (no line, however far the music stands) and
// goes on from the time it is released at, counting only the ticks after the release.
TEST(DemoTimer, AHeldClockStandsStillAndGoesOnFromItsRelease) {
    LogCapture log;
    ManualTicks ticks(500);
    DemoTimer timer(&ticks);
    timer.start();
    timer.hold();
    EXPECT_TRUE(timer.isHeld());
    for (int frame = 0; frame < 100; ++frame) {
        ticks.advance(16);
        timer.sync(0, 60000);
        ASSERT_EQ(timer.time(), 0) << "frame " << frame;
    }
    timer.seekRelative(1000); // seeks still move it
    EXPECT_EQ(timer.time(), 1000);
    ticks.advance(7);
    timer.release(1005);
    EXPECT_FALSE(timer.isHeld());
    EXPECT_EQ(timer.time(), 1005);
    ticks.advance(16);
    timer.sync(1021, 60000);
    EXPECT_EQ(timer.time(), 1021);
    EXPECT_TRUE(log.lines.empty());
    timer.hold();
    timer.start(); // a new start is never held
    EXPECT_FALSE(timer.isHeld());
}

// An output consuming its samples at another pace than the ticks run: SDL's disk driver
// sleeps 23 ms after each 23.2 ms buffer plus its write, and plays about 99.5 % of real
// time; its dummy driver about 99.85 %; a fast one 100.8 %; on a machine loaded with other
// work both drivers' threads wake late and play 5-6 % slow. A clock running on the ticks
// alone drifted 30 ms from such music every few seconds and jumped back with an
// "audio out of sync!" line; following the music's pace it stays within a few ms.
TEST(DemoTimer, FollowsMusicPlayingSlowerOrFasterThanTheTicks) {
    for (const double pace : {0.995, 0.9985, 1.008, 0.94}) {
        LogCapture log;
        ManualTicks ticks(1000);
        DemoTimer timer(&ticks);
        timer.start();
        int32_t previous = 0;
        int64_t largestGap = 0;
        for (int frame = 1; frame <= 60 * 60; ++frame) { // one minute at 60 Hz
            ticks.advance(frame % 3 == 0 ? 16 : 17);
            const auto position = static_cast<int32_t>((ticks.ticks() - 1000) * pace);
            timer.sync(position, 600000);
            ASSERT_GE(timer.time(), previous) << "pace " << pace << " frame " << frame;
            previous = timer.time();
            if (frame > 60 * 5) largestGap = std::max<int64_t>(largestGap, std::llabs(position - timer.time()));
        }
        EXPECT_TRUE(log.lines.empty()) << "pace " << pace << ": " << log.lines.front();
        EXPECT_LE(largestGap, 12) << "pace " << pace;
    }
}

// Music that stands (a device that stopped taking samples) is not followed into a
// standstill: the clock slows towards it (at most 20 %), and past 30 ms apart it jumps to
// it with the line, as before.
TEST(DemoTimer, StandingMusicStillResyncsWithTheLine) {
    LogCapture log;
    ManualTicks ticks(0);
    DemoTimer timer(&ticks);
    timer.start();
    for (int frame = 0; frame < 6; ++frame) {
        ticks.advance(10);
        timer.sync(23, 60000);
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "audio out of sync! timer elapsed time = 57 audio timer = 23 delta = -34\n");
    EXPECT_EQ(timer.time(), 23);
}

// A jump of the music by a seek starts the following afresh: the pull left from before
// never acts on the new time.
TEST(DemoTimer, SeekDropsThePaceOfTheOldGap) {
    ManualTicks ticks(0);
    DemoTimer timer(&ticks);
    timer.start();
    ticks.advance(100);
    timer.sync(125, 60000); // 25 ms behind: the next ticks would run faster
    timer.setTime(5000);
    ticks.advance(100);
    timer.sync(5100, 60000);
    EXPECT_EQ(timer.time(), 5100);
}

TEST(FrameRate, SixtyOneFramesIn1005Ms) {
    DemoSystem& system = DemoSystem::instance();
    system.resetForTests();
    ManualTicks ticks(0);
    system.setTickSource(&ticks);
    system.startClock();
    for (int i = 0; i < 60; ++i) {
        ticks.advance(i < 40 ? 17 : 16); // 1000 ms: not yet over a second
        system.updateClock();
    }
    EXPECT_EQ(system.fps(), 0.0f);
    ticks.advance(5);
    system.updateClock();
    EXPECT_FLOAT_EQ(system.fps(), 61.0f / 1005.0f * 1000.0f);

    // Seeks back and forth, then a jump to the top of the range, on 20 ms frames: the
    // frames are counted over their ticks, however far the time moved.
    for (int32_t t : {0, 400, 0, INT32_MAX}) {
        system.timer().setTime(t);
        for (int i = 0; i < 13; ++i) {
            ticks.advance(20);
            system.updateClock();
        }
    }
    EXPECT_FLOAT_EQ(system.fps(), 51.0f / 1020.0f * 1000.0f);
    system.setTickSource(nullptr);
}

// The frame rate is that of the frames drawn while playing: a pause (however long, with
// or without frames, with or without seeks in it) and seeks while playing neither raise
// nor lower it. Each case plays 20 ms frames to a first reading of 50, does its part
// (the parts that play end on a reading), then plays 25 ms frames: the reading stays 50
// through the part and the next one is 40.
TEST(FrameRate, CountsOnlyTheFramesDrawnWhilePlaying) {
    DemoSystem& system = DemoSystem::instance();
    ManualTicks ticks(0);
    auto frame = [&](uint32_t ms) {
        ticks.advance(ms);
        system.updateClock();
    };
    struct Case {
        const char* name;
        std::function<void()> part;
    };
    const Case cases[] = {
        {"paused for 5 s of 50 ms frames",
         [&] {
             system.setPaused(true);
             for (int i = 0; i < 100; ++i) frame(50);
             system.setPaused(false);
         }},
        {"paused for 5 s without a frame",
         [&] {
             system.setPaused(true);
             ticks.advance(5000);
             system.setPaused(false);
         }},
        {"paused and resumed within one 3 s frame",
         [&] {
             system.setPaused(true);
             ticks.advance(3000);
             system.setPaused(false);
             frame(1);
         }},
        {"paused with a 1 s seek on every 30 ms frame",
         [&] {
             system.setPaused(true);
             for (int i = 0; i < 80; ++i) {
                 frame(30);
                 system.seekRelative(-1000);
             }
             system.setPaused(false);
         }},
        {"playing with a 1 s seek on every 20 ms frame",
         [&] {
             for (int i = 0; i < 51; ++i) {
                 frame(20);
                 system.seekRelative(i % 2 == 0 ? 1000 : -3000);
             }
         }},
        {"playing with jumps across the range",
         [&] {
             const int32_t jumps[] = {0, INT32_MAX, 400, 0, INT32_MAX / 2};
             for (int i = 0; i < 51; ++i) {
                 system.timer().setTime(jumps[i % 5]);
                 frame(20);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system.resetForTests();
        system.setTickSource(&ticks);
        system.startClock();
        system.timer().setTime(100000);
        for (int i = 0; i < 51; ++i) frame(20); // 1020 ms
        ASSERT_FLOAT_EQ(system.fps(), 50.0f);
        c.part();
        EXPECT_FLOAT_EQ(system.fps(), 50.0f);
        for (int i = 0; i < 60 && system.fps() == 50.0f; ++i) frame(25);
        EXPECT_NEAR(system.fps(), 40.0f, 1e-3f);
    }
    system.setTickSource(nullptr);
}

// Paused, the clock stands; resumed, it goes on from where it stood at the music's rate,
// however long the pause and whether or not frames synced during it: no catch-up. The
// music (when there is one) reports where it is each frame and starts again where the
// clock stood. A correction pulls the clock by just over 30 ms: any step beyond a frame
// and that is a burst.
TEST(DemoTimer, ResumesFromWhereItStoodAtTheMusicsRate) {
    constexpr int32_t kFrame = 16;
    constexpr int32_t kPull = 32;
    struct Case {
        const char* name;
        uint32_t frameMs;      // frame length while paused
        uint32_t pauseMs;      // length of the pause
        bool syncsWhilePaused; // frames synced during the pause
        double musicRate;      // music ms per tick after resuming; 0: no music
        bool corrections;      // the clock has to be pulled to the music now and then
    };
    const Case cases[] = {
        {"5 s pause, frames of 16 ms", 16, 5000, true, 1.0, false},
        {"5 s pause without a frame", 16, 5000, false, 1.0, false},
        {"frames of 1 s while paused", 1000, 4000, true, 1.0, false},
        {"no music, 5 s pause, frames of 16 ms", 16, 5000, true, 0.0, false},
        {"no music, 5 s pause without a frame", 16, 5000, false, 0.0, false},
        // Within the clock's pace following: no correction is needed.
        {"music running 2 % slow", 16, 5000, true, 0.98, false},
        {"music running 2 % fast", 16, 5000, true, 1.02, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool music = c.musicRate > 0.0;
        LogCapture log;
        ManualTicks ticks(777);
        DemoTimer timer(&ticks);
        timer.start();
        timer.setTime(9509);
        timer.setPaused(true);
        for (uint32_t waited = 0; waited < c.pauseMs; waited += c.frameMs) {
            ticks.advance(c.frameMs);
            if (c.syncsWhilePaused) timer.sync(music ? 9509 : 0, music ? 90000 : 0);
            ASSERT_EQ(timer.time(), 9509);
        }
        timer.setPaused(false);
        // Two seconds of 16 ms frames.
        double position = 9509.0;
        int32_t previous = timer.time();
        for (int n = 1; n <= 125; ++n) {
            ticks.advance(kFrame);
            position += kFrame * c.musicRate;
            timer.sync(music ? static_cast<int32_t>(position) : 0, music ? 90000 : 0);
            const int32_t t = timer.time();
            if (music)
                EXPECT_LE(std::abs(t - static_cast<int32_t>(position)), 30) << "frame " << n;
            else
                EXPECT_EQ(t, 9509 + kFrame * n) << "frame " << n;
            EXPECT_LE(t - previous, kFrame + kPull) << "frame " << n << ": a burst";
            EXPECT_GE(t - previous, kFrame - kPull) << "frame " << n;
            previous = t;
        }
        EXPECT_NEAR(timer.time(), 9509 + 2000 * (music ? c.musicRate : 1.0), 31);
        EXPECT_EQ(!log.lines.empty(), c.corrections) << (log.lines.empty() ? "" : log.lines.front());
    }
}

TEST(Log, PrefixIsUtcDateTimeAndFiveBlanks) {
    std::tm tm{};
    // A tm counts years from 1900 and months from 0, so 2 is March. timegm reads the fields as
    // UTC; mktime would shift them by the local time zone.
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 2;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 3;
    const std::time_t t = timegm(&tm);
    EXPECT_EQ(Log::prefix(t), "2026-03-02 09:05:03     ");
}

TEST(Log, WritesPrefixedLinesAndRawTextToTheFile) {
    const std::string path = testsupport::scratchDir("log") + "/log.txt";
    Log& log = Log::instance();
    log.open(path);
    // A fixed clock makes the prefixes predictable.
    log.setClock([] { return std::time_t(1772442303); }); // 2026-03-02 09:05:03 UTC
    log.write("hello");
    // write adds its own line feed even when the text already ends in one, which leaves a blank
    // line in the file. writeRaw adds neither prefix nor line feed.
    log.write("ends in a line feed\n");
    log.writeRaw("12000 500\n");
    // The log is shared by all tests: the clock goes back to normal and the output back to log.txt
    // before the scratch file is read.
    log.setClock(nullptr);
    log.open("log.txt");

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "2026-03-02 09:05:03     hello\n"
                          "2026-03-02 09:05:03     ends in a line feed\n\n"
                          "12000 500\n");
}

namespace {

// Returns the whole file as one string, or an empty one when it cannot be opened.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets or clears TMPDIR for one test; the old value comes back afterwards.
class TmpDirOverride {
  public:
    explicit TmpDirOverride(const char* value) {
        // The old value is copied into a string at once, since the pointer from getenv may become
        // invalid with the next setenv or unsetenv.
        if (const char* old = std::getenv("TMPDIR")) old_ = old, hadOld_ = true;
        if (value)
            setenv("TMPDIR", value, 1);
        else
            unsetenv("TMPDIR");
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~TmpDirOverride() {
        if (hadOld_)
            setenv("TMPDIR", old_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

  private:
    std::string old_;
    // Tells a TMPDIR that was unset from one that was set but empty, as old_ is empty in both
    // cases.
    bool hadOld_ = false;
};

} // namespace

TEST(Log, GoesToTheTemporaryFolderWhenTheWorkingFolderCannotBeWritten) {
#ifdef _WIN32
    GTEST_SKIP() << "the Linux rule (TMPDIR, else /tmp, and its error texts); Windows has its own test in test_windows_files_win32.cpp";
#endif
    namespace fs = std::filesystem;
    const std::string dir = testsupport::scratchDir("logfallback");
    const std::string tmp = dir + "/tmp";
    fs::create_directories(tmp);
    // A directory in the way of log.txt: no one can open it for writing, not even root
    // (who writes into read-only permissions regardless).
    const std::string blocked = dir + "/blocked";
    fs::create_directories(blocked + "/log.txt");
    const std::string writable = dir + "/writable";
    fs::create_directories(writable);

    struct Case {
        const char* name;
        std::string primary;
        std::string tmpdir; // "" clears TMPDIR
        std::string expectedPath;
        bool expectNote; // one line on stderr saying where the log went
    };
    const Case cases[] = {
        {"working folder writable", writable + "/log.txt", tmp, writable + "/log.txt", false},
        {"working folder not writable", blocked + "/log.txt", tmp, tmp + "/orvi-log.txt", true},
        {"no TMPDIR: /tmp", blocked + "/log.txt", "", "/tmp/orvi-log-unit-" + std::to_string(::getpid()), true},
    };
    Log& log = Log::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmpDirOverride tmpdirOverride(c.tmpdir.empty() ? nullptr : c.tmpdir.c_str());
        const std::string fallback = c.tmpdir.empty() ? fs::path(c.expectedPath).filename().string() : "orvi-log.txt";
        testing::internal::CaptureStderr();
        EXPECT_TRUE(log.openWithFallback(c.primary, fallback));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.path(), c.expectedPath);
        log.write("the run plays as usual");
        log.open("log.txt");
        EXPECT_EQ(fileText(c.expectedPath).substr(24), "the run plays as usual\n");
        if (c.expectNote) {
            EXPECT_EQ(err, "cannot write " + c.primary + " (Is a directory); the log goes to " + c.expectedPath + "\n");
        } else {
            EXPECT_EQ(err, "");
            EXPECT_FALSE(fs::exists(tmp + "/orvi-log.txt"));
        }
        if (c.tmpdir.empty()) fs::remove(c.expectedPath);
        fs::remove(tmp + "/orvi-log.txt");
    }
}

TEST(Log, FallbackNeverFollowsALinkPlantedInTheTemporaryFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "no symbolic link can be planted: Windows makes them only with a privilege, Wine not at all";
#endif
    namespace fs = std::filesystem;
    const std::string dir = testsupport::scratchDir("loglink");
    fs::create_directories(dir + "/blocked/log.txt");
    fs::create_directories(dir + "/tmp");
    {
        std::ofstream victim(dir + "/victim.txt");
        victim << "keep me\n";
    }
    fs::create_symlink(dir + "/victim.txt", dir + "/tmp/orvi-log.txt");
    TmpDirOverride tmpdirOverride((dir + "/tmp").c_str());
    Log& log = Log::instance();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(log.openWithFallback(dir + "/blocked/log.txt", "orvi-log.txt"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.path(), "");
    log.write("goes nowhere");
    log.open("log.txt");
    EXPECT_EQ(fileText(dir + "/victim.txt"), "keep me\n");
    EXPECT_NE(err.find("running without a log"), std::string::npos) << err;
}

TEST(Log, TemporaryFolderIsTmpdirElseTmp) {
#ifdef _WIN32
    GTEST_SKIP() << "the Linux rule (TMPDIR, else /tmp); Windows has its own test in test_windows_files_win32.cpp";
#endif
    {
        TmpDirOverride tmpdirOverride("/some/where");
        EXPECT_EQ(Log::temporaryFolder(), "/some/where");
    }
    {
        TmpDirOverride tmpdirOverride("");
        EXPECT_EQ(Log::temporaryFolder(), "/tmp");
    }
    {
        TmpDirOverride tmpdirOverride(nullptr);
        EXPECT_EQ(Log::temporaryFolder(), "/tmp");
    }
    EXPECT_EQ(Log::fallbackName(), "unit_tests-log.txt");
}

// The suffix brings its own " : " so it can be appended to a message as it is. Zero, meaning no
// error, and codes beyond the six add nothing.
TEST(GLErrors, SixClassicCodesAreNamed) {
    EXPECT_EQ(DemoSystem::glErrorSuffix(0x0500), " : GL_INVALID_ENUM");
    EXPECT_EQ(DemoSystem::glErrorSuffix(0x0501), " : GL_INVALID_VALUE");
    EXPECT_EQ(DemoSystem::glErrorSuffix(0x0502), " : GL_INVALID_OPERATION");
    EXPECT_EQ(DemoSystem::glErrorSuffix(0x0503), " : GL_STACK_OVERFLOW");
    EXPECT_EQ(DemoSystem::glErrorSuffix(0x0504), " : GL_STACK_UNDERFLOW");
    EXPECT_EQ(DemoSystem::glErrorSuffix(0x0505), " : GL_OUT_OF_MEMORY");
    EXPECT_EQ(DemoSystem::glErrorSuffix(0), "");
    EXPECT_EQ(DemoSystem::glErrorSuffix(0x0506), "");
}

TEST(LoadingBar, NothingToDrawWithoutATotal) {
    DemoSystem& system = DemoSystem::instance();
    // The reset clears what earlier tests set up, so there is no total to measure progress against
    // and the call returns false.
    system.resetForTests();
    EXPECT_FALSE(system.drawLoadingBar());
}
