#include "platform/SystemTicks.h"

#include <SDL.h>

namespace democore {

namespace {

class SdlTicks : public TickSource {
  public:
    // SDL_GetTicks works without SDL_Init (the counter starts on first use).
    uint32_t ticks() override { return SDL_GetTicks(); }
};

} // namespace

TickSource& systemTicks() {
    static SdlTicks* ticks = new SdlTicks();
    return *ticks;
}

} // namespace democore
