#include "platform/GlibcFloor.h"

namespace democore {

// Windows has no glibc: nothing to keep.
void keepGlibcFloor() {}

} // namespace democore
