// How exactly the scenes' moving state follows the frame's time, and how long a seek
// takes to show its exact frame.
//
// 1. Per frame rate, for a capture (frame n at n * 1000 / fps ms, the part below the
//    millisecond handed to the scenes) and for live drawing at that fixed rate (the
//    clock in whole ms): the largest difference over 10 s between a frame's time and the
//    time its moving state shows, for a scene moving one unit per step drawn between its
//    last two steps; beside it the same for a picture of the last step's state alone (as
//    the scenes were drawn before the step fraction).
// 2. Seeks in the shipped intro and in the flow scene, from several start points: the
//    time from the seek to its exact frame drawn (update, draw, glFinish), with the
//    steps run and copies restored. Needs a display (Xvfb) and runs from the repository
//    root.
//
// 3. The parts of one flow step on this renderer, each timed over many runs (glFinish at
//    the end): the whole step, the copy of the picture before it, the caustics feed, the
//    mesh into the picture and the feedback pass (with its copy back). The mesh and the
//    feedback pass are what every exact step must draw; their sum times the steps of a
//    seek is the least such a seek can take here.
//
// Usage: bench_frame_time [--no-seek]

#include "BenchSupport.h"
#include "capture/CaptureOptions.h"
#include "core/Demo.h"
#include "Flow.h"
#include "IntroStartup.h"
#include "render/Drawing.h"
#include "resources/TextureManager.h"
#include "platform/VideoCheck.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace democore;
using namespace bench;

namespace {

// One unit per step; the state drawn is previous + (current - previous) * fraction.
class Probe : public Scene {
  public:
    void init() override { position = previous = 0.0; }
    void reset() override {}
    void update() override {
        previous = position;
        position += 1.0;
    }
    void draw() override {}
    double previous = 0.0, position = 0.0;
};

struct Lag {
    double interpolated = 0.0; // largest |frame time - shown time|, ms
    double lastStep = 0.0;
};

// The probe on an entry from 0, frames at the given times for 10 s from 10 s on.
Lag measure(Demo& demo, Probe& probe, int fps, bool capture) {
    Lag lag;
    const int64_t first = int64_t(10) * fps, end = int64_t(20) * fps;
    for (int64_t n = 0; n < end; ++n) {
        const double exact = static_cast<double>(n) * 1000.0 / fps;
        const int32_t whole = frameTime(n, fps);
        DemoSystem::instance().timer().setTime(whole);
        demo.setFrameTimeFraction(capture ? static_cast<double>(n * 1000 % fps) / fps : 0.0);
        demo.update();
        if (n < first) continue;
        // A step moves the probe from its run time to 10 ms later: state s shows 10 s ms.
        const double shown = (probe.previous + (probe.position - probe.previous) * probe.stepFraction) * 10.0;
        const double lastOnly = probe.position * 10.0 - 10.0; // the last step's run time
        lag.interpolated = std::max(lag.interpolated, std::fabs(exact - shown));
        lag.lastStep = std::max(lag.lastStep, std::fabs(exact - lastOnly));
    }
    return lag;
}

void frameTimeTable() {
    PresetSettingsSource cancelled{StartupSettings{}};
    Log::instance();
    DemoSystem& system = DemoSystem::instance();
    system.init();
    system.setSettingsSource(&cancelled);
    const std::string script = "/tmp/bench_frame_time_script.txt";
    std::ofstream(script) << "timeline\n{\nprobe 0 2000000000 1\n}\n";
    std::printf("largest difference between a frame's time and the time its moving state shows (ms)\n");
    std::printf("%5s  %14s %14s  %14s %14s\n", "fps", "capture", "capture before", "live", "live before");
    for (int fps : {24, 25, 30, 50, 60, 75, 90, 120, 144, 240}) {
        Lag lags[2];
        for (bool capture : {true, false}) {
            ManualTicks ticks(0);
            system.setTickSource(&ticks);
            Demo demo(ProdTimelineDemo, script);
            auto* probe = new Probe;
            demo.addScene("probe", probe);
            demo.initScenes();
            demo.start();
            lags[capture ? 0 : 1] = measure(demo, *probe, fps, capture);
            system.setTickSource(nullptr);
        }
        std::printf("%5d  %14.6f %14.6f  %14.6f %14.6f\n", fps, lags[0].interpolated, lags[0].lastStep,
                    lags[1].interpolated, lags[1].lastStep);
    }
    system.setSettingsSource(nullptr);
}

struct Seek {
    int32_t from;
    int32_t to;
};

// ms per call of `part`, over `runs` calls and a glFinish.
template <class F> double perCall(int runs, F&& part) {
    glFinish();
    const auto began = Clock::now();
    for (int i = 0; i < runs; ++i)
        part();
    glFinish();
    return msSince(began) / runs;
}

void flowStepParts(Demo& demo) {
    auto* flow = dynamic_cast<Flow*>(demo.getScene("flow"));
    if (!flow) return;
    TextureManager& textures = TextureManager::instance();
    const Texture* target = textures.getTexture(flow->effect.targetName);
    const Image* image = textures.getImage(flow->effect.targetName);
    if (!target || !image) return;
    const int size = image->width;
    const uint32_t spare = makeSquareTexture(size);
    constexpr int kRuns = 300;
    const double whole = perCall(kRuns, [&] { flow->update(); });
    const double copy = perCall(kRuns, [&] { copySquareTexture(target->glName, spare, size); });
    const double feed = perCall(kRuns, [&] { flow->effect.updateFeed(); });
    const double mesh = perCall(kRuns, [&] {
        flow->effect.beginCapture();
        flow->drawMesh(1.0f);
        flow->effect.endCapture();
    });
    const double pass = perCall(kRuns, [&] { flow->effect.process(1.0f); });
    glDeleteTextures(1, &spare);
    std::printf("\nflow: one step's parts (ms per call, %d x %d picture)\n", size, size);
    std::printf("%10s %10s %10s %10s %14s %16s\n", "step", "copy", "feed", "mesh", "feedback pass", "mesh + feedback");
    std::printf("%10.3f %10.3f %10.3f %10.3f %14.3f %16.3f\n", whole, copy, feed, mesh, pass, mesh + pass);
    std::printf("least time of 2000 exact steps (0 -> 20000 ms): %.0f ms; of 4050 (19500 -> 60000 ms): %.0f ms\n",
                2000 * (mesh + pass), 4050 * (mesh + pass));
}

void seekTable(const char* title, const std::string& scriptPath, std::initializer_list<Seek> seeks,
               void (*after)(Demo&) = nullptr) {
    ManualTicks ticks(0);
    PresetSettingsSource dialog(windowSettings(false));
    DemoSystem& system = startSystem(ticks, dialog);
    auto demo = std::make_unique<Demo>(ProdTimelineDemo, scriptPath);
    if (!demo->isInitialized()) {
        std::fprintf(stderr, "bench_frame_time: the demo did not start (see log.txt)\n");
        return;
    }
    system.releaseMusic();
    loadIntroResources(*demo);
    demo->initScenes();
    demo->start();
    auto frameAt = [&](int32_t t) {
        system.timer().setTime(t);
        demo->update();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demo->draw();
        glFinish();
    };
    std::printf("\n%s: seek to the exact frame (update + draw + glFinish)\n", title);
    std::printf("%9s %9s  %10s %8s %9s\n", "from ms", "to ms", "ms", "steps", "restored");
    for (const Seek& s : seeks) {
        // Played up to the start point in 60 fps frames (keeping copies on the way).
        int32_t now = system.currentTime();
        if (s.from < now) {
            frameAt(s.from);
        } else {
            for (; now < s.from; now = std::min(s.from, now + 16))
                frameAt(now);
            frameAt(s.from);
        }
        const auto began = Clock::now();
        frameAt(s.to);
        const double ms = msSince(began);
        const CatchUpReport& r = demo->lastCatchUp();
        std::printf("%9d %9d  %10.1f %8lld %9d\n", s.from, s.to, ms, static_cast<long long>(r.steps), r.restored);
    }
    if (after) after(*demo);
    demo.reset();
    system.setSettingsSource(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    const bool seek = !(argc > 1 && std::strcmp(argv[1], "--no-seek") == 0);
    frameTimeTable();
    if (!seek) return 0;
    if (!runFromRepositoryRoot("bench_frame_time", "data/script.txt")) return 1;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string videoError;
    if (!openVideo(videoError)) {
        std::fprintf(stderr, "bench_frame_time: cannot open the display: %s\n", videoError.c_str());
        return 1;
    }
    seekTable("intro", "data/script.txt",
              {{0, 60000}, {60000, 30000}, {30000, 30500}, {30500, 85000}, {85000, 12345}, {12345, 70000}});
    // The flow scene in the intro's place.
    std::ifstream in("data/script.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    const std::string line = "\torvi 0 90000 1";
    if (const size_t at = script.find(line); at != std::string::npos) script.replace(at, line.size(), "\tflow 0 90000 1");
    const std::string flowPath = "data/bench_frame_time_flow.txt";
    std::ofstream(flowPath) << script;
    seekTable("flow", flowPath, {{0, 20000}, {20000, 5000}, {5000, 19500}, {19500, 60000}, {60000, 30000}},
              flowStepParts);
    std::remove(flowPath.c_str());
    return 0;
}
