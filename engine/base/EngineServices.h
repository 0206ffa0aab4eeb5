#pragma once
// What the lower layers ask of the running engine: the demo time and the tick source,
// the developer-mode flag, the window's size, the drawing projections, the loading bar,
// GL error reports and the settings of the script's `democonfig` block. The layers below
// the engine's core see only this face; the core's DemoSystem is behind it.

#include <cstdint>
#include <string>

namespace democore {

class EngineServices {
  public:
    // The demo time in milliseconds.
    virtual int32_t currentTime() const = 0;
    // The tick source's milliseconds.
    virtual uint32_t ticks() = 0;
    virtual bool isDeveloperMode() const = 0;

    // The window's client size in pixels.
    virtual int windowWidth() const = 0;
    virtual int windowHeight() const = 0;

    // Projections: an orthographic one of the given size, one of the window's size, and
    // the demo's perspective.
    virtual void setOrtho(int width, int height) = 0;
    virtual void setOrthoWindow() = 0;
    virtual void applyPerspective() = 0;

    // Logs "OpenGL error! " + label + the error's name when GL reports one.
    virtual void reportGLError(const std::string& label) = 0;

    // The loading bar: work announced, work done, and a redraw when one is due.
    virtual void addLoadingTotal(int32_t n) = 0;
    virtual void advanceLoading(int32_t n) = 0;
    virtual bool drawLoadingBar() = 0;

    // The script's `democonfig` settings.
    virtual void setDeveloperMode(bool on) = 0;
    virtual void setJumpTime(int32_t ms) = 0;
    virtual void setDemoEndDisplay(int32_t ms) = 0;
    virtual void setSongName(const std::string& name) = 0;
    virtual void setSoundEnabled(bool enabled) = 0;

  protected:
    ~EngineServices() = default;
};

// The engine's services (defined by the core, which owns them).
EngineServices& engineServices();

} // namespace democore
