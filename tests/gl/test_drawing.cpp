// The shared drawing helpers: scaled lines and points, texture copies into render
// targets, full-screen colour fills.

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "render/Drawing.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>

using namespace democore;
using testsupport::backPixel;
using testsupport::Pixel;

namespace {

// Reads the matrix back whole, so that two states can be compared element by element, without
// tolerance.
std::array<float, 16> projectionMatrix() {
    std::array<float, 16> m{};
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
    return m;
}

class DrawingGL : public ::testing::Test {
  protected:
    // The managers are process-wide, so each test first clears what an earlier one left. The log
    // is emptied last: the tests compare its lines exactly, and start-up messages must not count.
    void SetUp() override {
        DemoSystem::instance().resetForTests();
        TextureManager::instance().clear();
        resetDrawingScales();
        ASSERT_TRUE(testsupport::startWindow());
        textures.init();
        clearWindow(0, 0, 0);
        log.clear();
    }
    void TearDown() override {
        TextureManager::instance().clear();
        resetDrawingScales();
        DemoSystem::instance().resetForTests();
    }
    void clearWindow(float r, float g, float b) {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    TextureManager& textures = TextureManager::instance();
    testsupport::LogCapture log;
};

TEST_F(DrawingGL, LineWidthAndPointSizeFollowTheScales) {
    const struct {
        bool initialised;
        // With the scales initialised, a requested 2.0 becomes 2.8 for lines (factor 1.4) and 3.2
        // for points (factor 1.6); after a reset it passes through unchanged.
        float line, point;
    } cases[] = {{false, 2.0f, 2.0f}, {true, 2.8f, 3.2f}};
    for (const auto& c : cases) {
        // The window's start-up already set the scales; begin from program start.
        c.initialised ? initDrawingScales() : resetDrawingScales();
        setLineWidth(2.0f);
        setPointSize(2.0f);
        GLfloat line = 0, point = 0;
        glGetFloatv(GL_LINE_WIDTH, &line);
        glGetFloatv(GL_POINT_SIZE, &point);
        EXPECT_FLOAT_EQ(line, c.line);
        EXPECT_FLOAT_EQ(point, c.point);
    }
}

TEST_F(DrawingGL, CopyToTargetCopiesAndFallsBackToTheWindow) {
    for (const auto& [name, size] : {std::pair{"source", 64}, {"copy", 128}, {"odd", 100}})
        textures.setImage(name, createBlankImage(size, size));
    textures.uploadTextures();
    // Only the source target is painted red. The window is then cleared to black, so red found
    // there later can only come from a copy.
    textures.bindTextureFBO("source");
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    textures.unbindFBO();
    clearWindow(0, 0, 0);
    log.clear();

    glDisable(GL_DEPTH_TEST); // depth is the caller's: the target's depth is stale
    glEnable(GL_BLEND);
    glColor4f(0, 0, 0, 0); // the copy sets its own colour and turns blending off
    copyToTarget("source", "copy");
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(backPixel(512, 384), (Pixel{0, 0, 0, 255})); // the window is untouched
    // Taken before applyPerspective() sets the matrix afresh: equal values show that the copy had
    // already put the perspective projection back.
    const std::array<float, 16> afterCopy = projectionMatrix();
    DemoSystem::instance().applyPerspective();
    EXPECT_EQ(afterCopy, projectionMatrix());

    drawTextureFullscreen("copy");
    EXPECT_EQ(backPixel(512, 384), (Pixel{255, 0, 0, 255}));

    // No framebuffer object for 100 x 100: the line, and the copy lands in the window.
    clearWindow(0, 0, 0);
    copyToTarget("source", "odd");
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "Trying to bind texture odd to a FBO but there is no suitable FBO available!"});
    // This pixel lies far outside a 100 x 100 corner, so the fallback copy must have covered the
    // window at its full size.
    EXPECT_EQ(backPixel(1000, 700), (Pixel{255, 0, 0, 255}));
}

TEST_F(DrawingGL, ColourFillCoversTheFrameWhateverTheProjection) {
    textures.setImage("t", createBlankImage(32, 32));
    textures.uploadTextures();
    textures.bindTexture("t", GL_TEXTURE0); // a black texture that must not apply
    const std::array<float, 16> perspective = projectionMatrix();
    glMatrixMode(GL_MODELVIEW);
    // An offset that would move the quad out of place if the fill used the caller's model-view
    // matrix.
    glTranslatef(5, 5, -50);

    clearWindow(1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Half-transparent black over white gives 0 * 0.5 + 255 * 0.5 = 127.5, hence 128 with a
    // tolerance of 1 below. Two opposite corners and a middle pixel show that no edge is missed.
    drawColourFullscreen(Color4(0, 0, 0, 0.5f));
    for (auto [x, y] : {std::pair{0, 0}, {512, 384}, {1023, 767}}) {
        const Pixel p = backPixel(x, y);
        EXPECT_NEAR(p[0], 128, 1) << x << "," << y;
        EXPECT_EQ(p[0], p[2]);
    }
    // The state callers get back: depth test off, blending still on, depth writes on and the
    // projection as it was.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_EQ(projectionMatrix(), perspective);
    std::array<float, 16> modelView{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    // The model-view matrix is not restored: the translation set above is gone and the identity is
    // left in its place.
    EXPECT_EQ(modelView, (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

} // namespace
