// The flow scene's picture belongs to its time however the time was reached: played in
// frames (each stepped and drawn) or reached by a seek from the start, from before, from
// after or across a kept copy, the frame read back from the window is the same, pixel for
// pixel. The production's own script with the flow scene in the intro's place, its
// pictures, shaders and mesh; the clock driven by hand.

#include "base/TickSource.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "IntroStartup.h"
#include "IntroTestSupport.h"
#include "platform/StartupSettings.h"
#include "sync/SyncManager.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace democore;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240;

class FlowSeek : public ::testing::Test {
  protected:
    void SetUp() override {
        home = fs::current_path();
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const fs::path scratch = testsupport::scratchDir("flow_seek");
        fs::current_path(scratch);
        testsupport::useRepositoryData();
        testsupport::writeFlowScript("flow_script.txt");
        testsupport::openIntroRun("flow_script.txt", kWidth, kHeight, ticks, settings, demo);
    }
    void TearDown() override {
        demo.reset();
        testsupport::clearIntroWorld();
        fs::current_path(home);
        DemoSystem::instance().setSettingsSource(nullptr);
        DemoSystem::instance().resetForTests();
        DemoSystem::instance().setTickSource(nullptr);
    }

    // The demo at `time`: its scenes brought there, drawn when asked to.
    void at(int32_t time, bool draw) {
        DemoSystem::instance().timer().setTime(time);
        demo->update();
        if (!draw) return;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demo->draw();
    }
    std::vector<unsigned char> frame(int32_t time) {
        at(time, true);
        glFinish();
        std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // Frames of `length` ms, each stepped and drawn, from the demo's time to `time`.
    void play(int32_t time, int32_t length) {
        for (int32_t t = DemoSystem::instance().currentTime(); t < time; t = std::min(time, t + length))
            at(t, true);
    }
    static int differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
        return n;
    }

    ManualTicks ticks{0};
    fs::path home;
    std::unique_ptr<PresetSettingsSource> settings;
    std::unique_ptr<Demo> demo;
};

} // namespace

TEST_F(FlowSeek, APlayedPictureIsThePictureOfASeek) {
    struct Case {
        int32_t frameLength; // ms of the played frames
        int32_t time;        // played to and sought
    };
    for (const Case c : {Case{16, 1234}, Case{7, 1507}, Case{33, 2001}}) {
        SCOPED_TRACE("frames of " + std::to_string(c.frameLength) + " ms to " + std::to_string(c.time));
        demo->initScenes();
        at(0, true);
        play(c.time, c.frameLength);
        const std::vector<unsigned char> played = frame(c.time);
        // From the start again (the state after init) and straight to the time.
        at(0, false);
        const std::vector<unsigned char> sought = frame(c.time);
        EXPECT_EQ(differing(played, sought), 0);
        // From after it, and across the copies kept on the way.
        at(c.time + 1500, false);
        EXPECT_EQ(differing(played, frame(c.time)), 0);
        at(c.time / 3, false);
        EXPECT_EQ(differing(played, frame(c.time)), 0);
    }
}
