/*
 * Appends songs to the list, ignoring null and logging the index before the pointer is moved away.
 */
#include "poemdisk/Jukebox.h"

#include "core/Log.h"

#include <string>

namespace poemdisk {

void Jukebox::addSong(std::unique_ptr<SongInfo> song) {
    if (!song) return;
    democore::logMessage("adding song " + song->title + " to index " + std::to_string(songs_.size()));
    songs_.push_back(std::move(song));
}

} // namespace poemdisk
