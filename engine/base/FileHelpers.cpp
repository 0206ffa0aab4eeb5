#include "base/FileHelpers.h"

#include "base/Log.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>


namespace fs = std::filesystem;

namespace democore {

namespace {

char lowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string forwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(fs::path(path), ec);
}

// File-search wildcards as the Windows file system applies them: "*" any run, "?" one
// character, letters compared without case.
bool globMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || lowerChar(pattern[p]) == lowerChar(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The entry of `dir` whose name equals `name` without regard to case; the first by
// name when several do, so the choice does not depend on enumeration order.
bool findEntryIgnoringCase(const std::string& dir, const std::string& name, std::string& found) {
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec) return false;
    const std::string wanted = toLowerAscii(name);
    bool any = false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string entry = it->path().filename().string();
        if (toLowerAscii(entry) == wanted && (!any || entry < found)) {
            found = entry;
            any = true;
        }
    }
    return any;
}

std::string& engineDataStore() {
    static std::string folder;
    return folder;
}

// "data/..." without the leading "data/" ("shaders/x.vs"), or empty for any other path.
std::string insideDataTree(const std::string& slashed) {
    static const std::string kData = "data/";
    if (slashed.size() <= kData.size() || slashed.compare(0, kData.size(), kData) != 0) return "";
    return slashed.substr(kData.size());
}

} // namespace

void setEngineDataFolder(const std::string& folder) {
    engineDataStore() = folder;
}

const std::string& engineDataFolder() {
    return engineDataStore();
}

std::string toLowerAscii(std::string text) {
    for (char& c : text)
        c = lowerChar(c);
    return text;
}

std::string resolveLocalPath(const std::string& path) {
    if (path.empty() || exists(path)) return path;
    const std::string slashed = forwardSlashes(path);
    if (exists(slashed)) return slashed;

    // Walk the components, replacing each missing one by its case-insensitive match.
    std::string resolved;
    size_t start = 0;
    if (!slashed.empty() && slashed[0] == '/') {
        resolved = "/";
        start = 1;
    }
    while (start <= slashed.size()) {
        size_t end = slashed.find('/', start);
        if (end == std::string::npos) end = slashed.size();
        const std::string component = slashed.substr(start, end - start);
        if (!component.empty()) {
            std::string candidate = resolved + component;
            if (!exists(candidate)) {
                std::string match;
                if (!findEntryIgnoringCase(resolved, component, match)) return path;
                candidate = resolved + match;
            }
            resolved = candidate;
            if (end < slashed.size()) resolved += '/';
        }
        start = end + 1;
    }
    return resolved;
}

std::string resolvePath(const std::string& path) {
    const std::string local = resolveLocalPath(path);
    if (local.empty() || exists(local) || engineDataFolder().empty()) return local;
    // A file the production's data/ lacks is taken from the engine's own data tree.
    const std::string inside = insideDataTree(forwardSlashes(path));
    if (inside.empty()) return local;
    const std::string engine = resolveLocalPath(engineDataFolder() + "/" + inside);
    return exists(engine) ? engine : local;
}

bool isEditorLeftover(const std::string& name) {
    if (name.empty()) return false;
    if (name.front() == '.' || name.back() == '~') return true;
    const std::string lower = toLowerAscii(name);
    auto endsWith = [&lower](std::string_view tail) {
        return lower.size() >= tail.size() &&
               lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith(".swp") || endsWith(".swo");
}

void listDirectory(const std::string& pattern, std::vector<std::string>& out, bool appendStar) {
    out.clear();
    const std::string full = forwardSlashes(appendStar ? pattern + "*" : pattern);
    const size_t slash = full.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : full.substr(0, slash);
    if (dir.empty()) dir.assign(1, '/'); // (assigning the literal trips a GCC 12 -Wrestrict false alarm)
    const std::string glob = slash == std::string::npos ? full : full.substr(slash + 1);
    if (glob.empty()) return; // a bare directory name matches no file

    auto listFolder = [&](const std::string& folder) {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) return;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            std::error_code typeError;
            if (it->is_directory(typeError)) continue;
            const std::string name = it->path().filename().string();
            if (isEditorLeftover(name)) continue;
            if (globMatch(glob, name)) out.push_back(toLowerAscii(name));
        }
    };
    listFolder(resolveLocalPath(dir));
    // A folder of the data tree also lists the engine's files of the same folder; a name
    // the production has itself is listed once (and opens the production's file).
    const std::string inside = insideDataTree(dir + "/");
    if (!engineDataFolder().empty() && (dir == "data" || !inside.empty()))
        listFolder(resolveLocalPath(engineDataFolder() + (dir == "data" ? "" : "/" + dir.substr(5))));
    // The enumeration order is the file system's; sorting keeps the shader pairing stable.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool readLines(const std::string& path, std::vector<std::string>& out, bool lowerCase) {
    const std::string real = resolvePath(path);
    std::ifstream in;
    if (!isDirectory(real)) in.open(real, std::ios::binary);
    if (!in.is_open()) {
        logMessage("Could not open file " + path + "for reading");
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    splitLines(text, out, lowerCase);
    return true;
}

void splitLines(const std::string& text, std::vector<std::string>& out, bool lowerCase) {
    // Every line feed ends a line, so a final line feed leaves one empty last line.
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        out.push_back(lowerCase ? toLowerAscii(std::move(line)) : std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void splitWords(const std::string& text, std::vector<std::string>& out) {
    // The white space of a formatted stream read in the classic locale, without the
    // cost of a stream per line.
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && blank(text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && !blank(text[i]))
            ++i;
        if (i > start) out.emplace_back(text, start, i - start);
    }
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines) {
    // Overwrite the file the readers would open; a new file goes into the resolved directory.
    std::string real = resolveLocalPath(path);
    if (!exists(real)) {
        const std::string slashed = forwardSlashes(path);
        const size_t slash = slashed.rfind('/');
        if (slash != std::string::npos && slash > 0)
            real = resolveLocalPath(slashed.substr(0, slash)) + slashed.substr(slash);
    }
    std::ofstream file(real, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) return false;
    for (const std::string& line : lines)
        file << line << '\n';
    // A full disk often shows only when the buffer goes out: flush and close count too.
    file.flush();
    file.close();
    return !file.fail();
}

} // namespace democore
