#include "capture/CaptureFrames.h"

#include "base/TickSource.h"
#include "capture/CaptureOptions.h"
#include "capture/OffscreenTarget.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "resources/FBOManager.h"
#include "resources/RenderStatistics.h"
#include "resources/TextureManager.h"
#include "sync/SyncManager.h"

#include <GL/glew.h>

#include <chrono>

namespace democore {

namespace {

// Small enough that filling it costs nothing, large enough for every driver.
constexpr int kCatchUpSize = 16;

} // namespace

void stepToFrame(Demo& demo, ManualTicks& ticks, int64_t frame, int fps) {
    ticks.set(static_cast<uint32_t>(frameTime(frame, fps)));
    // The clock holds whole ms; the part below (frame * 1000 mod fps, over fps) goes to
    // the scenes' step fraction, so every frame shows its exact time.
    demo.setFrameTimeFraction(fps > 0 ? static_cast<double>(frame * 1000 % fps) / fps : 0.0);
    DemoSystem::instance().updateClock();
    SyncManager::instance().updateBeats();
    demo.update();
}

void drawFrame(Demo& demo, OffscreenTarget& target) {
    resetRenderStatistics();
    target.bind();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    demo.draw();
}

bool catchUpTo(Demo& demo, ManualTicks& ticks, int64_t first, int fps, OffscreenTarget& screen,
               const volatile std::sig_atomic_t* stop, CatchUpResult& result, std::string& error) {
    const auto began = std::chrono::steady_clock::now();
    result = CatchUpResult{};
    if (first <= 0) return true;
    OffscreenTarget tiny;
    if (!tiny.create(kCatchUpSize, kCatchUpSize, 0, error)) return false;
    FBOManager* fbo = TextureManager::instance().fboManager();
    if (fbo) fbo->setScreenFramebuffer(tiny.framebuffer());
    bool ok = true;
    for (int64_t n = 0; n < first; ++n) {
        if (stop && *stop) {
            error = "interrupted";
            ok = false;
            break;
        }
        stepToFrame(demo, ticks, n, fps);
        drawFrame(demo, tiny);
        ++result.frames;
    }
    // The tiny target goes before the frames that count are drawn; waiting for the
    // driver here keeps the catch-up's time apart from the first frame's.
    glFinish();
    if (fbo) fbo->setScreenFramebuffer(screen.framebuffer());
    screen.bind();
    tiny.release();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return ok;
}

} // namespace democore
