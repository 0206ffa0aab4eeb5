/*
 * Gives tests a record of the log and files to work on. LogCapture registers itself as the shared
 * log's listener and stores what arrives until it is destroyed; the free functions build paths
 * relative to the working directory unless given absolute ones.
 */
#include "TestSupport.h"

#include "base/LogOnce.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace testsupport {

LogCapture::LogCapture() {
    // Each test sees its own first report of a missing name.
    democore::forgetLoggedOnce();
    democore::Log::instance().setListener([this](const std::string& text, bool isPrefixed) {
        // Both vectors grow together, so one index names the same message in each.
        lines.push_back(text);
        prefixed.push_back(isPrefixed);
    });
}

LogCapture::~LogCapture() {
    // The listener holds `this`, so it must go before the object does. An earlier listener is not
    // restored.
    democore::Log::instance().setListener(nullptr);
}

bool LogCapture::contains(const std::string& text) const {
    // Matches whole entries: "ab" does not find "abc".
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

int LogCapture::count(const std::string& text) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

std::string writeFile(const std::string& path, const std::string& text) {
    std::filesystem::path p(path);
    // A bare name like "a.txt" has no parent to create.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return path;
}

std::string scratchDir(const std::string& name) {
    // ctest runs tests in parallel processes: each process gets its own directory.
    std::filesystem::path p =
        std::filesystem::current_path() / "scratch" / (name + "-" + std::to_string(::getpid()));
    // A second call with the same name in one process empties the directory again. A failed
    // removal does not throw here.
    std::error_code error;
    std::filesystem::remove_all(p, error);
    std::filesystem::create_directories(p);
    return p.string();
}

void useRepositoryData(const std::string& name) {
    const std::filesystem::path source = std::filesystem::path(TEST_SOURCE_DIR) / "data";
#ifdef _WIN32
    // An existing copy is kept, even if the source has changed since.
    if (!std::filesystem::exists(name))
        std::filesystem::copy(source, name, std::filesystem::copy_options::recursive);
#else
    std::filesystem::create_directory_symlink(source, name);
#endif
}

} // namespace testsupport
