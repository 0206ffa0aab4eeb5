#include "platform/DataFolder.h"

#include "base/Log.h"

#include <filesystem>

namespace democore {

namespace fs = std::filesystem;

namespace {

bool hasDataFolder(const fs::path& folder) {
    std::error_code error;
    return !folder.empty() && fs::is_directory(folder / "data", error);
}

} // namespace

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
