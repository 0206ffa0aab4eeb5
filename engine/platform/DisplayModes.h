#pragma once
// The display modes of the first display, as the start-up dialog and the fullscreen
// switch see them. Bits per pixel are bytes per pixel x 8 (an X11 depth-24 visual
// stores 32 bits); a refresh rate the system cannot tell is 0.

#include "platform/StartupSettings.h"

#include <vector>

namespace democore {

// Every mode of display 0 in the system's order; empty when video cannot start.
std::vector<DisplayMode> displayModes();
// The current desktop mode of display 0; all zero when video cannot start.
DisplayMode desktopMode();

} // namespace democore
