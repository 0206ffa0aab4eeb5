#pragma once
// The poetry disk's song list. Songs are kept in script order; index 0 is the first.
// Playback arrives with the audio layer.

#include "poemdisk/SongInfo.h"

#include <memory>
#include <vector>

namespace poemdisk {

class Jukebox {
  public:
    // Logs "adding song <title> to index <n>" (n = the count before adding), appends.
    void addSong(std::unique_ptr<SongInfo> song);

    const std::vector<std::unique_ptr<SongInfo>>& songs() const { return songs_; }
    int songCount() const { return static_cast<int>(songs_.size()); }

  private:
    // Songs are never removed: indices handed out earlier stay valid.
    std::vector<std::unique_ptr<SongInfo>> songs_;
};

} // namespace poemdisk
