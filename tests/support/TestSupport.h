#pragma once
// Shared helpers of the engine's tests.

#include "base/Log.h"

#include <string>
#include <vector>

namespace testsupport {

// Collects what the log is given while it lives. `lines` holds each write()'s text
// (without the timestamp) and each writeRaw()'s text as written.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines;
    std::vector<bool> prefixed;
    bool contains(const std::string& text) const;
    int count(const std::string& text) const;
    void clear() {
        lines.clear();
        prefixed.clear();
    }
};

// Writes a file (creating its directories) and returns its path.
std::string writeFile(const std::string& path, const std::string& text);

// A fresh scratch directory of this process under the test's working directory.
std::string scratchDir(const std::string& name);

// The repository's data/ as `data` in the working folder, read where it lies: a link, or
// on Windows (no links without a privilege, none under Wine) a copy made once.
void useRepositoryData(const std::string& name = "data");

} // namespace testsupport
