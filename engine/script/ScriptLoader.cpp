/*
 * Reads a demo script into memory line by line and feeds its blocks to the stores they describe.
 * Loading first filters the file into numbered lines, then takes one header at a time and
 * dispatches on its keyword to a reader, which consumes lines up to the closing brace. Readers and
 * skippers share one cursor over those lines, so whatever one consumes the next never sees. Parse
 * errors are counted and logged with the line last read, and parsing goes on after them. Values
 * from namespace blocks go to the parameter store, while other block kinds have readers of their
 * own, some registered at run time by keyword.
 */
#include "script/ScriptLoader.h"

#include "base/DemoContext.h"
#include "base/FileHelpers.h"
#include "base/Log.h"
#include "base/LogOnce.h"
#include "base/NumberChars.h"
#include "platform/ErrorBox.h"
#include "script/ParamStore.h"
#include "script/ShaderSceneBlock.h"
#include "script/TimelineSink.h"
#include "sync/SyncManager.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <type_traits>

namespace democore {

namespace {

// The blocks productions add, by keyword.
struct RegisteredBlock {
    // The production type this block is accepted in; dispatch() compares it with the context's
    // type before calling the reader.
    int32_t prodType = 0;
    // The error reported when the block turns up in a script of another production type.
    std::string refusal;
    ScriptLoader::BlockReader read;
};

std::map<std::string, RegisteredBlock>& registeredBlocks() {
    // Created on first use: productions register from their static initialisers.
    static std::map<std::string, RegisteredBlock> blocks;
    return blocks;
}

// Null for an unregistered keyword. The pointer stays good while further blocks are registered,
// because a std::map does not move its entries on insertion.
const RegisteredBlock* registeredBlock(const std::string& keyword) {
    const auto& blocks = registeredBlocks();
    const auto found = blocks.find(keyword);
    return found == blocks.end() ? nullptr : &found->second;
}

bool isBlank(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\t';
}

// True for an empty string as well, since no character then fails the test.
bool isBlankOnly(const std::string& text) {
    for (char c : text)
        if (!isBlank(c)) return false;
    return true;
}

// The longest number at the start of the token, without a locale: an optional sign,
// digits, and for floats a fraction and an exponent ("2.5em" reads 2.5, "1e" reads 1,
// "7.9" as an int reads 7). Words such as "inf" or "nan" are no numbers here.
template <class T> bool parseNumber(const std::string& token, T& value) {
    // The caller's value is written only on success. The token is checked by hand first, because
    // from_chars knows no plus sign and, for floats, would accept words.
    const char* first = token.data();
    const char* const last = token.data() + token.size();
    // One sign; from_chars itself takes only a minus.
    const bool plus = first != last && *first == '+';
    if (plus) ++first;
    // Looks past a minus, and then past a leading dot, only to find the first digit; parsing
    // itself still begins at the sign. For "-.5" this ends on '5', so the token goes on to be
    // parsed as -0.5.
    const char* digits = !plus && first != last && *first == '-' ? first + 1 : first;
    if (digits != last && *digits == '.') ++digits;
    // Turns away "", "-", "inf" and also "+-5", where the minus after a plus is not skipped. An
    // int token ".5" passes here but is refused by from_chars, which finds no digit at its start.
    if (digits == last || *digits < '0' || *digits > '9') return false;
    T parsed{};
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>)
        result = numberFromChars(first, last, parsed);
    else
        result = std::from_chars(first, last, parsed);
    // Out of range is a failure too: the target keeps its value.
    if (result.ec != std::errc()) return false;
    value = parsed;
    return true;
}

struct BlendFactor {
    const char* name;
    int32_t value;
};

// The values are the OpenGL blend factor constants. Names must be in lower case, because namespace
// lines are lowered before they are compared with this table; GL_ONE in a script thus matches
// "gl_one".
constexpr BlendFactor kBlendFactors[] = {
    {"gl_zero", 0},
    {"gl_one", 1},
    {"gl_one_minus_src_color", 0x0301},
    {"gl_src_alpha", 0x0302},
    {"gl_one_minus_src_alpha", 0x0303},
    {"gl_dst_alpha", 0x0304},
    {"gl_one_minus_dst_alpha", 0x0305},
    {"gl_dst_color", 0x0306},
    {"gl_one_minus_dst_color", 0x0307},
    {"gl_src_alpha_saturate", 0x0308},
};

} // namespace

bool ScriptLoader::parseFloat(const std::string& token, float& value) {
    return parseNumber(token, value);
}

bool ScriptLoader::parseInt(const std::string& token, int32_t& value) {
    return parseNumber(token, value);
}

// Fills lines_ with what is left after comments and blank lines are dropped, each with its line
// number in the file. On failure either fileMissing_ is set or unreadReason_ says why, never both,
// and the lines of an earlier read stay as they were.
bool ScriptLoader::readFile(const std::string& path) {
    // Opened by its real name on disk, like every data file; a directory opens on
    // Linux but holds no lines, so it is refused as unreadable.
    const std::string real = resolvePath(path);
    fileMissing_ = false;
    unreadReason_.clear();
    namespace fs = std::filesystem;
    std::error_code ec;
    // Asks about the link itself, not its target. A dangling link therefore counts as present but
    // unreadable, while a path with nothing at it counts as missing, and readScriptAtStart()
    // treats the two differently.
    const fs::file_status link = fs::symlink_status(real, ec);
    const fs::file_status target = fs::status(real, ec);
    std::ifstream in;
    if (link.type() == fs::file_type::not_found) {
        fileMissing_ = true;
    } else if (target.type() == fs::file_type::directory) {
        unreadReason_ = "is a directory";
    } else if (target.type() == fs::file_type::not_found || ec) {
        // A dangling link or a loop of links.
        unreadReason_ = "is a link that leads to no file";
    } else {
        // The limit is checked before opening, so an oversized file is never read. If the size
        // cannot be found out, the file is opened all the same and the open decides.
        const std::uintmax_t size = fs::file_size(real, ec);
        if (!ec && size > kMaxScriptBytes)
            unreadReason_ = "is " + std::to_string(size) + " bytes, larger than any script (at most " +
                            std::to_string(kMaxScriptBytes) + ")";
        else
            in.open(real);
        if (unreadReason_.empty() && !in.is_open()) unreadReason_ = "cannot be opened for reading";
    }
    if (!in.is_open()) {
        logMessage("ScriptLoader::readFile() - cannot open file " + path + " for reading!");
        if (!unreadReason_.empty()) logMessage("script file " + path + " " + unreadReason_);
        return false;
    }
    lines_.clear();
    bool comment = false;
    int counter = 0;
    std::string line;
    while (std::getline(in, line)) {
        // Counts every physical line, including those dropped below, so that errors name the line
        // an editor shows.
        ++counter;
        // Files written on Windows end their lines with CR LF, and editors there may start
        // the file with a UTF-8 byte-order mark.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (counter == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (line.size() >= 2 && line.compare(0, 2, "/*") == 0) {
            comment = true;
            continue;
        }
        if (line.size() >= 2 && line.compare(0, 2, "*/") == 0) {
            comment = false;
            continue;
        }
        if (comment) continue;
        // A leading ';' or '#' drops the whole line. Further along, ';' is merely removed, so
        // "float a = 1;" is kept as "float a = 1", while a '#' there stays in the text.
        if (!line.empty() && (line[0] == ';' || line[0] == '#')) continue;
        // Tabs are deleted, not turned into blanks: a tab between two words joins them.
        std::string kept;
        kept.reserve(line.size());
        for (char c : line)
            if (c != ';' && c != '\t') kept.push_back(c);
        // A line of blanks says nothing, just like an empty one.
        if (kept.empty() || isBlankOnly(kept)) continue;
        lines_.emplace_back(counter, std::move(kept));
    }
    lineCount_ = static_cast<int>(lines_.size());
    return true;
}

// Moves the cursor to the next line that has words and splits it. Returns false at the end of the
// script, leaving the caller's tokens untouched. Tokens returned are never empty, which is why
// callers can use tokens[0] unchecked.
bool ScriptLoader::nextLine(Tokens& tokens, bool lower) {
    while (nextIndex_ < lineCount_) {
        auto& [number, text] = lines_[static_cast<size_t>(nextIndex_)];
        ++nextIndex_;
        currentLine_ = number;
        // The text is a reference into lines_, so lowering changes the stored line for good. Code
        // that may step the cursor back has to read with lower set to false.
        if (lower) text = toLowerAscii(std::move(text));
        Tokens words;
        splitWords(text, words);
        // Readers index the words of a line; a line without any is passed over.
        if (words.empty()) continue;
        tokens = std::move(words);
        return true;
    }
    return false;
}

// Consumes lines up to and including the first one whose first word is "}". Braces are not
// counted, so a block nested inside would end the skip at its own closing brace.
bool ScriptLoader::skipBlock() {
    Tokens tokens;
    while (nextLine(tokens, true))
        if (tokens[0] == "}") return true;
    reportError("unexpected end of script inside block");
    return false;
}

// Only the first kMaxListedErrors errors are logged, but every one is counted; load() needs the
// full count for its summary and keepMissingValues() to tell whether the script was broken.
void ScriptLoader::reportError(const std::string& message) {
    if (errorCount_ < kMaxListedErrors)
        logMessage("!! parse error on line(" + std::to_string(currentLine_) + ") : " + printable(message));
    ++errorCount_;
}

// Makes script text fit for the log: printable ASCII and UTF-8 sequences pass through, other bytes
// become \x and two hex digits. An escape byte, for instance, comes out as \x1b.
std::string ScriptLoader::printable(const std::string& text) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto quote = [&](unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (size_t i = 0; i < text.size();) {
        // Taken as unsigned because plain char may be signed, and bytes from 0x80 up would then
        // compare as negative and miss the ranges below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A whole UTF-8 sequence is text; a lone or broken one is quoted byte by byte.
        size_t length = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        // The length is checked against the end of the text before the continuation bytes are
        // looked at, so a sequence cut off at the end is quoted rather than read past.
        bool whole = length > 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (whole) {
            out.append(text, i, length);
            i += length;
        } else {
            // Advances by one byte only, so what follows a broken lead byte is judged afresh: the
            // bytes C3 41 give \xc3 and then a plain "A".
            quote(c);
            ++i;
        }
    }
    return out;
}

// Registering a keyword again replaces its former entry. The keywords dispatch() handles by name
// before it looks here cannot be overridden this way.
void ScriptLoader::registerBlock(const std::string& keyword, int32_t prodType, const std::string& refusal,
                                 BlockReader read) {
    registeredBlocks()[keyword] = RegisteredBlock{prodType, refusal, std::move(read)};
}

// Joins the words from index first on with single blanks: {"a", "b", "c"} from 1 gives "b c". An
// index at or past the end gives an empty string.
std::string ScriptLoader::joinWords(const Tokens& tokens, size_t first) {
    std::string text;
    for (size_t i = first; i < tokens.size(); ++i) {
        if (i > first) text += " ";
        text += tokens[i];
    }
    return text;
}

// Returns whether the program may go on. A script that is simply absent is no obstacle; one that
// exists but cannot be read is logged, shown in an error box and answered with false. Parse errors
// do not count, as load() returns true for them.
bool readScriptAtStart(const std::string& path, DemoContext* context) {
    ScriptLoader loader;
    if (loader.load(path, context) || loader.fileMissing()) return true;
    const std::string text = "Cannot read the script " + path + ": it " + loader.unreadReason() + ".";
    logMessage(text);
    showErrorBox("Error", text);
    return false;
}

// Expects a snapshot taken before the reload. A script without errors puts nothing back, so a name
// its author deleted really disappears; only after parse errors is an absent name taken as lost
// and its old value restored.
void keepMissingValues(const ScriptLoader& loader, const ParamStore::Snapshot& before) {
    if (loader.errorCount() == 0) return;
    const size_t kept = ParamStore::instance().keepMissing(before);
    if (kept > 0)
        logMessage("script reload: " + std::to_string(kept) + " value" + (kept == 1 ? "" : "s") +
                   " the broken script lacks keep their last values");
}

// Null when there is no context or when the context does not also implement TimelineSink.
TimelineSink* ScriptLoader::timeline() const {
    return dynamic_cast<TimelineSink*>(context_);
}

// Without a context the type is 0.
int32_t ScriptLoader::prodType() const {
    return context_ ? context_->prodType : 0;
}

// Returns whether the file could be read, not whether it parsed cleanly; errorCount() tells the
// latter. The context is only stored, so it must outlive the parsing and any later use of it
// through this loader.
bool ScriptLoader::load(const std::string& path, DemoContext* context) {
    context_ = context;
    logMessage("loading script " + path);
    // Reading comes before any clearing, so a reload of an unreadable file leaves the parameters
    // and sync data of the previous load in place.
    const bool read = readFile(path);
    if (!read) {
        logMessage("cannot open script file " + path + " for reading!");
    } else {
        nextIndex_ = 0;
        currentLine_ = 0;
        errorCount_ = 0;
        // What the new script lacks is reported afresh.
        forgetLoggedOnce();
        SyncManager::instance().clear();
        ParamStore::instance().clearValues();
        ShaderSceneDefinitions::instance().beginLoad();
        Tokens header;
        int statements = 0;
        // Headers are read without lowering: keywords must be written in lower case, and names
        // reach most readers with their case intact.
        while (nextLine(header, false)) {
            dispatch(header);
            ++statements;
        }
        if (statements == 0) logMessage("script file " + path + " holds no statements, nothing to play!");
        // One line naming the file, so a run of errors says where they came from.
        if (errorCount_ > kMaxListedErrors)
            logMessage("script file " + path + ": " + std::to_string(errorCount_ - kMaxListedErrors) +
                       " more parse errors not listed");
        if (errorCount_ > 0)
            logMessage("script file " + path + " has " + std::to_string(errorCount_) + " parse error" +
                       (errorCount_ == 1 ? "" : "s") + (errorCount_ > kMaxListedErrors ? ", the first " +
                       std::to_string(kMaxListedErrors) + " listed above" : ", listed above"));
    }
    logMessage("Parsing done!");
    return read;
}

// Guards the use of header[1] in dispatch(). When the name is missing it also skips the block, so
// the caller has nothing left to do.
bool ScriptLoader::requireName(const Tokens& header) {
    if (header.size() >= 2) return true;
    reportError("block header needs a name");
    skipBlockOfHeader();
    return false;
}

// Used where it is uncertain that a block follows the faulty header: it looks one line ahead and
// skips only if that line opens with "{".
void ScriptLoader::skipBlockOfHeader() {
    // Both the cursor and the line number are saved, since nextLine() changes both; without the
    // second, a later error could name the line that was only peeked at.
    const int index = nextIndex_;
    const int line = currentLine_;
    Tokens next;
    if (nextLine(next, false) && next[0] == "{") {
        skipBlock();
        return;
    }
    // No block follows: the line is left for the loop, which reads it as the next header.
    nextIndex_ = index;
    currentLine_ = line;
}

// Each branch that accepts a header hands over with the cursor on the line after it, where the
// reader expects the block to begin. Branches for the timeline production refuse other types and
// skip the block, so its body is not taken for headers.
void ScriptLoader::dispatch(const Tokens& header) {
    const std::string& keyword = header[0];
    const int32_t type = prodType();
    const bool demoType = type == ProdTimelineDemo;

    if (keyword == "namespace") {
        if (header.size() != 2) {
            reportError("namespace declaration must have exactly 2 tokens");
            skipBlockOfHeader();
            return;
        }
        // Lowered here because the store takes the namespace name unchanged when values are added.
        namespaceName_ = toLowerAscii(header[1]);
        readNamespace();
    } else if (keyword == "democonfig") {
        if (!demoType) {
            reportError("demo config not supported in this prod type");
            skipBlock();
            return;
        }
        readDemoConfig();
    } else if (keyword == "timeline") {
        if (!demoType) {
            reportError("timeline not supported in this prod type");
            skipBlock();
            return;
        }
        readTimeline();
    } else if (keyword == "texture") {
        if (requireName(header)) readTexture(header[1]);
    } else if (keyword == "mesh") {
        if (requireName(header)) readMesh(header[1]);
    } else if (keyword == "material") {
        if (requireName(header)) readMaterial(header[1]);
    } else if (keyword == "rendertarget") {
        if (requireName(header)) readRenderTarget(header[1]);
    } else if (keyword == "bpm") {
        if (!demoType) {
            reportError("beat not supported in this prod type");
            skipBlock();
            return;
        }
        if (requireName(header)) readBeat(header[1]);
    } else if (keyword == "trigger") {
        if (!demoType) {
            reportError("triggers not supported in this prod type");
            skipBlock();
            return;
        }
        if (requireName(header)) readTriggers(header[1]);
    } else if (keyword == "event") {
        if (!demoType) {
            reportError("events not supported in this prod type");
            skipBlock();
            return;
        }
        if (requireName(header)) readEvent(header[1]);
    } else if (keyword == "shaderscene") {
        if (!demoType) {
            reportError("shader scenes not supported in this prod type");
            skipBlock();
            return;
        }
        if (requireName(header)) readShaderSceneBlock(*this, toLowerAscii(header[1]));
    } else if (const RegisteredBlock* block = registeredBlock(keyword)) {
        if (type != block->prodType) {
            reportError(block->refusal);
            skipBlock();
            return;
        }
        // The reader gets this loader and so moves the same cursor; it has to consume its block up
        // to the closing brace for the next header to be found.
        block->read(*this, context_);
    } else if (keyword == "poem" || keyword == "songinfo") {
        // The poetry disk's blocks, read only where that production registered them.
        reportError("poems are not supported in this prod type");
        skipBlock();
    } else {
        reportError("unknown block = " + keyword);
    }
}

// For reading inside a block, where running out of lines is an error; at the top level nextLine()
// is used directly because the end there is normal.
bool ScriptLoader::nextBlockLine(Tokens& tokens, bool lower) {
    if (nextLine(tokens, lower)) return true;
    reportError("unexpected end of script inside block");
    return false;
}

// Consumes the line after the header and checks only its first word; anything else on the brace
// line is dropped. The line is used up even when it is not a brace.
bool ScriptLoader::openBlock(const std::string& message, bool lower) {
    Tokens tokens;
    if (!nextBlockLine(tokens, lower)) return false;
    if (tokens[0] != "{") {
        reportError(message);
        return false;
    }
    return true;
}

// For lines shaped "name = value", with the "=" second. Namespace lines start with a type and
// carry it third, so they have their own check.
bool ScriptLoader::checkAssignment(const Tokens& tokens) {
    if (tokens.size() >= 2 && tokens[1] == "=") return true;
    reportError("syntax error");
    return false;
}

bool ScriptLoader::requireTokens(const Tokens& tokens, size_t count) {
    if (tokens.size() >= count) return true;
    reportError("missing value");
    return false;
}

// Only the exact lower-case words match, so other casing works just where the line was lowered
// before splitting. On failure the value is left alone.
bool ScriptLoader::parseBoolToken(const std::string& token, bool& value) {
    if (token == "true") {
        value = true;
        return true;
    }
    if (token == "false") {
        value = false;
        return true;
    }
    return false;
}

// Stores each value as its line is read, so what came before an error or an early end of the
// script stays in the store.
bool ScriptLoader::readNamespace() {
    if (!openBlock("namespace must start with {", true)) return false;
    Tokens tokens;
    while (nextBlockLine(tokens, true)) {
        if (tokens[0] == "}") return true;
        // A missing "=" is reported, but the line is still read.
        if (tokens.size() < 3 || tokens[2] != "=") reportError("syntax error");
        readNamespaceLine(tokens);
    }
    return false;
}

// Reads one typed line and adds its value under namespaceName_. Words beyond those a type needs
// are ignored, except for strings. The line "float speed 0.5" gives two errors: the caller misses
// the "=", and then only three words are there where four are needed.
void ScriptLoader::readNamespaceLine(const Tokens& tokens) {
    ParamStore& store = ParamStore::instance();
    const std::string& type = tokens[0];
    // Values start at the fourth word: type, name, "=", values.
    auto values = [&](size_t count) { return requireTokens(tokens, 3 + count); };

    if (type == "float") {
        if (!values(1)) return;
        float v = 0.0f;
        if (parseFloat(tokens[3], v))
            store.addFloat(namespaceName_, tokens[1], v);
        else
            reportError("cannot parse float");
    } else if (type == "int") {
        if (!values(1)) return;
        int32_t v = 0;
        if (parseInt(tokens[3], v))
            store.addInt(namespaceName_, tokens[1], v);
        else
            reportError("cannot parse int");
    } else if (type == "bool") {
        if (!values(1)) return;
        bool v = false;
        if (parseBoolToken(tokens[3], v))
            store.addBool(namespaceName_, tokens[1], v);
        else
            reportError("cannot parse bool");
    } else if (type == "blendmode") {
        if (!values(1)) return;
        for (const BlendFactor& factor : kBlendFactors) {
            if (tokens[3] == factor.name) {
                store.addBlendMode(namespaceName_, tokens[1], factor.value);
                return;
            }
        }
        reportError("cannot parse blendmode");
    } else if (type == "vector3") {
        if (!values(3)) return;
        // Components are parsed into a local, so if the second of three fails nothing is stored,
        // rather than a half-filled vector. The range and colour branches work the same way.
        Vector3 v;
        if (parseFloat(tokens[3], v.x) && parseFloat(tokens[4], v.y) && parseFloat(tokens[5], v.z))
            store.addVector3(namespaceName_, tokens[1], v);
        else
            reportError("cannot parse vector3");
    } else if (type == "range") {
        if (!values(2)) return;
        Range v;
        if (parseFloat(tokens[3], v.low) && parseFloat(tokens[4], v.high))
            store.addRange(namespaceName_, tokens[1], v);
        else
            reportError("cannot parse range");
    } else if (type == "color3") {
        if (!values(3)) return;
        Color3 v;
        if (parseFloat(tokens[3], v.r) && parseFloat(tokens[4], v.g) && parseFloat(tokens[5], v.b))
            store.addColor3(namespaceName_, tokens[1], v);
        else
            reportError("cannot parse color3");
    } else if (type == "color4") {
        if (!values(4)) return;
        Color4 v;
        if (parseFloat(tokens[3], v.r) && parseFloat(tokens[4], v.g) && parseFloat(tokens[5], v.b) &&
            parseFloat(tokens[6], v.a))
            store.addColor4(namespaceName_, tokens[1], v);
        else
            reportError("cannot parse color4");
    } else if (type == "string") {
        if (!values(1)) return;
        // The line was lowered and split, so runs of blanks collapse to one.
        std::string text = tokens[3];
        // Takes all remaining words, so a string needs no quotes: "string title = Hello   World"
        // stores "hello world".
        for (size_t i = 4; i < tokens.size(); ++i)
            text += " " + tokens[i];
        store.addString(namespaceName_, tokens[1], text);
    } else {
        reportError("unknown symbol \"" + type + "\"");
    }
}

} // namespace democore
