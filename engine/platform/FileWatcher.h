#pragma once
// Files saved in watched folders, reported once their writing has settled. Folders are
// watched rather than files, since editors save by writing a new file and renaming it
// over the old one. Linux inotify underneath; nothing here blocks, so the frame loop
// polls it once per frame.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace democore {

// Names no save of ours produces: hidden files, editor backups, swap and lock files.
bool isIgnoredFileName(const std::string& name);

class FileWatcher {
  public:
    // A file is reported once nothing has happened to it for `settleMs`: no event seen
    // for that long, or (with `trustFileTimes`) its modification time at least that old,
    // which spares a slow frame loop one frame of waiting (a renamed-in file is complete
    // whatever its time says).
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

    bool isWatching() const { return !directories_.empty(); }
    uint32_t settleMs() const { return settleMs_; }

  private:
    int fd_ = -1;
    uint32_t settleMs_;
    bool trustFileTimes_;
    std::map<int, std::string> directories_;  // watch descriptor -> folder as given
    std::map<std::string, uint32_t> pending_; // path -> time of its last change
};

} // namespace democore
