#pragma once
// The process-wide registry of sync tracks: every track the demo knows, in the order it
// became known (the order the editor is asked for them), read at the current demo time.

#include "sync/SyncTrack.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace democore {

// Where the track files live, read at start-up and written when the editor saves.
extern const char* const kSyncTrackDirectory;

class SyncTracks {
  public:
    static SyncTracks& instance();

    // The track of that name, created (empty) when new. Null for a name that cannot be a
    // track (empty, or its file name too long), logged once per name.
    SyncTrack* track(std::string_view name);
    // Null when there is no such track; never creates.
    SyncTrack* find(std::string_view name) const;
    // The value of the named track at the current demo time (the track is created on the
    // first read). Allocation-free once the track exists.
    float value(std::string_view name);
    float valueNow(const SyncTrack& track) const { return track.valueAt(currentRow()); }

    // Rows now, from the demo clock and the timing.
    double currentRow() const;
    const SyncTiming& timing() const { return timing_; }
    void setTiming(const SyncTiming& timing) { timing_ = timing; }

    const std::vector<SyncTrack*>& tracks() const { return order_; }

    // Reads every DIR/*.track; a damaged file is named in the log and left out. Returns how
    // many were read. Logs "read N sync tracks from DIR" when the folder exists.
    int loadDirectory(const std::string& dir);
    // Writes every known track (empty ones too: a track whose keys were all deleted must not
    // come back from an older file). A file holding keys that is replaced stays beside the
    // new one as its backup, with one line naming the track and both key counts. Logs
    // "saved N sync tracks to DIR". Returns how many were written.
    int saveAll(const std::string& dir);

    // Forgets every track (tests). Pointers handed out stay valid: the tracks are retired, not freed.
    void resetForTests();

  private:
    SyncTracks() = default;
    std::map<std::string, std::unique_ptr<SyncTrack>, std::less<>> byName_;
    std::vector<SyncTrack*> order_;
    std::vector<std::unique_ptr<SyncTrack>> retired_;
    std::vector<std::string> refusedNames_;
    SyncTiming timing_;
};

} // namespace democore
