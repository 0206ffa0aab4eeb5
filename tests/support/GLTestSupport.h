#pragma once
// Helpers of the GL tests: a window opened through the demo system's own start-up, and
// pixels read back from the back buffer (Mesa keeps it after a swap; reading the front
// buffer gives black under Xvfb).

#include "core/DemoSystem.h"
#include "platform/StartupSettings.h"

#include <GL/glew.h>

#include <array>

namespace testsupport {

using Pixel = std::array<unsigned char, 4>;

inline Pixel backPixel(int x, int y) {
    Pixel p{};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

// Opens the demo window in a confirmed windowed mode of that size.
inline bool startWindow(int width = 1024, int height = 768) {
    democore::StartupSettings s;
    s.modes = {democore::DisplayMode{width, height, 32, 0}};
    s.confirmed = true;
    return democore::DemoSystem::instance().startup(s);
}

} // namespace testsupport
