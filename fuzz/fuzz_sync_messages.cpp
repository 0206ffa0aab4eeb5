// Feeds arbitrary bytes, as an editor might send them, to the sync message reader in
// pieces of varying size (the first byte picks them), applies every key command to a few
// tracks and evaluates those at their keys and between.

#include "FuzzSupport.h"
#include "sync/SyncProtocol.h"
#include "sync/SyncTrack.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace democore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzzing::quietLog();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 17;
    ++data;
    --size;
    SyncTrack tracks[4] = {SyncTrack("a"), SyncTrack("b"), SyncTrack("c"), SyncTrack("d")};
    SyncMessageReader reader;
    reader.reset();
    size_t at = 0;
    bool bad = false;
    while (at < size && !bad) {
        const size_t n = piece < size - at ? piece : size - at;
        reader.feed(data + at, n);
        at += n;
        SyncMessage message;
        std::string why;
        for (;;) {
            const SyncMessageReader::Result result = reader.next(message, why);
            if (result == SyncMessageReader::Result::NeedMore) break;
            if (result == SyncMessageReader::Result::Bad) {
                bad = true;
                break;
            }
            if (result != SyncMessageReader::Result::Message) continue;
            SyncTrack& track = tracks[message.track % 4];
            if (message.command == SyncCmdSetKey)
                track.setKey(SyncKey{static_cast<int32_t>(message.row), message.value, message.type});
            else if (message.command == SyncCmdDeleteKey)
                track.deleteKey(static_cast<int32_t>(message.row));
            else if (message.command == SyncCmdSetRow)
                fuzzing::sink = static_cast<float>(SyncTiming().msAtRow(message.row));
        }
    }
    for (const SyncTrack& track : tracks)
        fuzzing::evaluateAroundKeys(track, 0.25);
    return 0;
}
