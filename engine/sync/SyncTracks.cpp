/*
 * Keeps the process-wide set of sync tracks, reads their values at the demo clock's current row,
 * and loads and saves them through the track file functions. The map owns the tracks and finds
 * them by name, while order_ holds plain pointers to the same objects in the order they were
 * created. Both are filled only in track(), so reading a value, loading a file and asking for a
 * track all register a new name the same way.
 */
#include "sync/SyncTracks.h"

#include "base/EngineServices.h"
#include "base/Log.h"
#include "sync/TrackFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace democore {

const char* const kSyncTrackDirectory = "data/tracks/";

SyncTracks& SyncTracks::instance() {
    static SyncTracks tracks;
    return tracks;
}

SyncTrack* SyncTracks::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

SyncTrack* SyncTracks::track(std::string_view name) {
    if (SyncTrack* existing = find(name)) return existing;
    if (!isTrackableName(name)) {
        const std::string text(name);
        // Refused names are remembered because value() may ask for the same one again and again;
        // without the list each of those reads would log a line.
        if (std::find(refusedNames_.begin(), refusedNames_.end(), text) == refusedNames_.end()) {
            refusedNames_.push_back(text);
            logMessage("sync track name of " + std::to_string(name.size()) +
                       " bytes is empty or too long for a track file: \"" + text.substr(0, 64) +
                       (name.size() > 64 ? "..." : "") + "\" is not tracked");
        }
        return nullptr;
    }
    auto created = std::make_unique<SyncTrack>(std::string(name));
    // The pointer is taken before ownership moves into the map. The track itself stays at its heap
    // address, so order_ and callers can hold the pointer while the map grows.
    SyncTrack* t = created.get();
    byName_.emplace(std::string(name), std::move(created));
    order_.push_back(t);
    return t;
}

float SyncTracks::value(std::string_view name) {
    const SyncTrack* t = track(name);
    return t == nullptr ? 0.0f : valueNow(*t);
}

// The row is fractional: at the default 120 bpm and 8 rows per beat there are 16 rows a second, so
// 1500 ms is row 24 and 1530 ms is row 24.48.
double SyncTracks::currentRow() const {
    return timing_.rowAt(engineServices().currentTime());
}

int SyncTracks::loadDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(dir, error)) return 0;
    std::vector<std::string> files;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string file = it->path().filename().string();
        if (file.empty() || file[0] == '.' || !file.ends_with(kTrackFileExtension)) continue;
        if (it->is_regular_file(error))
            files.push_back(file);
        else if (it->is_directory(error))
            logMessage("sync track file " + (dir.ends_with('/') ? dir : dir + "/") + file +
                       " is a directory; ignored");
    }
    // Directory iteration has no fixed order. Sorting makes new tracks enter order_ the same way
    // on each run with the same files.
    std::sort(files.begin(), files.end());
    const std::string folder = dir.ends_with('/') ? dir : dir + "/";
    int read = 0;
    for (const std::string& file : files) {
        const std::string path = folder + file;
        std::string name;
        if (!decodeTrackName(std::string_view(file).substr(0, file.size() - std::strlen(kTrackFileExtension)),
                             name) ||
            !isTrackableName(name)) {
            logMessage("sync track file " + path + " does not name a track; ignored");
            continue;
        }
        std::vector<SyncKey> keys;
        std::string why;
        if (!readTrackFile(path, keys, why)) {
            logMessage("sync track file " + path + " is damaged (" + why + "); ignored");
            continue;
        }
        if (SyncTrack* t = track(name)) {
            // Replaces the keys of a track that is already known, which keeps its address and its
            // place in order_. setKeys() does not check its input; readTrackFile() has already
            // refused keys that are unsorted or share a row.
            t->setKeys(std::move(keys));
            ++read;
        }
    }
    logMessage("read " + std::to_string(read) + " sync tracks from " + folder);
    return read;
}

int SyncTracks::saveAll(const std::string& dir) {
    const std::string folder = dir.ends_with('/') ? dir : dir + "/";
    int saved = 0;
    for (const SyncTrack* t : order_) {
        std::string why;
        TrackFileReplacement replaced;
        // A track that fails is logged and skipped, so the rest are still written and the returned
        // count leaves it out.
        if (!writeTrackFile(dir, t->name(), t->keys(), why, &replaced)) {
            logMessage("cannot save sync track file " + folder + trackFileName(t->name()) + ": " + why);
            continue;
        }
        ++saved;
        if (replaced.keptPrevious)
            logMessage("sync track " + t->name() + " saved with " + std::to_string(t->keys().size()) +
                       " keys over " +
                       (replaced.previousKeys < 0 ? std::string("a file that was not a readable track")
                                                  : std::to_string(replaced.previousKeys) + " keys") +
                       "; the previous file is kept as " + folder + trackFileName(t->name()) +
                       kTrackBackupExtension);
    }
    logMessage("saved " + std::to_string(saved) + " sync tracks to " + folder);
    return saved;
}

void SyncTracks::resetForTests() {
    for (auto& [name, t] : byName_) {
        t->clear();
        // Ownership moves to retired_ before the map is cleared; otherwise clearing would free
        // tracks that callers still point to. Their keys are gone, so such a pointer reads 0.
        retired_.push_back(std::move(t));
    }
    byName_.clear();
    order_.clear();
    refusedNames_.clear();
    timing_ = SyncTiming();
}

} // namespace democore
