// Reload on save: from a file's save (renamed over the old one, as editors do, at a
// random moment of a frame) to the end of the first frame drawn with the change, for the plasma shader, a
// picture and the script, with the intro running in a 1024 x 768 window. Runs on a copy of the data tree in a
// scratch folder; start it from the repository root with a display. Goal: under 100 ms.
//
// Usage: bench_reload [saves per kind]   (default 10)

#include "base/Log.h"
#include "base/TickSource.h"
#include "BenchSupport.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "IntroStartup.h"
#include "platform/StartupSettings.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"
#include "run/FrameLoop.h"
#include "run/ReloadOnSave.h"

#include <GL/glew.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace democore;
using namespace bench;
namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Writes a hidden temporary file and renames it over `path`.
void saveByRename(const std::string& path, const std::string& text) {
    const fs::path target(path);
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".saving");
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
    }
    fs::rename(temporary, target);
}

bool reloadLogged = false;
std::string awaited;

struct Figures {
    std::vector<double> ms;
    int frames = 0;
};

// Saves at a random moment of a running frame (from another thread, as an editor
// does), then runs frames until one has drawn after the reload of that file.
double saveAndWait(DemoContext& demo, ManualTicks& ticks, const std::string& path, const std::string& text,
                   int& frames, double frameMs, std::mt19937& random) {
    reloadLogged = false;
    awaited = "file saved, reloading " + path;
    FrameResult result;
    std::atomic<bool> done{false};
    Clock::time_point saved;
    const auto delay = std::chrono::microseconds(
        std::uniform_int_distribution<int>(0, static_cast<int>(frameMs * 1000))(random));
    std::thread editor([&] {
        std::this_thread::sleep_for(delay);
        saved = Clock::now();
        saveByRename(path, text);
        done = true;
    });
    frames = 0;
    const auto start = Clock::now();
    double ms = -1;
    while (msSince(start) < 10000) {
        const bool savedBefore = done;
        ticks.advance(16);
        const bool reloadedBefore = reloadLogged;
        runFrame(demo, result);
        glFinish();
        if (savedBefore) ++frames;
        if (reloadLogged && !reloadedBefore) { // this frame drew after the reload
            ms = msSince(saved);
            break;
        }
    }
    editor.join();
    return ms;
}

void report(const char* kind, std::vector<double> ms, int frames) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty() || ms.front() < 0) {
        std::printf("%-8s no reload seen\n", kind);
        return;
    }
    std::printf("%-8s save to first frame drawn with it: median %6.1f ms, max %6.1f ms (%zu saves, %d frames "
                "begun after a save)\n",
                kind, ms[ms.size() / 2], ms.back(), ms.size(), frames);
}

} // namespace

int main(int argc, char** argv) {
    const int saves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (!runFromRepositoryRoot("bench_reload", "data/script.txt")) return 1;
    const fs::path scratch = fs::temp_directory_path() / ("bench_reload_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    fs::copy("data", scratch / "data", fs::copy_options::recursive);
    fs::current_path(scratch);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    Log::instance().setListener([](const std::string& text, bool) {
        if (text == awaited) reloadLogged = true;
    });
    ManualTicks ticks(0);
    PresetSettingsSource dialog(windowSettings(false));
    DemoSystem& system = startSystem(ticks, dialog);
    auto demo = std::make_unique<Demo>(ProdTimelineDemo, "data/script.txt");
    if (!demo->isInitialized()) {
        std::fprintf(stderr, "bench_reload: the demo did not start (see %s/log.txt)\n", scratch.c_str());
        return 1;
    }
    system.releaseMusic();
    loadIntroResources(*demo);
    demo->initScenes();
    if (!startReloadOnSave()) {
        std::fprintf(stderr, "bench_reload: not watching (developer mode off?)\n");
        return 1;
    }
    demo->start();
    FrameResult result;
    ticks.set(20000);
    const auto plainStart = Clock::now();
    for (int i = 0; i < 30; ++i) {
        ticks.advance(16);
        runFrame(*demo, result);
        glFinish();
    }
    const double frameMs = msSince(plainStart) / 30;

    const std::string shader = "data/shaders/plasma.fs";
    const std::string picture = "data/graphics/hearts1.png";
    const std::string script = "data/script.txt";
    const std::string shaderText = readAll(shader);
    const std::string pictureBytes = readAll(picture);
    const std::string scriptText = readAll(script);
    std::vector<double> shaderMs, pictureMs, scriptMs;
    std::mt19937 random(1);
    int shaderFrames = 0, pictureFrames = 0, scriptFrames = 0, frames = 0;
    for (int i = 0; i < saves; ++i) {
        // Each save differs from the one before, as a real edit does.
        shaderMs.push_back(saveAndWait(*demo, ticks, shader,
                                       shaderText + "// edit " + std::to_string(i) + "\n", frames, frameMs,
                                       random));
        shaderFrames += frames;
        pictureMs.push_back(saveAndWait(*demo, ticks, picture, pictureBytes, frames, frameMs, random));
        pictureFrames += frames;
        scriptMs.push_back(saveAndWait(*demo, ticks, script,
                                       scriptText + "; edit " + std::to_string(i) + "\n", frames, frameMs,
                                       random));
        scriptFrames += frames;
    }
    // The reloads alone, without the wait for the writing to settle or the frames.
    auto timed = [](auto work) {
        const auto start = Clock::now();
        work();
        glFinish();
        return msSince(start);
    };
    // The shader as a save reloads it: its own program only.
    const double shaderAlone = timed([] { ShaderManager::instance().reloadShaderFile("plasma.fs"); });
    const double pictureAlone = timed([] { TextureManager::instance().reloadImage("hearts1.png"); });
    const double scriptAlone = timed([&] { demo->reloadScript(); });
    stopReloadOnSave();
    demo->stop();
    demo.reset();
    Log::instance().setListener(nullptr);

    std::printf("1024 x 768, a plain frame takes %.1f ms; a file closed or renamed in is taken at the next frame "
                "(one still open for writing after 40 ms of quiet)\n",
                frameMs);
    report("shader", shaderMs, shaderFrames);
    report("picture", pictureMs, pictureFrames);
    report("script", scriptMs, scriptFrames);
    std::printf("the reloads alone: shader %.1f ms, picture %.1f ms, script %.1f ms\n", shaderAlone,
                pictureAlone, scriptAlone);
    std::printf("goal: under 100 ms\n");
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(scratch);
    return 0;
}
