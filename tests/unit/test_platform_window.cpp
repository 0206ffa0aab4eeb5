/*
 * Feeds hand-built WindowEvent values straight into GLWindow::windowProc and reads the resulting
 * key, mouse, size and quit state back through the window's getters, so no test has to open a real
 * window. Key presses last until clearKeyEdges, which the tests call themselves to stand for the
 * end of a frame. The size tests also check the Projection owned by the DemoSystem singleton,
 * which they reset around each test. The remaining tests check the key tables between SDL and
 * virtual-key codes in both directions, and the driver preload, whose result is read only after
 * start and then finish.
 */
#include "core/DemoSystem.h"
#include "platform/GLDriverPreload.h"
#include "platform/GLWindow.h"
#include "platform/KeyCodes.h"
#include "platform/KeyMap.h"

#include <SDL.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

using namespace democore;
using Type = WindowEvent::Type;

namespace {

// Base of the other builders. Fields not set here keep WindowEvent's own defaults, so a type that
// carries a size, position or wheel delta should come from the matching builder below.
WindowEvent message(Type type, int key = 0) {
    WindowEvent event;
    event.type = type;
    event.key = key;
    return event;
}

WindowEvent sized(int width, int height) {
    WindowEvent event = message(Type::Size);
    event.width = width;
    event.height = height;
    return event;
}

WindowEvent wheel(int delta) {
    WindowEvent event = message(Type::Wheel);
    event.wheelDelta = delta;
    return event;
}

WindowEvent mouse(Type type, int x, int y) {
    WindowEvent event = message(type);
    event.x = x;
    event.y = y;
    return event;
}

} // namespace

// A press counts from its key-down message to the end of the frame (clearKeyEdges),
// whatever messages come after it in that frame, its own key-up included.
TEST(WindowProcTest, KeyEdgeAndHeldAcrossMessages) {
    GLWindow window;
    // One row is one message plus what must hold right after it. The edge and the held state are
    // listed apart because they can differ in both directions: held without a new press, or
    // pressed and already released.
    struct Step {
        WindowEvent event;
        bool pressed;  // 'A' pressed edge after the message
        bool down;     // 'A' held after the message
        bool endFrame; // the frame ends after the message
    };
    // All rows run in order on one window, so each expectation depends on the rows before it;
    // inserting or moving a row changes the later ones. For example, row 4 presses 'B' in a new
    // frame: 'A' is still down from row 3, but its edge went with that frame's end, giving false
    // and true.
    const Step steps[] = {
        {message(Type::KeyDown, 'A'), true, true, false},
        {message(Type::Other), true, true, true},           // later messages keep the frame's press
        {mouse(Type::MouseMove, 3, 4), false, true, false}, // the next frame: held, no new press
        {message(Type::KeyDown, 'A'), true, true, true},    // auto-repeat raises it again
        {message(Type::KeyDown, 'B'), false, true, false},
        {message(Type::KeyUp, 'A'), false, false, true},
        {message(Type::KeyDown, 'A'), true, true, false},
        {message(Type::KeyUp, 'A'), true, false, true}, // down and up between two frames: one press
        {message(Type::SysKeyDown, vk::F10), false, false, false}, // swallowed
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        window.windowProc(steps[i].event);
        EXPECT_EQ(window.wasKeyPressed('A'), steps[i].pressed) << "step " << i;
        EXPECT_EQ(window.isKeyDown('A'), steps[i].down) << "step " << i;
        // Cleared only after the checks, so a row marked endFrame still sees its own frame's
        // presses.
        if (steps[i].endFrame) window.clearKeyEdges();
    }
    // The swallowed F10 must not count as held either. Codes outside 0 to 255, here -1 and 256,
    // must read as not pressed instead of reaching past the key state.
    EXPECT_FALSE(window.isKeyDown(vk::F10));
    EXPECT_FALSE(window.isKeyDown(-1));
    EXPECT_FALSE(window.wasKeyPressed(256));
}

TEST(WindowProcTest, NoMessageTypeClearsTheFramesPresses) {
    GLWindow window;
    // KeyDown is left out because it is what raises the presses under test.
    for (Type type :
         {Type::Size, Type::Minimize, Type::Close, Type::KeyUp, Type::SysKeyDown, Type::MouseMove,
          Type::LButtonDown, Type::LButtonUp, Type::RButtonDown, Type::RButtonUp, Type::Wheel, Type::Other}) {
        // Pressed again in each round, since the clearKeyEdges at the end of the round before
        // dropped both edges. The keys are never released, so from the second round on these are
        // repeats of held keys.
        window.windowProc(message(Type::KeyDown, vk::Space));
        window.windowProc(message(Type::KeyDown, vk::Escape));
        // 'Q' is neither of the two checked keys, so the KeyUp and SysKeyDown rounds show that a
        // message about one key leaves the presses of others alone.
        WindowEvent event = message(type, 'Q');
        // A Size message is replaced by one with real dimensions, as message() sets no width or
        // height.
        if (type == Type::Size) event = sized(640, 480);
        window.windowProc(event);
        EXPECT_TRUE(window.wasKeyPressed(vk::Space)) << static_cast<int>(type);
        EXPECT_TRUE(window.wasKeyPressed(vk::Escape)) << static_cast<int>(type);
        window.clearKeyEdges();
        EXPECT_FALSE(window.wasKeyPressed(vk::Space)) << static_cast<int>(type);
        EXPECT_FALSE(window.wasKeyPressed(vk::Escape)) << static_cast<int>(type);
    }
}

// Each press keeps the modifiers held as it went down, however they were let go after it
// within the frame; the frame's end (or a press that never came) gives none.
TEST(WindowProcTest, PressKeepsTheModifiersHeldAtIt) {
    // Each case is a message sequence within one frame, the key asked about and the modifier bits
    // expected for it. The mask is fixed at the key's latest press: in "a second press without
    // Ctrl" the first 'Z' records ModControl, and the second, after Ctrl went up, replaces it with
    // 0.
    const struct {
        const char* what;
        std::vector<std::pair<Type, int>> messages;
        int key;
        unsigned modifiers;
    } cases[] = {
        {"Ctrl+Z as xdotool sends it",
         {{Type::KeyDown, vk::Control}, {Type::KeyDown, 'Z'}, {Type::KeyUp, vk::Control}, {Type::KeyUp, 'Z'}},
         'Z',
         ModControl},
        {"Ctrl+Shift+Z",
         {{Type::KeyDown, vk::Shift},
          {Type::KeyDown, vk::Control},
          {Type::KeyDown, 'Z'},
          {Type::KeyUp, vk::Shift},
          {Type::KeyUp, vk::Control}},
         'Z',
         ModControl | ModShift},
        {"Alt+F", {{Type::KeyDown, vk::Menu}, {Type::KeyDown, 'F'}, {Type::KeyUp, vk::Menu}}, 'F', ModAlt},
        {"Ctrl after the key", {{Type::KeyDown, 'Z'}, {Type::KeyDown, vk::Control}}, 'Z', 0},
        {"Ctrl let go before the key",
         {{Type::KeyDown, vk::Control}, {Type::KeyUp, vk::Control}, {Type::KeyDown, 'Z'}},
         'Z',
         0},
        {"a second press without Ctrl",
         {{Type::KeyDown, vk::Control},
          {Type::KeyDown, 'Z'},
          {Type::KeyUp, vk::Control},
          {Type::KeyDown, 'Z'}},
         'Z',
         0},
        {"no press", {{Type::KeyDown, vk::Control}}, 'Z', 0},
    };
    for (const auto& c : cases) {
        // A fresh window for each case, because several sequences end with a modifier still held,
        // which would leak into the next one.
        GLWindow window;
        for (const auto& [type, key] : c.messages)
            window.windowProc(message(type, key));
        EXPECT_EQ(window.pressModifiers(c.key), c.modifiers) << c.what;
        window.clearKeyEdges();
        // The frame's end drops the recorded modifiers even where the modifier key itself is still
        // down, as in "Ctrl after the key".
        EXPECT_EQ(window.pressModifiers(c.key), 0u) << c.what;
    }
}

TEST(WindowProcTest, MouseButtonsAndWheel) {
    GLWindow window;
    // A negative coordinate must survive as such; the pointer can be left of or above the client
    // area, for instance during a drag.
    window.windowProc(mouse(Type::MouseMove, -5, 12));
    EXPECT_EQ(window.mouseX(), -5.0f);
    EXPECT_EQ(window.mouseY(), 12.0f);
    window.windowProc(mouse(Type::LButtonDown, 100, 200));
    EXPECT_TRUE(window.leftButton());
    EXPECT_EQ(window.mouseX(), 100.0f);
    EXPECT_EQ(window.mouseY(), 200.0f);
    window.windowProc(mouse(Type::RButtonDown, 7, 8));
    EXPECT_TRUE(window.rightButton());
    EXPECT_EQ(window.mouseX(), 7.0f);
    window.windowProc(mouse(Type::LButtonUp, 50, 50));
    EXPECT_FALSE(window.leftButton());
    EXPECT_EQ(window.mouseX(), 7.0f); // button-up messages leave the position alone
    window.windowProc(mouse(Type::RButtonUp, 0, 0));
    EXPECT_FALSE(window.rightButton());

    EXPECT_EQ(window.wheel(), 0.0f);
    // Wheel deltas add up with their sign, and reading does not reset the sum: -120 twice gives
    // -240, and +360 after that read gives 120.
    window.windowProc(wheel(-120));
    window.windowProc(wheel(-120));
    EXPECT_EQ(window.wheel(), -240.0f);
    window.windowProc(wheel(360));
    EXPECT_EQ(window.wheel(), 120.0f);
}

// The projection belongs to the DemoSystem singleton, so it outlives a single test. Resetting
// before and after keeps sizes from leaking in from earlier tests or out to later ones.
class WindowSizeTest : public ::testing::Test {
  protected:
    void SetUp() override { DemoSystem::instance().resetForTests(); }
    void TearDown() override { DemoSystem::instance().resetForTests(); }
};

TEST_F(WindowSizeTest, MinimiseKeepsSizeAndRestoreResizesProjection) {
    GLWindow window;
    Projection& projection = DemoSystem::instance().projection();
    // The window resizes the projection through this pointer, so it has to be set before the first
    // Size message for the projection checks to hold.
    window.setProjection(&projection);
    window.windowProc(sized(800, 600));
    EXPECT_EQ(window.width(), 800);
    EXPECT_EQ(window.height(), 600);
    EXPECT_TRUE(window.isActive());
    EXPECT_EQ(projection.width(), 800);
    EXPECT_EQ(projection.height(), 600);

    // Minimising only turns the window inactive. Both stored sizes stay at 800 x 600.
    window.windowProc(message(Type::Minimize));
    EXPECT_FALSE(window.isActive());
    EXPECT_EQ(window.width(), 800);
    EXPECT_EQ(window.height(), 600);
    EXPECT_EQ(projection.width(), 800);
    EXPECT_EQ(projection.height(), 600);

    // No separate restore message is needed: the next Size both reactivates the window and resizes
    // the projection, here to an aspect of 1024 / 512 = 2.
    window.windowProc(sized(1024, 512));
    EXPECT_TRUE(window.isActive());
    EXPECT_EQ(projection.width(), 1024);
    EXPECT_FLOAT_EQ(projection.aspect(), 2.0f);
}

TEST_F(WindowSizeTest, HeightZeroStoresOneInTheProjection) {
    GLWindow window;
    Projection& projection = DemoSystem::instance().projection();
    window.setProjection(&projection);
    // The window reports the height as it came, 0, while the projection raises it to 1 so the
    // aspect never divides by zero: 640 / 1 = 640.
    window.windowProc(sized(640, 0));
    EXPECT_EQ(window.height(), 0);
    EXPECT_EQ(projection.height(), 1);
    EXPECT_FLOAT_EQ(projection.aspect(), 640.0f);
}

TEST(WindowProcTest, CloseDeliversQuitOnTheNextPeek) {
    GLWindow window;
    WindowEvent event;
    // With nothing queued, peekMessage returns false rather than waiting.
    EXPECT_FALSE(window.peekMessage(event));
    window.windowProc(message(Type::Close));
    // Asserted, not just expected, because the event's fields mean nothing if no message was
    // delivered. The peek also removes the Quit, so the last one finds the queue empty again.
    ASSERT_TRUE(window.peekMessage(event));
    EXPECT_EQ(event.type, Type::Quit);
    EXPECT_EQ(event.code, 0);
    EXPECT_FALSE(window.peekMessage(event));
}

TEST(WindowProcTest, AsyncStateWithoutWindowIsTheInjectedOne) {
    GLWindow window;
    EXPECT_FALSE(window.asyncKeyDown(vk::Shift));
    window.setAsyncKeyState(vk::Shift, true);
    EXPECT_TRUE(window.asyncKeyDown(vk::Shift));
    // Read twice on purpose: asking for the state must not use it up, unlike a press edge that
    // ends with its frame.
    EXPECT_TRUE(window.asyncKeyDown(vk::Shift));
    window.setAsyncKeyState(vk::Shift, false);
    EXPECT_FALSE(window.asyncKeyDown(vk::Shift));
    // A code beyond the key range reads as up.
    EXPECT_FALSE(window.asyncKeyDown(300));
}

TEST(WindowProcTest, TitleIsKeptWithoutWindow) {
    GLWindow window;
    window.setTitle("time = 0 fps = 0");
    EXPECT_EQ(window.title(), "time = 0 fps = 0");
    // Killing a window that was never created must still succeed.
    EXPECT_TRUE(window.kill());
    EXPECT_FALSE(window.hasWindow());
}

TEST(KeyMapTest, SdlKeysToVirtualKeys) {
    // SDL names letters by their lower-case character, while virtual keys use the upper-case one,
    // so SDLK_a (97) gives 65. Several SDL keys may share a code: left and right Shift both give
    // 16, and both Enter keys give 13. Keys without a counterpart give -1.
    const std::pair<SDL_Keycode, int> cases[] = {
        {SDLK_a, 65},
        {SDLK_z, 90},
        {SDLK_j, 'J'},
        {SDLK_0, 48},
        {SDLK_9, 57},
        {SDLK_F1, 112},
        {SDLK_F12, 123},
        {SDLK_LEFT, 37},
        {SDLK_UP, 38},
        {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},
        {SDLK_TAB, 9},
        {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13},
        {SDLK_ESCAPE, 27},
        {SDLK_SPACE, 32},
        {SDLK_BACKSPACE, 8},
        {SDLK_DELETE, 46},
        {SDLK_HOME, 36},
        {SDLK_END, 35},
        {SDLK_PAGEUP, 33},
        {SDLK_PAGEDOWN, 34},
        {SDLK_INSERT, 45},
        {SDLK_LSHIFT, 16},
        {SDLK_RSHIFT, 16},
        {SDLK_LCTRL, 17},
        {SDLK_RCTRL, 17},
        {SDLK_LALT, 18},
        {SDLK_RALT, 18},
        {SDLK_KP_0, 96},
        {SDLK_KP_9, 105},
        {SDLK_SEMICOLON, 186},
        {SDLK_EQUALS, 187},
        {SDLK_COMMA, 188},
        {SDLK_MINUS, 189},
        {SDLK_PERIOD, 190},
        {SDLK_SLASH, 191},
        {SDLK_BACKQUOTE, 192},
        {SDLK_LEFTBRACKET, 219},
        {SDLK_BACKSLASH, 220},
        {SDLK_RIGHTBRACKET, 221},
        {SDLK_QUOTE, 222},
        {SDLK_MUTE, -1},
        {0xE4 /* a-umlaut */, -1},
    };
    for (const auto& [sdl, vkCode] : cases)
        EXPECT_EQ(virtualKeyFromSdl(sdl), vkCode) << sdl;
}

TEST(KeyMapTest, VirtualKeysBackToSdlKeys) {
    // The way back is one to many: a generic modifier yields both sides, a sided code such as
    // LShift only its own. Vectors compare element by element, so the order, left before right and
    // main Enter before keypad Enter, is part of what is checked.
    EXPECT_EQ(sdlKeysForVirtualKey(vk::Shift), (std::vector<int32_t>{SDLK_LSHIFT, SDLK_RSHIFT}));
    EXPECT_EQ(sdlKeysForVirtualKey(vk::Control), (std::vector<int32_t>{SDLK_LCTRL, SDLK_RCTRL}));
    EXPECT_EQ(sdlKeysForVirtualKey(vk::LShift), (std::vector<int32_t>{SDLK_LSHIFT}));
    EXPECT_EQ(sdlKeysForVirtualKey(vk::RControl), (std::vector<int32_t>{SDLK_RCTRL}));
    EXPECT_EQ(sdlKeysForVirtualKey('S'), (std::vector<int32_t>{SDLK_s}));
    EXPECT_EQ(sdlKeysForVirtualKey(vk::Return), (std::vector<int32_t>{SDLK_RETURN, SDLK_KP_ENTER}));
    // A code with no SDL key gives an empty list, not a placeholder entry.
    EXPECT_TRUE(sdlKeysForVirtualKey(255).empty());
}

// Each test runs in a process of its own: before the worker nothing has loaded the
// driver, after it the GL library and the driver a window would load are in memory.
#ifdef _WIN32
// Windows loads the vendor's driver only with the first context: the worker names the
// system's GL library, opengl32.dll, by its full path once it finished.
TEST(GLDriverPreloadTest, LoadsTheGLLibraryOnceFinished) {
    startGLDriverPreload();
    startGLDriverPreload(); // a second start does nothing
    // Waits for the worker started above, so the driver's name must be read after this call.
    finishGLDriverPreload();
    const std::string driver = preloadedGLDriver();
    ASSERT_FALSE(driver.empty());
    // Windows's names are case-insensitive, and the loader keeps the case it was first
    // asked with ("OPENGL32.dll" when SDL loaded it before).
    std::string lower = driver;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char holds for non-ASCII path bytes.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(lower.find("opengl32.dll"), std::string::npos) << driver;
    EXPECT_EQ(driver.find('\\'), std::string::npos) << "forward slashes inside: " << driver;
    // GetModuleHandleW only finds modules already in the process and loads nothing, so a non-null
    // result shows that the preload brought the library in.
    EXPECT_NE(GetModuleHandleW(L"opengl32.dll"), nullptr);
    finishGLDriverPreload(); // nothing left to wait for
}
#else
TEST(GLDriverPreloadTest, LoadsTheGLLibraryAndMesasDriverOnceFinished) {
    const char* mesa = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
    // RTLD_NOLOAD makes dlopen return a handle only if the library is already resident. Without
    // this check a driver loaded earlier would make the test pass whatever the preload did, and
    // LIBGL_DRIVERS_PATH could point Mesa to a driver elsewhere.
    if (std::getenv("LIBGL_DRIVERS_PATH") != nullptr || dlopen(mesa, RTLD_LAZY | RTLD_NOLOAD) != nullptr)
        GTEST_SKIP() << "the driver is not Debian's Mesa, or is loaded already";
    startGLDriverPreload();
    startGLDriverPreload(); // a second start does nothing
    finishGLDriverPreload();
    const std::string driver = preloadedGLDriver();
    ASSERT_FALSE(driver.empty());
    // Compares the files themselves, not the path text, so a route through a symbolic link still
    // matches.
    EXPECT_TRUE(std::filesystem::equivalent(driver, mesa)) << driver; // /lib may lead to /usr/lib
    // RTLD_NOLOAD again, as a plain dlopen would load the library itself and prove nothing about
    // the worker.
    EXPECT_NE(dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD), nullptr);
    EXPECT_NE(dlopen(mesa, RTLD_LAZY | RTLD_NOLOAD), nullptr);
    finishGLDriverPreload(); // nothing left to wait for
}
#endif
