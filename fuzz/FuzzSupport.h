#pragma once
// What the fuzz targets share: a log that writes nowhere, the input split into lines by
// the same code that splits a file read from disk, and a sink for values that must be
// computed.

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

// Values written here are computed, however unused they are.
inline volatile float sink;

// Evaluates a sync track at each of its keys, half a row after each and `before` rows
// before each.
template <typename Track>
void evaluateAroundKeys(const Track& track, double before) {
    for (const auto& key : track.keys()) {
        sink = track.valueAt(key.row);
        sink = track.valueAt(key.row + 0.5);
        sink = track.valueAt(key.row - before);
    }
}

} // namespace fuzzing
