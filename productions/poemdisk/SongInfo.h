#pragma once
// One song of the jukebox, as a "songinfo" block of the script declares it.

#include <string>

namespace poemdisk {

struct SongInfo {
    std::string title;    // the title words joined by single blanks
    std::string filename; // inside data/audio/
    std::string composer;
};

} // namespace poemdisk
