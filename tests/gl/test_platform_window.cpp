// The SDL window under a real X server: context, multisampling, sizes, messages.

#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "platform/GLWindow.h"
#include "platform/KeyCodes.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/glew.h> // GL_SAMPLES and the rest past GL 1.1 (all Windows headers have)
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

// Each test drives one real window: it calls createWindow(), usually empties the backlog with
// drain(), and pushes hand-made SDL events into SDL's own queue. It then reads them back through
// next() as translated WindowEvents and passes them to windowProc(), which is the step that
// changes the key tables, the mouse state and the wheel total. Reading a message alone leaves
// those untouched. The DemoSystem singleton is shared by the whole process, so it is reset on both
// sides of a test.
class WindowGL : public ::testing::Test {
  protected:
    void SetUp() override { DemoSystem::instance().resetForTests(); }
    void TearDown() override {
        // Also runs after tests that have killed the window themselves; kill() returns true with
        // no window left, as KillTwiceAndNoWindowLeft checks.
        window.kill();
        DemoSystem::instance().resetForTests();
    }

    // Handles every queued message, as frames would, until the X server has been quiet
    // for a while (mapping a window sends its notifications late).
    void drain() {
        WindowEvent event;
        // Quiet means four empty polls in a row, 25 ms apart, so about 100 ms; one message in
        // between starts the count again.
        for (int quiet = 0; quiet < 4;) {
            if (window.peekMessage(event)) {
                // A Quit left in the queue is read and dropped here, so it cannot be mistaken for
                // one the test provokes later.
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
        // There is no waiting: pushed events are already queued, so an empty queue means the
        // expected message was never produced. Skipped Size and Other messages are not passed to
        // windowProc().
        while (window.peekMessage(event)) {
            if (event.type != Type::Other && event.type != Type::Size) return event;
        }
        // This failure does not stop the test; the caller goes on with a default event, which is
        // why callers assert the type before relying on it.
        ADD_FAILURE() << "no message";
        return WindowEvent{};
    }

    GLWindow window;
};

void push(const SDL_Event& event) {
    // SDL_PushEvent() takes a non-const pointer and copies the event into its queue. It returns 1
    // when the event was queued, 0 when a filter dropped it and a negative value on error.
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 1);
}

SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = 0) {
    // Zeroing leaves repeat at 0, so the event counts as a fresh press unless the caller sets it,
    // as the auto-repeat check does.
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
    // The arguments are width, height, colour bits, fullscreen, always on top, samples and refresh
    // rate.
    ASSERT_TRUE(window.createWindow(640, 480, 32, false, false, 4, 0));
    EXPECT_TRUE(window.hasWindow());
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(window.samples(), 4);
    GLint samples = 0;
    // Asks the driver itself, so samples() is compared with what the context really has and not
    // just with the number requested.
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
    // The pixel is read before swapBuffers(), because the back buffer's contents are undefined
    // after a swap.
    glReadBuffer(GL_BACK);
    glReadPixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    // The clear colour in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153, with one step
    // allowed for rounding.
    EXPECT_NEAR(pixel[0], 51, 1);
    EXPECT_NEAR(pixel[1], 102, 1);
    EXPECT_NEAR(pixel[2], 153, 1);
    window.swapBuffers();

    window.setTitle("Orvi Velunor");
    EXPECT_STREQ(SDL_GetWindowTitle(SDL_GL_GetCurrentWindow()), "Orvi Velunor");
}

TEST_F(WindowGL, FullscreenTakesTheDrawableSize) {
    // A mode the screen offers switches, whatever the screen is; the drawable is then
    // that mode's size. A size no mode has stays a borderless window of the asked size.
    ASSERT_TRUE(SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) << SDL_GetError();
    SDL_DisplayMode offered{};
    // Taking the first mode display 0 lists, and later its refresh rate too, makes the request one
    // the screen can meet. This query needs the video subsystem running before createWindow() is
    // called.
    ASSERT_EQ(SDL_GetDisplayMode(0, 0, &offered), 0) << SDL_GetError();
    ASSERT_GE(SDL_BYTESPERPIXEL(offered.format), 4u) << "the screen has no 32-bit mode";
    ASSERT_TRUE(window.createWindow(offered.w, offered.h, 32, true, false, 4, offered.refresh_rate));
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
    EXPECT_EQ(window.width(), w);
    EXPECT_EQ(window.height(), h);
    EXPECT_EQ(w, offered.w);
    EXPECT_EQ(h, offered.h);
    EXPECT_TRUE(window.isFullscreen());
    EXPECT_TRUE(window.kill());

    // Fullscreen is requested here as well, yet isFullscreen() must report what was obtained. The
    // size is compared only with the drawable, not with 643 x 487.
    ASSERT_TRUE(window.createWindow(643, 487, 32, true, false, 4, 61));
    EXPECT_FALSE(window.isFullscreen());
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
    EXPECT_EQ(window.width(), w);
    EXPECT_EQ(window.height(), h);
}

TEST_F(WindowGL, CursorHiddenInEveryModeOutsideDeveloperMode) {
    struct Case {
        bool fullscreen;
        bool developerMode;
        int expected;
    };
    for (const Case& c : {Case{false, false, SDL_DISABLE}, Case{true, false, SDL_DISABLE},
                          Case{false, true, SDL_ENABLE}, Case{true, true, SDL_ENABLE}}) {
        SCOPED_TRACE(std::string(c.fullscreen ? "fullscreen" : "windowed") +
                     (c.developerMode ? ", developer mode" : ", no developer mode"));
        // Set before the window is created, so that creation already sees the mode.
        DemoSystem::instance().setDeveloperMode(c.developerMode);
        ASSERT_TRUE(window.createWindow(640, 480, 32, c.fullscreen, false, 4, 0));
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), c.expected);
        EXPECT_TRUE(window.kill());
        // SDL's cursor visibility is global, so kill() has to bring it back; otherwise a hidden
        // cursor would carry over into the next case.
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    }
}

TEST_F(WindowGL, AltF4IsACloseRequest) {
    ASSERT_TRUE(window.createWindow(320, 240, 32, false, false, 4, 0));
    drain();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    key.key.keysym.sym = SDLK_F4;
    key.key.keysym.scancode = SDL_SCANCODE_F4;
    key.key.keysym.mod = KMOD_NONE;
    push(key);
    WindowEvent event = next();
    ASSERT_EQ(event.type, Type::KeyDown); // F4 alone is a key like any other
    window.windowProc(event);

    // Either Alt key must work. Each round also consumes its Quit, so the second starts without a
    // leftover from the first.
    for (Uint16 alt : {Uint16(KMOD_LALT), Uint16(KMOD_RALT)}) {
        key.key.keysym.mod = alt;
        push(key);
        event = next();
        ASSERT_EQ(event.type, Type::Close);
        window.windowProc(event);
        event = next();
        EXPECT_EQ(event.type, Type::Quit);
    }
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
    // Close has to be handled before the next read, which then expects the Quit.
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
    // Clears both records of the press: the one windowProc() made for wasKeyPressed() and the one
    // behind asyncKeyDown().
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
    // True before the message has been read or handled, so the async state does not depend on
    // windowProc(). The right Shift key answers to the general Shift code.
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
        // The message is handed over like any other, to show that windowProc() itself leaves F10
        // out of the tables.
        window.windowProc(event);
        EXPECT_FALSE(window.isKeyDown(vk::F10));
        EXPECT_FALSE(window.wasKeyPressed(vk::F10));
    }
}

// The frame loop takes one message a frame. A key held at a frame rate below the
// system's repeat rate would pile its repeats up in the queue, and its key-up (and every
// key after it) would come that many frames late: repeats are dropped on the way, and the
// message after the key-down is the key-up however many repeats came between.
TEST_F(WindowGL, AutoRepeatsTakeNoFrameAndNeverDelayTheKeyUp) {
    ASSERT_TRUE(window.createWindow(320, 240, 32, false, false, 4, 0));
    drain();
    for (int repeats : {0, 1, 40, 500}) {
        SCOPED_TRACE(repeats);
        push(keyEvent(SDL_KEYDOWN, SDLK_LEFT));
        SDL_Event repeat = keyEvent(SDL_KEYDOWN, SDLK_LEFT);
        repeat.key.repeat = 1;
        for (int i = 0; i < repeats; ++i)
            push(repeat);
        push(keyEvent(SDL_KEYUP, SDLK_LEFT));
        push(keyEvent(SDL_KEYDOWN, SDLK_SPACE));

        const Type expected[] = {Type::KeyDown, Type::KeyUp, Type::KeyDown};
        for (Type type : expected) {
            WindowEvent event;
            ASSERT_TRUE(window.peekMessage(event));
            EXPECT_EQ(event.type, type);
            window.windowProc(event);
        }
        EXPECT_FALSE(window.isKeyDown(vk::Left));
        EXPECT_TRUE(window.wasKeyPressed(vk::Space));
        WindowEvent none;
        EXPECT_FALSE(window.peekMessage(none)) << "a message was left in the queue";
        push(keyEvent(SDL_KEYUP, SDLK_SPACE));
        window.windowProc(next());
    }
}

TEST_F(WindowGL, MouseMovesAreMergedAndWheelCountsNotches) {
    ASSERT_TRUE(window.createWindow(320, 240, 32, false, false, 4, 0));
    drain();
    push(motion(10, 10));
    push(motion(20, 25));
    push(motion(30, 35));
    // The key press splits the moves: the three before it become one message with the last
    // position (30, 35), and the one after it stays separate, so the order of moves and keys is
    // kept.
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
    // A flipped direction reverses the sign, so y = 1 counts as -1 notch. At 120 per notch the two
    // events give -2 * 120 = -240 and -120.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    push(wheel);
    event = next();
    ASSERT_EQ(event.type, Type::Wheel);
    EXPECT_EQ(event.wheelDelta, -240);
    window.windowProc(event);
    event = next();
    EXPECT_EQ(event.wheelDelta, -120);
    window.windowProc(event);
    // windowProc() adds the deltas up: -240 - 120 = -360.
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
    // The position comes from the button event itself, as the moves pushed above were read but
    // never passed to windowProc().
    EXPECT_EQ(window.mouseY(), 6.0f);
}

TEST_F(WindowGL, FailureShowsTheErrorBoxAndLeavesNoWindow) {
    testsupport::LogCapture log;
    // Nobody sits at the test display: answer the box the way a user would, for as
    // long as the window creation has not come back. The box is found by its title
    // through xwininfo (xdotool's search misses some UTF-8 titles). The test display
    // has only the X server's built-in fonts, as a fresh machine does.
    std::atomic<bool> done{false};
    std::atomic<bool> answered{false};
    std::thread answer([&done, &answered] {
        for (int i = 0; i < 300 && !done && !answered; ++i) {
#ifdef _WIN32
            // The MessageBox is a dialog of the system's class, answered with its OK.
            if (HWND box = FindWindowW(L"#32770", L"Error")) {
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                answered = true;
            }
#else
            const int rc = std::system(
                "id=$(xwininfo -root -tree | awk '$2 == \"\\\"Error\\\":\" {print $1; exit}'); "
                "[ -n \"$id\" ] && timeout 5 xdotool windowfocus --sync \"$id\" keydown Return >/dev/null 2>&1 "
                "&& sleep 0.5 && timeout 5 xdotool keyup Return >/dev/null 2>&1");
            if (rc == 0) answered = true;
#endif
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const bool created = window.createWindow(100000, 100000, 32, false, false, 4, 0);
    done = true;
    answer.join();
    EXPECT_FALSE(created);
    EXPECT_TRUE(answered) << "no box titled Error was shown";
    EXPECT_FALSE(window.hasWindow());
    EXPECT_TRUE(log.contains("GLWindow::createWindow(): ei voinut luoda ikkunaa!\n"));
}
