#pragma once
// The binary track files of the sync trackers' client libraries, fixed little-endian:
// int32 key count, then per key int32 row, float32 value, uint8 type, unpadded (9 bytes
// a key). A track NAME lives in DIR/ENCODED.track, where every byte of the name outside
// A-Z a-z 0-9 . _ is written as '-' and two upper-case hex digits ("orvi:speed" is
// "orvi-3Aspeed.track").

#include "sync/SyncTrack.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace democore {

constexpr size_t kTrackFileHeaderBytes = 4;
constexpr size_t kTrackFileKeyBytes = 9;
// The longest file name most file systems take; a track whose file name would be longer
// is not tracked.
constexpr size_t kMaxTrackFileNameBytes = 255;
constexpr const char* kTrackFileExtension = ".track";

std::string encodeTrackName(std::string_view name);
// False when the text is not an encoding of a name (a bad or lower-case escape, a byte
// that would have been escaped).
bool decodeTrackName(std::string_view encoded, std::string& name);
// ENCODED.track for a name.
std::string trackFileName(std::string_view name);
// The longest name's check: its file name fits kMaxTrackFileNameBytes and it is not empty.
bool isTrackableName(std::string_view name);

std::vector<uint8_t> encodeTrackFile(const std::vector<SyncKey>& keys);
// Reads a whole file's bytes. False with the reason (for the log) when the size does not
// match the count, a type is above 3, a value is not a finite number or the rows are not
// strictly rising.
bool decodeTrackFile(const uint8_t* data, size_t size, std::vector<SyncKey>& keys, std::string& why);

// The one generation of a track file that a write keeps: DIR/ENCODED.track.bak. The
// directory reader lists only names ending in ".track", so it is never read as a track.
constexpr const char* kTrackBackupExtension = ".bak";

// What a write did to the file it replaced. The previous file is kept as the backup when
// it held keys (or was not a readable track file at all) and differs from the new one; an
// earlier backup is replaced.
struct TrackFileReplacement {
    bool keptPrevious = false;
    int previousKeys = -1; // its key count; -1 when it was not a readable track file
    std::string backupPath;
};

// Writes DIR/ENCODED.track so that a crash at any moment leaves either the old file or the
// new one: a temporary file beside it, flushed to disk, renamed over, and the folder
// flushed. The previous file is first kept as its backup (written the same way) when the
// replacement says so. The folder is created when missing. False with the reason on
// failure; the old file is then untouched.
bool writeTrackFile(const std::string& dir, const std::string& name, const std::vector<SyncKey>& keys,
                    std::string& why, TrackFileReplacement* replacement = nullptr);
// Reads and decodes one file. False with the reason.
bool readTrackFile(const std::string& path, std::vector<SyncKey>& keys, std::string& why);

} // namespace democore
