/*
 * Covers the engine's file, calendar and number-parsing needs with POSIX and glibc calls. Failures
 * of the file operations come back as a null file or false, some with a sentence in `why`. The
 * only state kept between calls is the locale both number parsers share.
 */
#include "base/SystemFiles.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

namespace democore {

std::string systemTemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

std::string programShortName() {
    return program_invocation_short_name;
}

std::FILE* createFileForWriting(const std::string& path) {
    // O_NOFOLLOW makes the open fail with ELOOP when the last path component is a symbolic link,
    // so the link's target is not truncated.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "w");
    if (!file) {
        // close may overwrite errno, so the error of fdopen is kept for the caller.
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

std::tm utcCalendar(std::time_t utc) {
    std::tm tm{};
    gmtime_r(&utc, &tm);
    return tm;
}

bool syncToDisk(const std::string& path) {
    // Read-only access is enough for fsync on Linux and lets a directory be opened too.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    ::close(fd);
    return result == 0;
}

bool replaceFile(const std::string& from, const std::string& to, std::string& why) {
    // An existing target is replaced in one step; across file systems rename fails with EXDEV.
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    why = "cannot rename " + from + " to " + to + ": " + std::strerror(errno);
    return false;
}

bool copyFile(const std::string& from, const std::string& to, std::string& why) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) return true;
    why = "cannot copy " + from + " to " + to + ": " + error.message();
    return false;
}

bool sameFileName(const std::string& a, const std::string& b) {
    return a == b;
}

namespace {

// The "C" locale, made once: its decimal point is '.' whatever the program's locale says.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

// Parsing stops at the first character that does not fit: "1.5x" gives 1.5, and text without a
// number gives 0.
float cLocaleFloat(const std::string& text) { return strtof_l(text.c_str(), nullptr, cLocale()); }
double cLocaleDouble(const std::string& text) { return strtod_l(text.c_str(), nullptr, cLocale()); }

} // namespace democore
