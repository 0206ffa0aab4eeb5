#pragma once
// The first window's OpenGL start loads the GL library and the driver behind it; Mesa's
// driver is one large library with LLVM inside, a few hundred milliseconds to map and
// relocate. That waits on nothing else, so a worker loads them while the start-up dialog
// is open (started once the dialog shows: the loads hold the loader's lock, which GTK
// needs for its own modules); the window's own loads then find them in memory. Nothing
// is ever unloaded (the window would load the same libraries again).

#include <string>

namespace democore {

// Starts the worker (once per process; later calls do nothing).
void startGLDriverPreload();

// Waits until the worker has finished, if one was started: the window calls it before
// its own load, and a program that ends without a window calls it before it returns
// (at the latest, the worker is joined as the process ends).
void finishGLDriverPreload();

// The driver file the worker loaded: the software driver of Mesa beside the GL library
// (dri/swrast_dri.so, whose file Debian's Mesa shares with its hardware drivers), or the
// one under LIBGL_DRIVERS_PATH. Empty before the worker finished or where none is found.
std::string preloadedGLDriver();

// The system's own loads, run by the worker (GLDriverPreloadLinux.cpp and
// GLDriverPreloadWin32.cpp): what it loaded, named for preloadedGLDriver, or empty.
std::string loadGLDriverEarly();

} // namespace democore
