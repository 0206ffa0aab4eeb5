#include "base/SystemFiles.h"

#include "platform/WideText.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <io.h>
#include <thread>
#include <chrono>

namespace democore {

std::string systemTemporaryFolder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
    if (n == 0 || n > MAX_PATH + 1) return ".";
    std::string folder = forwardSlashed(narrow(std::wstring(buffer, n)));
    while (folder.size() > 3 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string programShortName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return "program";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::string name = forwardSlashed(narrow(path));
    name = name.substr(name.rfind('/') + 1);
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0) name.resize(name.size() - 4);
    return name;
}

std::FILE* createFileForWriting(const std::string& path) {
    // A reparse point (a link) under the name is opened as itself, never followed; it is
    // then refused like any file that is not a plain one.
    const HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return nullptr;
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(handle);
        errno = ELOOP;
        return nullptr;
    }
    SetEndOfFile(handle); // truncates what an earlier run left
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
    return file;
}

std::tm utcCalendar(std::time_t utc) {
    std::tm tm{};
    gmtime_s(&tm, &utc);
    return tm;
}

bool syncToDisk(const std::string& path) {
    const std::wstring wide = widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true; // the rename is kept by NTFS's journal
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = FlushFileBuffers(handle) != 0;
    CloseHandle(handle);
    return ok;
}

bool replaceFile(const std::string& from, const std::string& to, std::string& why) {
    const std::wstring source = widen(from);
    const std::wstring target = widen(to);
    // A reader (the engine's own loaders, an editor, a virus scanner) that holds the
    // target open without sharing its deletion makes the replace fail for that while:
    // tried again for up to two seconds.
    DWORD error = 0;
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why = "cannot rename " + from + " to " + to + ": " + win32ErrorText(error);
    return false;
}

// CopyFileW: the standard library's copy takes every two files for the same one here (it
// compares inode numbers, which Windows's C library leaves at 0).
bool copyFile(const std::string& from, const std::string& to, std::string& why) {
    if (CopyFileW(widen(from).c_str(), widen(to).c_str(), FALSE)) return true;
    why = "cannot copy " + from + " to " + to + ": " + win32ErrorText(GetLastError());
    return false;
}

bool sameFileName(const std::string& a, const std::string& b) {
    const std::wstring wa = widen(a);
    const std::wstring wb = widen(b);
    return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                                TRUE) == CSTR_EQUAL;
}

namespace {

template <typename T> T fromChars(const std::string& text) {
    T value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

float cLocaleFloat(const std::string& text) { return fromChars<float>(text); }
double cLocaleDouble(const std::string& text) { return fromChars<double>(text); }

} // namespace democore
