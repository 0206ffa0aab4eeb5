#include "platform/VideoCheck.h"

#include <SDL.h>

namespace democore {

// Windows always has a desktop to draw on: no display variable to check, only SDL's start.
bool openVideo(std::string& error) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace democore
