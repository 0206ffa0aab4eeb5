// The post-processing chains over the production's own programs, pixels read back.

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "render/Drawing.h"
#include "render/PostProcess.h"
#include "resources/Image.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace democore;
namespace fs = std::filesystem;

namespace {

constexpr int kSide = 512;

struct Target {
    const char* name;
    int size;
};
const Target kTargets[] = {
    {"postprocess_2048", 2048}, {"postprocess_2048_2", 2048}, {"postprocess_1024", 1024},
    {"postprocess_512", 512},   {"postprocess_256", 256},     {"postprocess_256_2", 256},
    {"postprocess_128", 128},   {"postprocess_128_2", 128},   {"postprocess_64", 64},
};

using Frame = std::vector<unsigned char>; // RGBA rows, bottom row first

Frame readFrame() {
    Frame frame(static_cast<size_t>(kSide) * kSide * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

// Red channel at window pixel (x, y), y up.
int red(const Frame& frame, int x, int y) {
    return frame[(static_cast<size_t>(y) * kSide + x) * 4];
}

int maxDifference(const Frame& a, const Frame& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

class PostProcessGL : public ::testing::Test {
  protected:
    void SetUp() override {
        home = fs::current_path();
        DemoSystem::instance().resetForTests();
        TextureManager::instance().clear();
        ASSERT_TRUE(testsupport::startWindow(kSide, kSide));
        TextureManager& textures = TextureManager::instance();
        textures.init();
        for (const Target& target : kTargets) {
            TextureSettings settings;
            settings.mipmap = target.size == 2048; // passes must sample level 0
            textures.setTextureSettings(target.name, settings);
            textures.setImage(target.name, createBlankImage(target.size, target.size));
        }
        textures.uploadTextures();
        PostProcess::instance().resetReports();
    }
    void TearDown() override {
        ShaderManager::instance().clearShaders();
        fs::current_path(home);
        TextureManager::instance().clear();
        DemoSystem::instance().resetForTests();
    }

    // The production's post-processing programs, all but `leaveOut`.
    void loadPrograms(const std::string& leaveOut = "") {
        const std::string dir = testsupport::scratchDir("postprocess_shaders");
        fs::create_directories(dir + "/data/shaders");
        for (const auto& entry : fs::directory_iterator(fs::path(TEST_SOURCE_DIR) / "data/shaders")) {
            const std::string file = entry.path().filename().string();
            if (file.rfind("postprocess_", 0) != 0 || entry.path().stem().string() == leaveOut) continue;
            fs::copy_file(entry.path(), dir + "/data/shaders/" + file);
        }
        fs::current_path(dir);
        ShaderManager::instance().loadShaders();
        fs::current_path(home);
        log.clear();
    }

    // A white square over the middle quarter of the frame, its edges on pixel boundaries
    // (192 to 320) so that every way of drawing it covers the same pixels.
    static void drawSquare() {
        DemoSystem::instance().setOrtho(1, 1);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        glVertex2f(0.375f, 0.375f);
        glVertex2f(0.625f, 0.375f);
        glVertex2f(0.625f, 0.625f);
        glVertex2f(0.375f, 0.625f);
        glEnd();
        DemoSystem::instance().applyPerspective();
    }

    // The square on black drawn into a scene target.
    void drawScene(int index = 0) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); // the window, as every frame begins
        PostProcess::instance().beginScene(index, true);
        drawSquare();
        PostProcess::instance().endScene();
    }

    // The square drawn straight into the window.
    Frame plainFrame() {
        TextureManager::instance().resetTextureUnits();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawSquare();
        return readFrame();
    }

    Frame glowFrame(float strength) {
        drawScene();
        PostProcess::instance().glow(0, 6, 0.1f, 0.1f, strength, 9.5f, true);
        return readFrame();
    }

    fs::path home;
    testsupport::LogCapture log;
};

} // namespace

TEST_F(PostProcessGL, SceneTargetNames) {
    EXPECT_EQ(PostProcess::sceneTargetName(0), "postprocess_2048");
    EXPECT_EQ(PostProcess::sceneTargetName(1), "postprocess_2048_2");
    EXPECT_EQ(PostProcess::sceneTargetName(3), "postprocess_2048_4");
    EXPECT_EQ(PostProcess::sceneTargetName(4), "");
    EXPECT_EQ(PostProcess::sceneTargetName(-1), "");
}

TEST_F(PostProcessGL, GlowPutsAHaloAroundTheSquare) {
    loadPrograms();
    const Frame plain = plainFrame();
    ASSERT_EQ(red(plain, 256, 256), 255);
    ASSERT_EQ(red(plain, 320, 256), 0); // outside the square (it ends at 319)

    const Frame glowing = glowFrame(1.0f);
    EXPECT_EQ(red(glowing, 256, 256), 255);
    EXPECT_GT(red(glowing, 328, 256), 20) << "no halo next to the square";
    EXPECT_GT(red(glowing, 256, 328), 20) << "no halo above the square";
    EXPECT_LE(red(glowing, 3, 3), 2);
    EXPECT_LE(red(glowing, kSide - 3, kSide - 3), 2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(ShaderManager::instance().current(), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Strength 0 is the plain frame.
    const Frame zero = glowFrame(0.0f);
    EXPECT_LE(maxDifference(zero, plain), 2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(PostProcessGL, GlowWithoutCombineDrawsOnlyTheGlow) {
    loadPrograms();
    drawScene();
    PostProcess::instance().glow(0, 0, 0.1f, 0.1f, 1.0f, 9.5f, false);
    const Frame frame = readFrame();
    // No blur passes: the exp-curved 128 x 128 copy of the square, and nothing else.
    EXPECT_GT(red(frame, 256, 256), 200);
    EXPECT_LE(red(frame, 3, 3), 2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(PostProcessGL, MissingProgramIsReportedOnceAndLeavesThePlainFrame) {
    loadPrograms("postprocess_glowcombine");
    const Frame plain = plainFrame();
    Frame frame;
    for (int i = 0; i < 3; ++i)
        frame = glowFrame(1.0f);
    EXPECT_LE(maxDifference(frame, plain), 2);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Cannot find shader postprocess_glowcombine!"});
}

TEST_F(PostProcessGL, MissingTargetIsReportedOnceAndLeavesTheScene) {
    loadPrograms();
    const Frame plain = plainFrame();
    // Scene target 4 does not exist: the scene goes straight into the window.
    for (int i = 0; i < 2; ++i) {
        drawScene(4);
        PostProcess::instance().glow(4, 6, 0.1f, 0.1f, 1.0f, 9.5f, true);
    }
    EXPECT_LE(maxDifference(readFrame(), plain), 2);
    EXPECT_EQ(log.lines, std::vector<std::string>{"TextureManager::bindTextureFBO - can't find image "});
}

TEST_F(PostProcessGL, InvertTurnsBlackWhite) {
    loadPrograms();
    PostProcess::instance().clearTarget(0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    PostProcess::instance().invert(0, 1.0f);
    Frame frame = readFrame();
    EXPECT_EQ(red(frame, 10, 10), 255);
    EXPECT_EQ(red(frame, 256, 256), 255);

    const Frame plain = plainFrame();
    drawScene();
    PostProcess::instance().invert(0, 1.0f);
    frame = readFrame();
    EXPECT_EQ(red(frame, 256, 256), 0); // the white square turned black
    EXPECT_EQ(red(frame, 10, 10), 255);
    glClear(GL_COLOR_BUFFER_BIT);
    PostProcess::instance().invert(0, 0.0f);
    EXPECT_LE(maxDifference(readFrame(), plain), 2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(PostProcessGL, SoftGlowAddsAHalo) {
    loadPrograms();
    const Frame plain = plainFrame();
    drawScene();
    PostProcess::instance().softGlow(0, 1.0f, 1.0f, 1.0f, 1.0f, GL_ONE);
    const Frame frame = readFrame();
    EXPECT_EQ(red(frame, 256, 256), 255);
    // The 64 x 64 copy's texels are 8 pixels wide: magnified, the square's light reaches
    // past its edge.
    EXPECT_GT(red(frame, 321, 256), red(plain, 321, 256) + 20);
    EXPECT_LE(red(frame, 3, 3), 2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(PostProcessGL, BlurSoftensAnEdge) {
    loadPrograms();
    const Frame plain = plainFrame();
    drawScene();
    PostProcess::instance().blur(0, 4, 0.1f, 0.1f, 1.0f, 1.0f);
    const Frame frame = readFrame();
    // Just inside the square's right edge it is darker, just outside lighter.
    EXPECT_LT(red(frame, 314, 256), red(plain, 314, 256) - 20);
    EXPECT_GT(red(frame, 324, 256), red(plain, 324, 256) + 20);
    EXPECT_LE(red(frame, 3, 3), 2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
