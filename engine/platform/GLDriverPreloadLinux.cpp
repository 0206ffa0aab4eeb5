#include "platform/GLDriverPreload.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace democore {

namespace fs = std::filesystem;

namespace {

// Mesa looks for its drivers in LIBGL_DRIVERS_PATH (folders separated by ':') when set,
// else in dri/ beside the library folder it was installed to.
std::string mesaDriverFile(void* glLibrary) {
    std::error_code error;
    if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); paths != nullptr && *paths != '\0') {
        std::istringstream list(paths);
        for (std::string folder; std::getline(list, folder, ':');) {
            const fs::path candidate = fs::path(folder) / "swrast_dri.so";
            if (!folder.empty() && fs::is_regular_file(candidate, error)) return candidate.string();
        }
        return {};
    }
    link_map* map = nullptr;
    if (glLibrary == nullptr || dlinfo(glLibrary, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
        map->l_name == nullptr || map->l_name[0] != '/')
        return {};
    const fs::path candidate = fs::path(map->l_name).parent_path() / "dri" / "swrast_dri.so";
    return fs::is_regular_file(candidate, error) ? candidate.string() : std::string();
}

} // namespace

std::string loadGLDriverEarly() {
    // All locally: nothing here adds symbols to the program's scope. Where a loader later
    // asks for one of them globally (Mesa's for its driver), the loaded copy is promoted;
    // where another vendor's driver is used, Mesa's stays loaded and unused.
    void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (gl == nullptr) return {};
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    const std::string driver = mesaDriverFile(gl);
    if (!driver.empty() && dlopen(driver.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr) return driver;
    return {};
}

} // namespace democore
