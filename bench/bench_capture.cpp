// What a capture costs against drawing the same frames live, and how far the file's
// sound sits from its pictures. Run from the repository root with a display (Xvfb is
// fine) and Debian's ffmpeg in PATH.
//
// 1. Speed: the same span of the intro drawn three ways: live into the window with a
//    buffer swap per frame (what orvi does), off-screen and read back (no encoder),
//    and the full capture (off-screen, read back, piped to ffmpeg, file finished).
//    Goal: the capture at most 1.3 x the live drawing.
// 2. A/V offset: the captured file's sound is decoded and matched against the song
//    decoded on its own from the first frame's moment; the lag of the best match, the
//    streams' start times and the rounding of frame times to the demo clock's
//    milliseconds make the offset. Goal: under one frame.
//
// Usage: bench_capture [frames] [WxH] [from ms]   (defaults 120, 1920x1080, 20000)

#include "base/Log.h"
#include "base/TickSource.h"
#include "capture/CaptureOptions.h"
#include "capture/OffscreenTarget.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "IntroStartup.h"
#include "math/Random.h"
#include "platform/EncoderProcess.h"
#include "resources/FBOManager.h"
#include "resources/RenderStatistics.h"
#include "resources/TextureManager.h"
#include "sync/SyncManager.h"

#include <GL/glew.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace democore;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor seconds used so far by this process (every thread) and its waited-for
// children: on a shared machine a fairer measure than the wall clock.
double cpuSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

void stepTo(Demo& demo, ManualTicks& ticks, int32_t time) {
    ticks.set(static_cast<uint32_t>(time));
    DemoSystem::instance().updateClock();
    SyncManager::instance().updateBeats();
    demo.update();
}

// The scenes from the start again, stepped (not drawn) up to the first frame, so every
// pass draws the same frames.
void rewind(Demo& demo, ManualTicks& ticks, const FrameSpan& span, int fps) {
    ticks.set(0);
    seedRandom(0);
    demo.resetScenes();
    demo.initScenes();
    demo.start();
    for (int64_t n = 0; n < span.first; ++n)
        stepTo(demo, ticks, frameTime(n, fps));
}

void drawFrame(Demo& demo, ManualTicks& ticks, int64_t n, int fps) {
    stepTo(demo, ticks, frameTime(n, fps));
    resetRenderStatistics();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    demo.draw();
}

// Runs a program to its end without input. False when it failed.
bool run(const std::vector<std::string>& args) {
    EncoderProcess process;
    std::string error;
    if (!process.start(args, error) || !process.finish(error)) {
        std::fprintf(stderr, "bench_capture: %s: %s\n", args[0].c_str(), error.c_str());
        return false;
    }
    return true;
}

std::vector<float> readSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t v;
        std::memcpy(&v, bytes.data() + 2 * i, 2);
        samples[i] = v / 32768.0f;
    }
    return samples;
}

// The lag (in samples) at which `b` best matches `a` (positive: b's sound comes later),
// over `length` samples from `at`, within +-maxLag; its normalised correlation.
int bestLag(const std::vector<float>& a, const std::vector<float>& b, size_t at, size_t length, int maxLag,
            double& score) {
    int best = 0;
    score = -2.0;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double sum = 0, ea = 0, eb = 0;
        for (size_t i = at; i < at + length; ++i) {
            const int64_t j = static_cast<int64_t>(i) + lag;
            if (j < 0 || static_cast<size_t>(j) >= b.size() || i >= a.size()) continue;
            sum += a[i] * b[static_cast<size_t>(j)];
            ea += a[i] * a[i];
            eb += b[static_cast<size_t>(j)] * b[static_cast<size_t>(j)];
        }
        const double c = ea > 0 && eb > 0 ? sum / std::sqrt(ea * eb) : 0.0;
        if (c > score) {
            score = c;
            best = lag;
        }
    }
    return best;
}

std::string probeStartTime(const std::string& file, const std::string& stream, const std::string& out) {
    if (!run({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "stream=start_time", "-of",
              "csv=p=0", "-o", out, file}))
        return "?";
    std::ifstream in(out);
    std::string value;
    std::getline(in, value);
    return value;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    CaptureOptions options;
    std::string error;
    std::vector<std::string> args = {"--from", argc > 3 ? argv[3] : "20000"};
    if (argc > 2) args.insert(args.end(), {"--size", argv[2]});
    if (!parseCaptureOptions(args, options, error)) {
        std::fprintf(stderr, "bench_capture: %s\n", error.c_str());
        return 1;
    }
    if (!std::filesystem::exists("data/script.txt")) {
        std::fprintf(stderr, "bench_capture: run from the repository root (data/script.txt not found)\n");
        return 1;
    }
    if (findExecutable("ffmpeg").empty() || findExecutable("ffprobe").empty()) {
        std::fprintf(stderr, "bench_capture: needs ffmpeg and ffprobe in PATH\n");
        return 1;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::instance();
    DemoSystem& system = DemoSystem::instance();
    system.init();
    ManualTicks ticks(0);
    system.setTickSource(&ticks);
    StartupSettings preset;
    preset.modes = {DisplayMode{options.width, options.height, 32, 0}};
    preset.confirmed = true;
    PresetSettingsSource dialog(preset);
    system.setSettingsSource(&dialog);
    auto demo = std::make_unique<Demo>(ProdTimelineDemo, "data/script.txt");
    if (!demo->isInitialized()) {
        std::fprintf(stderr, "bench_capture: the demo did not start (see log.txt)\n");
        return 1;
    }
    system.releaseMusic();
    loadIntroResources(*demo);
    const int fps = options.fps;
    const FrameSpan span{frameSpan(options.fromMs, options.fromMs + 1, fps).first,
                         frameSpan(options.fromMs, options.fromMs + 1, fps).first + frames};
    const std::string song = "data/audio/" + system.songName();

    // 1a. Live: into the window, swapped.
    rewind(*demo, ticks, span, fps);
    auto start = Clock::now();
    double cpuStart = cpuSeconds();
    for (int64_t n = span.first; n < span.end; ++n) {
        drawFrame(*demo, ticks, n, fps);
        system.swapBuffers();
    }
    glFinish();
    const double live = secondsSince(start);
    const double liveCpu = cpuSeconds() - cpuStart;

    OffscreenTarget target;
    if (!target.create(options.width, options.height, options.samples, error)) {
        std::fprintf(stderr, "bench_capture: %s\n", error.c_str());
        return 1;
    }
    FBOManager* fbo = TextureManager::instance().fboManager();
    if (fbo) fbo->setScreenFramebuffer(target.framebuffer());
    std::vector<uint8_t> pixels;

    // 1b. Off-screen and read back, nothing encoded.
    rewind(*demo, ticks, span, fps);
    start = Clock::now();
    cpuStart = cpuSeconds();
    for (int64_t n = span.first; n < span.end; ++n) {
        target.bind();
        drawFrame(*demo, ticks, n, fps);
        target.read(pixels);
    }
    const double readBack = secondsSince(start);
    const double readBackCpu = cpuSeconds() - cpuStart;

    // 1c. The full capture, to a finished file.
    const std::string file = (std::filesystem::temp_directory_path() / "bench_capture.mp4").string();
    std::vector<std::string> encoder = encoderArguments(options, span, song, file);
    EncoderProcess process;
    rewind(*demo, ticks, span, fps);
    start = Clock::now();
    cpuStart = cpuSeconds();
    if (!process.start(encoder, error)) {
        std::fprintf(stderr, "bench_capture: %s\n", error.c_str());
        return 1;
    }
    for (int64_t n = span.first; n < span.end; ++n) {
        target.bind();
        drawFrame(*demo, ticks, n, fps);
        target.read(pixels);
        if (!process.write(pixels.data(), pixels.size(), error)) break;
    }
    const bool encoded = process.finish(error);
    const double capture = secondsSince(start);
    const double captureCpu = cpuSeconds() - cpuStart; // ffmpeg's share counted once it was waited for
    if (!encoded) {
        std::fprintf(stderr, "bench_capture: %s\n", error.c_str());
        return 1;
    }
    if (fbo) fbo->setScreenFramebuffer(0);
    target.release();
    demo->stop();
    demo.reset();

    std::printf("%d frames of %dx%d at %d fps, %d samples, from %d ms\n", frames, options.width, options.height,
                fps, options.samples, frameTime(span.first, fps));
    std::printf("                               wall clock                 processor time (all threads, ffmpeg "
                "included)\n");
    std::printf("live (window, swapped):        %7.1f ms/frame             %7.1f ms/frame\n", 1000 * live / frames,
                1000 * liveCpu / frames);
    std::printf("off-screen + read back:        %7.1f ms/frame (%.2f x)    %7.1f ms/frame (%.2f x)\n",
                1000 * readBack / frames, readBack / live, 1000 * readBackCpu / frames, readBackCpu / liveCpu);
    std::printf("capture (read back + encoded): %7.1f ms/frame (%.2f x)    %7.1f ms/frame (%.2f x)   goal: at "
                "most 1.3 x live\n",
                1000 * capture / frames, capture / live, 1000 * captureCpu / frames, captureCpu / liveCpu);

    // 2. The sound of the file against the song from the same moment.
    const std::string tmp = std::filesystem::temp_directory_path().string();
    const std::string fileRaw = tmp + "/bench_capture_file.raw";
    const std::string songRaw = tmp + "/bench_capture_song.raw";
    const std::vector<std::string> pcm = {"-ac", "1", "-ar", "44100", "-f", "s16le", "-y"};
    std::vector<std::string> decodeFile = {"ffmpeg", "-v", "error", "-i", file, "-map", "0:a:0"};
    decodeFile.insert(decodeFile.end(), pcm.begin(), pcm.end());
    decodeFile.push_back(fileRaw);
    std::vector<std::string> decodeSong = {"ffmpeg", "-v",     "error", "-ss", secondsText(span.first, fps),
                                           "-t",     secondsText(span.count(), fps), "-i", song};
    decodeSong.insert(decodeSong.end(), pcm.begin(), pcm.end());
    decodeSong.push_back(songRaw);
    if (!run(decodeFile) || !run(decodeSong)) return 1;
    const std::vector<float> fileSound = readSamples(fileRaw);
    const std::vector<float> songSound = readSamples(songRaw);
    const size_t window = std::min<size_t>(44100, std::min(fileSound.size(), songSound.size()) / 2);
    double score = 0;
    const int lag = bestLag(songSound, fileSound, window / 4, window, 4410, score);
    const double lagMs = lag * 1000.0 / 44100.0;
    const std::string videoStart = probeStartTime(file, "v:0", tmp + "/bench_capture_probe.txt");
    const std::string audioStart = probeStartTime(file, "a:0", tmp + "/bench_capture_probe.txt");
    std::printf("sound in the file against the song: %+.2f ms (match %.3f; %zu vs %zu samples)\n", lagMs, score,
                fileSound.size(), songSound.size());
    std::printf("stream start times: video %s s, audio %s s\n", videoStart.c_str(), audioStart.c_str());
    // Frame n is shown at n / fps s and draws demo time floor(n * 1000 / fps) ms.
    double rounding = 0;
    for (int64_t n = span.first; n < span.end; ++n)
        rounding = std::max(rounding, static_cast<double>(n) * 1000.0 / fps - frameTime(n, fps));
    std::printf("pictures behind their presentation time (clock in whole ms): at most %.2f ms\n", rounding);
    const double starts = std::fabs(std::atof(videoStart.c_str()) - std::atof(audioStart.c_str())) * 1000;
    std::printf("A/V offset: at most %.2f ms (goal: under one frame, %.2f ms)\n",
                std::fabs(lagMs) + starts + rounding, 1000.0 / fps);
    for (const std::string& path : {file, fileRaw, songRaw, tmp + "/bench_capture_probe.txt"})
        std::filesystem::remove(path);
    return 0;
}
