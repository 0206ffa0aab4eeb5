/*
 * Writes messages to one file and then hands each to an optional listener, which is called even
 * when no file is open. The first use of instance() constructs the log and so opens and truncates
 * its file. Opening closes the previous file first, so a failed attempt leaves the log without a
 * file and with an empty path.
 */
#include "base/Log.h"

#include "base/SystemFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace democore {

Log& Log::instance() {
    static Log log;
    return log;
}

Log::Log() {
    openWithFallback("log.txt", fallbackName());
}

Log::~Log() {
    close();
}

bool Log::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb"); // the same line ends on every system
    if (file_) path_ = path;
    return file_ != nullptr;
}

bool Log::openWithFallback(const std::string& path, const std::string& fallbackName) {
    if (open(path)) return true;
    // Copied now because the calls below may change errno before the messages print it.
    const std::string reason = std::strerror(errno);
    // The temporary folder is shared with other users: a link planted under our name
    // must not make us truncate whatever it points to.
    const std::string fallback = temporaryFolder() + "/" + fallbackName;
    file_ = createFileForWriting(fallback);
    if (file_) {
        path_ = fallback;
        std::fprintf(stderr, "cannot write %s (%s); the log goes to %s\n", path.c_str(), reason.c_str(),
                     fallback.c_str());
        return true;
    }
    std::fprintf(stderr, "cannot write %s (%s) nor %s (%s); running without a log\n", path.c_str(),
                 reason.c_str(), fallback.c_str(), std::strerror(errno));
    return false;
}

void Log::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_.clear();
}

std::string Log::temporaryFolder() {
    return systemTemporaryFolder();
}

std::string Log::fallbackName() {
    // A release's program is NAME.bin behind its launcher NAME: the log keeps the name.
    std::string name = programShortName();
    // "orvi.bin" becomes "orvi", giving "orvi-log.txt"; a name that is only ".bin" stays whole.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0) name.resize(name.size() - 4);
    return name + "-log.txt";
}

std::string Log::prefix(std::time_t utc) {
    const std::tm tm = utcCalendar(utc);
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 print as 2026-03.
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d     ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

void Log::write(const std::string& text) {
    if (file_) {
        const std::string head = prefix(clock_ ? clock_() : std::time(nullptr));
        std::fputs(head.c_str(), file_);
        // Written by length, so a zero byte inside the text does not cut it short.
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fflush(file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    // Runs inside the write, so a listener that itself logs re-enters this method.
    if (listener_) listener_(text, true);
}

void Log::writeRaw(const std::string& text) {
    if (file_) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fflush(file_);
    }
    if (listener_) listener_(text, false);
}

void logMessage(const std::string& text) {
    Log::instance().write(text);
}

} // namespace democore
