#pragma once
// A release's program runs on older C libraries than the one it was built with
// (GlibcFloorLinux.cpp holds what that takes; Windows has no glibc and needs nothing).

namespace democore {

// Does nothing; called by runProduction so that the linker always takes the floor's
// definitions into the program.
void keepGlibcFloor();

} // namespace democore
