// The intro scene's logic without a GL context: spawning, stepping, spawn timers,
// texture choice, corners, the title's placement, the scroller layout and init.

#include "DemoFixture.h"
#include "math/Matrix3.h"
#include "math/Random.h"
#include "IntroLayers.h"
#include "Orvi.h"
#include "resources/Font.h"
#include "resources/TextureManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

using namespace democore;

namespace {

// The clock, events, parameters, textures and random generator are shared by the whole process, so
// a test would otherwise inherit what the one before it left. SetUp runs the base fixture first
// and then lays the scene's values over it; TearDown undoes this in reverse.
class OrviTest : public testsupport::DemoFixture {
  protected:
    void SetUp() override {
        DemoFixture::SetUp();
        resetIntroStateForTests();
        TextureManager::instance().clear();
        seedRandom(5489);
        setTime(0);
        // The store folds the selected name to lower case, so the scene's reads land in the "orvi"
        // namespace that the helpers below fill.
        ParamStore::instance().useNamespace("Orvi");
        // Long-lived items that never leave by themselves during a test.
        range("photolifetime", 1000, 1000);
        range("particlelifetime", 1000, 1000);
        // Equal ends make a draw constant: 0.01 + u * 0 is 0.01 whatever the generator gives.
        // Particles take their fade speed from this range too.
        range("photofadespeed", 0.01f, 0.01f);
        // Every event the scene asks for exists; those not set by a test lie far ahead.
        for (const char* name : {"photostart", "particlestart", "superparticlestart", "particlerain",
                                 "onlybacon", "baconrain", "backgroundfadeinstart", "title", "fadeout"})
            event(name, 1000000, 1000);
    }
    void TearDown() override {
        TextureManager::instance().clear();
        resetIntroStateForTests();
        DemoFixture::TearDown();
    }

    // Milliseconds: with the clock at 5000, an event added with time 4000 and length 2000 is in
    // progress.
    static void setTime(int32_t t) { DemoSystem::instance().timer().setTime(t); }
    static void range(const std::string& name, float low, float high) {
        ParamStore::instance().getNamespace("orvi").addRange(name, Range(low, high));
    }
    static void value(const std::string& name, float v) {
        ParamStore::instance().getNamespace("orvi").addFloat(name, v);
    }
    // Adding a name again has to replace the earlier event, since the tests pull forward in this
    // way what SetUp parked at 1000000. Parameters work the other way round: the first value of a
    // name stays.
    static void event(const std::string& name, int32_t time, int32_t length) {
        SyncManager::instance().addEvent(name, std::make_unique<Event>(time, length));
    }
    // One update counts as 0.01 s on the scene's timers, so 100 steps make a second.
    static void steps(Orvi& scene, int n) {
        for (int i = 0; i < n; ++i)
            scene.update();
    }
};

TEST_F(OrviTest, PhotosSpawnEveryIntervalAndTheTimerKeepsItsRemainder) {
    value("photoaddinterval", 0.5f);
    event("photostart", 0, 1000000);
    Orvi scene;
    int firstSpawn = 0;
    for (int step = 1; firstSpawn == 0 && step < 100; ++step) {
        scene.update();
        if (!scene.photos.empty()) firstSpawn = step;
    }
    EXPECT_EQ(firstSpawn, 51); // the first step with the timer above 0.5
    EXPECT_EQ(scene.photos.size(), 1u);
    // An interval of 0.5 s gives 200 photos in 100 s. A timer set back to zero at a spawn would
    // fire once in 51 steps and reach only 196, outside the tolerance of 1.
    steps(scene, 10000 - 51); // 100 s of steps in all
    EXPECT_NEAR(static_cast<double>(scene.photos.size()), 200.0, 1.0);
}

TEST_F(OrviTest, ParticlesSpawnAtTheirRateAndTwiceAsOftenInTheRain) {
    value("particleaddinterval", 0.05f);
    event("particlestart", 0, 1000000);
    Orvi scene;
    // 1000 steps are 10 s, and 10 / 0.05 = 200.
    steps(scene, 1000);
    EXPECT_NEAR(static_cast<double>(scene.particles.size()), 200.0, 1.0);

    event("particlerain", 0, 1000000);
    // The 200 particles already there plus 400 more would run into the cap of 500 and hide the
    // doubled rate.
    scene.particles.clear();
    steps(scene, 1000);
    EXPECT_NEAR(static_cast<double>(scene.particles.size()), 400.0, 1.0);
}

TEST_F(OrviTest, AtTheParticleCapSpawnsAreLostAndResumeWithoutABurst) {
    value("particleaddinterval", 0.01f); // about one per step
    event("particlestart", 0, 1000000);
    Orvi scene;
    // About 700 spawns come due against a cap of 500, so some 200 find no room.
    steps(scene, 700);
    EXPECT_EQ(scene.particles.size(), kMaxParticles);
    // A backlog kept for later would stand at about 2 s here, 200 intervals of 0.01 s.
    EXPECT_LE(scene.particleTimer, 0.0201f); // drained while nothing could spawn

    // This leaves 400 particles. The next step may add one, giving 401; saved-up spawns would fill
    // the list to the cap at once.
    scene.particles.erase(scene.particles.begin(), scene.particles.begin() + 100);
    scene.update();
    EXPECT_EQ(scene.particles.size(), 401u);
}

TEST_F(OrviTest, FadeInShowAndFadeOutTakeTheirSteps) {
    FadingItem item;
    item.fadeSpeed = 0.03f;
    item.lifetime = 0.5f;
    item.velocity = Vector3(0.1f, 0.0f, 0.0f);
    item.spin = 0.5f;
    int step = 0;
    // The state is tested before the counter moves, so step ends as the exact number of ticks
    // taken. The limit of 1000 stops the loop if the state never changes.
    while (item.state == FadingItem::FadingIn && ++step < 1000)
        item.tick();
    EXPECT_EQ(step, 34); // alpha 1.02 is clamped to 1
    EXPECT_EQ(item.alpha, 1.0f);
    // The item moves and turns while it fades in: 34 ticks of 0.1 and of 0.5.
    EXPECT_NEAR(item.position.x, 3.4f, 1e-4f);
    EXPECT_NEAR(item.angle, 17.0f, 1e-4f);

    int shown = 0;
    while (item.state == FadingItem::Shown && ++shown < 1000)
        item.tick();
    // 50 ticks of 0.01 s add up to the lifetime and one more passes it; rounding in the sum may
    // shift this by a tick.
    EXPECT_NEAR(shown, 51, 1); // lifetime 0.5 s

    int out = 0;
    // tick() returns false when the item is finished, and that call is counted too. After 33 ticks
    // alpha is 1 - 0.99 = 0.01, so the item still lives.
    for (bool alive = true; alive && out < 1000; ++out)
        alive = item.tick();
    EXPECT_EQ(out, 34); // the last one leaves alpha at -0.02
}

TEST_F(OrviTest, PhotoCornersKeepTheImageAspect) {
    auto image = std::make_unique<Image>();
    image->width = 400;
    image->height = 300;
    TextureManager::instance().setImage("001.jpg", std::move(image));
    range("photosize", 1, 1);
    struct Case {
        const char* name;
        float halfHeight;
    };
    // The half width is 1 and the half height follows the image, 300 / 400 = 0.75. A name without
    // a registered image gives a square.
    for (const Case& c : {Case{"001.jpg", 0.75f}, Case{"unknown.jpg", 1.0f}}) {
        const Photo p = Photo::spawn(Vector3(), c.name);
        const std::array<Vector3, 4> expected = {Vector3(-1, -c.halfHeight, 0), Vector3(1, -c.halfHeight, 0),
                                                 Vector3(1, c.halfHeight, 0), Vector3(-1, c.halfHeight, 0)};
        EXPECT_EQ(p.corners, expected) << c.name;
        EXPECT_EQ(p.textureName, c.name);
    }
}

TEST_F(OrviTest, CornersTurnAboutTheViewAxis) {
    // A positive angle turns clockwise with y up: x becomes x cos + y sin = 0.75 and y becomes y
    // cos - x sin = -1.
    const Vector3 c = rotateCorner(Vector3(1.0f, 0.75f, 0.5f), kPi / 2.0f);
    EXPECT_NEAR(c.x, 0.75f, 1e-5f);
    EXPECT_NEAR(c.y, -1.0f, 1e-5f);
    EXPECT_EQ(c.z, 0.5f);
    // The corner function must agree in direction with the matrix rotation about z, which a wrong
    // sign in either would break.
    const Matrix3 m = Matrix3::eulerRotation(0.0f, 0.0f, 0.3f);
    const Vector3 a = rotateCorner(Vector3(2.0f, -1.0f, 0.0f), 0.3f);
    const Vector3 b = m * Vector3(2.0f, -1.0f, 0.0f);
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
}

TEST_F(OrviTest, PhotoSpawnDrawsItsValuesInOrder) {
    const std::map<std::string, Range> ranges = {
        {"photoposition", {1, 3}},    {"photospeed", {0.01f, 0.02f}}, {"photoangle", {-1, 1}},
        {"photospin", {-0.1f, 0.1f}}, {"photosize", {0.5f, 1.5f}},
    };
    // SetUp's lifetime and fade speed have to go first, because a name that already has a value
    // keeps it.
    ParamStore::instance().getNamespace("orvi").clear();
    range("photolifetime", 2, 4);
    for (const auto& [name, r] : ranges)
        range(name, r.low, r.high);
    range("photofadespeed", 0.02f, 0.04f);

    // Seeding twice with the same number replays one sequence: first through spawn, then by hand.
    // A draw added, dropped or moved in spawn shifts the values after it and fails the exact
    // comparisons.
    seedRandom(77);
    const Photo p = Photo::spawn(Vector3(0, 5, 0), "001.jpg");

    seedRandom(77);
    // The results go into separate locals because C++ leaves the evaluation order of function
    // arguments open; drawing inside a call could swap two values.
    auto draw = [](float lo, float hi) { return lo + randomUnit() * (hi - lo); };
    const float lifetime = draw(2, 4);
    const float r = draw(1, 3);
    const float a = randomUnit() * kTwoPi;
    const float b = randomUnit() * kTwoPi;
    const float s = draw(0.01f, 0.02f);
    const float angle = draw(-1, 1);
    const float spin = draw(-0.1f, 0.1f);
    const float size = draw(0.5f, 1.5f);
    const float fade = draw(0.02f, 0.04f);
    EXPECT_EQ(p.lifetime, lifetime);
    // The absolute value folds the lower half of the circle up, so a photo starts at or above the
    // centre's height of 5.
    EXPECT_EQ(p.position, Vector3(r * std::sin(a), 5 + std::fabs(r * std::cos(a)), 0));
    EXPECT_EQ(p.velocity, Vector3(s * std::sin(b), s * std::cos(b), 0));
    EXPECT_EQ(p.angle, angle);
    EXPECT_EQ(p.spin, spin);
    EXPECT_EQ(p.size, size);
    EXPECT_EQ(p.fadeSpeed, fade);
    EXPECT_EQ(p.state, FadingItem::FadingIn);
    EXPECT_EQ(p.alpha, 0.0f);
}

TEST_F(OrviTest, ParticleSpawnDrawsItsValuesInOrderWhileRainingSuperparticles) {
    ParamStore::instance().getNamespace("orvi").clear();
    range("particlelifetime", 1, 3);
    range("particleposition", 0.5f, 6);
    range("particlespeed", 0.004f, 0.012f);
    range("particleangle", -0.5f, 0.5f);
    range("particlespin", -0.02f, 0.02f);
    range("particlesize", 0.12f, 0.3f);
    range("photofadespeed", 0.01f, 0.015f);
    setTime(5000);
    event("superparticlestart", 4000, 2000);
    event("particlerain", 4000, 2000);

    for (uint32_t start : {77u, 78u, 79u, 80u}) {
        seedRandom(start);
        const Particle p = Particle::spawn(Vector3(0, 10, 0));

        seedRandom(start);
        auto draw = [](float lo, float hi) { return lo + randomUnit() * (hi - lo); };
        const float lifetime = draw(1, 3);
        const float r = draw(0.5f, 6);
        // The literal matters to the last digit, as the positions and velocities below are
        // compared exactly.
        const float a = randomUnit() * 6.283184f;
        const float b = randomUnit() * 6.283184f;
        const float s = draw(0.004f, 0.012f);
        // The drift along z, towards the camera, is drawn between the speed and the angle;
        // anywhere else the angle, spin, size and fade would all change.
        const float z = draw(0.01f, 0.06f);
        const float angle = draw(-0.5f, 0.5f);
        const float spin = draw(-0.02f, 0.02f);
        const float size = draw(0.12f, 0.3f);
        const float fade = draw(0.01f, 0.015f);
        // The draw is read as signed, so k can be -1, 0 or 1. Negative odd values give -1 and fall
        // to hearts1.png, which leaves hearts2.png about a quarter of the draws.
        const int32_t k = static_cast<int32_t>(randomUInt() % 4294967295u) % 2;
        EXPECT_EQ(p.lifetime, lifetime);
        // In the rain the circle is stretched sideways by 1.5 and raised by 3. Unlike a photo's,
        // its lower half is used as well.
        EXPECT_EQ(p.position, Vector3((0 + r * std::sin(a)) * 1.5f, 10 + r * std::cos(a) + 3, 0));
        EXPECT_EQ(p.velocity, Vector3(0, -std::fabs(s * std::cos(b)), z));
        EXPECT_EQ(p.angle, angle);
        EXPECT_EQ(p.spin, spin);
        EXPECT_EQ(p.size, size);
        EXPECT_EQ(p.fadeSpeed, fade);
        EXPECT_EQ(p.textureName, k == 1 ? "hearts2.png" : "hearts1.png");
    }
}

TEST_F(OrviTest, PhotosAppearOnTheUpperHalfCircle) {
    range("photoposition", 2, 2);
    int left = 0;
    for (int i = 0; i < 1000; ++i) {
        const Photo p = Photo::spawn(Vector3(0, 5, 0), "001.jpg");
        ASSERT_GE(p.position.y, 5.0f);
        EXPECT_NEAR((p.position - Vector3(0, 5, 0)).length(), 2.0f, 1e-4f);
        left += p.position.x < 0.0f;
    }
    // Left and right should come out near 500 each. The standard deviation is about 16, so these
    // limits lie some six deviations away.
    EXPECT_GT(left, 400);
    EXPECT_LT(left, 600);
}

TEST_F(OrviTest, RainAndSuperParticlesChangeTheFlight) {
    range("particlespeed", 0.05f, 0.05f);
    range("particleposition", 1, 1);
    setTime(5000);
    event("particlerain", 4000, 2000);
    event("superparticlestart", 4000, 2000);
    for (int i = 0; i < 200; ++i) {
        const Particle p = Particle::spawn(Vector3(0, 10, 0));
        ASSERT_EQ(p.velocity.x, 0.0f);
        ASSERT_LE(p.velocity.y, 0.0f);
        ASSERT_GE(p.velocity.z, 0.01f);
        ASSERT_LE(p.velocity.z, 0.06f);
        // The lowest point is 10 + 3 - 1 = 12, with the radius pinned to 1.
        ASSERT_GE(p.position.y, 12.0f); // 3 above the circle's centre
        ASSERT_LE(std::fabs(p.position.x), 1.5f);
    }
}

TEST_F(OrviTest, RainTexturesComeInTheirShares) {
    struct Case {
        const char* running; // the event in progress, or none
        std::map<std::string, double> shares;
    };
    // The last row equals 70 % of the second mix plus 30 % of the first: for hearts1.png, 0.7 *
    // 0.25 + 0.3 * 0.75 = 0.4.
    const Case cases[] = {
        {nullptr, {{"hearts1.png", 0.75}, {"hearts2.png", 0.25}}},
        {"baconrain", {{"bacon.png", 0.5}, {"bacon2.png", 0.25}, {"hearts1.png", 0.25}}},
        {"onlybacon",
         {{"bacon.png", 0.35}, {"bacon2.png", 0.175}, {"hearts1.png", 0.4}, {"hearts2.png", 0.075}}},
    };
    setTime(5000);
    constexpr int kDraws = 40000;
    for (const Case& c : cases) {
        // Both events go back to the far future, or the one from the previous case would still be
        // in progress.
        event("baconrain", 1000000, 1000);
        event("onlybacon", 1000000, 1000);
        if (c.running) event(c.running, 4000, 2000);
        std::map<std::string, int> counts;
        for (int i = 0; i < kDraws; ++i)
            ++counts[chooseRainTexture()];
        // This has to precede the loop below, where counts[name] inserts a missing name and would
        // change the size. Equal sizes rule out textures beyond those listed.
        EXPECT_EQ(counts.size(), c.shares.size()) << (c.running ? c.running : "normal");
        for (const auto& [name, share] : c.shares)
            EXPECT_NEAR(counts[name] / double(kDraws), share, 0.012) << name;
    }
}

TEST_F(OrviTest, TitleFadesInAndOutWhileApproaching) {
    struct Case {
        float x;
        bool visible;
        float alpha;
        float z;
    };
    // z runs as x - 4, from -3.5 halfway to -3 at the end, and alpha follows half a sine wave.
    // Very near the start the title counts as hidden, and its alpha and z are not compared.
    for (const Case& c : {Case{0.5f, true, 1.0f, -3.5f}, Case{0.0001f, false, 0.0f, 0.0f},
                          Case{0.0f, false, 0.0f, 0.0f}, Case{1.0f, true, 0.0f, -3.0f}}) {
        const TitlePlacement t = titlePlacement(c.x);
        EXPECT_EQ(t.visible, c.visible) << c.x;
        if (!c.visible) continue;
        EXPECT_NEAR(t.alpha, c.alpha, 1e-6f) << c.x;
        EXPECT_FLOAT_EQ(t.z, c.z) << c.x;
    }
    // The sine of 3.141592 is slightly above zero, so the title is still reported visible at the
    // very end.
    EXPECT_EQ(titlePlacement(1.0f).alpha, std::sin(3.141592f));
}

// Advances of 100 keep pen positions easy to work out, and the two kerning amounts differ so that
// a result shows which pair was applied. There is no glyph for "?" or for the byte 0xC3.
Font testFont() {
    Font font("testfont", "scroller_0.png");
    font.parse({"common lineHeight=32 base=26 scaleW=256 scaleH=128 pages=1",
                "char id=65 x=10 y=20 width=40 height=60 xoffset=2 yoffset=4 xadvance=100 page=0 chnl=0",
                "char id=86 x=60 y=20 width=40 height=60 xoffset=0 yoffset=4 xadvance=100 page=0 chnl=0",
                "char id=196 x=110 y=20 width=40 height=60 xoffset=0 yoffset=4 xadvance=100 page=0 chnl=0",
                "kerning first=65 second=86 amount=-20", "kerning first=196 second=86 amount=-10"});
    return font;
}

TEST_F(OrviTest, ScrollerDrawsAGlyphOnlyWhileItsPenIsNearTheView) {
    const Font font = testFont(); // 100 pixels = 0.5 units per glyph
    struct Case {
        float startX;
        const char* text;
        int quads;
    };
    // A glyph is drawn while its pen lies strictly between -30 and 30. From -30.25 the pens are
    // -30.25, -29.75 and -29.25, which gives two quads; from 29 the third pen sits at 30 and is
    // dropped. Skipped glyphs still move the pen on.
    for (const Case& c : {Case{-30.25f, "AAA", 2}, Case{-30.0f, "AA", 1}, Case{29.0f, "AAAA", 2},
                          Case{4.0f, "AAAA", 4}, Case{40.0f, "AAAA", 0}}) {
        std::vector<GlyphQuad> quads;
        layoutText3D(font, Vector3(c.startX, 0, 0), c.text, 1.0f, quads);
        EXPECT_EQ(static_cast<int>(quads.size()), c.quads) << c.startX << " " << c.text;
    }
}

TEST_F(OrviTest, ScrollerGlyphsHangFromThePenWithKerningAndSkipUnknownCharacters) {
    Font font = testFont();
    font.setScale(2.0f); // s = 0.01 units per font pixel
    std::vector<GlyphQuad> quads;
    layoutText3D(font, Vector3(1, 3, 7), "A\xC3V?A", 1.0f, quads);
    ASSERT_EQ(quads.size(), 3u);
    const GlyphQuad& a = quads[0];
    // Pen 1 plus xoffset 2 * 0.01. The top is 3 - 4 * 0.01 and the bottom lies 60 * 0.01 below it,
    // as y points up while font pixels count downwards.
    EXPECT_FLOAT_EQ(a.left, 1.02f);
    EXPECT_FLOAT_EQ(a.right, 1.42f);
    EXPECT_FLOAT_EQ(a.top, 2.96f);
    EXPECT_FLOAT_EQ(a.bottom, 2.36f);
    EXPECT_FLOAT_EQ(a.u0, 10.0f / 256);
    EXPECT_FLOAT_EQ(a.v0, 20.0f / 128);
    EXPECT_FLOAT_EQ(a.u1, 50.0f / 256);
    EXPECT_FLOAT_EQ(a.v1, 80.0f / 128);
    // "A" is followed by a byte without a glyph, so no kerning; the byte takes no room.
    EXPECT_FLOAT_EQ(quads[1].left, 2.0f);
    // "V" then "?" (no glyph), then "A" one advance on.
    EXPECT_FLOAT_EQ(quads[2].left, 3.02f);

    // The same vector is passed again with three quads in it, so the layout has to empty it before
    // adding its own.
    layoutText3D(font, Vector3(1, 3, 0), "AV", 1.0f, quads);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[1].left, 1.8f); // 20 pixels closer

    // "Ä" in UTF-8 is one glyph, kerned against the "V" after it; in Latin-1 the same.
    for (const char* text : {"\xC3\x84V", "\xC4V"}) {
        layoutText3D(font, Vector3(1, 3, 0), text, 1.0f, quads);
        ASSERT_EQ(quads.size(), 2u) << text;
        // 0xC3 0x84 decodes to 196. A lone 0xC4 followed by "V" is no valid UTF-8 pair, so the
        // byte itself is taken as 196.
        EXPECT_FLOAT_EQ(quads[0].u0, 110.0f / 256) << text;
        // 1 + 1.0 - 10 * 0.01 = 1.9.
        EXPECT_FLOAT_EQ(quads[1].left, 1.9f) << text;
    }
}

TEST_F(OrviTest, InitEmptiesTheLayersAndShufflesTheNumberedOrderByTheGenerator) {
    // An independent copy of the shuffle: names comes by value, so the caller's order survives for
    // the next comparison.
    auto shuffled = [](std::array<std::string, kPhotoCount> names, uint32_t start) {
        seedRandom(start);
        for (int n = 0; n < 100; ++n) {
            // The signed value is widened before llabs, so even the lowest int32 has a positive
            // counterpart; % 61 then gives 0 to 60. The index i must be drawn before j.
            const int i = static_cast<int>(std::llabs(static_cast<int32_t>(randomUInt() % 4294967295u)) % 61);
            const int j = static_cast<int>(std::llabs(static_cast<int32_t>(randomUInt() % 4294967295u)) % 61);
            std::swap(names[i], names[j]);
        }
        return names;
    };
    const auto initial = photoNames();
    EXPECT_EQ(initial[0], "001.jpg");
    EXPECT_EQ(initial[60], "061.jpg");

    Orvi scene;
    // Each field gets a value init has to undo; on a fresh scene the checks below would pass even
    // if init did nothing.
    scene.photos.resize(3);
    scene.particles.resize(4);
    scene.scrollPosition = Vector3(0, 7, 0);
    scene.cameraEye = scene.cameraTarget = Vector3(0, 7, 0);
    scene.photoTimer = scene.particleTimer = 0.3f;
    scene.photoIndex = 5;
    ticks.set(123456); // the clock plays no part
    seedRandom(123456);
    scene.init();
    const auto first = shuffled(initial, 123456);
    EXPECT_EQ(photoNames(), first);
    EXPECT_TRUE(scene.photos.empty());
    EXPECT_TRUE(scene.particles.empty());
    EXPECT_EQ(scene.scrollPosition, Vector3());
    EXPECT_EQ(scene.cameraEye, Vector3(0, 0, 10)); // ready for a frame drawn before the first step
    EXPECT_EQ(scene.cameraTarget, Vector3());
    EXPECT_EQ(scene.photoTimer, 0.0f);
    EXPECT_EQ(scene.particleTimer, 0.0f);
    EXPECT_EQ(scene.photoIndex, 0);
    EXPECT_EQ(ParamStore::instance().currentNamespace(), "orvi");

    ticks.set(999);
    seedRandom(123456);
    scene.init(); // the same generator: the same order, not one shuffled further
    EXPECT_EQ(photoNames(), first);
    seedRandom(77);
    scene.init();
    EXPECT_EQ(photoNames(), shuffled(initial, 77));
    EXPECT_NE(photoNames(), first);

    // One full round hands out the names in shuffled order, after which the index wraps to 0.
    for (int i = 0; i < kPhotoCount; ++i)
        EXPECT_EQ(scene.nextPhotoName(), photoNames()[i]);
    EXPECT_EQ(scene.photoIndex, 0);
}

TEST_F(OrviTest, MissingEventsNeverStartAndTheCameraStillRises) {
    SyncManager::instance().clear();
    value("scrollspeed", 0.01f);
    // Intervals this short would spawn in nearly every step, so empty lists can be put down to the
    // missing start events.
    value("photoaddinterval", 0.01f);
    value("particleaddinterval", 0.01f);
    Orvi scene;
    steps(scene, 100);
    EXPECT_TRUE(scene.photos.empty());
    EXPECT_TRUE(scene.particles.empty());
    // The scroll speed is added whole in each step, not scaled by time: 100 * 0.01 = 1.
    EXPECT_NEAR(scene.scrollPosition.y, 1.0f, 1e-4f);
    EXPECT_EQ(scene.cameraEye, scene.scrollPosition + Vector3(0, 0, 10));
    EXPECT_EQ(scene.cameraTarget, scene.scrollPosition);
    EXPECT_TRUE(log.contains("Cannot find event photostart!"));
    EXPECT_TRUE(log.contains("Cannot find event particlestart!"));
    EXPECT_EQ(chooseRainTexture().substr(0, 6), "hearts");
}

TEST_F(OrviTest, AnIntervalOfZeroOrBelowSpawnsNothing) {
    event("photostart", 0, 1000000);
    event("particlestart", 0, 1000000);
    for (float interval : {0.0f, -0.5f}) {
        // Without this the value from the previous round would stay.
        ParamStore::instance().getNamespace("orvi").clear();
        if (interval != 0.0f) {
            value("photoaddinterval", interval);
            value("particleaddinterval", interval);
        } // else: both missing, read as 0
        Orvi scene;
        steps(scene, 100);
        EXPECT_TRUE(scene.photos.empty()) << interval;
        EXPECT_TRUE(scene.particles.empty()) << interval;
    }
    // An interval too small to change the timer still ends the step.
    float timer = 0.01f;
    int spawned = 0;
    // Near 0.01 neighbouring floats lie about 1e-9 apart, so subtracting 1e-12 changes nothing.
    // The spawn limit ends the loop instead, and the timer is then emptied so that the next step
    // starts without a backlog.
    EXPECT_EQ(drainSpawnTimer(timer, 1e-12f, [&] { ++spawned; }), kMaxSpawnsPerStep);
    EXPECT_EQ(spawned, kMaxSpawnsPerStep);
    EXPECT_EQ(timer, 0.0f);
}

} // namespace
