// Orvi Velunor: the greeting intro. Reads data/ from the working directory, else the data/
// beside the program, and writes log.txt in the working directory (in the temporary
// folder when that cannot be written).

#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "core/FrameLoop.h"
#include "core/Log.h"
#include "core/ReloadOnSave.h"
#include "platform/DataFolder.h"
#include "platform/GtkSettingsDialog.h"
#include "platform/VideoCheck.h"
#include "productions/IntroStartup.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"

#include <cstdio>
#include <memory>

using namespace democore;

int main() {
    Log::instance();
    useDataBesideProgram();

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
        loadIntroResources(*demo);
        demo->initScenes();
        startReloadOnSave();
        demo->start();
        exitCode = runFrameLoop(*demo);
        stopReloadOnSave();
        demo->stop();
        TextureManager::instance().dumpUnusedImages();
        ShaderManager::instance().dumpUnusedShaders();
    } else if (demo->startupFailed()) {
        exitCode = 1;
    }
    demo.reset();
    return exitCode;
}
