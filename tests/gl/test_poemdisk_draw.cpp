// The poetry disk drawn in a real GL context: a poem's words in their styles with the
// scroll bar, and the screens' texts where they belong.

#include "base/TickSource.h"
#include "core/DemoSystem.h"
#include "GLTestSupport.h"
#include "platform/AudioSystem.h"
#include "PoetryDisk.h"
#include "resources/FontManager.h"
#include "resources/TextureManager.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

using namespace democore;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Every printable character a solid block on an all-white page (30 x 20 pixels for the
// poem, seen from ten units away); line boxes 23 pixels high.
std::vector<std::string> fontLines(int width, int height, int yoffset) {
    std::vector<std::string> lines = {"common lineHeight=28 base=23 scaleW=64 scaleH=64"};
    for (int id = 33; id < 127; ++id)
        lines.push_back("char id=" + std::to_string(id) + " x=0 y=0 width=" + std::to_string(width) +
                        " height=" + std::to_string(height) +
                        " xoffset=0 yoffset=" + std::to_string(yoffset) +
                        " xadvance=" + std::to_string(width + 2) + " page=0 chnl=15");
    lines.push_back("char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=20 page=0 chnl=15");
    return lines;
}

struct Frame {
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int yFromTop) const {
        return &rgba[(static_cast<size_t>(kHeight - 1 - yFromTop) * kWidth + static_cast<size_t>(x)) * 4];
    }
};

Frame readFrame() {
    Frame f;
    f.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    return f;
}

// Pixels of a colour class, with the mean position of those found.
struct Found {
    int count = 0;
    double x = 0;
    double y = 0;
};
template <typename Test> Found find(const Frame& f, int x0, int x1, Test test) {
    Found r;
    for (int y = 0; y < kHeight; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = f.at(x, y);
            if (!test(p[0], p[1], p[2])) continue;
            ++r.count;
            r.x += x;
            r.y += y;
        }
    if (r.count) r.x /= r.count, r.y /= r.count;
    return r;
}

class PoetryDiskGL : public ::testing::Test {
  protected:
    void SetUp() override {
        DemoSystem::instance().resetForTests();
        DemoSystem::instance().setTickSource(&ticks);
        audioResetTestHooks();
        audioTestHooks().deviceFails = true;
        TextureManager& textures = TextureManager::instance();
        textures.clear();
        auto page = std::make_unique<Image>();
        page->width = page->height = 64;
        page->pixels.assign(64 * 64 * 4, 255);
        textures.setImage("page_0.png", std::move(page));
    }
    void TearDown() override {
        disk.reset();
        FontManager::instance().clearFonts();
        TextureManager::instance().clear();
        DemoSystem::instance().killWindow();
        DemoSystem::instance().setSettingsSource(nullptr);
        DemoSystem::instance().setTickSource(nullptr);
        audioResetTestHooks();
    }
    // The font "debugfont" over the white page.
    static void addFont(int width, int height, int yoffset) {
        const std::string path = testsupport::scratchDir("poemfont") + "/f.fnt";
        std::string text;
        for (const std::string& line : fontLines(width, height, yoffset))
            text += line + "\n";
        testsupport::writeFile(path, text);
        FontManager::instance().clearFonts();
        FontManager::instance().addFont("debugfont", path, "page_0.png");
        ASSERT_NE(FontManager::instance().getFont("debugfont"), nullptr);
    }
    static void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    ManualTicks ticks{5000};
    std::unique_ptr<poemdisk::PoetryDisk> disk;
};

} // namespace

// Each word in the colour of its exact style: "rose" red, "leaf" green, "Rose" (another
// word) white, one line lower; the scroll bar is a visible white track with its thumb at
// the top.
TEST_F(PoetryDiskGL, PoemWordsAreDrawnInTheirStyles) {
    ASSERT_TRUE(testsupport::startWindow(kWidth, kHeight));
    TextureManager::instance().uploadTextures();
    addFont(30, 20, 0);
    poemdisk::Poem poem;
    poem.lines = {"rose leaf", "Rose", "", "", "", "", "", ""};
    poemdisk::PoemView& view = poem.view();
    view.setWordStyle("rose", Color3(1, 0, 0));
    view.setWordStyle("leaf", Color3(0, 1, 0));
    view.update(0, 1.0f);
    clear();
    view.draw();
    const Frame f = readFrame();
    const Found red = find(f, 0, 590, [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; });
    const Found green = find(f, 0, 590, [](int r, int g, int b) { return g > 200 && r < 60 && b < 60; });
    const Found white = find(f, 0, 590, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
    EXPECT_GT(red.count, 300);
    EXPECT_GT(green.count, 300);
    EXPECT_GT(white.count, 300);
    EXPECT_LT(red.x, green.x);        // "leaf" follows "rose"
    EXPECT_NEAR(red.y, green.y, 2.0); // on one line
    EXPECT_GT(white.y, red.y + 10.0); // "Rose" on the next line down
    EXPECT_LT(red.x, kWidth / 2.0);   // lines start left of the middle
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The bar at x 0.94..0.95 of the width: thumb from 0.75 to 0.9 of the height (from
    // the bottom), the track below it.
    const unsigned char* thumb = f.at(604, kHeight * 15 / 100);
    const unsigned char* track = f.at(604, kHeight * 70 / 100);
    EXPECT_GT(thumb[0], 120);
    EXPECT_EQ(thumb[0], thumb[2]); // white, not tinted
    EXPECT_GT(track[0], 30);
    EXPECT_LT(track[0], thumb[0]);

    // Scrolled to the end, the thumb sits at the bottom of the track.
    view.scrollBy(-10.0f);
    clear();
    view.draw();
    const Frame g = readFrame();
    EXPECT_GT(g.at(604, kHeight * 85 / 100)[0], 120);
    EXPECT_LT(g.at(604, kHeight * 15 / 100)[0], 120);
}

// The screens of a poetry disk started through its dialog: the title's two lines and the
// credits' four, each in its own row band, fully white once faded in.
TEST_F(PoetryDiskGL, TitleAndCreditsLines) {
    StartupSettings preset;
    preset.modes = {DisplayMode{kWidth, kHeight, 32, 0}};
    preset.confirmed = true;
    preset.soundWanted = false;
    PresetSettingsSource source(preset);
    DemoSystem::instance().setSettingsSource(&source);
    const std::string script = testsupport::scratchDir("poemdisk-gl") + "/poetry.txt";
    testsupport::writeFile(script, "");
    disk = std::make_unique<poemdisk::PoetryDisk>(ProdPoetryDisk, script);
    ASSERT_TRUE(disk->isInitialized());
    TextureManager::instance().uploadTextures();
    // Glyphs 6 x 10 hanging 4 pixels below the line's top.
    addFont(6, 10, 4);

    // Rows (from the top) that hold white pixels in the text column.
    auto litRows = [](const Frame& f) {
        std::vector<int> rows;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 150; x < 600; ++x)
                if (f.at(x, y)[0] > 200) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    auto bands = [](const std::vector<int>& rows) {
        std::vector<std::pair<int, int>> out;
        for (int y : rows) {
            if (!out.empty() && out.back().second == y - 1)
                out.back().second = y;
            else
                out.emplace_back(y, y);
        }
        return out;
    };

    disk->update();
    ticks.advance(600);
    disk->update();
    clear();
    disk->draw();
    // Twice the size: 12 x 20 glyphs, 8 pixels below the line's top.
    EXPECT_EQ(bands(litRows(readFrame())), (std::vector<std::pair<int, int>>{{208, 227}, {248, 267}}));

    disk->requestState(poemdisk::PoetryDisk::Credits);
    for (int i = 0; i < 120; ++i) {
        ticks.advance(10);
        disk->update();
    }
    ASSERT_EQ(disk->state(), poemdisk::PoetryDisk::Credits);
    ASSERT_FLOAT_EQ(disk->opacity(), 1.0f);
    clear();
    disk->draw();
    const Frame f = readFrame();
    EXPECT_EQ(bands(litRows(f)),
              (std::vector<std::pair<int, int>>{{204, 213}, {244, 253}, {284, 293}, {324, 333}}));
    // The longest line, the audio credit, runs its full length.
    const int chars = static_cast<int>(std::string(poemdisk::PoetryDisk::creditTexts()[3].text).size());
    int last = 0;
    for (int x = 150; x < kWidth; ++x)
        if (f.at(x, 328)[0] > 200) last = x;
    EXPECT_GT(last, 150 + (chars - 2) * 8 - 20);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
