// Sollemar: the poetry disk. Reads data/poetry.txt and the rest of data/ from the working
// directory, else from the data/ beside the program, and writes log.txt in the working
// directory (in the temporary folder when that cannot be written).

#include "core/DemoSystem.h"
#include "core/FrameLoop.h"
#include "core/Log.h"
#include "platform/DataFolder.h"
#include "platform/GtkSettingsDialog.h"
#include "platform/VideoCheck.h"
#include "poemdisk/PoetryDisk.h"
#include "poemdisk/PoetryDiskStartup.h"
#include "resources/TextureManager.h"

#include <cstdio>
#include <memory>

using namespace democore;

int main() {
    Log::instance();
    useDataBesideProgram();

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
