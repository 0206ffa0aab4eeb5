/*
 * Collects the poems and songs that the script loader hands back while it reads the script.
 */
#include "poemdisk/PoetryDisk.h"

#include "core/Log.h"
#include "script/ScriptLoader.h"

#include <sstream>

namespace poemdisk {

PoetryDisk::PoetryDisk(int32_t prodType, const std::string& scriptPath)
    : DemoContext(prodType), jukebox_(std::make_unique<Jukebox>()), scriptPath_(scriptPath) {
    democore::logMessage("initializing poem disk");
    democore::ScriptLoader loader;
    // The loader receives this object during construction, so jukebox_ must already exist when
    // addSongInfo is called.
    loader.load(scriptPath_, this);
}

void PoetryDisk::addPoem(std::unique_ptr<Poem> poem) {
    if (poem) poems_.push_back(std::move(poem));
}

void PoetryDisk::addSongInfo(std::unique_ptr<SongInfo> song) {
    if (!song) return;
    std::ostringstream line;
    line << "adding song info " << static_cast<const void*>(song.get()) << " " << song->title
         << " to poetry disk";
    democore::logMessage(line.str());
    jukebox_->addSong(std::move(song));
}

void PoetryDisk::reloadScript() {
    // Destroys the old poems, so pointers to them end here. Songs stay: a script with two songs
    // leaves four after one reload.
    poems_.clear();
    democore::ScriptLoader loader;
    loader.load(scriptPath_, this);
}

} // namespace poemdisk
