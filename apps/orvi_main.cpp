// Orvi Velunor: the greeting intro. Runs from the repository root: reads data/ and
// writes log.txt in the working directory.

#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "core/FrameLoop.h"
#include "core/Log.h"
#include "math/Random.h"
#include "platform/GtkSettingsDialog.h"
#include "platform/VideoCheck.h"

#include <cstdio>
#include <memory>

using namespace democore;

int main() {
    Log::instance();

    std::string error;
    if (!openVideo(error)) {
        std::fprintf(stderr, "orvi: cannot open the display: %s\n", error.c_str());
        return 1;
    }

    DemoSystem& system = DemoSystem::instance();
    system.init();
    GtkSettingsSource dialog(productionTitle, "data");
    system.setSettingsSource(&dialog);

    auto demo = std::make_unique<Demo>(ProdTimelineDemo, "data/script.txt");
    int exitCode = 0;
    if (demo->isInitialized()) {
        // Textures, meshes and fonts load here as their registries land.
        seedRandom(system.ticks());
        // The developer GUI is prepared and the intro scene registered under "orvi"
        // here; then textures are uploaded and shaders compiled.
        demo->initScenes();
        demo->start();
        exitCode = runFrameLoop(*demo);
        demo->stop();
        // Unused textures and shaders are listed here.
    } else if (demo->startupFailed()) {
        exitCode = 1;
    }
    demo.reset();
    return exitCode;
}
