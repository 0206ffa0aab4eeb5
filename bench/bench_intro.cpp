// The intro's cost in a real window (run under Xvfb or on a desktop, from the
// repository root): 1024 x 768, 4 samples, the production's own data.
//
// 1. Start-up: from the confirmed settings to the first frame on screen, against
//    decoding and uploading the same pictures alone (goal: at most 1.2).
// 2. Frames: the busiest moment of the intro (the heavy rain of the finale, photos,
//    particles and the scroller on screen) against the same window drawing only the
//    plasma background (goal: at most 1.3).
// 3. The "flow" scene (the feedback effect over the lit heart) against the same plasma,
//    each frame stepped as a 60 fps frame is (1 or 2 steps of 10 ms; a feedback pass
//    every second step).
//
// 4. Spline preview: frames of the same moment with the glow over them against
//    without it (goal: at most 2), and the glow's parts on their own.
//
// 5. The developer overlay: the same busiest frames with view 1 of the GUI shown against
//    hidden (goal: at most 1.15).
//
// 6. The spline editor (view 2) with the song's waveform and the beat grid against without
//    them (goal: at most 1.1), and the curve's sampling at 100 ms a pixel across 1920
//    pixels: one sample per millisecond (as it was) against one per pixel column.
//
// Usage: bench_intro [frames per round]   (default 60; 5 rounds of each kind)

#include "base/FileHelpers.h"
#include "base/Log.h"
#include "base/TickSource.h"
#include "BenchSupport.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "Flow.h"
#include "gui/GUIInput.h"
#include "gui/GUIManager.h"
#include "gui/GUIWidgets.h"
#include "gui/SplineEditorWindow.h"
#include "gui/TimeAxisLayers.h"
#include "IntroStartup.h"
#include "Orvi.h"
#include "platform/GLDriverPreload.h"
#include "platform/StartupSettings.h"
#include "platform/VideoCheck.h"
#include "render/PostProcess.h"
#include "render/SplinePreview.h"
#include "resources/TextureManager.h"
#include "run/FrameLoop.h"
#include "script/ParamStore.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace democore;
using namespace bench;

namespace {

// Answers the dialog, at once or after BENCH_DIALOG_MS milliseconds as a person reading
// it would, and remembers when it did: the start of the measured start-up.
class TimedPreset : public PresetSettingsSource {
  public:
    using PresetSettingsSource::PresetSettingsSource;
    bool runDialog(StartupSettings& settings, bool developerMode) override {
        // The program's dialog starts loading the GL library and driver once it shows;
        // BENCH_GL_PRELOAD=0 leaves them to the window, for a comparison.
        const char* preload = std::getenv("BENCH_GL_PRELOAD");
        if (preload == nullptr || std::string(preload) != "0") startGLDriverPreload();
        if (const char* wait = std::getenv("BENCH_DIALOG_MS"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(wait)));
        const bool confirmed = PresetSettingsSource::runDialog(settings, developerMode);
        confirmedAt = Clock::now();
        return confirmed;
    }
    Clock::time_point confirmedAt;
};

// Reads every data file once, so both start-up measurements find them in the page cache.
size_t warmFileCache() {
    size_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("data")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        bytes += std::string(std::istreambuf_iterator<char>(in), {}).size();
    }
    return bytes;
}

// The wall clock through start-up (the loading bar paces itself by it), then a manual
// clock from where the wall clock stood.
class BenchTicks : public TickSource {
  public:
    uint32_t ticks() override {
        if (!manual_) now_ = static_cast<uint32_t>(1000.0 + msSince(start_));
        return now_;
    }
    void freeze() {
        ticks();
        manual_ = true;
    }
    void advance(uint32_t ms) { now_ += ms; }

  private:
    Clock::time_point start_ = Clock::now();
    bool manual_ = false;
    uint32_t now_ = 1000;
};

// Frames of one moment (the clock stands still): the scenes drawn plainly or through
// the spline preview's glow.
double stillFrameMs(DemoContext& demo, bool preview, int frames) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (preview)
            drawSplinePreview(demo);
        else
            demo.draw();
        DemoSystem::instance().swapBuffers();
        glFinish();
    }
    return msSince(start) / frames;
}

double flowMs(Flow& scene, int frames) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int step = i * 100 / 60; step < (i + 1) * 100 / 60; ++step)
            scene.update();
        scene.draw();
        DemoSystem::instance().swapBuffers();
        glFinish();
    }
    return msSince(start) / frames;
}

// One post-processing step alone, repeated over the scene target as the last frame left it.
template <typename Step> double stepMs(Step step, int frames) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        step();
        glFinish();
    }
    return msSince(start) / frames;
}

} // namespace

int main(int argc, char** argv) {
    const int framesPerRound = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    if (!runFromRepositoryRoot("bench_intro", "data/script.txt")) return 1;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const size_t dataBytes = warmFileCache();

    // The program connects to the display before it reads the script and shows the dialog.
    std::string videoError;
    if (!openVideo(videoError)) {
        std::fprintf(stderr, "bench_intro: cannot open the display: %s\n", videoError.c_str());
        return 1;
    }
    BenchTicks ticks;
    TimedPreset dialog(windowSettings(true));
    DemoSystem& system = startSystem(ticks, dialog);

    // 1. Start-up as the program does it, to the first frame on screen.
    auto demo = std::make_unique<Demo>(ProdTimelineDemo, "data/script.txt");
    if (!demo->isInitialized()) {
        std::fprintf(stderr, "bench_intro: the demo did not start (see log.txt)\n");
        return 1;
    }
    const double windowAndMusicMs = msSince(dialog.confirmedAt);
    const auto resourcesStart = Clock::now();
    loadIntroResources(*demo);
    const double resourcesMs = msSince(resourcesStart);
    const auto firstFrameStart = Clock::now();
    demo->initScenes();
    demo->start();
    FrameResult first;
    runFrame(*demo, first);
    glFinish();
    const double firstFrameMs = msSince(firstFrameStart);
    const double startupMs = msSince(dialog.confirmedAt);

    // 2. Frames. The music goes, so the clock follows the manual ticks alone; it is
    // placed inside the finale's heavy rain and the scene stepped there. The waveform is
    // taken from it first (the editor's view draws it below).
    const auto waveStart = Clock::now();
    const bool haveWave = !demogui::songWaveform().empty();
    const double waveBuildMs = msSince(waveStart);
    system.releaseMusic();
    ticks.freeze();
    ticks.advance(65000);
    runFrame(*demo, first);
    frameLoopMs(*demo, ticks, 60); // photos and particles reach their steady numbers
    auto* orvi = dynamic_cast<Orvi*>(demo->getScene("orvi"));
    if (orvi == nullptr) {
        std::fprintf(stderr, "bench_intro: no scene \"orvi\"\n");
        return 1;
    }
    auto* flow = dynamic_cast<Flow*>(demo->getScene("flow"));
    double introTotal = 0, plasmaTotal = 0, flowTotal = 0, overlayTotal = 0, introCpu = 0, plasmaCpu = 0;
    size_t photosSeen = 0, particlesSeen = 0;
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        double cpu = 0;
        introTotal += frameLoopMs(*demo, ticks, framesPerRound, &cpu);
        introCpu += cpu;
        photosSeen = std::max(photosSeen, orvi->photos.size());
        particlesSeen = std::max(particlesSeen, orvi->particles.size());
        ParamStore::instance().useNamespace("orvi");
        plasmaTotal += plasmaMs(*orvi, framesPerRound, &cpu);
        plasmaCpu += cpu;
        if (flow) flowTotal += flowMs(*flow, framesPerRound);
        system.toggleGUI(); // view 1: timeline, info, statistics and help windows
        overlayTotal += frameLoopMs(*demo, ticks, framesPerRound);
        system.toggleGUI();
    }
    const int32_t clockAfter = system.currentTime();

    // The same moment by layer: the whole frame, then with the particles, the photos and
    // both left out (the clock stands still), against the plasma alone.
    double layerMs[4] = {0, 0, 0, 0};
    {
        std::vector<Photo> noPhotos;
        std::vector<Particle> noParticles;
        for (int round = 0; round < rounds; ++round) {
            layerMs[0] += stillFrameMs(*demo, false, framesPerRound);
            noParticles.swap(orvi->particles);
            layerMs[1] += stillFrameMs(*demo, false, framesPerRound);
            noPhotos.swap(orvi->photos);
            layerMs[3] += stillFrameMs(*demo, false, framesPerRound);
            noParticles.swap(orvi->particles);
            layerMs[2] += stillFrameMs(*demo, false, framesPerRound);
            noPhotos.swap(orvi->photos);
        }
    }

    // 6. The spline editor's view, with the waveform and the grid of the script's beat
    // "main" against without them, at the same moment (each round draws both).
    demogui::GUIManager& gui = demogui::GUIManager::instance();
    auto* editor = dynamic_cast<demogui::SplineEditorWindow*>(gui.viewWindows(2).front());
    double editorPlainTotal = 0, editorLayersTotal = 0;
    if (editor != nullptr) {
        for (int i = 0; i < 20; ++i)
            editor->spline()->addPoint(i * 3700, static_cast<float>((i * 7) % 10) / 10.0f);
        editor->setScrollOffset(-static_cast<int64_t>(clockAfter) / 8 + 500);
        gui.setCurrentView(2);
        system.toggleGUI();
        auto* waveBox = editor->find<demogui::GUICheckbox>("checkbox_showwaveform");
        for (int round = 0; round < rounds; ++round) {
            waveBox->setChecked(false);
            demogui::setChosenBeat("");
            editorPlainTotal += frameLoopMs(*demo, ticks, framesPerRound);
            waveBox->setChecked(true);
            demogui::setChosenBeat("main");
            editorLayersTotal += frameLoopMs(*demo, ticks, framesPerRound);
        }
        system.toggleGUI();
        gui.setCurrentView(1);
    }
    // The curve's sampling at 100 ms a pixel over 1920 pixels (192 s of curve).
    double perMsSampling = 0, perColumnSampling = 0;
    size_t perMsVertices = 0, perColumnVertices = 0;
    if (editor != nullptr) {
        editor->setTimeZoom(100.0f);
        editor->setScrollOffset(0);
        const Spline& spline = *editor->spline();
        const int64_t to = std::min<int64_t>(spline.lastTime(), editor->xToTime(1920));
        perMsSampling = stepMs(
            [&] {
                int64_t lastX = editor->timeToX(0), lastY = editor->valueToY(spline.evaluate(0));
                perMsVertices = 1;
                for (int64_t t = 1; t < to; ++t) {
                    const int64_t px = editor->timeToX(t);
                    const int64_t py = editor->valueToY(spline.evaluate(static_cast<int32_t>(t)));
                    if (px == lastX && py == lastY) continue;
                    ++perMsVertices;
                    lastX = px;
                    lastY = py;
                }
            },
            20);
        perColumnSampling = stepMs(
            [&] {
                perColumnVertices = 0;
                editor->sampleCurve(0, to, [&](int64_t, int64_t) { ++perColumnVertices; });
            },
            20);
    }

    // The spline preview at this same moment, on against off.
    installSplinePreview();
    setSplinePreviewDraw(drawSplinePreview);
    PostProcess& post = PostProcess::instance();
    stillFrameMs(*demo, true, 5);
    double plainTotal = 0, previewTotal = 0;
    for (int round = 0; round < rounds; ++round) {
        plainTotal += stillFrameMs(*demo, false, framesPerRound);
        previewTotal += stillFrameMs(*demo, true, framesPerRound);
    }
    const double sceneIntoTargetMs = stepMs(
        [&] {
            post.beginScene(0, true);
            demo->draw();
            post.endScene();
        },
        framesPerRound);
    const double downsampleMs = stepMs([&] { post.downsample(0); }, framesPerRound);
    const double glowNoBlurMs =
        stepMs([&] { post.glow(0, 0, 0.1f, 0.1f, 0.5f, 9.5f, true); }, framesPerRound);
    const double glowMs = stepMs([&] { post.glow(0, 6, 0.1f, 0.1f, 0.5f, 9.5f, true); }, framesPerRound);

    // 3. The same pictures alone: the registry emptied, every picture decoded again (on
    // this thread, nothing overlapped) and the same render targets registered, then
    // everything uploaded. The loading bar is drawn here as in the real start-up: the same
    // loadImages and uploadTextures advance it and it keeps the same pace, so both sides
    // of the ratio pay for it alike.
    std::vector<std::pair<std::string, std::pair<int, int>>> targets;
    std::vector<std::string> files;
    listDirectory("data/graphics/", files, true);
    for (const auto& [name, image] : TextureManager::instance().images())
        if (std::find(files.begin(), files.end(), name) == files.end())
            targets.push_back({name, {image->width, image->height}});
    TextureManager::instance().clear();
    const auto picturesStart = Clock::now();
    TextureManager::instance().loadImages();
    for (const auto& [name, size] : targets)
        TextureManager::instance().setImage(name, createBlankImage(size.first, size.second));
    const double picturesDecodedMs = msSince(picturesStart);
    TextureManager::instance().uploadTextures();
    glFinish();
    const double picturesMs = msSince(picturesStart);

    const double intro = introTotal / rounds, plasma = plasmaTotal / rounds, overlay = overlayTotal / rounds;
    std::printf("data files read into the page cache first: %zu bytes\n", dataBytes);
    std::printf("start-up, confirmed settings to first frame: %8.1f ms\n", startupMs);
    std::printf("  window, GL start and music: %.1f ms; resources (pictures, fonts, shaders): %.1f ms; "
                "scene init and first frame: %.1f ms\n",
                windowAndMusicMs, resourcesMs, firstFrameMs);
    std::printf("decoding and uploading the pictures alone, loading bar drawn as in a start-up: %8.1f ms "
                "(%zu pictures, %zu render targets; loading the pictures, each uploaded as it is taken: %.1f ms; "
                "the rest of the upload: %.1f ms)\n",
                picturesMs, files.size(), targets.size(), picturesDecodedMs, picturesMs - picturesDecodedMs);
    std::printf("start-up ratio: %.2f (goal: at most 1.2)\n", startupMs / picturesMs);
    std::printf(
        "busiest moment, %d x %d frames around %d ms (up to %zu photos, %zu particles): %.2f ms per frame\n",
        rounds, framesPerRound, clockAfter, photosSeen, particlesSeen, intro);
    std::printf("plasma alone, %d x %d frames: %.2f ms per frame\n", rounds, framesPerRound, plasma);
    std::printf("frame ratio: %.2f (goal: at most 1.3)\n", intro / plasma);
    std::printf("  by processor time: busiest %.2f ms, plasma %.2f ms per frame: ratio %.2f\n", introCpu / rounds,
                plasmaCpu / rounds, introCpu / plasmaCpu);
    std::printf("  by layer at %d ms (%zu photos, %zu particles), ms per frame: whole %.2f; without the "
                "particles %.2f; without the photos %.2f; without both %.2f (the title, band, text and fade)\n",
                clockAfter, orvi->photos.size(), orvi->particles.size(), layerMs[0] / rounds,
                layerMs[1] / rounds, layerMs[2] / rounds, layerMs[3] / rounds);
    const double plain = plainTotal / rounds, preview = previewTotal / rounds;
    std::printf("spline preview at %d ms, %d x %d frames: %.2f ms per frame, without it %.2f ms\n",
                system.currentTime(), rounds, framesPerRound, preview, plain);
    std::printf("  scene into the 2048 target: %.2f ms; glow: %.2f ms (reductions 2048 to 256: %.2f ms, "
                "exp and composite: %.2f ms, 12 blur passes at 128: %.2f ms)\n",
                sceneIntoTargetMs, glowMs, downsampleMs, glowNoBlurMs - downsampleMs, glowMs - glowNoBlurMs);
    std::printf("preview ratio: %.2f (goal: at most 2)\n", preview / plain);
    if (flow) {
        const double flowFrame = flowTotal / rounds;
        std::printf("flow scene, %d x %d frames: %.2f ms per frame; against the plasma alone: %.2f\n", rounds,
                    framesPerRound, flowFrame, flowFrame / plasma);
    }
    std::printf("with the developer overlay's view 1 shown, %d x %d frames: %.2f ms per frame\n", rounds,
                framesPerRound, overlay);
    std::printf("overlay ratio: %.2f (goal: at most 1.15)\n", overlay / intro);
    if (editor != nullptr) {
        const double editorPlain = editorPlainTotal / rounds, editorLayers = editorLayersTotal / rounds;
        std::printf("spline editor view, %d x %d frames: %.2f ms per frame with the waveform%s and the beat "
                    "grid, %.2f ms without (waveform made in %.1f ms)\n",
                    rounds, framesPerRound, editorLayers, haveWave ? "" : " (no music: empty)", editorPlain,
                    waveBuildMs);
        std::printf("editor layers ratio: %.2f (goal: at most 1.1)\n", editorLayers / editorPlain);
        std::printf("curve sampling at 100 ms a pixel over 1920 pixels: per millisecond %.3f ms (%zu vertices), "
                    "per pixel column %.3f ms (%zu vertices)\n",
                    perMsSampling, perMsVertices, perColumnSampling, perColumnVertices);
    }
    demo->stop();
    demo.reset();
    return 0;
}
