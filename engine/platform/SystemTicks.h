#pragma once
// The program's millisecond tick source: SDL's millisecond counter.

#include "base/TickSource.h"

namespace democore {

// Process-wide system tick source (SDL_GetTicks); never destroyed.
TickSource& systemTicks();

} // namespace democore
