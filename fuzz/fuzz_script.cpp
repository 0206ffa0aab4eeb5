// Feeds arbitrary bytes to the script loader as a script file, once for the timeline
// demo and once for the poetry disk. Runs in an empty scratch directory, so the file
// names a script mentions (poem texts) resolve to nothing.

#include "base/Log.h"
#include "base/TickSource.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "platform/StartupSettings.h"
#include "PoetryDisk.h"
#include "resources/MeshManager.h"
#include "resources/TextureManager.h"
#include "script/ParamStore.h"
#include "sync/SyncManager.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace democore;

namespace {

std::string scriptPath;
ManualTicks ticks{0};
PresetSettingsSource preset{StartupSettings{}}; // never confirmed: no window is opened

void resetRegistries() {
    DemoSystem::instance().resetForTests();
    ParamStore::instance().resetForTests();
    SyncManager::instance().clear();
    TextureManager::instance().clear();
    MeshManager::instance().clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("fuzz_script_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    scriptPath = (dir / "script.txt").string();
    Log::instance().open("/dev/null");
    DemoSystem::instance().setTickSource(&ticks);
    DemoSystem::instance().setSettingsSource(&preset);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(scriptPath.c_str(), "wb");
    if (!file) return 0;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    resetRegistries();
    { Demo demo(ProdTimelineDemo, scriptPath); }
    resetRegistries();
    { poemdisk::PoetryDisk disk(ProdPoetryDisk, scriptPath); }
    return 0;
}
