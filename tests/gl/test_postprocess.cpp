// The post-processing chains over the production's own programs, pixels read back, on a
// square window and on a wide one (where the scene's corner of its target is wider than
// high, so scales taken for the wrong axis show).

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
#include <ostream>
#include <vector>

using namespace democore;
namespace fs = std::filesystem;

namespace {

struct WindowSize {
    int width;
    int height;
};

void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.width << " x " << size.height;
}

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

int maxDifference(const Frame& a, const Frame& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

class PostProcessGL : public ::testing::TestWithParam<WindowSize> {
  protected:
    void SetUp() override {
        home = fs::current_path();
        DemoSystem::instance().resetForTests();
        TextureManager::instance().clear();
        ASSERT_TRUE(testsupport::startWindow(width, height));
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

    Frame readFrame() const {
        Frame frame(static_cast<size_t>(width) * height * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        return frame;
    }

    // Red channel at window pixel (x, y), y up.
    int red(const Frame& frame, int x, int y) const {
        return frame[(static_cast<size_t>(y) * width + x) * 4];
    }

    // A white square over the middle of the frame (a quarter of each side), its edges on
    // pixel boundaries (192 to 320 on 512, 240 to 400 and 180 to 300 on 640 x 480) so that
    // every way of drawing it covers the same pixels.
    static void drawSquare(float level = 1.0f) {
        DemoSystem::instance().setOrtho(1, 1);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glColor3f(level, level, level);
        glBegin(GL_QUADS);
        glVertex2f(0.375f, 0.375f);
        glVertex2f(0.625f, 0.375f);
        glVertex2f(0.625f, 0.625f);
        glVertex2f(0.375f, 0.625f);
        glEnd();
        DemoSystem::instance().applyPerspective();
    }

    // The square on black drawn into a scene target.
    void drawScene(int index = 0, float level = 1.0f) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); // the window, as every frame begins
        PostProcess::instance().beginScene(index, true);
        drawSquare(level);
        PostProcess::instance().endScene();
    }

    // The square drawn straight into the window.
    Frame plainFrame(float level = 1.0f) {
        TextureManager::instance().resetTextureUnits();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawSquare(level);
        return readFrame();
    }

    // The spline preview's glow at that strength over the square.
    Frame glowFrame(float strength, float level = 1.0f) {
        drawScene(0, level);
        PostProcess::instance().glow(0, 6, 0.1f, 0.1f, strength, 9.5f, true);
        return readFrame();
    }

    const int width = GetParam().width;
    const int height = GetParam().height;
    // The square's middle and its right and top edges (the first pixels outside it).
    const int midX = width / 2;
    const int midY = height / 2;
    const int right = width * 5 / 8;
    const int top = height * 5 / 8;
    fs::path home;
    testsupport::LogCapture log;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Windows, PostProcessGL, ::testing::Values(WindowSize{512, 512}, WindowSize{640, 480}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_P(PostProcessGL, SceneTargetNames) {
    EXPECT_EQ(PostProcess::sceneTargetName(0), "postprocess_2048");
    EXPECT_EQ(PostProcess::sceneTargetName(1), "postprocess_2048_2");
    EXPECT_EQ(PostProcess::sceneTargetName(3), "postprocess_2048_4");
    EXPECT_EQ(PostProcess::sceneTargetName(4), "");
    EXPECT_EQ(PostProcess::sceneTargetName(-1), "");
}

TEST_P(PostProcessGL, GlowPutsAHaloAroundTheSquare) {
    loadPrograms();
    const Frame plain = plainFrame();
    ASSERT_EQ(red(plain, midX, midY), 255);
    ASSERT_EQ(red(plain, right, midY), 0); // outside the square
    ASSERT_EQ(red(plain, right - 1, midY), 255);
    ASSERT_EQ(red(plain, midX, top), 0);
    ASSERT_EQ(red(plain, midX, top - 1), 255);

    const Frame glowing = glowFrame(1.0f);
    EXPECT_EQ(red(glowing, midX, midY), 255);
    EXPECT_GT(red(glowing, right + 8, midY), 20) << "no halo next to the square";
    EXPECT_GT(red(glowing, midX, top + 8), 20) << "no halo above the square";
    EXPECT_GT(red(glowing, width * 3 / 8 - 9, midY), 20) << "no halo left of the square";
    EXPECT_GT(red(glowing, midX, height * 3 / 8 - 9), 20) << "no halo below the square";
    EXPECT_LE(red(glowing, 3, 3), 2);
    EXPECT_LE(red(glowing, width - 3, height - 3), 2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(ShaderManager::instance().current(), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Strength 0 is the plain frame.
    const Frame zero = glowFrame(0.0f);
    EXPECT_LE(maxDifference(zero, plain), 2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_P(PostProcessGL, GlowWithoutCombineDrawsOnlyTheGlow) {
    loadPrograms();
    drawScene();
    PostProcess::instance().glow(0, 0, 0.1f, 0.1f, 1.0f, 9.5f, false);
    const Frame frame = readFrame();
    // No blur passes: the exp-curved 128 x 128 copy of the square, and nothing else.
    EXPECT_GT(red(frame, midX, midY), 200);
    EXPECT_LE(red(frame, 3, 3), 2);
    EXPECT_LE(red(frame, right + 8, midY), 2);
    EXPECT_LE(red(frame, midX, top + 8), 2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_P(PostProcessGL, MissingProgramIsReportedOnceAndLeavesThePlainFrame) {
    loadPrograms("postprocess_glowcombine");
    const Frame plain = plainFrame();
    Frame frame;
    for (int i = 0; i < 3; ++i)
        frame = glowFrame(1.0f);
    EXPECT_LE(maxDifference(frame, plain), 2);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Cannot find shader postprocess_glowcombine!"});
}

// Without one of the glow's programs only its pass is skipped, and the program is named
// once. What the frame then shows (as docs/splines.md tells the user):
TEST_P(PostProcessGL, MissingGlowProgramSkipsOnlyItsPass) {
    enum Shows { Plain, BrighterWithoutHalo, Halo };
    struct Case {
        std::string program;
        float level;    // of the square
        float strength; // of the glow
        Shows shows;
    };
    const Case cases[] = {
        // All there: a mid-grey square has no bright parts, so no glow.
        {"", 0.5f, 1.0f, Plain},
        // The vertical passes blur a copy the horizontal ones never filled.
        {"postprocess_blurx", 1.0f, 1.0f, Plain},
        // The exp-curved copy is added unblurred and at full strength, even at strength 0.
        {"postprocess_blury", 0.8f, 0.0f, BrighterWithoutHalo},
        // Without the exp curve the whole picture glows, mid tones too.
        {"postprocess_exp", 0.5f, 1.0f, Halo},
        {"postprocess_glowcombine", 1.0f, 1.0f, Plain},
    };
    for (const Case& c : cases) {
        ShaderManager::instance().clearShaders();
        PostProcess::instance().resetReports();
        loadPrograms(c.program);
        const Frame plain = plainFrame(c.level);
        Frame frame;
        for (int i = 0; i < 3; ++i)
            frame = glowFrame(c.strength, c.level);
        const std::string what = c.program.empty() ? "all programs" : c.program;
        switch (c.shows) {
        case Plain:
            EXPECT_LE(maxDifference(frame, plain), 2) << what;
            break;
        case BrighterWithoutHalo:
            EXPECT_GT(red(frame, midX, midY), red(plain, midX, midY) + 20) << what;
            EXPECT_LE(red(frame, right + 8, midY), 2) << what;
            EXPECT_LE(red(frame, midX, top + 8), 2) << what;
            break;
        case Halo:
            EXPECT_GT(red(frame, right + 8, midY), 20) << what;
            EXPECT_GT(red(frame, midX, top + 8), 20) << what;
            break;
        }
        const std::vector<std::string> named =
            c.program.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Cannot find shader " + c.program + "!"};
        EXPECT_EQ(log.lines, named) << what;
    }
}

TEST_P(PostProcessGL, MissingTargetIsReportedOnceAndLeavesTheScene) {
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

TEST_P(PostProcessGL, InvertTurnsBlackWhite) {
    loadPrograms();
    PostProcess::instance().clearTarget(0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    PostProcess::instance().invert(0, 1.0f);
    Frame frame = readFrame();
    EXPECT_EQ(red(frame, 10, 10), 255);
    EXPECT_EQ(red(frame, midX, midY), 255);

    const Frame plain = plainFrame();
    drawScene();
    PostProcess::instance().invert(0, 1.0f);
    frame = readFrame();
    EXPECT_EQ(red(frame, midX, midY), 0); // the white square turned black
    EXPECT_EQ(red(frame, right - 1, top - 1), 0);
    EXPECT_EQ(red(frame, right, midY), 255);
    EXPECT_EQ(red(frame, midX, top), 255);
    EXPECT_EQ(red(frame, 10, 10), 255);
    glClear(GL_COLOR_BUFFER_BIT);
    PostProcess::instance().invert(0, 0.0f);
    EXPECT_LE(maxDifference(readFrame(), plain), 2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_P(PostProcessGL, SoftGlowAddsAHalo) {
    loadPrograms();
    const Frame plain = plainFrame();
    drawScene();
    PostProcess::instance().softGlow(0, 1.0f, 1.0f, 1.0f, 1.0f, GL_ONE);
    const Frame frame = readFrame();
    EXPECT_EQ(red(frame, midX, midY), 255);
    // The 64 x 64 copy's texels are 7.5 to 10 pixels wide: magnified, the square's light
    // reaches past its edges.
    EXPECT_GT(red(frame, right + 1, midY), red(plain, right + 1, midY) + 20);
    EXPECT_GT(red(frame, midX, top + 1), red(plain, midX, top + 1) + 20);
    EXPECT_LE(red(frame, 3, 3), 2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_P(PostProcessGL, BlurSoftensAnEdge) {
    loadPrograms();
    const Frame plain = plainFrame();
    drawScene();
    PostProcess::instance().blur(0, 4, 0.1f, 0.1f, 1.0f, 1.0f);
    const Frame frame = readFrame();
    // Just inside the square's edges it is darker, just outside lighter.
    EXPECT_LT(red(frame, right - 6, midY), red(plain, right - 6, midY) - 20);
    EXPECT_GT(red(frame, right + 4, midY), red(plain, right + 4, midY) + 20);
    EXPECT_LT(red(frame, midX, top - 6), red(plain, midX, top - 6) - 20);
    EXPECT_GT(red(frame, midX, top + 4), red(plain, midX, top + 4) + 20);
    EXPECT_LE(red(frame, 3, 3), 2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
