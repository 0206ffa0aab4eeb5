/*
 * Decides when a changed file is ready to report, apart from how the system delivers the changes.
 * noteEvent records the latest event for each path in pending_, and takeSettled removes and
 * returns the paths whose save looks finished.
 */
#include "platform/FileWatcher.h"

#include <chrono>
#include <cstring>
#include <filesystem>

namespace democore {

bool isIgnoredFileName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name[0] == '#') return true;
    if (name.back() == '~' || name.back() == '#') return true;
    for (const char* suffix : {".swp", ".swo", ".swx", ".bak", ".tmp", ".orig"}) {
        const size_t n = std::strlen(suffix);
        if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) return true;
    }
    return false;
}

namespace {

// True when the file was last written at least `ms` ago by the system clock.
bool writtenBefore(const std::string& path, uint32_t ms) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(path, error);
    // A file that is gone or unreadable does not settle by its file time; the other two tests
    // still apply.
    if (error) return false;
    return fs::file_time_type::clock::now() - written >= std::chrono::milliseconds(ms);
}

} // namespace

void FileWatcher::noteEvent(const std::string& path, uint32_t nowMs, bool complete) {
    // Repeated events share one entry, so a burst of writes gives one report.
    Pending& file = pending_[path];
    file.changedAt = nowMs;
    file.complete = complete;
}

std::vector<std::string> FileWatcher::takeSettled(uint32_t nowMs) {
    std::vector<std::string> settled;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // The signed difference survives the clock's wrap: a change at 4294967290 seen at 40 is 46
        // ms old, enough for a settle time of 40.
        if (it->second.complete ||
            static_cast<int32_t>(nowMs - it->second.changedAt) >= static_cast<int32_t>(settleMs_) ||
            (trustFileTimes_ && writtenBefore(it->first, settleMs_))) {
            settled.push_back(it->first);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    return settled;
}

} // namespace democore
