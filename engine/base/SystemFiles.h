#pragma once
// The few file, time and number calls that differ between the operating systems, for the floor's
// own files and everything above it. Paths are UTF-8 throughout; on Windows they become
// wide strings only at the system's calls. Declared here, defined by the platform layer
// (platform/SystemFilesLinux.cpp, platform/SystemFilesWin32.cpp), one of which is built.

#include <cstdio>
#include <ctime>
#include <string>

namespace democore {

// The folder for temporary files: TMPDIR or /tmp on Linux, the user's temporary folder
// (GetTempPathW, without its closing separator) on Windows.
std::string systemTemporaryFolder();

// The running program's file name without its folder (nor ".exe" on Windows).
std::string programShortName();

// Creates or truncates `path` for writing, never through a symbolic link planted under
// that name. Null, with errno set, when it cannot.
std::FILE* createFileForWriting(const std::string& path);

// `utc` as calendar time in UTC.
std::tm utcCalendar(std::time_t utc);

// Asks the system to put a file's or a directory's contents on the disk itself (fsync,
// FlushFileBuffers), so they outlive a power cut. False when it cannot be opened or the
// flush fails. Windows cannot flush a folder: there a folder counts as flushed.
bool syncToDisk(const std::string& path);

// Puts `from` in the place of `to` in one step (rename(2); MoveFileExW with
// MOVEFILE_REPLACE_EXISTING on Windows, which also waits out a short while for a reader
// that holds `to` open). False with the reason in `why`.
bool replaceFile(const std::string& from, const std::string& to, std::string& why);

// Copies `from` over `to` (made or replaced). False with the reason in `why`.
bool copyFile(const std::string& from, const std::string& to, std::string& why);

// True when the two names (without folders) name the same file in one folder: equal on
// Linux, equal up to case on Windows.
bool sameFileName(const std::string& a, const std::string& b);

// The decimal text (as base/NumberChars.cpp hands it over: exactly one number, nothing
// around it) read as the nearest float or double, whatever the program's locale says
// (strtof_l / strtod_l with the "C" locale on Linux; the standard library's own reading
// on Windows, where MinGW's C library has no strtof_l).
float cLocaleFloat(const std::string& text);
double cLocaleDouble(const std::string& text);

} // namespace democore
