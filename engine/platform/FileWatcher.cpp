#include "platform/FileWatcher.h"

#include "base/Log.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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

FileWatcher::FileWatcher(uint32_t settleMs, bool trustFileTimes)
    : settleMs_(settleMs), trustFileTimes_(trustFileTimes) {}

namespace {

// True when the file was last written at least `ms` ago by the system clock.
bool writtenBefore(const std::string& path, uint32_t ms) {
    struct stat info {};
    timespec now{};
    if (stat(path.c_str(), &info) != 0 || clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    const int64_t age = (static_cast<int64_t>(now.tv_sec) - info.st_mtim.tv_sec) * 1000000000LL +
                        (static_cast<int64_t>(now.tv_nsec) - info.st_mtim.tv_nsec);
    return age >= static_cast<int64_t>(ms) * 1000000LL;
}

} // namespace

FileWatcher::~FileWatcher() {
    close();
}

bool FileWatcher::watch(const std::string& directory) {
    if (fd_ < 0) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) {
            logMessage("cannot watch files for changes: " + std::string(std::strerror(errno)));
            return false;
        }
    }
    // A save writes in place (modify, close) or renames a finished file over the old one.
    const int wd =
        inotify_add_watch(fd_, directory.c_str(), IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_ONLYDIR);
    if (wd < 0) {
        logMessage("cannot watch " + directory + " for changes: " + std::strerror(errno));
        return false;
    }
    std::string folder = directory;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    directories_[wd] = folder;
    return true;
}

std::vector<std::string> FileWatcher::poll(uint32_t nowMs) {
    if (fd_ >= 0) {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof(buffer));
            if (got <= 0) break; // EAGAIN: nothing more for now
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || (event->mask & IN_ISDIR)) continue;
                const auto dir = directories_.find(event->wd);
                if (dir == directories_.end()) continue;
                const std::string name(event->name);
                if (isIgnoredFileName(name)) continue;
                Pending& file = pending_[dir->second + "/" + name];
                file.changedAt = nowMs;
                // Events come in the order they happened: writing after a close starts
                // a new, unfinished save.
                file.complete = (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0;
            }
        }
    }
    std::vector<std::string> settled;
    for (auto it = pending_.begin(); it != pending_.end();) {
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

void FileWatcher::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    directories_.clear();
    pending_.clear();
}

} // namespace democore
