/*
 * Turns track names into file names and key lists into bytes, and reads and writes the resulting
 * files. Both decoders are strict: they accept only what the matching encoder could have produced,
 * and report anything else as a failure instead of repairing it. Writing goes through a temporary
 * file that then takes the target's place, and a previous file with different content may first be
 * copied to a backup by the same route. Failures come back as false with a reason in why, and
 * nothing is logged here.
 */
#include "sync/TrackFile.h"

#include "base/SystemFiles.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace democore {

namespace {

// The '-' is left out because it marks an escape. Encoder, decoder and length check all use this
// test, so a change here alters which file an existing track name maps to.
bool isPlainNameByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1; // lower-case digits are not what the writer makes
}

void putLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t getLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::string errnoText(const std::string& what) {
    return what + " (" + std::strerror(errno) + ")";
}

// The flush hands buffered bytes to the system, so an error that fwrite did not show can still be
// caught here. An empty list of bytes succeeds without a write.
bool writeAll(std::FILE* file, const uint8_t* data, size_t size) {
    return (size == 0 || std::fwrite(data, 1, size, file) == size) && std::fflush(file) == 0;
}

} // namespace

// Each byte that is not plain becomes '-' and two upper-case hex digits: "a b-c" gives
// "a-20b-2Dc". The cast to unsigned char matters for bytes above 127, which could otherwise be
// negative and index outside the digits.
std::string encodeTrackName(std::string_view name) {
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (isPlainNameByte(c)) {
            out += ch;
        } else {
            out += '-';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Each track name has exactly one accepted spelling, so two files cannot decode to the same name.
// "a-20b" gives "a b", while "-41" fails because 'A' is never escaped, and "-2d" fails for its
// lower-case digit. On failure name may hold the part decoded so far.
bool decodeTrackName(std::string_view encoded, std::string& name) {
    name.clear();
    for (size_t i = 0; i < encoded.size(); ++i) {
        const auto c = static_cast<unsigned char>(encoded[i]);
        if (isPlainNameByte(c)) {
            name += encoded[i];
            continue;
        }
        // Two characters must follow the '-'. In "a-2" the dash is at index 1 and 1 + 2 reaches
        // the size 3, so it is refused before reading past the end.
        if (c != '-' || i + 2 >= encoded.size()) return false;
        const int hi = hexValue(encoded[i + 1]), lo = hexValue(encoded[i + 2]);
        if (hi < 0 || lo < 0) return false;
        const auto byte = static_cast<unsigned char>(hi * 16 + lo);
        if (isPlainNameByte(byte)) return false; // the writer never escapes these
        name += static_cast<char>(byte);
        i += 2;
    }
    return !name.empty();
}

std::string trackFileName(std::string_view name) {
    return encodeTrackName(name) + kTrackFileExtension;
}

// Counts the encoded length without building the string: "a b" costs 1 + 3 + 1 bytes plus the
// extension. The costs must match what encodeTrackName() writes.
bool isTrackableName(std::string_view name) {
    if (name.empty()) return false;
    size_t bytes = std::strlen(kTrackFileExtension);
    for (char ch : name)
        bytes += isPlainNameByte(static_cast<unsigned char>(ch)) ? 1 : 3;
    return bytes <= kMaxTrackFileNameBytes;
}

// The layout is a key count, then row, float bits and type byte for each key, with little-endian
// numbers whatever the machine. Two keys take 4 + 2 x 9 = 22 bytes.
std::vector<uint8_t> encodeTrackFile(const std::vector<SyncKey>& keys) {
    std::vector<uint8_t> out;
    out.reserve(kTrackFileHeaderBytes + keys.size() * kTrackFileKeyBytes);
    putLE32(out, static_cast<uint32_t>(keys.size()));
    for (const SyncKey& key : keys) {
        putLE32(out, static_cast<uint32_t>(key.row));
        uint32_t bits = 0;
        std::memcpy(&bits, &key.value, 4);
        putLE32(out, bits);
        out.push_back(key.type);
    }
    return out;
}

bool decodeTrackFile(const uint8_t* data, size_t size, std::vector<SyncKey>& keys, std::string& why) {
    keys.clear();
    if (size < kTrackFileHeaderBytes) {
        why = "shorter than its 4-byte key count";
        return false;
    }
    const auto count = static_cast<int32_t>(getLE32(data));
    if (count < 0) {
        why = "negative key count " + std::to_string(count);
        return false;
    }
    // Computed in 64 bits so that a huge count cannot wrap around. The size must match exactly,
    // which refuses both cut-off files and trailing bytes, and it is checked before reserve() so a
    // false count cannot ask for a huge allocation.
    const uint64_t expected = kTrackFileHeaderBytes + static_cast<uint64_t>(count) * kTrackFileKeyBytes;
    if (expected != size) {
        why = std::to_string(count) + " keys need " + std::to_string(expected) + " bytes, the file has " +
              std::to_string(size);
        return false;
    }
    keys.reserve(static_cast<size_t>(count));
    const uint8_t* p = data + kTrackFileHeaderBytes;
    for (int32_t i = 0; i < count; ++i, p += kTrackFileKeyBytes) {
        SyncKey key;
        key.row = static_cast<int32_t>(getLE32(p));
        const uint32_t bits = getLE32(p + 4);
        std::memcpy(&key.value, &bits, 4);
        key.type = p[8];
        if (key.type >= kSyncKeyTypeCount) {
            why = "key " + std::to_string(i) + " has type " + std::to_string(key.type) + ", not 0 to 3";
            // Keys read before the bad one are dropped too, so a failed decode leaves an empty
            // list and not half a track.
            keys.clear();
            return false;
        }
        if (!std::isfinite(key.value)) {
            why = "key " + std::to_string(i) + " has a value that is not a finite number";
            keys.clear();
            return false;
        }
        // Rows must strictly rise, so a repeated row is refused as well. SyncTrack finds keys by
        // binary search and relies on this order.
        if (!keys.empty() && key.row <= keys.back().row) {
            why = "key " + std::to_string(i) + " is not after the key before it";
            keys.clear();
            return false;
        }
        keys.push_back(key);
    }
    return true;
}

namespace {

// A real track file is small; anything far larger is not one.
constexpr std::streamoff kLargestTrackFile = std::streamoff(1) << 28;

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return false;
    }
    in.seekg(0, std::ios::end);
    // The end position is the file size, and tellg() gives -1 when the stream has failed. Checking
    // it here keeps a negative or oversized value out of resize().
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kLargestTrackFile) {
        why = "cannot be read whole";
        return false;
    }
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        why = "cannot be read whole";
        return false;
    }
    return true;
}

// TARGET.tmp written and flushed, then put in TARGET's place. The folder is not flushed.
bool writeReplacing(const std::string& target, const std::vector<uint8_t>& bytes, std::string& why) {
    const std::string temporary = target + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        why = errnoText("cannot open " + temporary);
        return false;
    }
    bool ok = writeAll(file, bytes.data(), bytes.size());
    if (!ok) why = errnoText("cannot write " + temporary);
    // The file is closed even after a failed write, but a close error is reported only if nothing
    // failed earlier, so why keeps the first cause.
    if (std::fclose(file) != 0 && ok) {
        why = errnoText("cannot close " + temporary);
        ok = false;
    }
    // The data is flushed before the replacement. In the other order, a crash could leave the
    // target's name on a file whose content never reached the disk.
    if (ok && !syncToDisk(temporary)) {
        why = errnoText("cannot flush " + temporary);
        ok = false;
    }
    if (ok && !replaceFile(temporary, target, why)) ok = false;
    // After any failure the temporary file is removed, so it does not stay in the track folder.
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

} // namespace

// Creates the folder if needed, backs up the old file when that is called for, then replaces the
// target. The replacement argument may be null, and it is filled in only on success.
bool writeTrackFile(const std::string& dir, const std::string& name, const std::vector<SyncKey>& keys,
                    std::string& why, TrackFileReplacement* replacement) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string folder = dir.empty() ? std::string(".") : dir;
    if (!fs::is_directory(folder, error)) {
        fs::create_directories(folder, error);
        if (error) {
            why = "cannot create " + folder + " (" + error.message() + ")";
            return false;
        }
    }
    // The folder as the caller named it, joined with '/' as everywhere in the engine.
    const bool slashed = folder.back() == '/' || folder.back() == '\\';
    const std::string target = folder + (slashed ? "" : "/") + trackFileName(name);
    const std::vector<uint8_t> bytes = encodeTrackFile(keys);
    TrackFileReplacement replaced;

    // The file being replaced is kept when it holds keys the new one may lack: an editor
    // without its document saves every track empty.
    std::vector<uint8_t> previous;
    std::string unused;
    // A file whose bytes equal the new ones is not backed up, so saving twice without changes
    // leaves the earlier backup as it was.
    if (fs::is_regular_file(target, error) && readWholeFile(target, previous, unused) && previous != bytes) {
        std::vector<SyncKey> previousKeys;
        if (decodeTrackFile(previous.data(), previous.size(), previousKeys, unused))
            replaced.previousKeys = static_cast<int>(previousKeys.size());
        // A file that decodes to no keys gives 0 and has nothing worth keeping. One that does not
        // decode is still backed up, since its content is unknown.
        if (replaced.previousKeys != 0) {
            replaced.backupPath = target + kTrackBackupExtension;
            // The backup comes first, and its failure ends the save with the target untouched, so
            // the old keys are not overwritten without a copy. An earlier backup is replaced.
            if (!writeReplacing(replaced.backupPath, previous, why)) return false;
            replaced.keptPrevious = true;
        }
    }
    if (!writeReplacing(target, bytes, why)) return false;
    // The renames themselves are on disk only once the folder is.
    syncToDisk(folder);
    if (replacement != nullptr) *replacement = replaced;
    return true;
}

// If the file cannot be read, keys is left as it was; if its content is refused, keys comes back
// empty.
bool readTrackFile(const std::string& path, std::vector<SyncKey>& keys, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes, why)) return false;
    return decodeTrackFile(bytes.data(), bytes.size(), keys, why);
}

} // namespace democore
