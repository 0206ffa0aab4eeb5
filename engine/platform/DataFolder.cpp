/*
 * Chooses which folder the relative "data/..." paths resolve against. The working folder is tried
 * first and the program's own folder second, and the process's working directory changes only when
 * the second alone has data/.
 */
#include "platform/DataFolder.h"

#include "base/Log.h"
#include "base/Utf8Path.h"

#include <filesystem>

namespace democore {

namespace fs = std::filesystem;

namespace {

bool hasDataFolder(const fs::path& folder) {
    std::error_code error;
    // An empty path must be refused first: joined with "data" it would test the working folder
    // instead. The error_code form makes an unreadable path count as no folder rather than throw.
    return !folder.empty() && fs::is_directory(folder / "data", error);
}

} // namespace

std::string dataFolderToUse(const std::string& workingFolder, const std::string& programFolder) {
    if (hasDataFolder(utf8Path(workingFolder))) return "";
    if (!hasDataFolder(utf8Path(programFolder))) return "";
    std::error_code error;
    if (fs::equivalent(utf8Path(workingFolder), utf8Path(programFolder), error)) return "";
    return programFolder;
}

bool useDataBesideProgram() {
    std::error_code error;
    const fs::path working = fs::current_path(error);
    if (error) return false;
    const std::string folder = dataFolderToUse(utf8String(working), programFolder());
    // Empty means either that data/ is already here or that neither folder has one, so ask again
    // to tell them apart.
    if (folder.empty()) return hasDataFolder(working);
    fs::current_path(utf8Path(folder), error);
    if (error) {
        logMessage("no data/ in the working folder and cannot enter " + folder + ": " + error.message());
        return false;
    }
    logMessage("no data/ in the working folder, reading the data/ beside the program in " + folder);
    return true;
}

} // namespace democore
