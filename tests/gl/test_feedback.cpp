// The feedback effect in a real context: the "feedback" program run over a seeded
// target with the production's own pictures and shader, and the caustics cross-fade.

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "math/Random.h"
#include "FeedbackEffect.h"
#include "render/Drawing.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

using namespace democore;
namespace fs = std::filesystem;

namespace {

// Side of both square render targets. The caustics pictures must have the same size, as they are
// compared with a target index by index.
constexpr int kTarget = 256;

class FeedbackGL : public ::testing::Test {
  protected:
    void SetUp() override {
        // Saved before the first assertion that can end the set-up early, because TearDown() runs
        // even then and changes back to this folder.
        home = fs::current_path();
        DemoSystem::instance().resetForTests();
        TextureManager::instance().clear();
        ASSERT_TRUE(testsupport::startWindow(640, 480));
        // The picture paths below are relative to this folder, so the change has to come before
        // the first load.
        fs::current_path(TEST_SOURCE_DIR); // the production's data tree
        textures.init();
        textures.setImage("feedback_0", createBlankImage(kTarget, kTarget));
        textures.setImage("feedbackflow", createBlankImage(kTarget, kTarget));
        for (const char* name : {"flowtest.png", "kohina1.png", "kohina2.png", "kohina3.png"})
            textures.setImage(name, TextureManager::loadPNG(std::string("data/graphics/") + name));
        for (int i = 1; i <= 3; ++i)
            textures.setImage(FeedbackEffect::causticsName(i),
                              TextureManager::loadJPG("data/graphics/" + FeedbackEffect::causticsName(i)));
        // Comes after every setImage() above, so that this one upload covers both the blank
        // targets and the pictures.
        textures.uploadTextures();
        ShaderManager::instance().loadShaders();
        seedRandom(1234);
    }
    void TearDown() override {
        ShaderManager::instance().clearShaders();
        TextureManager::instance().clear();
        fs::current_path(home);
        DemoSystem::instance().resetForTests();
    }

    // The target's pixels, read through its framebuffer.
    std::vector<unsigned char> readTarget(const std::string& name) {
        // Four bytes per pixel, 256 * 256 * 4 = 262144 in all. RGBA rows also meet GL's default
        // four-byte row alignment, so there is no padding to skip.
        std::vector<unsigned char> pixels(kTarget * kTarget * 4);
        textures.bindTextureFBO(name);
        glReadPixels(0, 0, kTarget, kTarget, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        textures.unbindFBO();
        return pixels;
    }
    // Counts pixels, not channels: one that differs in red and blue counts once, and alpha is
    // ignored. Both buffers must have the same size.
    static int differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
        return n;
    }
    // Standard deviation of the brightness: 0 for a flat picture, 50 when half the pixels are at 0
    // and half at 100.
    static double lumaDeviation(const std::vector<unsigned char>& p) {
        double sum = 0, squares = 0;
        const double n = static_cast<double>(p.size() / 4);
        for (size_t i = 0; i < p.size(); i += 4) {
            const double y = 0.299 * p[i] + 0.587 * p[i + 1] + 0.114 * p[i + 2];
            sum += y;
            squares += y * y;
        }
        // Rounding can push the variance of a flat picture slightly below zero, which would make
        // the square root NaN.
        return std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
    }
    // The flow test picture drawn into the target, as a scene would draw into it.
    void seedTarget() {
        textures.bindTextureFBO("feedback_0");
        // Neither old depth values nor the target's previous colours may affect the seed picture.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
        drawTextureFullscreen("flowtest.png");
        textures.unbindFBO();
        textures.resetTextureUnits();
    }

    fs::path home;
    TextureManager& textures = TextureManager::instance();
};

TEST_F(FeedbackGL, CopyOfATargetIntoItselfKeepsItsPicture) {
    // The shifted copy below works through the fixed-function texture matrix, which a bound shader
    // could ignore.
    ASSERT_EQ(ShaderManager::instance().current(), nullptr);
    seedTarget();
    const std::vector<unsigned char> before = readTarget("feedback_0");
    copyToTarget("feedback_0", "feedback_0");
    EXPECT_EQ(differing(before, readTarget("feedback_0")), 0);

    // Shifted right by a quarter: every pixel must come from the picture as it was, not
    // from pixels this same pass has already written.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Moves the lookup a quarter of the width to the left: 0.25 * 256 = 64 texels, so pixel 64
    // shows what pixel 0 held. A whole number of texels allows an exact comparison.
    glTranslatef(-0.25f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    copyToTarget("feedback_0", "feedback_0");
    // The texture matrix is context state and would shift later textured drawing too.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    const std::vector<unsigned char> shifted = readTarget("feedback_0");
    // Counts wrong colour channels. The columns from 0 to 63 are left out, since their lookups
    // fall outside the picture and depend on the wrap mode.
    int wrong = 0;
    for (int y = 0; y < kTarget; ++y)
        for (int x = kTarget / 4; x < kTarget; ++x)
            for (int c = 0; c < 3; ++c)
                if (shifted[(y * kTarget + x) * 4 + c] != before[(y * kTarget + x - kTarget / 4) * 4 + c])
                    ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FeedbackGL, ProcessFlowsTheTargetOnEveryCall) {
    ASSERT_NE(ShaderManager::instance().getShader("feedback"), nullptr);
    // Capturing starts after the set-up, so messages from loading do not count in the empty-log
    // check at the end.
    testsupport::LogCapture log;
    seedTarget();
    const std::vector<unsigned char> seeded = readTarget("feedback_0");
    FeedbackEffect effect;
    std::vector<unsigned char> previous = seeded;
    for (int call = 0; call < 6; ++call) {
        effect.process(0.1f * static_cast<float>(call));
        const std::vector<unsigned char> now = readTarget("feedback_0");
        // More than 16384 of the 65536 pixels must change on each call, measured against the call
        // before, so an effect that stalls after its first pass fails.
        EXPECT_GT(differing(previous, now), kTarget * kTarget / 4) << "call " << call;
        EXPECT_GT(lumaDeviation(now), 10.0) << "call " << call; // not flat
        previous = now;
    }
    // Not a plain copy: the picture has moved away from what was drawn in.
    EXPECT_GT(differing(seeded, previous), kTarget * kTarget / 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(ShaderManager::instance().current(), nullptr); // fixed-function drawing again
    for (const char* name : {"kohina1.png", "kohina2.png", "kohina3.png"})
        EXPECT_NE(textures.getTexture(name), nullptr);
    EXPECT_TRUE(textures.getTexture("flowtest.png")->used);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// A pass into a spare texture that then becomes the target's draws the very picture of a
// pass through the scratch copy, call after call (the generator seeded alike for both, as
// the noise picture is drawn from it); the spare then holds the picture the pass read.
TEST_F(FeedbackGL, APassIntoASpareTextureIsThePassThroughTheCopy) {
    ASSERT_NE(ShaderManager::instance().getShader("feedback"), nullptr);
    constexpr int kCalls = 5;
    const auto run = [&](bool withSpare) {
        seedTarget();
        seedRandom(77);
        FeedbackEffect effect;
        uint32_t spare = withSpare ? makeSquareTexture(kTarget) : 0;
        std::vector<std::vector<unsigned char>> pictures;
        for (int call = 0; call < kCalls; ++call) {
            const std::vector<unsigned char> before = readTarget("feedback_0");
            const uint32_t targetBefore = textures.getTexture("feedback_0")->glName;
            effect.process(0.1f * static_cast<float>(call), withSpare ? &spare : nullptr);
            pictures.push_back(readTarget("feedback_0"));
            if (withSpare) {
                EXPECT_EQ(spare, targetBefore) << "call " << call;
                uint32_t held = textures.getTexture("feedback_0")->glName;
                textures.exchangeTexture("feedback_0", spare); // read the spare as the target
                EXPECT_EQ(differing(readTarget("feedback_0"), before), 0) << "call " << call;
                textures.exchangeTexture("feedback_0", spare);
                EXPECT_EQ(textures.getTexture("feedback_0")->glName, held);
            }
        }
        if (spare != 0) glDeleteTextures(1, &spare);
        return pictures;
    };
    const auto copied = run(false);
    const auto exchanged = run(true);
    for (int call = 0; call < kCalls; ++call) {
        EXPECT_EQ(differing(copied[static_cast<size_t>(call)], exchanged[static_cast<size_t>(call)]), 0)
            << "call " << call;
        if (call > 0)
            EXPECT_GT(differing(copied[static_cast<size_t>(call - 1)], copied[static_cast<size_t>(call)]), 0);
    }
    uint32_t none = 0;
    EXPECT_FALSE(textures.exchangeTexture("feedback_0", none));
    EXPECT_FALSE(textures.exchangeTexture("no such target", none));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FeedbackGL, CausticsFeedCrossFadesTwoPictures) {
    FeedbackEffect effect;
    effect.setCaustics(true);
    // The blend reaches 0.5 after 25 updates, 0.02 per call on average. At equal weights it does
    // not matter which picture is fading in.
    for (int i = 0; i < 25; ++i)
        effect.updateFeed(); // feedBlend 0.5
    ASSERT_NEAR(effect.feedBlend, 0.5f, 1e-4f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<unsigned char> mixed = readTarget("feedbackflow");
    // The uploaded pixels are released: decode the two pictures again to compare.
    const auto first = TextureManager::loadJPG("data/graphics/cau_001.jpg");
    const auto second = TextureManager::loadJPG("data/graphics/cau_002.jpg");
    ASSERT_TRUE(first && second);
    // The loop below uses one index for the target and both pictures, which needs equal widths.
    ASSERT_EQ(first->width, kTarget);
    double error = 0;
    int changed = 0;
    for (size_t i = 0; i < mixed.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            // For channel values 100 and 201 this gives 150.5; an eight-bit target can only hold
            // 150 or 151, so even a perfect blend is off by 0.5.
            const double expected = 0.5 * first->pixels[i + c] + 0.5 * second->pixels[i + c];
            error += std::abs(mixed[i + c] - expected);
        }
        // Red alone decides here, which is enough for a rough count of differing pixels.
        if (first->pixels[i] != second->pixels[i]) ++changed;
    }
    EXPECT_GT(changed, kTarget * kTarget / 4); // the two pictures differ: a real cross-fade
    // The mean error over 65536 * 3 channel values, alpha left out, in steps of the 0 to 255
    // range.
    EXPECT_LT(error / (mixed.size() / 4 * 3), 1.5);
}

} // namespace
