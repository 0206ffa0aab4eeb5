// Text drawn through a font page: where the glyphs land, kerning and alignment.

#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "resources/FontManager.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>

using namespace democore;

namespace {

// An all-white page, so every glyph quad draws a solid white rectangle.
const std::vector<std::string> kFont = {
    "common lineHeight=20 base=16 scaleW=64 scaleH=64",
    "char id=65 x=0 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=9 page=0 chnl=15",
    "char id=86 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15",
};

class FontsGL : public ::testing::Test {
  protected:
    void SetUp() override {
        DemoSystem::instance().resetForTests();
        StartupSettings s;
        s.modes = {DisplayMode{640, 480, 32, 0}};
        s.confirmed = true;
        ASSERT_TRUE(DemoSystem::instance().startup(s));
        TextureManager& textures = TextureManager::instance();
        textures.clear();
        auto page = std::make_unique<Image>();
        page->width = page->height = 64;
        page->pixels.assign(64 * 64 * 4, 255);
        textures.setImage("page_0.png", std::move(page));
        textures.uploadTextures();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override {
        TextureManager::instance().clear();
        DemoSystem::instance().killWindow();
    }

    static Font makeFont(bool kerned) {
        Font font("f", "page_0.png");
        std::vector<std::string> lines = kFont;
        if (kerned) lines.push_back("kerning first=65 second=86 amount=-2");
        font.parse(lines);
        return font;
    }

    // Lit columns of window row `row` (counted from the top), as a string of '#' and '.'.
    static std::string row(int y, int from, int to) {
        std::vector<unsigned char> p(static_cast<size_t>(to - from) * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(from, 480 - 1 - y, to - from, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        std::string out;
        for (size_t i = 0; i < p.size(); i += 4)
            out += p[i] > 128 ? '#' : '.';
        return out;
    }
    static void clear() { glClear(GL_COLOR_BUFFER_BIT); }
};

} // namespace

TEST_F(FontsGL, GlyphsHangFromTheTopLeftInWindowPixels) {
    const Font font = makeFont(false);
    font.drawText(100, 50, "A");
    // The glyph rectangle: x 101..108, y 52..63.
    EXPECT_EQ(row(51, 98, 112), "..............");
    EXPECT_EQ(row(52, 98, 112), "...########...");
    EXPECT_EQ(row(63, 98, 112), "...########...");
    EXPECT_EQ(row(64, 98, 112), "..............");
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);

    // The pixel projection is dropped again: perspective and an identity model-view.
    std::array<float, 16> projection{}, modelView{}, perspective{};
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    DemoSystem::instance().applyPerspective();
    glGetFloatv(GL_PROJECTION_MATRIX, perspective.data());
    EXPECT_EQ(projection, perspective);
    EXPECT_EQ(modelView, (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    // Without its own projection the caller's matrices are left alone.
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.25f, 0.0f, -3.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    font.drawText(0, 0, "A", 1.0f, AlignLeft | AlignTop, false);
    std::array<float, 16> after{};
    glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
    EXPECT_EQ(after, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, after.data());
    EXPECT_EQ(after, perspective);
}

TEST_F(FontsGL, KerningDrawsTheSecondGlyphCloserAndScalesWithTheCall) {
    const Font plain = makeFont(false);
    const Font kerned = makeFont(true);
    // At scale 2: A covers 102..117; V (20 wide) starts at 118, or kerned 4 pixels
    // earlier at 114, so the text ends 4 pixels sooner.
    plain.drawText(100, 50, "AV", 2.0f);
    kerned.drawText(100, 150, "AV", 2.0f);
    EXPECT_EQ(row(60, 100, 142), ".." + std::string(36, '#') + "....");
    EXPECT_EQ(row(160, 100, 142), ".." + std::string(32, '#') + "........");
    EXPECT_FLOAT_EQ(plain.stringWidth("AV") - kerned.stringWidth("AV"), 2.0f);
}

TEST_F(FontsGL, AlignmentUsesTheFontScaleWidthAndHeight) {
    Font font = makeFont(true);
    font.setScale(2.0f);
    // Right aligned: the pen ends at x = 300, so V's right edge is the last lit column.
    font.drawText(300, 50, "AV", 1.0f, AlignRight | AlignTop);
    EXPECT_EQ(row(60, 294, 304), "######....");
    // Centred both ways on (300, 200): width 34, height 32, so the line box starts at
    // (283, 184) and A's rectangle at (285, 188).
    clear();
    font.drawText(300, 200, "AV", 1.0f, AlignHCenter | AlignVCenter);
    EXPECT_EQ(row(187, 283, 288), ".....");
    EXPECT_EQ(row(188, 283, 288), "..###");
}
