// The capture entry: renders a timeline production, every frame, into an MP4 with its
// music. The demo clock is driven frame by frame (frame n shows n * 1000 / fps ms), so
// nothing is dropped however slow the drawing; frames are drawn off-screen and piped
// to ffmpeg as raw RGBA, and ffmpeg cuts the song to the same span itself. Runs from
// the production's folder like the production and writes log.txt there.

#include "run/RunCapture.h"

#include "base/Log.h"
#include "base/LogOnce.h"
#include "base/SystemFiles.h"
#include "base/TickSource.h"
#include "capture/CaptureFrames.h"
#include "capture/CaptureOptions.h"
#include "capture/FrameHashes.h"
#include "capture/OffscreenTarget.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "platform/EncoderProcess.h"
#include "platform/VideoCheck.h"
#include "resources/FBOManager.h"
#include "resources/RenderStatistics.h"
#include "resources/TextureManager.h"
#include "run/RunProduction.h"
#include "sync/MusicStream.h"
#include "sync/SyncManager.h"

#include <GL/glew.h>
#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace democore;

namespace {

volatile std::sig_atomic_t interrupted = 0;
// The production's capture program, as its messages name it.
std::string programName;

void onInterrupt(int) {
    interrupted = 1;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), message.c_str());
    return 1;
}

std::string clockText(double seconds) {
    if (seconds < 0) seconds = 0;
    const long total = static_cast<long>(seconds + 0.5);
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%ld:%02ld", total / 60, total % 60);
    return buffer;
}

// "frame 120/180  24.0 fps  0.40x real time  0:02 left", rewritten in place.
void printProgress(int64_t done, int64_t total, int fps, double elapsed, bool last) {
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0.0;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0.0;
    std::fprintf(stderr, "\rframe %lld/%lld  %.1f fps  %.2fx real time  %s left ",
                 static_cast<long long>(done), static_cast<long long>(total), rate, rate / fps,
                 clockText(left).c_str());
    if (last) std::fputc('\n', stderr);
    std::fflush(stderr);
}

// At the first frame of each second of the demo: the sum of the music's spectrum there,
// as the scenes read it, in the log.
void logSpectrumSumEachSecond(int64_t frame, int fps) {
    MusicStream* music = DemoSystem::instance().music();
    const int32_t t = frameTime(frame, fps);
    if (!music || !music->isLoaded() || (frame > 0 && frameTime(frame - 1, fps) / 1000 == t / 1000)) return;
    char sum[32];
    std::snprintf(sum, sizeof(sum), "%.3f", music->spectrumSum(511));
    logMessage("music spectrum sum at " + std::to_string(t) + " ms: " + sum);
}

// Removes the partial file unless the capture got as far as renaming it.
struct PartialFile {
    std::string path;
    bool keep = false;
    ~PartialFile() {
        if (!keep && !path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
};

int capture(const CaptureOptions& options, const Production& production) {
    const std::string encoderPath = findExecutable(options.encoder);
    if (encoderPath.empty())
        return fail("cannot find the encoder \"" + options.encoder +
                    "\": install Debian's ffmpeg package, or name the program with --encoder");
    const std::filesystem::path outPath(options.out);
    std::error_code error;
    const std::filesystem::path outDir = outPath.has_parent_path() ? outPath.parent_path() : ".";
    if (!std::filesystem::is_directory(outDir, error))
        return fail("cannot write " + options.out + ": no directory " + outDir.string());
    if (std::filesystem::is_directory(outPath, error))
        return fail("cannot write " + options.out + ": a directory");

    // The capture never plays sound: the music goes into the file through the encoder.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::instance();
    useEngineData(production);
    std::string reason;
    if (!openVideo(reason)) return fail("cannot open the display: " + reason);

    ManualTicks ticks(0);
    DemoSystem& system = DemoSystem::instance();
    system.init();
    system.setTickSource(&ticks);

    StartupSettings preset;
    preset.modes = {DisplayMode{options.width, options.height, 32, 0}};
    preset.desktopWidth = options.width;
    preset.desktopHeight = options.height;
    preset.confirmed = true;
    // The music is read (its spectrum) as a run with sound sees it; nothing is played.
    preset.soundWanted = true;
    PresetSettingsSource settings(preset);
    system.setSettingsSource(&settings);

    auto demo = std::make_unique<Demo>(ProdTimelineDemo, production.scriptPath());
    if (!demo->isInitialized()) return fail("cannot open an OpenGL window (see log.txt)");
    // The clock runs on the capture's ticks alone; the music is never played, only cued at
    // each frame's time for the scenes that read its spectrum.
    system.setMusicPlayed(false);
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_HideWindow(window);
    if (system.window().width() != options.width || system.window().height() != options.height)
        return fail("the window came out " + std::to_string(system.window().width()) + "x" +
                    std::to_string(system.window().height()) + ", not " + std::to_string(options.width) +
                    "x" + std::to_string(options.height));

    loadProductionResources(*demo, production);
    if (production.afterLoading) production.afterLoading(*demo);
    demo->initScenes();

    OffscreenTarget target;
    if (!target.create(options.width, options.height, options.samples, reason)) return fail(reason);
    FBOManager* fbo = TextureManager::instance().fboManager();
    if (fbo) fbo->setScreenFramebuffer(target.framebuffer());

    const int32_t end = options.toMs.value_or(demo->endTime());
    if (options.fromMs >= end)
        return fail("--from " + std::to_string(options.fromMs) + " is not before the end (" +
                    std::to_string(end) + " ms)");
    const FrameSpan span = frameSpan(options.fromMs, end, options.fps);
    if (span.count() == 0) return fail("no frame lies between --from and --to at this frame rate");

    std::string song = "data/audio/" + system.songName();
    if (options.videoOnly) {
        song.clear();
    } else if (system.songName().empty() || !std::filesystem::is_regular_file(song, error)) {
        std::fprintf(stderr, "%s: no music file %s, the video will be silent\n", programName.c_str(), song.c_str());
        song.clear();
    }

    PartialFile partial{partialOutputPath(options.out)};
    std::filesystem::remove(partial.path, error);
    EncoderProcess encoder;
    std::vector<std::string> args = encoderArguments(options, span, song, partial.path);
    args[0] = encoderPath;
    if (!encoder.start(args, reason)) return fail(reason);
    FrameHashFile hashes;
    if (!options.frameHashes.empty() && !hashes.open(options.frameHashes, reason)) return fail(reason);
    logMessage("capturing frames " + std::to_string(span.first) + " to " + std::to_string(span.end - 1) +
               " at " + std::to_string(options.fps) + " fps into " + options.out);

    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);

    demo->start();
    // Frames before the span are drawn too, at a tiny size: the scenes reach the first
    // frame in the same state as a capture from the start.
    CatchUpResult catchUp;
    if (span.first > 0)
        std::fprintf(stderr, "catching up: drawing the %lld frames before --from at a tiny size...\n",
                     static_cast<long long>(span.first));
    bool ok = catchUpTo(*demo, ticks, span.first, options.fps, target, &interrupted, catchUp, reason);
    if (catchUp.frames > 0)
        logMessage("caught up on " + std::to_string(catchUp.frames) + " frames before --from in " +
                   std::to_string(static_cast<int>(catchUp.seconds * 1000 + 0.5)) + " ms");

    std::vector<uint8_t> pixels;
    const auto began = std::chrono::steady_clock::now();
    auto lastPrint = began;
    for (int64_t n = span.first; ok && n < span.end; ++n) {
        if (interrupted) {
            ok = false;
            reason = "interrupted";
            break;
        }
        stepToFrame(*demo, ticks, n, options.fps);
        logSpectrumSumEachSecond(n, options.fps);
        drawFrame(*demo, target);
        target.read(pixels);
        if (!encoder.write(pixels.data(), pixels.size(), reason) ||
            (hashes.isOpen() && !hashes.add(n, pixels.data(), pixels.size(), reason))) {
            ok = false;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPrint > std::chrono::milliseconds(250) || n + 1 == span.end) {
            lastPrint = now;
            printProgress(n + 1 - span.first, span.count(), options.fps,
                          std::chrono::duration<double>(now - began).count(), n + 1 == span.end);
        }
    }

    if (fbo) fbo->setScreenFramebuffer(0);
    target.release();
    demo->stop();
    logRepeatSummary();
    demo.reset();

    if (!ok) {
        std::fputc('\n', stderr);
        encoder.abort();
        logMessage("capture failed: " + reason);
        return fail("capture failed: " + reason + "; nothing written to " + options.out);
    }
    std::fprintf(stderr, "finishing the encoding...\n");
    if (!encoder.finish(reason)) {
        logMessage("capture failed: " + reason);
        return fail("capture failed: " + reason + "; nothing written to " + options.out);
    }
    if (!replaceFile(partial.path, options.out, reason)) return fail(reason);
    partial.keep = true;
    if (hashes.isOpen() && !hashes.commit(reason)) return fail(reason);
    logMessage("captured " + std::to_string(span.count()) + " frames into " + options.out);
    std::fprintf(stderr, "wrote %s: %lld frames, %dx%d at %d fps\n", options.out.c_str(),
                 static_cast<long long>(span.count()), options.width, options.height, options.fps);
    return 0;
}

} // namespace

int democore::runCapture(int argc, char** argv, const Production& production) {
    programName = production.program + "-capture";
    CaptureOptions options;
    std::string error;
    if (!parseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(captureUsage(programName).c_str(), stdout);
        return 0;
    }
    return capture(options, production);
}
