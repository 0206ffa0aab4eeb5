// The SDL window under a real X server: context, multisampling, sizes, messages.

#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "platform/GLWindow.h"
#include "platform/KeyCodes.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace democore;
using Type = WindowEvent::Type;

namespace {

class WindowGL : public ::testing::Test {
  protected:
    void SetUp() override { DemoSystem::instance().resetForTests(); }
    void TearDown() override {
        window.kill();
        DemoSystem::instance().resetForTests();
    }

    // Handles every queued message, as frames would, until the X server has been quiet
    // for a while (mapping a window sends its notifications late).
    void drain() {
        WindowEvent event;
        for (int quiet = 0; quiet < 4;) {
            if (window.peekMessage(event)) {
                if (event.type != Type::Quit) window.windowProc(event);
                quiet = 0;
            } else {
                SDL_Delay(25);
                ++quiet;
            }
        }
    }

    // The next message of the test's own, skipping late window-manager chatter.
    WindowEvent next() {
        WindowEvent event;
        while (window.peekMessage(event)) {
            if (event.type != Type::Other && event.type != Type::Size) return event;
        }
        ADD_FAILURE() << "no message";
        return WindowEvent{};
    }

    GLWindow window;
};

void push(const SDL_Event& event) {
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 1);
}

SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

} // namespace

TEST_F(WindowGL, WindowedGetsCurrentMultisampledContextAndDrawableSize) {
    ASSERT_TRUE(window.createWindow(640, 480, 32, false, false, 4, 0));
    EXPECT_TRUE(window.hasWindow());
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(window.samples(), 4);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
    EXPECT_EQ(window.width(), w);
    EXPECT_EQ(window.height(), h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_FALSE(window.isFullscreen());

    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::array<unsigned char, 4> pixel{};
    glReadBuffer(GL_BACK);
    glReadPixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_NEAR(pixel[0], 51, 1);
    EXPECT_NEAR(pixel[1], 102, 1);
    EXPECT_NEAR(pixel[2], 153, 1);
    window.swapBuffers();

    window.setTitle("Orvi Velunor");
    EXPECT_STREQ(SDL_GetWindowTitle(SDL_GL_GetCurrentWindow()), "Orvi Velunor");
}

TEST_F(WindowGL, FullscreenTakesTheDrawableSize) {
    // Xvfb offers one 1280 x 1024 mode with an unknown refresh rate: that one switches,
    // any other size stays a borderless window of the asked size.
    ASSERT_TRUE(window.createWindow(1280, 1024, 32, true, false, 4, 0));
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
    EXPECT_EQ(window.width(), w);
    EXPECT_EQ(window.height(), h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    EXPECT_TRUE(window.isFullscreen());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_TRUE(window.kill());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    ASSERT_TRUE(window.createWindow(800, 600, 32, true, false, 4, 60));
    EXPECT_FALSE(window.isFullscreen());
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
    EXPECT_EQ(window.width(), w);
    EXPECT_EQ(window.height(), h);
}

TEST_F(WindowGL, KillTwiceAndNoWindowLeft) {
    ASSERT_TRUE(window.createWindow(320, 240, 32, false, true, 4, 0));
    EXPECT_TRUE(window.isAlwaysOnTop());
    EXPECT_TRUE(window.kill());
    EXPECT_FALSE(window.hasWindow());
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_TRUE(window.kill());
}

TEST_F(WindowGL, CloseIsFollowedByQuit) {
    ASSERT_TRUE(window.createWindow(320, 240, 32, false, false, 4, 0));
    drain();
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    push(close);
    WindowEvent event = next();
    ASSERT_EQ(event.type, Type::Close);
    window.windowProc(event);
    event = next();
    EXPECT_EQ(event.type, Type::Quit);
    EXPECT_EQ(event.code, 0);
}

TEST_F(WindowGL, KeysReachTheTablesAndTheAsyncState) {
    ASSERT_TRUE(window.createWindow(320, 240, 32, false, false, 4, 0));
    drain();
    push(keyEvent(SDL_KEYDOWN, SDLK_j));
    WindowEvent event = next();
    ASSERT_EQ(event.type, Type::KeyDown);
    EXPECT_EQ(event.key, 'J');
    window.windowProc(event);
    EXPECT_TRUE(window.isKeyDown('J'));
    EXPECT_TRUE(window.wasKeyPressed('J'));
    // Went down since the last query, though no key is physically held.
    EXPECT_TRUE(window.asyncKeyDown('J'));
    EXPECT_FALSE(window.asyncKeyDown('J'));

    // Keys that went down while something else held the keyboard are forgotten.
    push(keyEvent(SDL_KEYDOWN, SDLK_s));
    window.windowProc(next());
    window.dropPendingKeyEdges();
    EXPECT_FALSE(window.wasKeyPressed('S'));
    EXPECT_FALSE(window.asyncKeyDown('S'));
    push(keyEvent(SDL_KEYUP, SDLK_s));
    window.windowProc(next());

    // The system's auto-repeat of a held key is no new press.
    SDL_Event repeat = keyEvent(SDL_KEYDOWN, SDLK_j);
    repeat.key.repeat = 1;
    push(repeat);
    EXPECT_FALSE(window.asyncKeyDown('J'));

    push(keyEvent(SDL_KEYDOWN, SDLK_RSHIFT));
    EXPECT_TRUE(window.asyncKeyDown(vk::Shift));
    EXPECT_EQ(next().key, vk::Shift); // the repeat gave no message

    push(keyEvent(SDL_KEYUP, SDLK_j));
    event = next();
    ASSERT_EQ(event.type, Type::KeyUp);
    window.windowProc(event);
    EXPECT_FALSE(window.isKeyDown('J'));
    EXPECT_FALSE(window.wasKeyPressed('J'));

    // F10 is a system key, alone or with Alt, and never reaches the tables.
    for (Uint16 mod : {Uint16(0), Uint16(KMOD_LALT)}) {
        push(keyEvent(SDL_KEYDOWN, SDLK_F10, mod));
        event = next();
        EXPECT_EQ(event.type, Type::SysKeyDown);
        window.windowProc(event);
        EXPECT_FALSE(window.isKeyDown(vk::F10));
        EXPECT_FALSE(window.wasKeyPressed(vk::F10));
    }
}

TEST_F(WindowGL, MouseMovesAreMergedAndWheelCountsNotches) {
    ASSERT_TRUE(window.createWindow(320, 240, 32, false, false, 4, 0));
    drain();
    push(motion(10, 10));
    push(motion(20, 25));
    push(motion(30, 35));
    push(keyEvent(SDL_KEYDOWN, SDLK_SPACE));
    push(motion(40, 45));
    WindowEvent event = next();
    ASSERT_EQ(event.type, Type::MouseMove);
    EXPECT_EQ(event.x, 30);
    EXPECT_EQ(event.y, 35);
    EXPECT_EQ(next().type, Type::KeyDown);
    event = next();
    EXPECT_EQ(event.type, Type::MouseMove);
    EXPECT_EQ(event.x, 40);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(wheel);
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    push(wheel);
    event = next();
    ASSERT_EQ(event.type, Type::Wheel);
    EXPECT_EQ(event.wheelDelta, -240);
    window.windowProc(event);
    event = next();
    EXPECT_EQ(event.wheelDelta, -120);
    window.windowProc(event);
    EXPECT_EQ(window.wheel(), -360.0f);

    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 5;
    button.button.y = 6;
    push(button);
    event = next();
    EXPECT_EQ(event.type, Type::RButtonDown);
    window.windowProc(event);
    EXPECT_TRUE(window.rightButton());
    EXPECT_EQ(window.mouseY(), 6.0f);
}

TEST_F(WindowGL, FailureShowsTheErrorBoxAndLeavesNoWindow) {
    testsupport::LogCapture log;
    // Nobody sits at the test display: answer the box the way a user would, for as
    // long as the window creation has not come back. SDL names its box with a UTF-8
    // title that xdotool's search does not match, so xwininfo finds it.
    std::atomic<bool> done{false};
    std::thread answer([&done] {
        for (int i = 0; i < 300 && !done; ++i) {
            std::system("id=$(xwininfo -root -tree | awk '$2 == \"\\\"Error\\\":\" {print $1; exit}'); "
                        "[ -n \"$id\" ] && timeout 5 xdotool windowfocus --sync \"$id\" key Return "
                        ">/dev/null 2>&1");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const bool created = window.createWindow(100000, 100000, 32, false, false, 4, 0);
    done = true;
    answer.join();
    EXPECT_FALSE(created);
    EXPECT_FALSE(window.hasWindow());
    EXPECT_TRUE(log.contains("GLWindow::createWindow(): ei voinut luoda ikkunaa!\n"));
}
