// The poetry disk's poem screen in a real window (run under Xvfb or on a desktop, from
// the repository root): 1024 x 768, 4 samples, the disk's own data. The longest poem,
// glided in and scrolled half-way, through the whole frame loop, against the same window
// drawing only the intro's plasma background (the cheapest frame of the intro).
//
// Usage: bench_poemdisk [frames per round]   (default 60; 5 rounds of each kind)

#include "base/Log.h"
#include "base/TickSource.h"
#include "BenchSupport.h"
#include "core/DemoSystem.h"
#include "Orvi.h"
#include "platform/StartupSettings.h"
#include "PoetryDisk.h"
#include "PoetryDiskStartup.h"
#include "resources/ShaderManager.h"
#include "run/FrameLoop.h"
#include "sync/SyncManager.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace democore;
using namespace bench;

int main(int argc, char** argv) {
    const int framesPerRound = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    if (!runFromRepositoryRoot("bench_poemdisk", "data/poetry.txt")) return 1;
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    ManualTicks ticks(1000);
    PresetSettingsSource dialog(windowSettings(true));
    startSystem(ticks, dialog);

    auto disk = std::make_unique<poemdisk::PoetryDisk>(ProdPoetryDisk, "data/poetry.txt");
    if (!disk->isInitialized() || disk->poems().empty()) {
        std::fprintf(stderr, "bench_poemdisk: the poetry disk did not start (see log.txt)\n");
        return 1;
    }
    poemdisk::loadPoetryDiskResources();

    // The longest poem, past the title and its glide-in, scrolled half-way down.
    size_t longest = 0;
    for (size_t i = 0; i < disk->poems().size(); ++i)
        if (disk->poems()[i]->lines.size() > disk->poems()[longest]->lines.size()) longest = i;
    frameLoopMs(*disk, ticks, 1);
    disk->requestState(poemdisk::PoetryDisk::List);
    frameLoopMs(*disk, ticks, 40);
    disk->switchToPoem(static_cast<int>(longest));
    frameLoopMs(*disk, ticks, 120);
    poemdisk::Poem& poem = *disk->poems()[longest];
    poem.view().scrollBy(-0.125f * static_cast<float>(poem.lines.size()));
    frameLoopMs(*disk, ticks, 120);
    if (disk->state() != poemdisk::PoetryDisk::PoemScreen) {
        std::fprintf(stderr, "bench_poemdisk: the poem screen did not show\n");
        return 1;
    }

    // The intro's plasma: its shader programs and its background fade, done.
    ShaderManager::instance().loadShaders();
    SyncManager::instance().addEvent("backgroundfadeinstart", std::make_unique<Event>(0, 1));
    Orvi orvi;
    orvi.progress = 0.5f;

    double poemTotal = 0, plasmaTotal = 0;
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        poemTotal += frameLoopMs(*disk, ticks, framesPerRound);
        plasmaTotal += plasmaMs(orvi, framesPerRound);
    }
    const double poemFrame = poemTotal / rounds, plasma = plasmaTotal / rounds;
    std::printf("poem screen (\"%s\", %zu lines, scrolled to %.2f), %d x %d frames: %.2f ms per frame\n",
                poem.title.c_str(), poem.lines.size(), poem.view().scroll(), rounds, framesPerRound,
                poemFrame);
    std::printf("intro plasma alone, %d x %d frames: %.2f ms per frame\n", rounds, framesPerRound, plasma);
    std::printf("frame ratio poem / plasma: %.2f\n", poemFrame / plasma);
    disk.reset();
    return 0;
}
