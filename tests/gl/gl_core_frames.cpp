// Start-up of the real window through the services, and what the loading bar draws.

#include "TestSupport.h"
#include "core/DemoSystem.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>

using namespace democore;

namespace {

StartupSettings windowed1024() {
    StartupSettings s;
    s.modes = {DisplayMode{1024, 768, 32, 0}};
    s.selectedMode = 0;
    s.soundWanted = true;
    s.confirmed = true;
    return s;
}

// The bar swaps its own frame. Mesa's software renderer keeps the back buffer across
// a swap (its front buffer reads back black under Xvfb), so the frame just
// presented is read from there.
std::array<unsigned char, 4> presentedPixel(int x, int y) {
    std::array<unsigned char, 4> p{};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

} // namespace

TEST(ServicesGL, StartupOpensTheWindowAndLogsItsSteps) {
    testsupport::LogCapture log;
    DemoSystem& system = DemoSystem::instance();
    system.resetForTests();
    ASSERT_TRUE(system.startup(windowed1024()));
    // The window may add a note about the swap interval between the first two.
    std::vector<std::string> steps;
    for (const auto& line : log.lines)
        if (line.rfind("GLWindow:", 0) != 0) steps.push_back(line);
    EXPECT_EQ(steps,
              (std::vector<std::string>{"sound loaded, creating window", "window created, starting up openGL",
                                        "openGL started, starting up GLEW"}));
    EXPECT_EQ(system.projection().width(), system.window().width());
    EXPECT_EQ(system.projection().height(), system.window().height());
    EXPECT_TRUE(system.isSoundOn());
    system.killWindow();
}

TEST(ServicesGL, LoadingBarFillsFromTheLeftAndFadesAsItFills) {
    DemoSystem& system = DemoSystem::instance();
    system.resetForTests();
    ASSERT_TRUE(system.startup(windowed1024()));
    ASSERT_EQ(system.window().width(), 1024);
    ASSERT_EQ(system.window().height(), 768);

    system.addLoadingTotal(30);
    system.advanceLoading(15); // half: bar up to x = 512, alpha 1 - 0.5^9
    ASSERT_TRUE(system.drawLoadingBar());
    const auto inside = presentedPixel(450, 384);
    const auto beyond = presentedPixel(560, 384);
    const auto outside = presentedPixel(100, 100);
    EXPECT_GE(inside[0], 250);
    EXPECT_EQ(beyond[0], 0);
    EXPECT_EQ(outside[0], 0);

    system.advanceLoading(15); // complete: fully faded out
    ASSERT_TRUE(system.drawLoadingBar());
    EXPECT_EQ(presentedPixel(450, 384)[0], 0);
    system.killWindow();
}
