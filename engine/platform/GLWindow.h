#pragma once
// The program's one window with its double-buffered OpenGL context, and the input
// state the engine polls: the keys held, the keys pressed in the frame (each with the
// modifiers held as it went down), the mouse and the wheel.

#include "platform/WindowEvent.h"

#include <array>
#include <cstdint>
#include <string>

namespace democore {

class Projection;

// The modifier keys held as a key went down (GLWindow::pressModifiers), as bits.
enum KeyModifier : unsigned { ModShift = 1u, ModControl = 2u, ModAlt = 4u };

class GLWindow {
public:
    GLWindow();
    ~GLWindow();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // Opens the window with a GL context: multisampled with `samples`, else 2, else
    // none. Failures show an "Error" message box, are written to stderr and return false.
    bool createWindow(int width, int height, int colourBits, bool fullscreen, bool alwaysOnTop, int samples,
                      int refreshRate);
    // Destroys context and window; restores the display mode. True when nothing was open.
    bool kill();
    bool hasWindow() const;

    // Takes at most one message from the queue without waiting; consecutive mouse
    // moves are merged into the latest one, and auto-repeats of a held key are dropped
    // on the way. False when the queue is empty.
    bool peekMessage(WindowEvent& event);
    // The window procedure: applies the message to the window's state.
    void windowProc(const WindowEvent& event);

    bool isKeyDown(int key) const { return key >= 0 && key < 256 && keyDown_[key] != 0; }
    // True when a key-down message of the key came since the frame's edges were last
    // cleared, whatever came after it: a key pressed and let go between two frames still
    // counts once in the next one.
    bool wasKeyPressed(int key) const { return key >= 0 && key < 256 && keyPressed_[key] != 0; }
    // The modifiers (KeyModifier bits) held when the key last went down in this frame, so a
    // shortcut reads Ctrl or Shift as they were at its press even when they are let go
    // before the frame that acts on it; 0 when the key was not pressed.
    unsigned pressModifiers(int key) const { return wasKeyPressed(key) ? pressModifiers_[key] : 0u; }
    // Ends the frame's pressed edges. The frame loop calls it once per frame, so a key-down
    // message is one press seen by exactly one frame, however long the key is then held.
    void clearKeyEdges() { keyPressed_.fill(0); }
    // Forgets every key that went down and has not been asked about yet (asynchronous
    // state) along with this frame's edges: for frames whose keyboard something else took.
    void dropPendingKeyEdges();

    // Asynchronous keyboard state, independent of the message queue: true while the key
    // is down now or when it went down since the previous query of that key.
    bool asyncKeyDown(int key);
    // Tests and tools drive the asynchronous state without a keyboard.
    void setAsyncKeyState(int key, bool down);

    void setTitle(const std::string& text);
    std::string title() const;
    void swapBuffers();

    int width() const { return width_; }
    int height() const { return height_; }
    // The projection that follows the window's size (not owned; may be null).
    void setProjection(Projection* projection) { projection_ = projection; }
    int colourBits() const { return colourBits_; }
    int depthBits() const { return depthBits_; }
    bool isFullscreen() const { return fullscreen_; }
    bool isAlwaysOnTop() const { return alwaysOnTop_; }
    bool isActive() const { return active_; }
    int samples() const { return samples_; } // multisample count the context got
    float mouseX() const { return mouseX_; }
    float mouseY() const { return mouseY_; }
    float wheel() const { return wheel_; }
    bool leftButton() const { return leftButton_; }
    bool rightButton() const { return rightButton_; }
    static constexpr const char* className = "DemoGL";

private:
    struct Native;
    Native* native_;
    Projection* projection_ = nullptr;

    bool leftButton_ = false;
    bool rightButton_ = false;
    float mouseX_ = 0.0f;
    float mouseY_ = 0.0f;
    float wheel_ = 0.0f;
    int colourBits_ = 32;
    int depthBits_ = 16;
    int width_ = 640;
    int height_ = 480;
    bool fullscreen_ = false;
    bool alwaysOnTop_ = false;
    bool active_ = true;
    int samples_ = 0;
    std::array<uint8_t, 256> keyPressed_{};
    std::array<uint8_t, 256> keyDown_{};
    std::array<unsigned, 256> pressModifiers_{};
};

} // namespace democore
