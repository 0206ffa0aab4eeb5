// Render targets: framebuffer objects by size, drawing into a texture and sampling it.

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "render/Drawing.h"
#include "resources/FBOManager.h"
#include "resources/TextureManager.h"
#include "script/ScriptLoader.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <tuple>

using namespace democore;
using testsupport::backPixel;
using testsupport::Pixel;

namespace {

// Renders into textures through framebuffer objects and checks the outcome by reading back pixels,
// the viewport and GL bindings. The fixture gives each of its tests a 1024 by 768 window and a
// newly initialised texture manager, and captures the log so that silence can be asserted as well
// as messages. The usual path is to register a blank image, upload it, bind it as a target, clear
// or draw, unbind, then show it on a full-screen quad and read a window pixel. An image that has
// no uploaded texture cannot be bound as a target. The closing status test uses neither the
// fixture nor a window.
std::array<GLint, 4> viewport() {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

class RenderTargetsGL : public ::testing::Test {
  protected:
    void SetUp() override {
        DemoSystem::instance().resetForTests();
        TextureManager::instance().clear();
        ASSERT_TRUE(testsupport::startWindow());
        log.clear();
        textures.init();
    }
    // Both managers are process-wide singletons, so whatever a test leaves in them would reach the
    // next one. The textures go first, before the system that owns the window is reset.
    void TearDown() override {
        TextureManager::instance().clear();
        DemoSystem::instance().resetForTests();
    }
    // Fills a bound target with one colour, then renders into the window again.
    void fillTarget(const std::string& name, float r, float g, float b) {
        // glClear is not limited by the viewport, so a correct fill does not prove that the
        // viewport fits the target. The resize test draws a quad for that reason.
        textures.bindTextureFBO(name);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        textures.unbindFBO();
    }
    // The window after a full-screen quad of the texture.
    std::array<unsigned char, 4> shown(const std::string& name) {
        // Opaque black differs from the colours the tests fill with, so a quad that fails to draw
        // cannot pass for the target's picture.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); // as every frame begins
        // The current colour may tint the texture, and it persists between draws; white leaves the
        // texels as they are.
        glColor3f(1, 1, 1);
        drawTextureFullscreen(name);
        // The centre of the 1024 by 768 window: 1024 / 2 = 512 and 768 / 2 = 384.
        return backPixel(512, 384);
    }
    TextureManager& textures = TextureManager::instance();
    testsupport::LogCapture log;
};

TEST_F(RenderTargetsGL, InitLogsTheCardAndFindsADepthFormat) {
    ASSERT_GE(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0], "starting up FBO manager");
    // rfind with position 0 can match only at the start, so this is a prefix test; the text after
    // the prefix depends on the driver.
    EXPECT_EQ(log.lines[1].rfind("Your graphics card vendor is: ", 0), 0u);
    EXPECT_EQ(log.lines[2].rfind("                    renderer: ", 0), 0u);
    EXPECT_EQ(log.lines[3].rfind("                     version: ", 0), 0u);
    EXPECT_EQ(log.lines.size(), 4u) << log.lines.back();
    ASSERT_NE(textures.fboManager(), nullptr);
    EXPECT_NE(textures.fboManager()->depthTexture(), 0u);
    for (int i = 0; i < TextureManager::kTextureUnits; ++i)
        EXPECT_EQ(textures.boundName(i), kNoTexture);

    textures.bindDepthTextureFBO();
    // Binding a target also sets the viewport, here to the 1024 by 1024 depth texture, and not to
    // the window's 768 lines.
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 1024, 1024}));
    textures.unbindFBO();
    EXPECT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderTargetsGL, TargetIsDrawnIntoUnboundAndSampled) {
    textures.setImage("postprocess_512", createBlankImage(512, 512));
    textures.setImage("second_512", createBlankImage(512, 512));
    textures.uploadTextures();
    // Drops whatever the upload logged, so the empty-log check below covers just binding, drawing
    // and sampling.
    log.clear();

    textures.bindTextureFBO("postprocess_512");
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 512, 512}));
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    textures.unbindFBO();
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 1024, 768}));
    // The same framebuffer object takes the second target; the first keeps its picture.
    fillTarget("second_512", 0, 0, 1);
    EXPECT_EQ(shown("postprocess_512"), (std::array<unsigned char, 4>{0, 255, 0, 255}));
    EXPECT_EQ(shown("second_512"), (std::array<unsigned char, 4>{0, 0, 255, 255}));
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderTargetsGL, MipmappedTargetShowsWhatWasRenderedIntoItWhenShrunk) {
    // 2048 gets a mipmap chain that rendering never updates; drawn at half size or
    // less, the picture must still come from level 0.
    textures.setImage("postprocess_2048", createBlankImage(2048, 2048));
    textures.uploadTextures();
    fillTarget("postprocess_2048", 0, 1, 0);
    // The window is 1024 by 768, so the texture shrinks by 2 across and about 2.7 down. A
    // mipmapping filter would pick level 1 or smaller, which the fill never touched, and the pixel
    // would not be green.
    EXPECT_EQ(shown("postprocess_2048"), (std::array<unsigned char, 4>{0, 255, 0, 255}));
    // Draws again after a reset of the units, so the result must not hang on texture state left by
    // the first draw.
    textures.resetTextureUnits();
    EXPECT_EQ(shown("postprocess_2048"), (std::array<unsigned char, 4>{0, 255, 0, 255}));
}

TEST_F(RenderTargetsGL, UnusableTargetsAreReportedAndNothingIsBound) {
    // Both get a texture but no framebuffer object: one has unequal sides, the other is square
    // with a side that is not a power of two.
    textures.setImage("wide", createBlankImage(512, 256));
    textures.setImage("odd", createBlankImage(300, 300));
    textures.uploadTextures();
    textures.setImage("late", createBlankImage(64, 64)); // after the upload: no texture
    log.clear();

    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"wide", "Trying to bind texture wide to a FBO but there is no suitable FBO available!"},
        {"odd", "Trying to bind texture odd to a FBO but there is no suitable FBO available!"},
        {"late", "TextureManager::bindTextureFBO - can't find texture late"},
        {"nothing", "TextureManager::bindTextureFBO - can't find image nothing"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison demands exactly one line per failed bind.
        log.clear();
        textures.bindTextureFBO(c.name);
        EXPECT_EQ(log.lines, std::vector<std::string>{c.message});
        // Starts at -1 so that a query that writes nothing cannot look like the expected binding
        // 0.
        GLint framebuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
        EXPECT_EQ(framebuffer, 0);
        // After a refused bind, drawing still goes to the window at its full viewport.
        EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 1024, 768}));
    }
}

// A reload that gives a target another size makes its texture again at that size: the
// framebuffer object of the new size renders into all of it, and the blank pixels of the
// new size do not stay in memory (unless the target retains them).
TEST_F(RenderTargetsGL, ReloadThatResizesATargetRemakesItsTexture) {
    const std::string path = testsupport::scratchDir("resize") + "/script.txt";
    // Each call rewrites the same script and reads it with a new ScriptLoader, while the texture
    // manager keeps its state. The second call therefore acts as a reload.
    auto load = [&](int size) {
        const std::string target =
            "{\nwidth = " + std::to_string(size) + "\nheight = " + std::to_string(size) + "\n}\n";
        // The two targets differ only in the retain flag, which is what separates the pixel checks
        // after the reload.
        testsupport::writeFile(path, "rendertarget rt\n" + target + "rendertarget kept\n" + target +
                                         "texture kept\n{\nretain = true\n}\n");
        ScriptLoader().load(path, nullptr);
    };
    // Asks GL for the width of level 0, since the image record could already hold the new size
    // while the texture still had the old one.
    auto textureWidth = [&](const std::string& name) {
        GLint width = 0;
        glBindTexture(GL_TEXTURE_2D, textures.getTexture(name)->glName);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glBindTexture(GL_TEXTURE_2D, 0);
        return width;
    };
    load(256);
    textures.uploadTextures();
    fillTarget("rt", 1, 0, 0);
    EXPECT_EQ(shown("rt"), (std::array<unsigned char, 4>{255, 0, 0, 255}));
    EXPECT_EQ(textureWidth("rt"), 256);

    // No uploadTextures() follows, so the load itself must leave both targets with a texture of
    // the new size.
    load(512);
    log.clear();
    EXPECT_EQ(textures.getImage("rt")->width, 512);
    EXPECT_FALSE(textures.getImage("rt")->hasPixels());
    EXPECT_EQ(textures.getImage("kept")->pixels.size(), 512u * 512u * 4u);
    for (const char* name : {"rt", "kept"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(textureWidth(name), 512);
        textures.bindTextureFBO(name);
        EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 512, 512}));
        EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
        // Green over the left half of the target's viewport, black elsewhere.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        textures.resetTextureUnits();
        glDisable(GL_DEPTH_TEST);
        // With a 1 by 1 projection, x from 0 to 0.5 covers half the viewport: 256 of 512 pixels.
        // Had the viewport stayed at 256, green would end at pixel 128, which is window x 256, and
        // the sample at x = 400 would be black.
        DemoSystem::instance().setOrtho(1, 1);
        glColor3f(0, 1, 0);
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(0.5f, 0);
        glVertex2f(0.5f, 1);
        glVertex2f(0, 1);
        glEnd();
        glEnable(GL_DEPTH_TEST);
        DemoSystem::instance().applyPerspective();
        textures.unbindFBO();
        // Shown full screen: the left half of the window is green, the right half black.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
        drawTextureFullscreen(name);
        const std::array<unsigned char, 4> green{0, 255, 0, 255}, black{0, 0, 0, 255};
        // The edge lies at x = 512, with two samples on either side. The points 2,2 and 1021,765
        // sit near opposite corners, so a target that is only partly covered shows up.
        for (const auto& [x, y, colour] : {std::tuple{2, 2, green}, std::tuple{400, 384, green},
                                           std::tuple{620, 384, black}, std::tuple{1021, 765, black}})
            EXPECT_EQ(backPixel(x, y), colour) << x << "," << y;
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(RenderTargetStatus, EveryIncompleteStatusHasItsLine) {
    // Named statuses yield their own name plus the label passed in, here x. A complete status
    // yields an empty string, and the last row reaches the fallback text for a status without a
    // line of its own.
    const struct {
        GLenum status;
        const char* line;
    } cases[] = {
        {GL_FRAMEBUFFER_COMPLETE_EXT, ""},
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT - x"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT,
         "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT - x"},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT - x"},
        {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT - x"},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT - x"},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT - x"},
        {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "GL_FRAMEBUFFER_UNSUPPORTED_EXT - x"},
        {0x8CD8, "Something really fucked in FBO initialization - x"}, // duplicate attachment
    };
    for (const auto& c : cases)
        EXPECT_EQ(FBOManager::statusMessage(c.status, "x"), c.line);
}

} // namespace
