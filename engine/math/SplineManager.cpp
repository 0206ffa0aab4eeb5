#include "math/SplineManager.h"

#include "base/EngineServices.h"
#include "base/FileHelpers.h"
#include "base/Log.h"

#include <algorithm>
#include <filesystem>
#include <locale>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace democore {

namespace {

// Numbers are read as a formatted stream reads them: the longest numeric prefix
// counts, and a token that does not start with a number reads as 0.
class NumberReader {
  public:
    NumberReader() { in_.imbue(std::locale::classic()); }
    template <typename T> T read(const std::string& token) {
        in_.clear();
        in_.str(token);
        T value{};
        in_ >> value;
        return value;
    }

  private:
    std::istringstream in_;
};

template <typename T> std::string format(const T& value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// A name for the log: control characters shown as '?' so the line stays one line.
std::string printable(const std::string& name) {
    std::string shown = name;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return shown;
}

} // namespace

SplineManager& SplineManager::instance() {
    static SplineManager manager;
    return manager;
}

void SplineManager::addSpline(Spline* spline) {
    if (spline == nullptr) return;
    splines_[spline->getName()] = spline;
}

Spline* SplineManager::getSpline(const std::string& name) {
    const auto found = splines_.find(name);
    if (found == splines_.end()) {
        logMessage("cannot find spline " + name);
        return nullptr;
    }
    return found->second;
}

float SplineManager::value(const std::string& name) {
    return value(name, engineServices().currentTime());
}

float SplineManager::value(const std::string& name, int32_t time) {
    const Spline* spline = getSpline(name);
    return spline == nullptr ? 0.0f : spline->evaluate(time);
}

void SplineManager::setDirectory(const std::string& directory) {
    directory_ = directory;
    if (!directory_.empty() && directory_.back() != '/') directory_ += '/';
}

bool SplineManager::isUsableName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // A blank would end the name where the file's "name =" line is read back.
        if (c == '/' || c == '\\' || c == ' ' || byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

std::vector<std::string> SplineManager::formatSpline(const Spline& spline) {
    std::vector<std::string> lines;
    lines.reserve(6 + spline.points().size());
    lines.push_back("name = " + spline.getName());
    lines.push_back("points = " + format(spline.pointCount()));
    lines.push_back("type = " + format(spline.getType()));
    lines.push_back("stiffness = " + format(spline.getStiffness()));
    lines.push_back("tension = " + format(spline.getTension()));
    lines.push_back("bias = " + format(spline.getBias()));
    int index = 0;
    for (const ControlPoint& point : spline.points()) {
        lines.push_back("controlpoint " + format(index++) + " = " + format(point.time) + " " +
                        format(point.value) + " " + (point.split ? "true" : "false") + " " +
                        format(point.partner));
    }
    return lines;
}

int SplineManager::parseSpline(const std::vector<std::string>& lines, Spline& spline) {
    NumberReader numbers;
    int skipped = 0;
    std::vector<std::string> words;
    for (const std::string& line : lines) {
        words.clear();
        splitWords(line, words);
        if (words.empty()) continue;
        const std::string& key = words[0];
        // Every key reads its value from the third word on; a line too short for its
        // key is skipped whole.
        if (key == "controlpoint") {
            if (words.size() < 7) {
                ++skipped;
                continue;
            }
            ControlPoint point;
            point.time = numbers.read<int32_t>(words[3]);
            point.value = numbers.read<float>(words[4]);
            point.split = words[5] == "true";
            point.partner = numbers.read<int32_t>(words[6]);
            spline.addPoint(point);
            continue;
        }
        if (words.size() < 3) {
            ++skipped;
            continue;
        }
        if (key == "name") {
            spline.setName(words[2]);
        } else if (key == "type") {
            spline.setType(numbers.read<uint32_t>(words[2]));
        } else if (key == "stiffness") {
            spline.setStiffness(numbers.read<float>(words[2]));
        } else if (key == "tension") {
            spline.setTension(numbers.read<float>(words[2]));
        } else if (key == "bias") {
            spline.setBias(numbers.read<float>(words[2]));
        } else if (key != "points") { // "points" only tells the reader how many follow
            ++skipped;
        }
    }
    return skipped;
}

bool SplineManager::loadSpline(const std::string& name, Spline& spline) {
    if (!isUsableName(name)) {
        logMessage("cannot load spline \"" + printable(name) + "\": the name cannot be a file name");
        return false;
    }
    const std::string file = path(name);
    std::vector<std::string> lines;
    const bool read = readLines(file, lines, true);
    logMessage("loadspline file " + file);
    if (!read) return false;
    parseSplineFile(file, lines, spline);
    return true;
}

void SplineManager::parseSplineFile(const std::string& file, const std::vector<std::string>& lines, Spline& spline) {
    const bool empty = std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find_first_not_of(" \t\r") == std::string::npos;
    });
    if (empty) {
        logMessage("spline file " + file + " is empty");
        return;
    }
    const int skipped = parseSpline(lines, spline);
    if (skipped > 0)
        logMessage("spline file " + file + ": skipped " + std::to_string(skipped) + " line" +
                   (skipped == 1 ? "" : "s") + " it could not read");
}

bool SplineManager::saveSpline(const Spline& spline) {
    const std::string& name = spline.getName();
    if (!isUsableName(name)) {
        logMessage("cannot save spline \"" + printable(name) + "\": the name cannot be a file name");
        return false;
    }
    const std::string file = path(name);
    std::error_code error;
    if (!directory_.empty() && !fs::is_directory(resolvePath(directory_), error)) {
        fs::create_directories(directory_, error);
        if (error) {
            logMessage("cannot save spline file " + file + ": cannot create " + directory_ + " (" +
                       error.message() + ")");
            return false;
        }
    }

    // The old file is replaced only once the new one is completely on disk: written and
    // synced before the rename (else a power cut can leave the new name on an empty
    // file), and the directory synced after it so the rename itself is kept.
    const std::string target = resolvePath(file);
    const std::string temporary = target + ".tmp";
    if (!writeLines(temporary, formatSpline(spline)) || !syncToDisk(temporary)) {
        logMessage("cannot save spline file " + file + ": writing " + temporary + " failed");
        if (!fs::is_directory(temporary, error)) fs::remove(temporary, error);
        return false;
    }
    std::string why;
    if (!replaceFile(temporary, target, why)) {
        logMessage("cannot save spline file " + file + ": " + why);
        fs::remove(temporary, error);
        return false;
    }
    // The file is in place whatever happens here; some file systems cannot sync a
    // directory, and the program-crash guarantee holds without it.
    const fs::path folder = fs::path(target).parent_path();
    syncToDisk(folder.empty() ? std::string(".") : folder.string());
    return true;
}

} // namespace democore
