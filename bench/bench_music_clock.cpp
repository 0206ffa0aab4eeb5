// How closely the demo clock follows the music. Plays the intro track through the real
// output path while DemoSystem::updateClock runs every 16 ms, as the frame loop runs it,
// and prints the decode time per second of music, the largest |clock - music position|
// and the number of resyncs after the first second: once on the silent wall-clock output
// (no device), once on SDL's disk driver at its real-time rate and once on its dummy driver.
//
// Usage: bench_music_clock [seconds (60)] [music file (data/audio/orvi.ogg)]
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
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace democore;
using Clock = std::chrono::steady_clock;

namespace {

std::string makeStandIn(int seconds) {
    const std::string path = (std::filesystem::temp_directory_path() / "bench_music_clock.ogg").string();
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
            block[i * 2] = block[i * 2 + 1] = 0.3f * std::sin(2.0f * 3.14159265f * (220.0f + 20.0f * s) * t);
        }
        sf_writef_float(sf, block.data(), 44100);
    }
    sf_close(sf);
    return path;
}

void decodeFigures(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AudioSystem* system = nullptr;
    audioSystemCreate(&system);
    system->init(100, AUDIO_INIT_NORMAL, nullptr);
    AudioCreateSoundExInfo info;
    info.cbsize = 76;
    info.length = static_cast<unsigned int>(bytes.size());
    AudioSound* sound = nullptr;
    const auto start = Clock::now();
    const AudioResult result =
        system->createSound(bytes.data(), AUDIO_2D | AUDIO_SOFTWARE | AUDIO_OPENMEMORY, &info, &sound);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (result != AUDIO_OK) {
        std::printf("decode: %s: %s\n", path.c_str(), audioErrorString(result));
    } else {
        unsigned int length = 0;
        sound->getLength(&length, AUDIO_TIMEUNIT_MS);
        std::printf("decode: %.2f ms per second of music (%.0f ms for %.1f s, %zu bytes)\n",
                    ms / (length / 1000.0), ms, length / 1000.0, bytes.size());
    }
    system->release();
}

struct Figures {
    int maxApart = 0;
    int resyncs = 0;
    int frames = 0;
    double musicRate = 0.0; // music ms per wall ms over the run
    std::string driver;
};

Figures run(const std::string& path, int seconds) {
    DemoSystem& system = DemoSystem::instance();
    Figures f;
    bool counting = false;
    Log::instance().setListener([&](const std::string& text, bool) {
        if (counting && text.rfind("audio out of sync!", 0) == 0) ++f.resyncs;
    });
    system.loadMusic(path);
    system.startClock();
    const AudioOutputStatus status = audioOutputStatus();
    f.driver = status.deviceOpen ? "SDL " + status.driver : status.wallClock ? "wall clock" : "none";
    const auto begin = Clock::now();
    const uint32_t firstPosition = system.music()->position();
    // Stops a second before the music ends: a finished channel reads position 0.
    const int32_t last = static_cast<int32_t>(system.music()->length()) - 1000;
    auto next = begin;
    while (Clock::now() - begin < std::chrono::seconds(seconds) &&
           (last <= 0 || system.currentTime() < last)) {
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
        counting = Clock::now() - begin >= std::chrono::seconds(1);
        system.updateClock();
        if (!counting) continue;
        ++f.frames;
        const int apart = std::abs(system.currentTime() - static_cast<int>(system.music()->position()));
        if (apart > f.maxApart) f.maxApart = apart;
    }
    counting = false;
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    f.musicRate = (static_cast<double>(system.music()->position()) - firstPosition) / wall;
    system.setPaused(true);
    system.releaseMusic();
    Log::instance().setListener(nullptr);
    return f;
}

void report(const char* output, const Figures& f) {
    std::printf("%-34s driver %-12s frames %5d  max |clock - music| %4d ms  resyncs %d  music pace %.2f%%\n",
                output, f.driver.c_str(), f.frames, f.maxApart, f.resyncs, f.musicRate * 100.0);
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;
    std::string path = argc > 2 ? argv[2] : "data/audio/orvi.ogg";
    if (!std::filesystem::exists(path)) {
        std::printf("%s not found: using a generated OGG\n", path.c_str());
        path = makeStandIn(seconds + 5);
    }
    Log::instance().open((std::filesystem::temp_directory_path() / "bench_music_clock_log.txt").string());
    DemoSystem::instance().init();

    decodeFigures(path);

    audioTestHooks().deviceFails = true;
    report("wall-clock output (no device):", run(path, seconds));
    audioResetTestHooks();

    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    unsetenv("SDL_DISKAUDIODELAY"); // the driver's own pace: one buffer's duration per buffer
    report("disk driver at real-time rate:", run(path, seconds));

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    report("dummy driver:", run(path, seconds));
    return 0;
}
