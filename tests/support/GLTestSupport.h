#pragma once
// Helpers of the GL tests: a window opened through the demo system's own start-up, and
// pixels read back from the back buffer (Mesa keeps it after a swap; reading the front
// buffer gives black under Xvfb).

#include "core/DemoSystem.h"
#include "platform/StartupSettings.h"

#include <GL/glew.h>
#include <SDL.h>

#include <array>

namespace testsupport {

using Pixel = std::array<unsigned char, 4>;

inline Pixel backPixel(int x, int y) {
    Pixel p{};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

// Clears to opaque black and fills the whole viewport with one quad (no depth test), drawn
// with whatever program is bound.
inline void drawFullScreenQuad() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
}

// Opens the demo window in a confirmed windowed mode of that size.
inline bool startWindow(int width = 1024, int height = 768) {
    democore::StartupSettings s;
    s.modes = {democore::DisplayMode{width, height, 32, 0}};
    s.confirmed = true;
    if (!democore::DemoSystem::instance().startup(s)) return false;
    // A window that the X server has not shown yet has no back buffer of its size: what
    // is drawn before then can be lost. Wait (bounded) until it has been exposed; the
    // events taken here are of no test's concern.
    const Uint32 deadline = SDL_GetTicks() + 5000;
    bool exposed = false;
    while (!exposed && SDL_GetTicks() < deadline) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) exposed = true;
        if (!exposed) SDL_Delay(5);
    }
    return true;
}

} // namespace testsupport
