#pragma once
// The poetry disk's blocks of the script language.

namespace poemdisk {

// Teaches the script loader "poem" and "songinfo" (read into a PoetryDisk context,
// refused for the other production types). Linking the poetry disk registers them
// before main; calling it again changes nothing.
void registerScriptBlocks();

} // namespace poemdisk
