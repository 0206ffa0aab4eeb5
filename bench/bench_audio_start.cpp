// How the demo starts on a sound device that is slow to start playing. Loads the intro
// track, starts the clock and runs DemoSystem::updateClock every 16 ms, as the frame loop
// runs it, for a few seconds; each run prints
//   - when the sound really started: the wall time at which the music position first
//     stood at 100 ms or more, less that position,
//   - when the picture first showed 100 ms of the demo (the clock at 100 ms or more),
//   - the frames drawn meanwhile and the longest updateClock call (a blocked loop shows
//     here), and how often the clock went back (a picture that stutters in place),
//   - the "audio out of sync!" lines logged,
//   - the largest |clock - music| once the music runs.
// Each SDL driver named runs `runs` times. PulseAudio's null sink (PULSE_SERVER pointing
// at a server with module-null-sink) holds a new stream's first buffer for 1.3-2 s.
//
// Usage: bench_audio_start [runs (3)] [seconds (4)] [driver...(pulseaudio dummy)]
// Run from the repository root. Without the track a generated OGG is used.

#include "base/Log.h"
#include "core/DemoSystem.h"
#include "platform/AudioSystem.h"
#include "sync/MusicStream.h"

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace democore;
using Clock = std::chrono::steady_clock;

namespace {

std::string makeStandIn(int seconds) {
    const std::string path = (std::filesystem::temp_directory_path() / "bench_audio_start.ogg").string();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf) return "";
    std::vector<float> block(44100 * 2);
    for (int s = 0; s < seconds; ++s) {
        for (int i = 0; i < 44100; ++i) {
            const float t = static_cast<float>(s * 44100 + i) / 44100.0f;
            block[i * 2] = block[i * 2 + 1] = 0.3f * std::sin(2.0f * 3.14159265f * 220.0f * t);
        }
        sf_writef_float(sf, block.data(), 44100);
    }
    sf_close(sf);
    return path;
}

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Figures {
    std::string driver;
    double soundStart = -1.0;   // ms after startClock
    double picture100 = -1.0;   // ms after startClock
    int framesBefore = 0;       // frames drawn before it
    double longestUpdate = 0.0; // ms
    int backwards = 0;          // frames whose clock stood before the previous frame's
    int resyncs = 0;
    int maxApart = 0; // |clock - music| once the music runs
};

Figures run(const std::string& path, int seconds) {
    DemoSystem& system = DemoSystem::instance();
    Figures f;
    Log::instance().setListener([&](const std::string& text, bool) {
        if (text.rfind("audio out of sync!", 0) == 0) ++f.resyncs;
    });
    system.loadMusic(path);
    const auto begin = Clock::now();
    system.startClock();
    const AudioOutputStatus status = audioOutputStatus();
    f.driver = status.deviceOpen ? status.driver : status.wallClock ? "wall clock" : "none";
    auto next = begin;
    int32_t lastTime = 0;
    while (Clock::now() - begin < std::chrono::seconds(seconds)) {
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
        const auto before = Clock::now();
        system.updateClock();
        const auto after = Clock::now();
        f.longestUpdate = std::max(f.longestUpdate, msBetween(before, after));
        const int music = static_cast<int>(system.music()->position());
        const int32_t t = system.currentTime();
        if (t < lastTime) ++f.backwards;
        lastTime = t;
        if (f.soundStart < 0 && music >= 100) f.soundStart = msBetween(begin, after) - music;
        if (f.picture100 < 0) {
            if (t >= 100)
                f.picture100 = msBetween(begin, after);
            else
                ++f.framesBefore;
        }
        if (f.soundStart >= 0) f.maxApart = std::max(f.maxApart, std::abs(t - music));
    }
    system.setPaused(true);
    system.releaseMusic();
    Log::instance().setListener(nullptr);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int seconds = argc > 2 ? std::max(2, std::atoi(argv[2])) : 4;
    std::vector<std::string> drivers;
    for (int i = 3; i < argc; ++i)
        drivers.emplace_back(argv[i]);
    if (drivers.empty()) drivers = {"pulseaudio", "dummy"};
    std::string path = "data/audio/orvi.ogg";
    if (!std::filesystem::exists(path)) {
        std::printf("%s not found: using a generated OGG\n", path.c_str());
        path = makeStandIn(seconds + 5);
    }
    Log::instance().open((std::filesystem::temp_directory_path() / "bench_audio_start_log.txt").string());
    DemoSystem::instance().init();
    for (const std::string& driver : drivers) {
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        for (int r = 0; r < runs; ++r) {
            const Figures f = run(path, seconds);
            if (f.driver != driver) {
                std::printf("%-10s not available (output: %s)\n", driver.c_str(), f.driver.c_str());
                break;
            }
            std::printf("%-10s run %d: sound started at %5.0f ms, picture at 100 ms at %5.0f ms after %3d "
                        "frames, longest updateClock %5.2f ms, clock went back %2d times, %2d resync lines, "
                        "then max |clock - music| %3d ms\n",
                        driver.c_str(), r + 1, f.soundStart, f.picture100, f.framesBefore, f.longestUpdate,
                        f.backwards, f.resyncs, f.maxApart);
        }
    }
    return 0;
}
