#pragma once
// Reads a production script: a line-based block language. The loader keeps the
// meaningful lines of the file with their physical line numbers, splits them into
// blank-separated words and dispatches the top-level blocks to their readers.
// Problems are logged with the line number; nothing stops the load.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace democore {

class DemoContext;
class ParamNamespace;
class ScriptLoader;
class TimelineSink;

// The first reading of a production's script: false when the file exists but cannot be
// read (a directory, a broken link, no permission, far too large); the log and an error
// box then name the file and why, and the program should end with a failure. A missing
// file is no failure here: the production then plays what it has.
bool readScriptAtStart(const std::string& path, DemoContext* context);

// After a reload that read with parse errors (a half-written or broken script): puts
// back the values of `before` the new script lacks and logs how many, when any. A
// script that reads cleanly is taken as it stands: a value deleted from it is gone.
void keepMissingValues(const ScriptLoader& loader, const std::map<std::string, ParamNamespace, std::less<>>& before);

class ScriptLoader {
  public:
    using Tokens = std::vector<std::string>;

    // Reads and runs the whole script for the context (null: no production-specific
    // blocks are accepted). False when the file could not be read: nothing of the
    // context or of the stores was touched then. Parse problems are logged.
    bool load(const std::string& path, DemoContext* context);

    // Keeps the meaningful lines of the file: comments, empty and blank-only lines are
    // dropped, ";" and tabs are deleted. False (and one log line) when unreadable.
    bool readFile(const std::string& path);
    // After a failed readFile: true when no file of that name exists; otherwise
    // unreadReason() says why the file there could not be read ("is a directory",
    // "is 52428800 bytes, larger than any script (at most 4194304)", ...).
    bool fileMissing() const { return fileMissing_; }
    const std::string& unreadReason() const { return unreadReason_; }
    // Larger files are refused: no real script comes near it.
    static constexpr std::uintmax_t kMaxScriptBytes = 4u << 20;
    // Parse errors listed per load; the rest are counted in one line.
    static constexpr int kMaxListedErrors = 50;

    // The next kept line as words, lower-cased first when asked (the stored line stays
    // lowered). False at the end of the script, leaving `tokens` as it was.
    bool nextLine(Tokens& tokens, bool lower);

    // Consumes lines up to and including the next one starting with "}". False when
    // the script ended first (reported).
    bool skipBlock();

    // "!! parse error on line(N) : " + message, N the physical line last handed out.
    // Bytes that are neither printable nor part of UTF-8 text are quoted as \xNN. Only
    // the first kMaxListedErrors of a load are logged; the load's summary counts them all.
    void reportError(const std::string& message);
    // The message's bytes with control bytes and broken UTF-8 quoted as \xNN.
    static std::string printable(const std::string& text);

    // The longest decimal number at the start of the token (trailing text ignored; no
    // locale). On failure, including values out of range, `value` keeps what it had and
    // the result is false.
    static bool parseFloat(const std::string& token, float& value);
    static bool parseInt(const std::string& token, int32_t& value);

    const std::vector<std::pair<int, std::string>>& keptLines() const { return lines_; }
    // Parse errors of the last load.
    int errorCount() const { return errorCount_; }
    int lineCount() const { return lineCount_; }

    // A block a production adds to the language. `read` is called with the loader on
    // the line after the block's header (the header has no name) and the context the
    // script is loaded for; it returns true when its block ended with "}". Scripts of
    // another production type get `refusal` reported and the block skipped. A second
    // registration of a keyword replaces the first; the built-in keywords stay built in.
    using BlockReader = std::function<bool(ScriptLoader& loader, DemoContext* context)>;
    static void registerBlock(const std::string& keyword, int32_t prodType, const std::string& refusal,
                              BlockReader read);

    // The block readers' helpers, there for the readers productions add too.

    // Shared block start: reads the line that must open the block. Reports `message`
    // (or the end of the script) and returns false when it does not hold "{".
    bool openBlock(const std::string& message, bool lower);
    // The next line of an open block; reports the end of the script when there is none.
    bool nextBlockLine(Tokens& tokens, bool lower);
    // A key line needs "=" as its second word; false (reported) otherwise.
    bool checkAssignment(const Tokens& tokens);
    // True when the line has at least `count` words; otherwise reports "missing value".
    bool requireTokens(const Tokens& tokens, size_t count);
    bool parseBoolToken(const std::string& token, bool& value);
    // The words from `first` on, joined by single blanks.
    static std::string joinWords(const Tokens& tokens, size_t first);

    // The loop of a keyed block (KEY = VALUE lines, lowered): opens it with `openMessage`,
    // hands every key line to `onKey` and ends at "}" (true) or at a line without "="
    // or the end of the script (false, reported).
    bool readKeyedBlock(const std::string& openMessage, const std::function<void(const Tokens&)>& onKey);

  private:
    // Top-level dispatch of one header line.
    void dispatch(const Tokens& header);
    // Reports a header without its name token (and skips its block); true when present.
    bool requireName(const Tokens& header);
    // Skips the block of a header that cannot be read, when the next line opens one;
    // otherwise that line stays to be read as the next header.
    void skipBlockOfHeader();

    // Block readers; each returns true when its block ended with "}".
    bool readNamespace();
    void readNamespaceLine(const Tokens& tokens);
    bool readDemoConfig();
    bool readTimeline();
    bool readTexture(const std::string& name);
    bool readMesh(const std::string& name);
    bool readMaterial(const std::string& name);
    bool readRenderTarget(const std::string& name);
    bool readBeat(const std::string& name);
    bool readTriggers(const std::string& name);
    bool readEvent(const std::string& name);

    TimelineSink* timeline() const;
    int32_t prodType() const;

    std::vector<std::pair<int, std::string>> lines_; // (physical line number, text)
    int lineCount_ = 0;
    int nextIndex_ = 0;
    int currentLine_ = 0; // physical number of the line last handed out
    int errorCount_ = 0; // parse errors of the current load
    bool fileMissing_ = false;
    std::string unreadReason_;
    std::string namespaceName_;
    DemoContext* context_ = nullptr;
};

} // namespace democore
