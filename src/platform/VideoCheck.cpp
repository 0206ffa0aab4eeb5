/*
 * Starts SDL's video subsystem unless it is already up, passing back SDL's message on failure.
 */
#include "platform/VideoCheck.h"

#include <SDL.h>

namespace democore {

bool openVideo(std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = SDL_GetError();
    return false;
}

} // namespace democore
