// Sollemar: the poetry disk. Runs from the repository root: reads data/poetry.txt and the
// rest of data/, and writes log.txt in the working directory.

#include "core/DemoSystem.h"
#include "core/FrameLoop.h"
#include "core/Log.h"
#include "platform/GtkSettingsDialog.h"
#include "platform/VideoCheck.h"
#include "PoetryDisk.h"
#include "PoetryDiskStartup.h"
#include "resources/TextureManager.h"

#include <cstdio>
#include <memory>

using namespace democore;

int main() {
    Log::instance();

    std::string error;
    if (!openVideo(error)) {
        std::fprintf(stderr, "poemdisk: cannot open the display: %s\n", error.c_str());
        return 1;
    }

    DemoSystem& system = DemoSystem::instance();
    system.init();
    GtkSettingsSource dialog("Sollemar", "data");
    system.setSettingsSource(&dialog);

    auto disk = std::make_unique<poemdisk::PoetryDisk>(ProdPoetryDisk, "data/poetry.txt");
    int exitCode = 0;
    if (disk->isInitialized()) {
        poemdisk::loadPoetryDiskResources();
        disk->initScenes();
        disk->start();
        exitCode = runFrameLoop(*disk);
        disk->stop();
        TextureManager::instance().dumpUnusedImages();
    } else if (disk->startupFailed()) {
        exitCode = 1;
    }
    // Stops and releases the jukebox and the music, closes the window.
    disk.reset();
    return exitCode;
}
