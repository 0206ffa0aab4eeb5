#pragma once
// Start-up: the pictures of a folder decoded on one worker thread while the program does
// other things (the settings dialog, opening the window, the music), for the next
// TextureManager::loadImages of that folder to take. loadImages still writes every log
// line, in its own order, and the pixels are the same (the same decoder; DevIL is not
// thread-safe, so it is only ever used by one thread at a time).

#include "resources/TextureManager.h"

#include <string>

namespace democore {

// Starts the worker (replacing one not yet taken). Touches no GL and logs nothing.
void prefetchImages(const std::string& directory = kGraphicsDirectory);
// Stops the worker and waits for it (at most one picture's decode): a program that ends
// without loading its pictures must not leave it decoding while the process exits.
void cancelImagePrefetch();
// Waits until the worker has decoded every picture of its folder (tests).
void finishImagePrefetchForTests();

} // namespace democore
