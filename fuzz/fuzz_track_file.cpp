// Feeds arbitrary bytes to the track file reader; what it accepts must write back to the
// very same bytes and evaluate anywhere. The bytes are also read as an encoded file name.

#include "FuzzSupport.h"
#include "sync/SyncTrack.h"
#include "sync/TrackFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace democore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzzing::quietLog();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<SyncKey> keys;
    std::string why;
    if (decodeTrackFile(data, size, keys, why)) {
        const std::vector<uint8_t> again = encodeTrackFile(keys);
        if (again.size() != size || (size > 0 && std::memcmp(again.data(), data, size) != 0)) std::abort();
        SyncTrack track("fuzz");
        track.setKeys(keys);
        fuzzing::evaluateAroundKeys(track, 1e9);
    } else if (why.empty()) {
        std::abort(); // a refusal always says why
    }

    std::string name;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (decodeTrackName(text, name) && encodeTrackName(name) != text) std::abort();
    if (encodeTrackName(text).size() < text.size()) std::abort();
    return 0;
}
