#include "platform/VideoCheck.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace democore {

bool openVideo(std::string& error) {
    // Asking SDL without any display makes its Wayland probe complain on stderr.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        error = "no X11 or Wayland display (is DISPLAY set?)";
        return false;
    }
    // What was asked for, to name it when it does not answer.
    std::string named;
    if (x11 && *x11) named = std::string("X11 display ") + x11;
    if (wayland && *wayland) named += (named.empty() ? "" : " or ") + std::string("Wayland display ") + wayland;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("the ") + named + " does not answer (" + SDL_GetError() +
                "); is its server running, and may this user connect to it?";
        return false;
    }
    // Without a display SDL falls back to its offscreen driver, which has no screen
    // to show a dialog or a window on.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "the " + named + " does not answer; is its server running, and may this user connect to it?";
        return false;
    }
    return true;
}

} // namespace democore
