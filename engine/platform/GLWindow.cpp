#include "platform/GLWindow.h"

#include "base/EngineServices.h"
#include "base/Log.h"
#include "platform/ErrorBox.h"
#include "platform/GLDriverPreload.h"
#include "platform/KeyCodes.h"
#include "platform/KeyMap.h"
#include "platform/Projection.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace democore {

namespace {

// Side-specific code of a modifier key (VK_LSHIFT ...), -1 for other keys.
int sideKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_LSHIFT:
        return vk::LShift;
    case SDLK_RSHIFT:
        return vk::RShift;
    case SDLK_LCTRL:
        return vk::LControl;
    case SDLK_RCTRL:
        return vk::RControl;
    case SDLK_LALT:
        return 164;
    case SDLK_RALT:
        return 165;
    default:
        return -1;
    }
}

// Puts the window class name into the format's one %s. The result is cut to 255 bytes, since
// snprintf keeps the last place for the terminator.
std::string formatText(const char* format) {
    char text[256];
    std::snprintf(text, sizeof text, format, GLWindow::className);
    return text;
}

// The failure path of the window: the log and a warning box the user answers (stderr
// where no box can be shown).
void reportFailure(const std::string& text, const std::string& plain = "") {
    logMessage(text);
    if (!plain.empty()) logMessage(plain);
    showErrorBox("Error", plain.empty() ? text : text + plain + "\n");
}

// What the program needs of OpenGL and where it comes from, for the English lines of a
// failure to get it.
#ifdef _WIN32
const std::string kOpenGLNeeded =
    "This program needs OpenGL 2.1: install the graphics card maker's driver (NVIDIA, AMD or Intel); "
    "Windows's own display driver offers only OpenGL 1.1.";
#else
const std::string kOpenGLNeeded =
    "This program needs OpenGL 2.1 through GLX: install the graphics driver's OpenGL "
    "(Debian and Ubuntu: libgl1, libglx-mesa0 and libgl1-mesa-dri) and use a display that offers GLX.";
#endif

// The context's OpenGL version as major * 10 + minor ("2.1 Mesa 22.3.6" is 21, "4.6.0
// NVIDIA 550.54" 46), 0 when the string cannot be read.
int glVersionOf(const char* text) {
    if (!text) return 0;
    int major = 0, minor = 0;
    if (std::sscanf(text, "%d.%d", &major, &minor) != 2) return 0;
    return major * 10 + (minor > 9 ? 9 : minor);
}

// SDL applies these attributes to windows and contexts created afterwards, so this must run before
// each SDL_CreateWindow attempt. The &= does not short-circuit: every attribute is still set after
// one fails, and a single failure makes the result false. With samples 0, both multisample values
// are reset, which clears what an earlier attempt asked for.
bool setGLAttributes(int depthBits, int samples) {
    bool ok = true;
    ok &= SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8) == 0;
    ok &= SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8) == 0;
    ok &= SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8) == 0;
    ok &= SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8) == 0;
    ok &= SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits) == 0;
    ok &= SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0) == 0;
    ok &= SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) == 0;
    ok &= SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY) == 0;
    ok &= SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0) == 0;
    ok &= SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0) == 0;
    return ok;
}

// The first mode with at least 32 bits per pixel, the requested size and refresh rate.
bool findFullscreenMode(int width, int height, int refreshRate, SDL_DisplayMode& found) {
    // Only display 0 is searched, and size and refresh rate must match exactly. On false, `found`
    // is left untouched.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) break;
        // Counts storage bytes rather than colour bits, so a format with 24 colour bits kept in 4
        // bytes gives 4 * 8 = 32 and passes.
        const int bits = static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8;
        if (bits >= 32 && mode.w == width && mode.h == height && mode.refresh_rate == refreshRate) {
            found = mode;
            return true;
        }
    }
    return false;
}

// Outlives any one window, so reopening the window does not log the missing vsync again.
bool swapIntervalWarned = false;

} // namespace

// The SDL side of the window, kept out of the header. It lives as long as the GLWindow object, so
// the title and the injected keys survive kill and a later createWindow, while window, context and
// the flags for watch, cursor and quit are reset by kill.
struct GLWindow::Native {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool cursorHidden = false;
    bool watching = false;
    bool pendingQuit = false;
    std::string title;
    std::array<bool, 256> injected{};
    std::array<bool, 256> wentDown{}; // down since the previous asynchronous query

    // SDL calls this as an event enters the queue, before peekMessage can take it. A key pressed
    // and released between two asyncKeyDown calls thus still leaves its mark in wentDown.
    // Auto-repeats are skipped, or a held key would count as pressed again. A modifier marks its
    // side-specific code as well as the code virtualKeyFromSdl gives.
    static int eventWatch(void* data, SDL_Event* event) {
        if (event->type != SDL_KEYDOWN || event->key.repeat != 0) return 0;
        Native* native = static_cast<Native*>(data);
        const int key = virtualKeyFromSdl(event->key.keysym.sym);
        if (key >= 0 && key < 256) native->wentDown[key] = true;
        const int side = sideKey(event->key.keysym.sym);
        if (side >= 0) native->wentDown[side] = true;
        return 0;
    }
};

GLWindow::GLWindow() : native_(new Native) {}

// kill must come first: it removes the event watch, which holds native_ as its data pointer.
GLWindow::~GLWindow() {
    kill();
    delete native_;
}

bool GLWindow::hasWindow() const {
    return native_->window != nullptr;
}

bool GLWindow::createWindow(int width, int height, int colourBits, bool fullscreen, bool alwaysOnTop,
                            int samples, int refreshRate) {
    if (native_->window) kill();
    colourBits_ = colourBits;
    fullscreen_ = fullscreen;
    width_ = width;
    height_ = height;
    alwaysOnTop_ = alwaysOnTop;
    samples_ = 0;

    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reportFailure(formatText("GLWindow::createWindow(): %s luokan rekisteröinti epäonnistui!\n"));
        return false;
    }
    finishGLDriverPreload();
    // The English line of a failure to get OpenGL: on which display, the step that failed
    // (none for the library itself), SDL's reason and what the program needs.
    const auto noOpenGL = [](const char* step) {
#ifdef _WIN32
        // Wine passes an X11 DISPLAY through; Windows itself has none to name.
        const char* display = nullptr;
#else
        const char* display = std::getenv("DISPLAY");
#endif
        std::string reason = SDL_GetError();
        while (!reason.empty() && reason.back() == '.') reason.pop_back();
        return std::string("Cannot start OpenGL") + (display && *display ? std::string(" on display ") + display : "") +
               (*step ? std::string(" (") + step + ")" : std::string()) + ": " + reason + ". " + kOpenGLNeeded;
    };
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        reportFailure("GLWindow::createWindow(): ei voinut luoda device contexia!\n", noOpenGL(""));
        return false;
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullscreen)
        flags |= SDL_WINDOW_BORDERLESS;
    else if (alwaysOnTop)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;

    // Multisampling: the asked count, then 2, then none. A window or context that
    // cannot be made with a multisampled format is the signal to try the next one.
    std::vector<int> tries;
    if (samples > 0) tries.push_back(samples);
    if (samples > 2) tries.push_back(2);
    tries.push_back(0);

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    for (int attempt : tries) {
        if (!setGLAttributes(depthBits_, attempt)) {
            SDL_GL_UnloadLibrary();
            reportFailure("GLWindow::createWindow(): haettua resoluutiota ei tueta!\n");
            return false;
        }
        const bool last = attempt == 0;
        window = SDL_CreateWindow("", 0, 0, width, height, flags);
        if (!window) {
            if (!last) continue;
            // Without a GLX driver (or a visual of the asked format) no GL window opens.
            const std::string plain = noOpenGL("no OpenGL window opens");
            SDL_GL_UnloadLibrary();
            reportFailure("GLWindow::createWindow(): ei voinut luoda ikkunaa!\n", plain);
            return false;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) {
            SDL_DestroyWindow(window);
            window = nullptr;
            if (!last) continue;
            const std::string plain = noOpenGL("no OpenGL context is made");
            SDL_GL_UnloadLibrary();
            reportFailure("GLWindow::createWindow(): ei voinut luoda GL-device contexia!\n", plain);
            return false;
        }
        break;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_GL_UnloadLibrary();
        reportFailure("GLWindow::createWindow(): ei voinut aktivoida rendreing contexia\n");
        return false;
    }
    // Without the graphics card's driver Windows offers only its own OpenGL 1.1 (GDI
    // Generic); the engine's shaders need 2.1.
    {
        using GetString = const unsigned char* (*)(unsigned int);
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const char* version = getString ? reinterpret_cast<const char*>(getString(0x1F02 /* GL_VERSION */)) : nullptr;
        if (glVersionOf(version) < 21) {
            const char* renderer = getString ? reinterpret_cast<const char*>(getString(0x1F01 /* GL_RENDERER */)) : nullptr;
            const std::string plain = std::string("Cannot start OpenGL: the driver offers OpenGL ") +
                                      (version ? version : "of no known version") +
                                      (renderer ? std::string(" (") + renderer + ")" : std::string()) + ". " +
                                      kOpenGLNeeded;
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(window);
            SDL_GL_UnloadLibrary();
            reportFailure(plain + "\n");
            return false;
        }
    }
    native_->window = window;
    native_->context = context;
    int gotSamples = 0;
    if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &gotSamples) == 0) samples_ = gotSamples;

    if (fullscreen) {
        // A failed switch leaves a borderless window at the requested size.
        SDL_DisplayMode mode;
        if (!findFullscreenMode(width, height, refreshRate, mode) ||
            SDL_SetWindowDisplayMode(window, &mode) != 0 ||
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
            fullscreen_ = false;
        }
    }
    // The audience sees no pointer over the picture, windowed or fullscreen; developer
    // mode keeps it for the overlay.
    if (!engineServices().isDeveloperMode()) {
        SDL_ShowCursor(SDL_DISABLE);
        native_->cursorHidden = true;
    }

    if (SDL_GL_SetSwapInterval(1) != 0 && !swapIntervalWarned) {
        swapIntervalWarned = true;
        logMessage(std::string("GLWindow: no swap interval control, running without vsync: ") +
                   SDL_GetError());
    }

    // Key text is not used; without it every key press would queue a second event.
    SDL_StopTextInput();
    native_->wentDown.fill(false);
    SDL_AddEventWatch(&Native::eventWatch, native_);
    native_->watching = true;

    SDL_SetWindowTitle(window, native_->title.c_str());
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);

    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    width_ = drawableWidth;
    height_ = drawableHeight;
    return true;
}

// Order matters here: the watch goes first so no event reaches native_ during teardown, the
// context is released before it is deleted, and fullscreen is left while the window still exists.
// A second call finds no window and returns true.
bool GLWindow::kill() {
    if (!native_->window) return true;
    if (native_->watching) {
        SDL_DelEventWatch(&Native::eventWatch, native_);
        native_->watching = false;
    }
    if (native_->context) {
        SDL_GL_MakeCurrent(native_->window, nullptr);
        SDL_GL_DeleteContext(native_->context);
        native_->context = nullptr;
    }
    if (fullscreen_) SDL_SetWindowFullscreen(native_->window, 0);
    SDL_DestroyWindow(native_->window);
    native_->window = nullptr;
    SDL_GL_UnloadLibrary();
    if (native_->cursorHidden) {
        SDL_ShowCursor(SDL_ENABLE);
        native_->cursorHidden = false;
    }
    // A close request meant for this window must not end the next one.
    native_->pendingQuit = false;
    return true;
}

namespace {

// One native event as a window message; events the engine does not use become Other.
void translate(const SDL_Event& sdl, SDL_Window* window, WindowEvent& event) {
    // Clears fields left from the previous message, so a type that sets no key or position carries
    // the defaults.
    event = WindowEvent{};
    event.type = WindowEvent::Type::Other;
    switch (sdl.type) {
    case SDL_QUIT:
        event.type = WindowEvent::Type::Close;
        break;
    case SDL_WINDOWEVENT:
        switch (sdl.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            event.type = WindowEvent::Type::Close;
            break;
        // All four arrive as Size, which also makes the window active again in windowProc; this is
        // how a minimized window comes back to life.
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            event.type = WindowEvent::Type::Size;
            if (window) SDL_GL_GetDrawableSize(window, &event.width, &event.height);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            event.type = WindowEvent::Type::Minimize;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The system's auto-repeat of a held key is no new press.
        if (sdl.key.repeat != 0) break;
        // Alt+F4 closes the window as it does on Windows, with or without a window
        // manager that would turn it into a close request.
        if (sdl.type == SDL_KEYDOWN && sdl.key.keysym.sym == SDLK_F4 && (sdl.key.keysym.mod & KMOD_ALT) != 0) {
            event.type = WindowEvent::Type::Close;
            break;
        }
        const int key = virtualKeyFromSdl(sdl.key.keysym.sym);
        // A key without a virtual code stays Other, so the caller still sees that a message was
        // taken.
        if (key < 0) break;
        event.key = key;
        if (sdl.type == SDL_KEYUP)
            event.type = WindowEvent::Type::KeyUp;
        else if (key == vk::F10) // F10 is the menu key: a system key with or without Alt
            event.type = WindowEvent::Type::SysKeyDown;
        else
            event.type = WindowEvent::Type::KeyDown;
        break;
    }
    case SDL_MOUSEMOTION:
        event.type = WindowEvent::Type::MouseMove;
        event.x = sdl.motion.x;
        event.y = sdl.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = sdl.type == SDL_MOUSEBUTTONDOWN;
        if (sdl.button.button == SDL_BUTTON_LEFT)
            event.type = down ? WindowEvent::Type::LButtonDown : WindowEvent::Type::LButtonUp;
        else if (sdl.button.button == SDL_BUTTON_RIGHT)
            event.type = down ? WindowEvent::Type::RButtonDown : WindowEvent::Type::RButtonUp;
        else
            break;
        event.x = sdl.button.x;
        event.y = sdl.button.y;
        break;
    }
    case SDL_MOUSEWHEEL: {
        // One notch is 120 units, as in Windows wheel messages: 3 notches give 360. A flipped
        // device reports the opposite sign, so -1 there becomes 1 and then 120.
        int notches = sdl.wheel.y;
        if (sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        event.type = WindowEvent::Type::Wheel;
        event.wheelDelta = notches * 120;
        break;
    }
    default:
        break;
    }
}

} // namespace

bool GLWindow::peekMessage(WindowEvent& event) {
    if (native_->pendingQuit) {
        native_->pendingQuit = false;
        event = WindowEvent{};
        event.type = WindowEvent::Type::Quit;
        event.code = 0;
        return true;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    // Pump and take directly: SDL_PollEvent ends each poll cycle with a sentinel and
    // would report an empty queue once per cycle although events are waiting.
    SDL_PumpEvents();
    SDL_Event sdl;
    // The system's auto-repeat of a held key means nothing here and takes no frame of its
    // own: at a frame rate below the repeat rate the repeats would pile up in the queue,
    // and every key after them, the held key's own key-up first, would come frames late.
    do {
        if (SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return false;
    } while (sdl.type == SDL_KEYDOWN && sdl.key.repeat != 0);
    if (sdl.type == SDL_MOUSEMOTION) {
        // Like Windows, a moving mouse is one message with the latest position.
        SDL_Event next;
        while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
               next.type == SDL_MOUSEMOTION) {
            SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
        }
    }
    translate(sdl, native_->window, event);
    return true;
}

void GLWindow::windowProc(const WindowEvent& event) {
    switch (event.type) {
    case WindowEvent::Type::Size:
        width_ = event.width;
        height_ = event.height;
        active_ = true;
        if (projection_ != nullptr) projection_->resize(event.width, event.height);
        break;
    case WindowEvent::Type::Minimize:
        active_ = false;
        break;
    case WindowEvent::Type::Close:
        native_->pendingQuit = true;
        break;
    case WindowEvent::Type::KeyDown:
        if (event.key >= 0 && event.key < 256) {
            unsigned modifiers = 0;
            if (keyDown_[vk::Shift] != 0) modifiers |= ModShift;
            if (keyDown_[vk::Control] != 0) modifiers |= ModControl;
            if (keyDown_[vk::Menu] != 0) modifiers |= ModAlt;
            pressModifiers_[event.key] = modifiers;
            keyPressed_[event.key] = 1;
            keyDown_[event.key] = 1;
        }
        break;
    case WindowEvent::Type::KeyUp:
        if (event.key >= 0 && event.key < 256) keyDown_[event.key] = 0;
        break;
    case WindowEvent::Type::MouseMove:
        mouseX_ = static_cast<float>(event.x);
        mouseY_ = static_cast<float>(event.y);
        break;
    case WindowEvent::Type::LButtonDown:
        leftButton_ = true;
        mouseX_ = static_cast<float>(event.x);
        mouseY_ = static_cast<float>(event.y);
        break;
    case WindowEvent::Type::RButtonDown:
        rightButton_ = true;
        mouseX_ = static_cast<float>(event.x);
        mouseY_ = static_cast<float>(event.y);
        break;
    case WindowEvent::Type::LButtonUp:
        leftButton_ = false;
        break;
    case WindowEvent::Type::RButtonUp:
        rightButton_ = false;
        break;
    case WindowEvent::Type::Wheel:
        wheel_ += static_cast<float>(event.wheelDelta);
        break;
    default:
        break;
    }
}

// Combines three sources: keys injected by setAsyncKeyState, the keyboard as it is now, and a
// press recorded since the last query. Asking uses up the recorded press, so a short tap gives
// true once and then false, while a held or injected key keeps giving true. Without a window only
// the injected state counts.
bool GLWindow::asyncKeyDown(int key) {
    if (key < 0 || key >= 256) return false;
    bool down = native_->injected[key];
    if (native_->window) {
        // Pumping refreshes SDL's keyboard state and runs eventWatch for new presses, so both are
        // current below.
        SDL_PumpEvents();
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (SDL_Keycode sdlKey : sdlKeysForVirtualKey(key)) {
            const SDL_Scancode scan = SDL_GetScancodeFromKey(sdlKey);
            if (scan > SDL_SCANCODE_UNKNOWN && scan < count && state[scan]) down = true;
        }
        if (native_->wentDown[key]) down = true;
        native_->wentDown[key] = false;
    }
    return down;
}

// Only the edges go. A key still held is reported by asyncKeyDown again, because the live keyboard
// state is not touched.
void GLWindow::dropPendingKeyEdges() {
    keyPressed_.fill(0);
    native_->wentDown.fill(false);
}

void GLWindow::setAsyncKeyState(int key, bool down) {
    if (key >= 0 && key < 256) native_->injected[key] = down;
}

void GLWindow::setTitle(const std::string& text) {
    if (text == native_->title) return; // the caption is set every frame; skip the round trip
    // Kept even without a window; createWindow applies it when one opens.
    native_->title = text;
    if (native_->window) SDL_SetWindowTitle(native_->window, text.c_str());
}

std::string GLWindow::title() const {
    return native_->title;
}

void GLWindow::swapBuffers() {
    if (native_->window) SDL_GL_SwapWindow(native_->window);
}

} // namespace democore
