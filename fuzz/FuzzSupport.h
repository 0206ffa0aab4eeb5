#pragma once
// What the fuzz targets share: a log that writes nowhere, and the input split into lines
// by the same code that splits a file read from disk.

#include "base/FileHelpers.h"
#include "base/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzing {

// For LLVMFuzzerInitialize: the log goes to /dev/null.
inline int quietLog() {
    democore::Log::instance().open("/dev/null");
    return 0;
}

// The input as the lines of a text file (see readLines), lower-cased when asked.
inline std::vector<std::string> inputLines(const uint8_t* data, size_t size, bool lowerCase) {
    std::vector<std::string> lines;
    democore::splitLines(std::string(reinterpret_cast<const char*>(data), size), lines, lowerCase);
    return lines;
}

} // namespace fuzzing
