#include "platform/DataFolder.h"

#include "base/Log.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sys/auxv.h>

namespace democore {

namespace fs = std::filesystem;

namespace {

bool hasDataFolder(const fs::path& folder) {
    std::error_code error;
    return !folder.empty() && fs::is_directory(folder / "data", error);
}

} // namespace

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

std::string dataFolderToUse(const std::string& workingFolder, const std::string& programFolder) {
    if (hasDataFolder(workingFolder)) return "";
    if (!hasDataFolder(programFolder)) return "";
    std::error_code error;
    if (fs::equivalent(workingFolder, programFolder, error)) return "";
    return programFolder;
}

bool useDataBesideProgram() {
    std::error_code error;
    const fs::path working = fs::current_path(error);
    if (error) return false;
    const std::string folder = dataFolderToUse(working.string(), programFolder());
    if (folder.empty()) return hasDataFolder(working);
    fs::current_path(folder, error);
    if (error) {
        logMessage("no data/ in the working folder and cannot enter " + folder + ": " + error.message());
        return false;
    }
    logMessage("no data/ in the working folder, reading the data/ beside the program in " + folder);
    return true;
}

} // namespace democore
