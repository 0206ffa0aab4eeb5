/*
 * Asks SDL for the modes of display 0, starting its video subsystem if needed and leaving it
 * running afterwards.
 */
#include "platform/DisplayModes.h"

#include <SDL.h>

namespace democore {

namespace {

bool videoReady() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

DisplayMode fromSdl(const SDL_DisplayMode& mode) {
    return DisplayMode{mode.w, mode.h, static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8,
                       mode.refresh_rate};
}

} // namespace

std::vector<DisplayMode> displayModes() {
    std::vector<DisplayMode> modes;
    if (!videoReady()) return modes;
    // On failure SDL returns a negative count, which skips the loop and leaves the list empty.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        // A mode that cannot be read ends the list, keeping those before it.
        if (SDL_GetDisplayMode(0, i, &mode) != 0) break;
        modes.push_back(fromSdl(mode));
    }
    return modes;
}

DisplayMode desktopMode() {
    SDL_DisplayMode mode;
    if (!videoReady() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return DisplayMode{};
    return fromSdl(mode);
}

} // namespace democore
