#include "platform/FileWatcher.h"

#include "base/Log.h"
#include "platform/WideText.h"

#include <set>
#include <vector>

namespace democore {

namespace {

// One watched folder: its handle, opened for reading changes and shared with every other
// use (an open folder handle must not keep a file in it from being renamed or deleted),
// and the read under way.
struct Folder {
    std::string name; // as given, without closing slashes
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    alignas(DWORD) unsigned char buffer[16384];
    bool reading = false;
};

constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

bool startRead(Folder& folder) {
    folder.reading = ReadDirectoryChangesW(folder.handle, folder.buffer, sizeof folder.buffer, FALSE, kChanges,
                                           nullptr, &folder.overlapped, nullptr) != 0;
    return folder.reading;
}

// Windows tells no "closed after writing": a file that nobody holds open for writing any
// more is taken as closed. The look opens it for reading without sharing writing, which
// fails while a writer still has it open, and closes it at once (a writer opening it in
// that very moment would be refused, as by any reader that does not share writing).
bool closedByWriters(const std::string& path) {
    const HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

} // namespace

struct FileWatcher::Watches {
    std::vector<std::unique_ptr<Folder>> folders;
    // Files reported once quiet while their writer still had them open: their close ends
    // the save and reports them once more, as inotify's close-after-write does.
    std::set<std::string> reportedOpen;
    ~Watches() { clear(); }
    void clear() {
        for (auto& folder : folders) {
            if (folder->reading) {
                CancelIoEx(folder->handle, &folder->overlapped);
                DWORD ignored = 0;
                GetOverlappedResult(folder->handle, &folder->overlapped, &ignored, TRUE);
            }
            CloseHandle(folder->handle);
            if (folder->overlapped.hEvent) CloseHandle(folder->overlapped.hEvent);
        }
        folders.clear();
    }
};

FileWatcher::FileWatcher(uint32_t settleMs, bool trustFileTimes)
    : watches_(std::make_unique<Watches>()), settleMs_(settleMs), trustFileTimes_(trustFileTimes) {}

FileWatcher::~FileWatcher() {
    close();
}

bool FileWatcher::isWatching() const {
    return !watches_->folders.empty();
}

bool FileWatcher::watch(const std::string& directory) {
    auto folder = std::make_unique<Folder>();
    folder->name = directory;
    while (folder->name.size() > 1 && (folder->name.back() == '/' || folder->name.back() == '\\'))
        folder->name.pop_back();
    folder->handle = CreateFileW(widen(directory).c_str(), FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (folder->handle == INVALID_HANDLE_VALUE) {
        logMessage("cannot watch " + directory + " for changes: " + win32ErrorText(GetLastError()));
        return false;
    }
    folder->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!folder->overlapped.hEvent || !startRead(*folder)) {
        logMessage("cannot watch " + directory + " for changes: " + win32ErrorText(GetLastError()));
        if (folder->overlapped.hEvent) CloseHandle(folder->overlapped.hEvent);
        CloseHandle(folder->handle);
        return false;
    }
    watches_->folders.push_back(std::move(folder));
    return true;
}

std::vector<std::string> FileWatcher::poll(uint32_t nowMs) {
    for (auto& owned : watches_->folders) {
        Folder& folder = *owned;
        while (folder.reading) {
            DWORD got = 0;
            if (!GetOverlappedResult(folder.handle, &folder.overlapped, &got, FALSE)) {
                if (GetLastError() == ERROR_IO_INCOMPLETE) break; // nothing more for now
                folder.reading = false;
                break;
            }
            folder.reading = false;
            // got == 0: more happened than the buffer holds; what was lost settles by
            // its file time like a file still open.
            for (DWORD at = 0; got > 0 && at < got;) {
                const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(folder.buffer + at);
                const std::string name =
                    forwardSlashed(narrow(std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t))));
                const DWORD action = info->Action;
                if (!isIgnoredFileName(name) && action != FILE_ACTION_REMOVED &&
                    action != FILE_ACTION_RENAMED_OLD_NAME) {
                    const std::string path = folder.name + "/" + name;
                    // A finished file renamed in is complete at once, as with inotify.
                    noteEvent(path, nowMs, action == FILE_ACTION_RENAMED_NEW_NAME);
                }
                if (info->NextEntryOffset == 0) break;
                at += info->NextEntryOffset;
            }
            ResetEvent(folder.overlapped.hEvent);
            if (!startRead(folder)) logMessage("stopped watching " + folder.name + ": " + win32ErrorText(GetLastError()));
        }
    }
    // A file written in place is complete once its writer has let it go.
    for (auto& [path, file] : pending_)
        if (!file.complete && closedByWriters(path)) file.complete = true;
    for (auto it = watches_->reportedOpen.begin(); it != watches_->reportedOpen.end();) {
        if (pending_.count(*it) == 0 && closedByWriters(*it)) {
            noteEvent(*it, nowMs, true);
            it = watches_->reportedOpen.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::string> settled = takeSettled(nowMs);
    for (const std::string& path : settled)
        if (!closedByWriters(path)) watches_->reportedOpen.insert(path);
    return settled;
}

void FileWatcher::close() {
    watches_->clear();
    watches_->reportedOpen.clear();
    pending_.clear();
}

} // namespace democore
