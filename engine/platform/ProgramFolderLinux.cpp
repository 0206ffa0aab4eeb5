#include "platform/DataFolder.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sys/auxv.h>

namespace democore {

namespace fs = std::filesystem;

std::string programFolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) {
        // Without /proc (a bare chroot): the path the program was started by, as the
        // kernel handed it over, resolved against the working directory of the start.
        const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
        char resolved[PATH_MAX];
        if (!started || !realpath(started, resolved)) return "";
        exe = resolved;
    }
    return exe.parent_path().string();
}

} // namespace democore
