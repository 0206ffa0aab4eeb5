// Frames of a paused demo, against each other and against a capture: the real intro (the
// production's own script, pictures, shaders and font), and the flow scene placed in its
// stead, with the clock driven by hand. A paused frame drawn again is the same frame,
// pixel for pixel, however many frames and ticks go by; a seek while paused redraws the
// frame at the new time; and a moment reached by a live run (frames of uneven length,
// then a pause) shows the scroller band, and the flow scene's picture, as a capture
// (frame by frame at its own rate, drawn off-screen) shows them at the same time.

#include "base/TickSource.h"
#include "capture/CaptureFrames.h"
#include "capture/CaptureOptions.h"
#include "capture/OffscreenTarget.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "IntroLayers.h"
#include "IntroStartup.h"
#include "IntroTestSupport.h"
#include "platform/StartupSettings.h"
#include "resources/FBOManager.h"
#include "resources/TextureManager.h"
#include "sync/SyncManager.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace democore;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480;
using Frame = std::vector<uint8_t>; // RGBA rows, bottom row first

// Uneven frame lengths of a live run, in turn.
constexpr uint32_t kLiveFrames[] = {23, 41, 17, 33, 29};

struct Difference {
    int largest = 0;   // of one channel of one pixel
    double mean = 0.0; // over every channel of every pixel
};

Difference compare(const Frame& a, const Frame& b) {
    Difference d;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3) continue;
        const int diff = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        d.largest = std::max(d.largest, diff);
        sum += diff;
    }
    d.mean = sum / static_cast<double>(a.size() / 4 * 3);
    return d;
}

// The mean of red, green and blue along a line of the scroll plane from x0 to x1 at y,
// given relative to the scroll point (which the camera looks at from 10 units with a 45
// degree vertical field of view).
double levelAlong(const Frame& frame, float x0, float x1, float y) {
    const float halfHeight = 10.0f * std::tan(22.5f * 3.14159265f / 180.0f);
    const auto column = [&](float x) {
        return static_cast<int>(kWidth / 2.0f + x / (halfHeight * kWidth / kHeight) * (kWidth / 2.0f));
    };
    const int row = static_cast<int>(kHeight / 2.0f + y / halfHeight * (kHeight / 2.0f));
    double sum = 0.0;
    int count = 0;
    for (int x = column(x0); x <= column(x1); ++x, ++count)
        for (int c = 0; c < 3; ++c)
            sum += frame[(static_cast<size_t>(row) * kWidth + static_cast<size_t>(x)) * 4 + c];
    return sum / (3.0 * count);
}
// Left of the text (which starts to the right of the centre early on), in the band and
// just below it.
double bandLevel(const Frame& frame) {
    return levelAlong(frame, -5.5f, -1.0f, 2.5f);
}
double belowBandLevel(const Frame& frame) {
    return levelAlong(frame, -5.5f, -1.0f, 1.7f);
}

class PausedFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        home = fs::current_path();
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The production's data, read where it lies; nothing is written there.
        const fs::path scratch = testsupport::scratchDir("paused_frames");
        fs::current_path(scratch);
        testsupport::useRepositoryData();
        // The same script with the flow scene on the timeline instead of the intro.
        testsupport::writeFlowScript("flow_script.txt");
    }
    void TearDown() override {
        closeDemo();
        fs::current_path(home);
        DemoSystem::instance().setTickSource(nullptr);
    }

    // A fresh run of the production at clock 0, as the program starts one.
    void openDemo(const std::string& script) {
        closeDemo();
        ticks.set(0);
        testsupport::openIntroRun(script, kWidth, kHeight, ticks, settings, demo);
    }
    void closeDemo() {
        if (!demo) return;
        demo.reset();
        testsupport::clearIntroWorld();
        DemoSystem::instance().setSettingsSource(nullptr);
        DemoSystem::instance().resetForTests();
    }

    // The update half of a frame of the program's loop, after `ms` of ticks.
    void liveStep(uint32_t ms) {
        ticks.advance(ms);
        DemoSystem::instance().updateClock();
        SyncManager::instance().updateBeats();
        demo->update();
    }
    // Live frames of uneven length up to the clock showing `time`, each drawn.
    void playTo(int32_t time) {
        for (size_t n = 0; DemoSystem::instance().currentTime() < time; ++n) {
            const uint32_t left = static_cast<uint32_t>(time - DemoSystem::instance().currentTime());
            liveStep(std::min(kLiveFrames[n % std::size(kLiveFrames)], left));
            drawWindow();
        }
        ASSERT_EQ(DemoSystem::instance().currentTime(), time);
    }
    Frame drawWindow() {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demo->draw();
        glFinish();
        Frame pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // Frame n of a capture at `fps` of a fresh run, drawn as orvi-capture draws it: the
    // frames before it caught up on, then the frame itself off-screen.
    Frame captureFrame(const std::string& script, int64_t n, int fps) {
        openDemo(script);
        OffscreenTarget target;
        std::string error;
        EXPECT_TRUE(target.create(kWidth, kHeight, DemoSystem::instance().window().samples(), error)) << error;
        FBOManager* fbo = TextureManager::instance().fboManager();
        if (fbo) fbo->setScreenFramebuffer(target.framebuffer());
        CatchUpResult caught;
        EXPECT_TRUE(catchUpTo(*demo, ticks, n, fps, target, nullptr, caught, error)) << error;
        stepToFrame(*demo, ticks, n, fps);
        EXPECT_EQ(DemoSystem::instance().currentTime(), frameTime(n, fps));
        drawFrame(*demo, target);
        Frame pixels;
        target.read(pixels);
        if (fbo) fbo->setScreenFramebuffer(0);
        target.release();
        return pixels;
    }

    // Paused at the current time: the frame, which every further frame (with ticks going by
    // and the loop's update half running) repeats exactly.
    Frame stillFrame(const char* where) {
        const Frame first = drawWindow();
        for (uint32_t ms : {16u, 500u, 3000u}) {
            liveStep(ms);
            const Difference d = compare(drawWindow(), first);
            EXPECT_EQ(d.largest, 0) << where << ", " << ms << " ms later: mean difference " << d.mean;
        }
        return first;
    }

    ManualTicks ticks{0};
    fs::path home;
    std::unique_ptr<PresetSettingsSource> settings;
    std::unique_ptr<Demo> demo;
};

} // namespace

// The intro, paused while the band is still fading in (stepped, 0.003 a 10 ms step: it is
// at 45 % at 1.5 s, drawn between the steps at 1490 and 1500 ms): every frame repeats the
// first paused one; a seek while paused shows the band of the new time
// at once and then stands still again; and the band (and the plasma beside it) are what a
// capture at 50 fps shows at 1.5 s.
TEST_F(PausedFrames, IntroStandsStillAndItsBandIsTheCapturesAtTheSameTime) {
    openDemo("data/script.txt");
    playTo(1500);
    demo->togglePause();
    const Frame paused = stillFrame("paused at 1500 ms");
    const double band = bandLevel(paused);
    const double below = belowBandLevel(paused);

    DemoSystem::instance().seekRelative(400); // 1900 ms: the band at 57 %
    liveStep(16);
    const Frame seeked = stillFrame("paused at 1900 ms");
    EXPECT_LT(bandLevel(seeked) / belowBandLevel(seeked), band / below - 0.05)
        << "the band did not darken with the seek";
    DemoSystem::instance().seekRelative(-400);
    liveStep(16);
    EXPECT_EQ(compare(drawWindow(), paused).largest, 0) << "back at 1500 ms, the frame is not the one paused there";

    const Frame captured = captureFrame("data/script.txt", 75, 50);
    EXPECT_NEAR(bandLevel(captured), band, 0.5) << "the band";
    EXPECT_NEAR(belowBandLevel(captured), below, 0.5) << "the plasma below the band";
    // 45 % of the band's 70 % darkness, over a plasma that is not quite even.
    EXPECT_NEAR(band / below, 1.0 - 0.7 * 0.45, 0.1) << band << " in the band, " << below << " below it";
    const Difference whole = compare(captured, paused);
    EXPECT_LT(whole.mean, 0.5) << "largest difference " << whole.largest;
}

// The flow scene's feedback picture moves on the scene's steps only: paused, it stands
// still; and at a time it is the picture a capture has there, whatever frames led to it.
TEST_F(PausedFrames, FlowStandsStillAndIsTheCapturesAtTheSameTime) {
    openDemo("flow_script.txt");
    playTo(1500);
    demo->togglePause();
    const Frame paused = stillFrame("flow paused at 1500 ms");
    int lit = 0;
    for (size_t i = 0; i < paused.size(); i += 4)
        if (std::max({paused[i], paused[i + 1], paused[i + 2]}) > 60) ++lit;
    EXPECT_GT(lit, kWidth * kHeight / 20) << "the flow scene drew next to nothing";

    const Frame captured = captureFrame("flow_script.txt", 75, 50);
    const Difference d = compare(captured, paused);
    EXPECT_LE(d.largest, 8) << "mean difference " << d.mean;
    EXPECT_LT(d.mean, 0.2) << "largest difference " << d.largest;
}
