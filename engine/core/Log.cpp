/*
 * Appends messages to a text file and hands the same text to a listener when one is set, whether
 * or not the file could be opened. Timed lines and raw pieces are both flushed at once, so text
 * already written survives an abrupt end of the program.
 */
#include "core/Log.h"

namespace democore {

Log& Log::instance() {
    static Log log;
    return log;
}

Log::Log() {
    open("log.txt");
}

Log::~Log() {
    close();
}

void Log::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "w");
}

void Log::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::string Log::prefix(std::time_t utc) {
    std::tm tm{};
    gmtime_r(&utc, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d     ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

void Log::write(const std::string& text) {
    if (file_) {
        const std::string head = prefix(clock_ ? clock_() : std::time(nullptr));
        std::fputs(head.c_str(), file_);
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fflush(file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    // The listener gets the text without the time prefix; true marks a complete line, where
    // writeRaw passes false.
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
