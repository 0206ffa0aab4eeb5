#pragma once
// The engine's text log. Every message goes to one file ("log.txt" in the working
// directory), truncated when the log is first used and flushed after every write. Where
// the working directory cannot be written (read-only media), the log goes to the
// temporary folder instead as "<program>-log.txt" ("orvi-log.txt" for orvi).

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace democore {

class Log {
  public:
    // The process-wide log; opens "log.txt" (truncating it) on first use, falling back
    // to the temporary folder as openWithFallback() describes.
    static Log& instance();

    // Reopens the log on another file (truncating it). Used by tools and tests. False
    // when the file cannot be written (the log then writes nowhere).
    bool open(const std::string& path);
    // Opens `path`; when it cannot be written, `fallbackName` in temporaryFolder()
    // instead, and one line on stderr says where the log went. The fallback never
    // follows a symbolic link. False when neither can be written.
    bool openWithFallback(const std::string& path, const std::string& fallbackName);
    void close();
    // The file the log writes to; empty when it writes nowhere.
    const std::string& path() const { return path_; }

    // $TMPDIR when set and not empty, else "/tmp".
    static std::string temporaryFolder();
    // "<program name>-log.txt": the name of the log in the temporary folder.
    static std::string fallbackName();

    // Timestamp prefix, the text, then a line feed. A text that already ends in
    // "\n" therefore leaves an empty line.
    void write(const std::string& text);
    // The text exactly as given: no prefix, no line feed added.
    void writeRaw(const std::string& text);

    // "2026-03-02 09:05:03     " for the given UTC time.
    static std::string prefix(std::time_t utc);

    // Observer of every write (tests read the log through it). `prefixed` tells a
    // write() from a writeRaw(); `text` is the caller's text without the prefix.
    using Listener = std::function<void(const std::string& text, bool prefixed)>;
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // UTC time source for the prefix; tests pin it.
    using Clock = std::function<std::time_t()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }

  private:
    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    std::FILE* file_ = nullptr;
    std::string path_;
    Listener listener_;
    Clock clock_;
};

// Shorthand for Log::instance().write(text).
void logMessage(const std::string& text);

} // namespace democore
