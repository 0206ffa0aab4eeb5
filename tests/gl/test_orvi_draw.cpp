// Frames of the intro scene in a real GL context, with single-colour fixture pictures,
// a plasma program that paints its "fadein" value red and a font of solid blocks.

#include "base/TickSource.h"
#include "core/DemoSystem.h"
#include "IntroTestSupport.h"
#include "Orvi.h"
#include "resources/FontManager.h"
#include "resources/RenderStatistics.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"
#include "script/ParamStore.h"
#include "sync/SyncManager.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

using namespace democore;
namespace fs = std::filesystem;

namespace {

using Rgb = std::array<int, 3>;

std::unique_ptr<Image> solidImage(int size, unsigned char r, unsigned char g, unsigned char b) {
    auto image = std::make_unique<Image>();
    image->width = size;
    image->height = size;
    for (int i = 0; i < size * size; ++i)
        image->pixels.insert(image->pixels.end(), {r, g, b, 255});
    return image;
}

// Every printable character is a solid 20 x 20 pixel block advancing 20 pixels.
std::string blockFont() {
    std::string text = "common lineHeight=20 base=20 scaleW=64 scaleH=64 pages=1\n";
    for (int c = 32; c < 127; ++c)
        text += "char id=" + std::to_string(c) +
                " x=0 y=0 width=20 height=20 xoffset=0 yoffset=0 xadvance=20 page=0 chnl=0\n";
    return text;
}

class OrviGL : public ::testing::Test {
  protected:
    void SetUp() override {
        home = fs::current_path();
        DemoSystem& system = DemoSystem::instance();
        system.resetForTests();
        system.setTickSource(&ticks);
        StartupSettings s;
        s.modes = {DisplayMode{640, 480, 32, 0}};
        s.confirmed = true;
        ASSERT_TRUE(system.startup(s));
        ASSERT_EQ(system.window().width(), 640);
        ASSERT_EQ(system.window().height(), 480);

        fs::current_path(testsupport::scratchDir("orvi"));
        testsupport::writeFile(
            "data/shaders/plasma.vs",
            "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n");
        testsupport::writeFile("data/shaders/plasma.fs", "uniform float effecttime;\nuniform float fadein;\n"
                                                         "void main() { gl_FragColor = vec4(fadein, 0.0, "
                                                         "effecttime * 0.001, 1.0); }\n");
        ShaderManager::instance().loadShaders();

        TextureManager& textures = TextureManager::instance();
        textures.clear();
        textures.setImage("title.png", solidImage(32, 255, 255, 255));
        for (int i = 1; i <= kPhotoCount; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%03d.jpg", i);
            textures.setImage(name, solidImage(32, 0, 255, 0));
        }
        for (const char* name : {"hearts1.png", "hearts2.png", "bacon.png", "bacon2.png"})
            textures.setImage(name, solidImage(32, 0, 0, 255));
        textures.setImage("scroller_0.png", solidImage(64, 255, 255, 255));
        textures.uploadTextures();

        FontManager::instance().clearFonts();
        FontManager::instance().addFont(
            "testfont", testsupport::writeFile("data/fonts/scroller.fnt", blockFont()), "scroller_0.png");

        ParamStore::instance().resetForTests();
        ParamNamespace& ns = ParamStore::instance().getNamespace("orvi");
        ns.addFloat("scrollerspeed", 10.0f);
        ns.addFloat("shadowalpha", 1.0f);
        ns.addVector3("shadowoffs", Vector3(1.5f, -1.5f, 0.0f));

        SyncManager& sync = SyncManager::instance();
        sync.clear();
        for (const char* name : {"photostart", "particlestart", "superparticlestart", "particlerain",
                                 "onlybacon", "baconrain", "title", "fadeout"})
            sync.addEvent(name, std::make_unique<Event>(100000, 1000));
        sync.addEvent("backgroundfadeinstart", std::make_unique<Event>(0, 1000));
        system.timer().setTime(5000); // plasma fully faded in: red

        resetIntroStateForTests();
        scene.init();
        scene.bandFade = scene.previousBandFade = 1.0f;
        // Frames at the end of the last step: the items are drawn as the tests set them.
        scene.stepFraction = 1.0f;
        log.clear();
    }
    void TearDown() override {
        testsupport::clearIntroWorld();
        fs::current_path(home);
        DemoSystem::instance().resetForTests();
        DemoSystem::instance().setTickSource(nullptr);
    }

    // One frame of the scene, read back at a world point of the scroll plane.
    void drawFrame() {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.draw();
        glFinish();
    }
    // The camera is 10 units from the plane with a 45 degree vertical field of view.
    static Rgb pixelAt(float worldX, float worldY) {
        const float halfHeight = 10.0f * std::tan(22.5f * 3.14159265f / 180.0f);
        const int x = static_cast<int>(320.0f + worldX / (halfHeight * 640.0f / 480.0f) * 320.0f);
        const int y = static_cast<int>(240.0f + worldY / halfHeight * 240.0f);
        std::array<unsigned char, 4> p{};
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return {p[0], p[1], p[2]};
    }

    ManualTicks ticks{1000};
    fs::path home;
    Orvi scene;
    testsupport::LogCapture log;
};

TEST_F(OrviGL, LayersCoverThePlasmaInTheirOrder) {
    Photo photo;
    photo.textureName = "001.jpg";
    photo.alpha = 1.0f;
    photo.corners = pictureCorners(1.0f, 1.0f);
    scene.photos.push_back(photo);
    scene.update(); // no photo or particle start yet: only the camera moves
    drawFrame();

    const Rgb plasma{255, 0, 0};
    EXPECT_EQ(pixelAt(-4.0f, -3.0f), plasma);
    EXPECT_EQ(pixelAt(0.0f, 0.0f), (Rgb{0, 255, 0}));       // the photo
    EXPECT_EQ(pixelAt(2.0f, -2.0f), (Rgb{0, 0, 0}));        // its shadow, opaque at full photo alpha
    EXPECT_NEAR(pixelAt(-4.0f, 2.5f)[0], 77, 2);            // the band keeps 30 % of the plasma
    EXPECT_EQ(pixelAt(-4.0f, 1.5f), plasma);                // below the band
    EXPECT_EQ(pixelAt(4.05f, 2.95f), (Rgb{255, 255, 255})); // first glyph, added over the band
    EXPECT_NEAR(pixelAt(3.9f, 2.95f)[0], 77, 2);            // left of the text's start
    EXPECT_FALSE(log.contains("that does not exist!"));
}

TEST_F(OrviGL, OverlappingLayersStackInDrawOrder) {
    // Plasma red, the title white and opaque mid-event, photos green, a particle blue, the
    // band black at 70 %. Each point lies where two or more layers overlap; the colour
    // says which one is on top.
    SyncManager::instance().addEvent("title", std::make_unique<Event>(4000, 2000));
    auto photoAt = [](float x, float y) {
        Photo photo;
        photo.textureName = "001.jpg";
        photo.alpha = 1.0f;
        photo.corners = pictureCorners(1.0f, 1.0f);
        photo.position = Vector3(x, y, 0.0f);
        return photo;
    };
    scene.photos.push_back(photoAt(0.0f, 0.0f));  // over the title, its shadow away from it
    scene.photos.push_back(photoAt(-5.0f, 2.5f)); // across the band
    Particle particle;
    particle.textureName = "hearts1.png";
    particle.alpha = 1.0f;
    particle.size = 0.3f;
    scene.particles.push_back(particle);
    drawFrame();

    struct Case {
        float x, y;
        Rgb colour;
        const char* what;
    };
    const Case cases[] = {
        {1.5f, 0.0f, {255, 255, 255}, "the title over the plasma"},
        {0.7f, 0.7f, {0, 255, 0}, "the photo over the title"},
        {0.0f, 0.0f, {0, 0, 255}, "the particle over the photo"},
        {-5.0f, 1.75f, {0, 255, 0}, "the photo below the band"},
        {-5.0f, 2.5f, {0, 77, 0}, "the band over the photo"},
        {-4.0f, -3.0f, {255, 0, 0}, "the plasma alone"},
    };
    for (const Case& c : cases) {
        const Rgb got = pixelAt(c.x, c.y);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.colour[i], 2) << c.what << " at " << c.x << "," << c.y;
    }
}

TEST_F(OrviGL, ShadowFadesWithTheSquareOfThePhotosOpacity) {
    // shadowalpha 1: a point of the shadow outside the photo keeps 1 - alpha^2 of the plasma.
    struct Case {
        float alpha;
        int red;
    };
    for (const Case& c : {Case{1.0f, 0}, Case{0.5f, 191}, Case{0.25f, 239}, Case{0.0f, 255}}) {
        Photo photo;
        photo.textureName = "001.jpg";
        photo.alpha = c.alpha;
        photo.corners = pictureCorners(1.0f, 1.0f);
        scene.photos.assign(1, photo);
        drawFrame();
        EXPECT_NEAR(pixelAt(2.0f, -2.0f)[0], c.red, 2) << c.alpha;
        EXPECT_EQ(pixelAt(2.0f, -2.0f)[1], 0) << c.alpha;
    }
}

TEST_F(OrviGL, BandFadesInOverItsFirstStepsWhateverIsDrawn) {
    // The band's darkness is 0.7 x the fade; each 10 ms step adds 0.003 to the fade, up
    // to 1, and frames drawn between steps show it between the last two.
    scene.bandFade = scene.previousBandFade = 0.0f;
    struct Case {
        int steps;
        float fraction;
        int red; // of the plasma under the band, left of the text
    };
    int stepped = 0;
    for (const Case& c : {Case{0, 0.0f, 255}, Case{167, 0.0f, 166}, Case{167, 1.0f, 166},
                          Case{334, 0.0f, 77}, Case{400, 0.5f, 77}}) {
        while (stepped < c.steps) {
            scene.update();
            ++stepped;
        }
        scene.stepFraction = c.fraction;
        for (int frame = 0; frame < 3; ++frame) // drawing changes nothing
            drawFrame();
        EXPECT_NEAR(pixelAt(-4.0f, 2.5f)[0], c.red, 2) << c.steps << " steps, fraction " << c.fraction;
    }
    EXPECT_FLOAT_EQ(scene.bandFade, 1.0f);
}

TEST_F(OrviGL, PhotoStandsUprightWithItsImageAspect) {
    // 32 x 16: the upper rows white, the lower rows blue.
    auto image = solidImage(32, 0, 0, 255);
    image->height = 16;
    image->pixels.resize(32 * 16 * 4);
    for (size_t i = 0; i < 32 * 8 * 4; ++i)
        image->pixels[i] = 255;
    TextureManager::instance().setImage("wide.jpg", std::move(image));
    TextureManager::instance().uploadTextures();
    ParamStore::instance().getNamespace("orvi").addRange("photosize", Range(1.0f, 1.0f));

    Photo photo = Photo::spawn(scene.scrollPosition, "wide.jpg"); // other ranges missing: 0
    photo.alpha = 1.0f;
    scene.photos.push_back(photo);
    drawFrame();
    EXPECT_EQ(pixelAt(0.0f, 0.25f), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixelAt(0.0f, -0.25f), (Rgb{0, 0, 255}));
    EXPECT_EQ(pixelAt(0.0f, 0.75f), (Rgb{255, 0, 0})); // half as high as wide
}

TEST_F(OrviGL, TitleIsOpaqueMidEvent) {
    SyncManager::instance().addEvent("title", std::make_unique<Event>(4000, 2000));
    drawFrame();
    EXPECT_EQ(pixelAt(0.0f, 0.0f), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixelAt(-4.0f, -3.0f), (Rgb{255, 0, 0}));
}

TEST_F(OrviGL, TitleAfterItsEventChangesNoPixelAndIsNotDrawn) {
    auto frame = [&] {
        resetRenderStatistics();
        drawFrame();
        std::vector<unsigned char> pixels(640 * 480 * 4);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return std::make_pair(pixels, renderStatistics().texturesBound);
    };
    const auto without = frame();
    // Ended: progress 1, opacity sin(3.141592), far below one step of 255.
    SyncManager::instance().addEvent("title", std::make_unique<Event>(1000, 2000));
    const auto after = frame();
    EXPECT_TRUE(after.first == without.first);
    EXPECT_EQ(after.second, without.second); // title.png never bound
}

TEST_F(OrviGL, FadeOutEndsInBlack) {
    struct Case {
        int32_t now;
        int red; // of the plasma at a point outside every other layer
    };
    SyncManager::instance().addEvent("fadeout", std::make_unique<Event>(10000, 1000));
    for (const Case& c : {Case{9000, 255}, Case{10500, 127}, Case{11000, 0}}) {
        DemoSystem::instance().timer().setTime(c.now);
        drawFrame();
        EXPECT_NEAR(pixelAt(-4.0f, -3.0f)[0], c.red, 2) << c.now;
        if (c.now == 11000) {
            EXPECT_EQ(pixelAt(0.0f, 0.0f), (Rgb{0, 0, 0}));
            EXPECT_EQ(pixelAt(4.05f, 2.95f), (Rgb{0, 0, 0}));
        }
    }
}

TEST_F(OrviGL, WithoutItsFontTheScrollerKeepsOnlyTheBand) {
    FontManager::instance().clearFonts();
    drawFrame();
    EXPECT_NEAR(pixelAt(-4.0f, 2.5f)[0], 77, 2);
    EXPECT_NEAR(pixelAt(4.05f, 2.95f)[0], 77, 2);
    EXPECT_EQ(pixelAt(4.05f, 2.95f)[1], 0);
    EXPECT_TRUE(log.contains("Cannot find font testfont!"));
}

} // namespace
