#pragma once
// Files saved in watched folders, reported once their writing is over. Folders are
// watched rather than files, since editors save by writing a new file and renaming it
// over the old one. Linux inotify (FileWatcherLinux.cpp) or Windows ReadDirectoryChangesW
// (FileWatcherWin32.cpp) underneath, with the same settling; nothing here blocks, so the
// frame loop polls it once per frame.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace democore {

// Names no save of ours produces: hidden files, editor backups, swap and lock files.
bool isIgnoredFileName(const std::string& name);

class FileWatcher {
  public:
    // A file is reported at the next poll once its writer has closed it or a finished
    // file has been renamed over it. A file still open for writing is reported once
    // nothing has happened to it for `settleMs`: no event seen for that long, or (with
    // `trustFileTimes`) its modification time at least that old.
    explicit FileWatcher(uint32_t settleMs = 40, bool trustFileTimes = true);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Watches the files directly in `directory` (not its subfolders). False (logged)
    // when it cannot.
    bool watch(const std::string& directory);
    // Takes what happened since the last call; returns "directory/name" of every file
    // that has settled by `nowMs` (the caller's millisecond clock for event times; file
    // times are read against the system clock), each once, in name order.
    std::vector<std::string> poll(uint32_t nowMs);
    // Stops every watch.
    void close();

    bool isWatching() const;
    uint32_t settleMs() const { return settleMs_; }

  private:
    // The system's side: an inotify descriptor and its watches, or one directory handle
    // and its pending read per folder.
    struct Watches;
    std::unique_ptr<Watches> watches_;
    uint32_t settleMs_;
    bool trustFileTimes_;
    struct Pending {
        uint32_t changedAt = 0; // caller's clock at the last event
        bool complete = false;  // closed after writing, or renamed in, since the last change
    };
    std::map<std::string, Pending> pending_; // path -> what was last seen of it

    // One event for `path` (events come in the order they happened: writing after a close
    // starts a new, unfinished save).
    void noteEvent(const std::string& path, uint32_t nowMs, bool complete);
    // Takes the settled files out of pending_, in name order.
    std::vector<std::string> takeSettled(uint32_t nowMs);
};

} // namespace democore
