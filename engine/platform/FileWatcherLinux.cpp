/*
 * Feeds the shared settling code from one non-blocking inotify descriptor. watch() opens the
 * descriptor on first use and adds folders to it; poll() drains the queued events, turns each into
 * a path for noteEvent, and then collects what has settled. close() returns to the starting state,
 * so watch() may be called again.
 */
#include "platform/FileWatcher.h"

#include "base/Log.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace democore {

struct FileWatcher::Watches {
    int fd = -1;
    std::map<int, std::string> directories; // watch descriptor -> folder as given
};

FileWatcher::FileWatcher(uint32_t settleMs, bool trustFileTimes)
    : watches_(std::make_unique<Watches>()), settleMs_(settleMs), trustFileTimes_(trustFileTimes) {}

FileWatcher::~FileWatcher() {
    close();
}

bool FileWatcher::isWatching() const {
    return !watches_->directories.empty();
}

bool FileWatcher::watch(const std::string& directory) {
    if (watches_->fd < 0) {
        watches_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watches_->fd < 0) {
            logMessage("cannot watch files for changes: " + std::string(std::strerror(errno)));
            return false;
        }
    }
    // A save writes in place (modify, close) or renames a finished file over the old one.
    const int wd =
        inotify_add_watch(watches_->fd, directory.c_str(), IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_ONLYDIR);
    if (wd < 0) {
        logMessage("cannot watch " + directory + " for changes: " + std::strerror(errno));
        return false;
    }
    std::string folder = directory;
    // "data/" and "data" then give the same reported paths; a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Watching the same folder again yields the same descriptor, so the entry is replaced, not
    // doubled.
    watches_->directories[wd] = folder;
    return true;
}

std::vector<std::string> FileWatcher::poll(uint32_t nowMs) {
    if (watches_->fd >= 0) {
        // Aligned because events are read in place through a cast pointer.
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = read(watches_->fd, buffer, sizeof(buffer));
            if (got <= 0) break; // EAGAIN: nothing more for now
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events vary in length: a fixed header, then len bytes of padded name. The step
                // comes before the skips below, so each continue still moves on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // Without a name the event concerns no file inside the folder.
                if (event->len == 0 || (event->mask & IN_ISDIR)) continue;
                const auto dir = watches_->directories.find(event->wd);
                if (dir == watches_->directories.end()) continue;
                const std::string name(event->name);
                if (isIgnoredFileName(name)) continue;
                // A plain modify passes false, which takes back an earlier close.
                noteEvent(dir->second + "/" + name, nowMs, (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0);
            }
        }
    }
    // Runs even without new events, since a quiet file settles by time passing alone.
    return takeSettled(nowMs);
}

void FileWatcher::close() {
    // Closing the descriptor removes all its watches; saves not yet reported are dropped with
    // pending_.
    if (watches_->fd >= 0) ::close(watches_->fd);
    watches_->fd = -1;
    watches_->directories.clear();
    pending_.clear();
}

} // namespace democore
