// The poetry disk without a window: its screens and fades driven by manual ticks, the
// keys of each screen, scrolling, the poem's layout with word styles, and the jukebox on
// the audio layer (SDL's disk driver shows what was heard).

#include "DemoFixture.h"
#include "platform/AudioSystem.h"
#include "platform/KeyCodes.h"
#include "PoetryDisk.h"
#include "resources/FontManager.h"
#include "run/FrameLoop.h"
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <thread>
#include <tuple>

#include <unistd.h>

using namespace democore;
using poemdisk::PoetryDisk;
using testsupport::keyEvent;

namespace {

// Poem files live where the disk reads them (data/poems/ of the working directory),
// named by process so parallel test processes do not share them.
std::string poemFile(const std::string& name) {
    return "poemdisk-test-" + std::to_string(::getpid()) + "-" + name;
}

class PoetryDiskTest : public testsupport::DemoFixture {
  protected:
    void SetUp() override {
        DemoFixture::SetUp();
        // Without a GL context the screens must not draw text.
        FontManager::instance().clearFonts();
        audioResetTestHooks();
        audioTestHooks().deviceFails = true;
    }
    void TearDown() override {
        disk.reset();
        for (const std::string& file : files) {
            std::error_code error;
            std::filesystem::remove(file, error);
        }
        DemoFixture::TearDown();
        audioResetTestHooks();
        EXPECT_EQ(audioOutputStatus().systems, 0);
    }

    // A poem block and its text file.
    std::string poem(const std::string& title, const std::string& text, const std::string& words = "") {
        const std::string name = poemFile(std::to_string(files.size()) + ".txt");
        files.push_back(testsupport::writeFile("data/poems/" + name, text));
        return "poem\n{\nfilename = " + name + "\ntitle = " + title + "\n" + words + "}\n";
    }
    static std::string song(const std::string& title, const std::string& file) {
        return "songinfo\n{\ntitle = " + title + "\nfilename = " + file + "\ncomposer = Aldor\n}\n";
    }
    // A script of n poems (lines "line 1" ... of `lines` each) and three songs.
    std::string script(int poems, int lines = 8) {
        std::string text;
        for (int i = 0; i < poems; ++i) {
            // No line feed after the last line: a final one would add an empty line.
            std::string body;
            for (int k = 0; k < lines; ++k)
                body += (k ? "\nline " : "line ") + std::to_string(k + 1);
            text += poem("Poem " + std::to_string(i + 1), body);
        }
        return text + song("First", "first.ogg") + song("Second", "second.ogg") + song("Third", "third.ogg");
    }
    PoetryDisk& makeDisk(const std::string& text) {
        disk.reset();
        scriptPath = testsupport::scratchDir("poemdisk") + "/poetry.txt";
        testsupport::writeFile(scriptPath, text);
        disk = std::make_unique<PoetryDisk>(ProdPoetryDisk, scriptPath);
        return *disk;
    }

    // Frames of `frame` ms for `ms` ms: clock, update (keys are handled by the caller).
    void run(int32_t ms, int32_t frame = 10) {
        for (int32_t t = 0; t < ms; t += frame) {
            ticks.advance(static_cast<uint32_t>(frame));
            disk->update();
        }
    }
    // One key press as the frame loop sees it: the message, then the disk's keys.
    void press(int key) {
        auto& window = DemoSystem::instance().window();
        window.windowProc(keyEvent(WindowEvent::Type::KeyDown, key));
        DemoSystem::instance().handleKeys(*disk);
        window.clearKeyEdges();
        window.windowProc(keyEvent(WindowEvent::Type::KeyUp, key));
        window.clearKeyEdges();
    }
    // From the start to the poem list, with its fade-in done.
    void toList() {
        disk->update();
        run(3000 + 510 + 500);
        ASSERT_EQ(disk->state(), PoetryDisk::List);
        ASSERT_EQ(disk->nextState(), PoetryDisk::List);
    }

    std::unique_ptr<PoetryDisk> disk;
    std::vector<std::string> files;
    std::string scriptPath;
};

} // namespace

// The title stays 3000 ms, fades out over 500 ms, then the list fades in over 500 ms.
TEST_F(PoetryDiskTest, TitleFadesToTheListOnTheTickSeam) {
    makeDisk(script(2));
    EXPECT_EQ(disk->state(), PoetryDisk::Title);
    EXPECT_TRUE(disk->isRunning());
    EXPECT_FALSE(disk->isInitialized()); // the preset dialog was cancelled
    disk->update();                      // the first update only takes the clock
    EXPECT_EQ(disk->stateTime(), 0);
    struct Point {
        int32_t at; // ms since the first update
        int32_t state;
        int32_t next;
        float fadeIn;
        float fadeOut;
    };
    const Point points[] = {
        {250, PoetryDisk::Title, PoetryDisk::Title, 0.5f, 1.0f},
        {2990, PoetryDisk::Title, PoetryDisk::Title, 1.0f, 1.0f},
        // The step that sees 3000 ms asks for the list; the fade-out starts next frame.
        {3010, PoetryDisk::Title, PoetryDisk::List, 1.0f, 1.0f},
        {3260, PoetryDisk::Title, PoetryDisk::List, 1.0f, 0.5f},
        {3500, PoetryDisk::Title, PoetryDisk::List, 1.0f, 0.02f},
        // The frame that passes 500 ms of fade-out shows the list (still at opacity 0).
        {3510, PoetryDisk::List, PoetryDisk::List, 1.0f, 0.0f},
        {3760, PoetryDisk::List, PoetryDisk::List, 0.5f, 1.0f},
        {4100, PoetryDisk::List, PoetryDisk::List, 1.0f, 1.0f},
    };
    int32_t now = 0;
    for (const Point& p : points) {
        run(p.at - now);
        now = p.at;
        EXPECT_EQ(disk->state(), p.state) << p.at;
        EXPECT_EQ(disk->nextState(), p.next) << p.at;
        EXPECT_NEAR(disk->fadeIn(), p.fadeIn, 1e-4f) << p.at;
        EXPECT_NEAR(disk->fadeOut(), p.fadeOut, 1e-4f) << p.at;
    }
    // Frames of any length give the same screens: one long stall does every step.
    makeDisk(script(1));
    disk->update();
    run(3011, 3011);
    run(501, 501);
    EXPECT_EQ(disk->state(), PoetryDisk::List);
    EXPECT_EQ(disk->stateTime(), 0);
}

// The keys of each screen, in the order they are checked, with their log lines.
TEST_F(PoetryDiskTest, KeysOfEachScreen) {
    makeDisk(script(3));
    // Escape on the title goes to the list at once.
    disk->update();
    press(vk::Escape);
    EXPECT_EQ(disk->nextState(), PoetryDisk::List);
    run(510 + 500);
    ASSERT_EQ(disk->state(), PoetryDisk::List);

    // A number names a poem; one past the last keeps the list and clears the poem.
    log.clear();
    press('4');
    EXPECT_EQ(disk->currentPoem(), nullptr);
    EXPECT_EQ(disk->currentPoemIndex(), 3);
    EXPECT_EQ(disk->nextState(), PoetryDisk::List);
    press('2');
    EXPECT_EQ(log.lines, std::vector<std::string>{"switching to poem Poem 2"});
    ASSERT_EQ(disk->currentPoem(), disk->poems()[1].get());
    EXPECT_TRUE(disk->currentPoem()->view().fadingIn());
    EXPECT_EQ(disk->nextState(), PoetryDisk::PoemScreen);
    // A request during a transition is ignored; numbers act only on the list.
    press('C');
    EXPECT_EQ(disk->nextState(), PoetryDisk::PoemScreen);
    run(510);
    ASSERT_EQ(disk->state(), PoetryDisk::PoemScreen);
    press('1');
    EXPECT_EQ(disk->currentPoem(), disk->poems()[1].get());

    // Escape leaves the poem: the view glides out and the list clears the poem.
    poemdisk::PoemView& view = disk->currentPoem()->view();
    run(1100);
    EXPECT_FALSE(view.fadingIn());
    press(vk::Escape);
    EXPECT_TRUE(view.fadingOut());
    EXPECT_EQ(disk->nextState(), PoetryDisk::List);
    run(510);
    EXPECT_EQ(disk->state(), PoetryDisk::List);
    EXPECT_EQ(disk->currentPoem(), nullptr);
    run(500);

    // 'C' opens the credits (and asks for song 2); Escape goes back; Escape on the list ends.
    log.clear();
    press('C');
    EXPECT_EQ(disk->nextState(), PoetryDisk::Credits);
    EXPECT_TRUE(log.contains("requesting song Third with filename third.ogg"));
    run(510);
    EXPECT_EQ(disk->state(), PoetryDisk::Credits);
    press(vk::Escape);
    run(510);
    EXPECT_EQ(disk->state(), PoetryDisk::List);
    EXPECT_TRUE(disk->isRunning());
    press(vk::Escape);
    EXPECT_FALSE(disk->isRunning());
}

// Escape during a transition out of a poem is ignored by the screens but still starts
// the view's glide-out.
TEST_F(PoetryDiskTest, EscapeDuringATransitionStillGlidesThePoemOut) {
    makeDisk(script(1));
    toList();
    press('1');
    run(510);
    ASSERT_EQ(disk->state(), PoetryDisk::PoemScreen);
    disk->requestState(PoetryDisk::Credits); // a pending transition
    poemdisk::PoemView& view = disk->currentPoem()->view();
    press(vk::Escape);
    EXPECT_TRUE(view.fadingOut());
    EXPECT_EQ(disk->nextState(), PoetryDisk::Credits);
}

// With nine poems '0' asks for a tenth: nothing is shown and the list stays.
TEST_F(PoetryDiskTest, ZeroIsTheTenthPoem) {
    for (int poems : {9, 10}) {
        makeDisk(script(poems, 1));
        toList();
        log.clear();
        press('0');
        EXPECT_EQ(disk->currentPoemIndex(), 9);
        if (poems == 9) {
            EXPECT_EQ(disk->currentPoem(), nullptr);
            EXPECT_EQ(disk->nextState(), PoetryDisk::List);
            EXPECT_TRUE(log.lines.empty());
        } else {
            EXPECT_EQ(log.lines, std::vector<std::string>{"switching to poem Poem 10"});
            EXPECT_EQ(disk->nextState(), PoetryDisk::PoemScreen);
        }
    }
    EXPECT_EQ(disk->listLines().front(), "1. Poem 1");
    EXPECT_EQ(disk->listLines().back(), "10. Poem 10");
}

// The disk's own keys act with developer mode off (its script cannot switch it on).
TEST_F(PoetryDiskTest, KeysWorkOutsideDeveloperMode) {
    makeDisk(script(2));
    DemoSystem::instance().setDeveloperMode(false);
    toList();
    press('1');
    EXPECT_EQ(disk->nextState(), PoetryDisk::PoemScreen);
}

// Down held scrolls half a unit a frame from where the text is, never past the last
// line (0.25 a line) nor above the top; the page keys move six units.
TEST_F(PoetryDiskTest, ScrollingIsClampedToThePoem) {
    // The second poem's text is missing: it has no lines.
    makeDisk(script(1, 8) + "poem\n{\nfilename = " + poemFile("missing.txt") + "\ntitle = Empty\n}\n");
    toList();
    press('1');
    run(510);
    poemdisk::PoemView& view = disk->currentPoem()->view();
    auto& window = DemoSystem::instance().window();
    window.windowProc(keyEvent(WindowEvent::Type::KeyDown, vk::Down));
    DemoSystem::instance().handleKeys(*disk);
    EXPECT_FLOAT_EQ(view.scrollTarget(), -0.5f);
    EXPECT_FLOAT_EQ(view.scrollFraction(), 0.25f);
    for (int frame = 0; frame < 60; ++frame) {
        window.clearKeyEdges();
        DemoSystem::instance().handleKeys(*disk);
        run(16);
    }
    window.windowProc(keyEvent(WindowEvent::Type::KeyUp, vk::Down));
    EXPECT_FLOAT_EQ(view.scrollTarget(), -2.0f);
    EXPECT_FLOAT_EQ(view.scrollFraction(), 1.0f);
    EXPECT_LT(view.scroll(), -1.5f);
    EXPECT_NEAR(view.eye().y, -2.0f + view.scroll(), 1e-5f);
    EXPECT_NEAR(view.centre().y, -1.5f + view.scroll(), 1e-5f);
    for (int key : {vk::PageUp, vk::Back}) {
        view.scrollBy(-10.0f);
        press(key);
        EXPECT_FLOAT_EQ(view.scrollTarget(), 0.0f);
        EXPECT_FLOAT_EQ(view.scrollFraction(), 0.0f);
    }
    view.scrollBy(4.0f);
    EXPECT_FLOAT_EQ(view.scrollTarget(), 0.0f);

    // A poem without lines cannot scroll and its bar stays at the top.
    poemdisk::PoemView& empty = disk->poems()[1]->view();
    empty.scrollBy(-6.0f);
    EXPECT_FLOAT_EQ(empty.scrollTarget(), 0.0f);
    EXPECT_FLOAT_EQ(empty.scrollFraction(), 0.0f);
}

// The glide: 4 units further away as the poem comes in, back out as it leaves, over 100
// steps; the text takes the screen's opacity.
TEST_F(PoetryDiskTest, ThePoemGlidesInAndOut) {
    makeDisk(script(1));
    poemdisk::PoemView& view = disk->poems()[0]->view();
    view.startFadeIn();
    view.update(0, 0.25f);
    EXPECT_NEAR(view.eye().z, 10.0f + 4.0f - 4.0f * std::sin(0.01f * 3.141592f / 2.0f), 1e-5f);
    EXPECT_FLOAT_EQ(view.alpha(), 0.25f);
    for (int i = 0; i < 100; ++i)
        view.update(0, 1.0f);
    EXPECT_FALSE(view.fadingIn());
    EXPECT_NEAR(view.eye().z, 10.0f, 1e-3f);
    view.update(0, 1.0f);
    EXPECT_FLOAT_EQ(view.eye().z, 10.0f);
    view.startFadeOut();
    for (int i = 0; i < 50; ++i)
        view.update(0, 1.0f);
    EXPECT_NEAR(view.centre().z, 4.0f * std::sin(0.5f * 3.141592f / 2.0f), 1e-3f);
}

// The poem's camera as drawn follows the clock, not the frames: drawn between where it
// was before the last step and after it by the disk's step fraction, any pattern of
// frame lengths shows at each time what frames of 1 ms show there, through the glide in
// and a scroll; and the frames of 1 ms see it move within each step.
TEST_F(PoetryDiskTest, TheDrawnCameraFollowsTheClockWhateverTheFrames) {
    // Frames of the given lengths, in turn, for 1200 ms from the first frame of the poem
    // screen (reached by frames of 10 ms, the same in every run, and a scroll asked for
    // there): the camera drawn at the end of each frame, by the time since then.
    const auto play = [&](const std::vector<int32_t>& lengths) {
        makeDisk(script(1, 40));
        toList();
        press('1');
        while (disk->state() != PoetryDisk::PoemScreen)
            run(10);
        poemdisk::PoemView& view = disk->poems()[0]->view();
        view.scrollBy(-6.0f);
        std::map<int32_t, std::pair<Vector3, Vector3>> drawn;
        for (int32_t t = 0, k = 0;; ++k) {
            const int32_t frame = lengths[static_cast<size_t>(k) % lengths.size()];
            if (t + frame > 1200) break;
            t += frame;
            ticks.advance(static_cast<uint32_t>(frame));
            disk->update();
            const float f = disk->stepFraction();
            EXPECT_GE(f, 0.0f);
            EXPECT_LE(f, 1.0f);
            drawn[t] = {view.eyeAt(f), view.centreAt(f)};
        }
        return drawn;
    };
    const auto reference = play({1});
    for (const std::vector<int32_t>& lengths :
         std::vector<std::vector<int32_t>>{{10}, {16, 17, 17}, {7, 23, 4, 31}, {40}, {3, 16, 1}, {33}}) {
        SCOPED_TRACE(::testing::PrintToString(lengths));
        for (const auto& [t, d] : play(lengths)) {
            const auto& [eye, centre] = reference.at(t);
            EXPECT_NEAR(d.first.y, eye.y, 1e-4f) << "at " << t << " ms";
            EXPECT_NEAR(d.first.z, eye.z, 1e-4f) << "at " << t << " ms";
            EXPECT_NEAR(d.second.y, centre.y, 1e-4f) << "at " << t << " ms";
            EXPECT_NEAR(d.second.z, centre.z, 1e-4f) << "at " << t << " ms";
        }
    }
    // Within one step of the glide and the scroll the camera moves at every ms.
    for (int32_t t = 101; t < 110; ++t) {
        EXPECT_GT(reference.at(t).first.z, reference.at(t + 1).first.z) << t;
        EXPECT_GT(reference.at(t).first.y, reference.at(t + 1).first.y) << t;
    }
}

// F1 reloads the script: before any poem there is none to show; after a reload with
// fewer poems the poem screen shows nothing; each reload appends the songs again.
TEST_F(PoetryDiskTest, ReloadKeepsTheIndexOnlyWhileItNamesAPoem) {
    makeDisk(script(3));
    disk->update();
    EXPECT_EQ(disk->currentPoemIndex(), -1);
    press(vk::F1);
    EXPECT_EQ(disk->currentPoem(), nullptr);
    EXPECT_EQ(disk->poems().size(), 3u);
    EXPECT_EQ(disk->jukebox().songCount(), 6);

    run(3000 + 510 + 500);
    press('3');
    run(510);
    ASSERT_EQ(disk->state(), PoetryDisk::PoemScreen);
    press(vk::F1);
    ASSERT_NE(disk->currentPoem(), nullptr);
    EXPECT_EQ(disk->currentPoem(), disk->poems()[2].get());

    testsupport::writeFile(scriptPath, script(2));
    press(vk::F1);
    EXPECT_EQ(disk->poems().size(), 2u);
    EXPECT_EQ(disk->currentPoem(), nullptr);
    EXPECT_EQ(disk->state(), PoetryDisk::PoemScreen);
    run(100);     // no poem to update
    disk->draw(); // and none to draw
    press(vk::Escape);
    run(510);
    EXPECT_EQ(disk->state(), PoetryDisk::List);
}

// Words take their style only where they match exactly; bytes without a glyph are
// skipped and a font without a blank glyph sets words side by side.
TEST_F(PoetryDiskTest, LayoutSetsEachWordWithItsStyle) {
    poemdisk::Poem poem;
    poem.lines = {"kuu Kuu kuu,", "",
                  "a\xC3\xA4"
                  "a kuu"};
    poemdisk::PoemView& view = poem.view();
    view.setWordStyle("kuu", Color3(1.0f, 0.0f, 0.0f));
    view.setWordStyle("kuu", poemdisk::WordAttribute::Z, 0.5f);
    view.setWordStyle("kuu", poemdisk::WordAttribute::Alpha, 0.5f);
    view.update(0, 0.8f);

    auto font = [](bool withBlank) {
        std::vector<std::string> lines = {
            "common lineHeight=20 base=20 scaleW=100 scaleH=100 pages=1",
        };
        for (int id : {'k', 'u', 'K', ',', 'a'})
            lines.push_back("char id=" + std::to_string(id) +
                            " x=0 y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15");
        if (withBlank)
            lines.push_back(
                "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15");
        auto f = std::make_unique<Font>("f", "f_0.png");
        f->parse(lines);
        return f;
    };
    const auto withBlank = font(true);
    const std::vector<poemdisk::GlyphQuad> quads = view.layout(*withBlank);
    // 3 + 3 + 4 glyphs on line 1, none on line 2, "aa" (two bytes skipped) and "kuu" on line 3.
    ASSERT_EQ(quads.size(), 15u);
    const poemdisk::GlyphQuad& first = quads[0];
    EXPECT_NEAR(first.x0, -3.5f + 0.01f, 1e-5f);
    EXPECT_NEAR(first.y0, -0.02f, 1e-5f);
    EXPECT_NEAR(first.x1, -3.5f + 0.09f, 1e-5f);
    EXPECT_NEAR(first.y1, -0.12f, 1e-5f);
    EXPECT_FLOAT_EQ(first.z, 0.5f);
    EXPECT_EQ(std::make_tuple(first.r, first.g, first.b), std::make_tuple(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(first.a, 0.4f);
    // "Kuu" and "kuu," keep the default look; each word starts a blank after the last.
    for (size_t i = 3; i < 10; ++i) {
        EXPECT_EQ(std::make_tuple(quads[i].r, quads[i].g, quads[i].b, quads[i].z),
                  std::make_tuple(1.0f, 1.0f, 1.0f, 0.0f))
            << i;
        EXPECT_FLOAT_EQ(quads[i].a, 0.8f) << i;
    }
    EXPECT_NEAR(quads[3].x0, -3.5f + 0.30f + 0.05f + 0.01f, 1e-5f);
    EXPECT_NEAR(quads[6].x0, -3.5f + 0.60f + 0.10f + 0.01f, 1e-5f);
    // Line 3 sits two line advances (1.1 x 20 px x 0.01) down.
    EXPECT_NEAR(quads[10].y0, -2.0f * 0.22f - 0.02f, 1e-5f);
    EXPECT_NEAR(quads[11].x0, -3.5f + 0.10f + 0.01f, 1e-5f);
    EXPECT_NEAR(quads[12].x0, -3.5f + 0.20f + 0.05f + 0.01f, 1e-5f);
    EXPECT_EQ(quads[12].r, 1.0f);
    EXPECT_EQ(quads[12].g, 0.0f);

    const std::vector<poemdisk::GlyphQuad> tight = view.layout(*font(false));
    ASSERT_EQ(tight.size(), 15u);
    EXPECT_NEAR(tight[3].x0, -3.5f + 0.30f + 0.01f, 1e-5f);
}

TEST_F(PoetryDiskTest, ScreenTexts) {
    const auto& title = PoetryDisk::titleTexts();
    ASSERT_EQ(title.size(), 2u);
    EXPECT_STREQ(title[0].text, "Karvo : Nelumi");
    EXPECT_STREQ(title[1].text, "Sollemar");
    const auto& credits = PoetryDisk::creditTexts();
    ASSERT_EQ(credits.size(), 4u);
    EXPECT_STREQ(credits[0].text, "programming & poetry - Aldor");
    EXPECT_STREQ(credits[1].text, "artwork - hopefully someone");
    EXPECT_STREQ(credits[2].text, "music   - hopefully someone");
    // The audio credit names the layer this program plays through.
    EXPECT_STREQ(credits[3].text, "audio engine - our own audio layer on SDL2 and libsndfile");
    for (size_t i = 0; i < credits.size(); ++i) {
        EXPECT_FLOAT_EQ(credits[i].x, 150.0f);
        EXPECT_FLOAT_EQ(credits[i].y, 200.0f + 40.0f * static_cast<float>(i));
    }
}

// A cancelled dialog starts nothing: no audio system, no song.
TEST_F(PoetryDiskTest, CancelledDialogStartsNoJukebox) {
    makeDisk(script(1));
    EXPECT_FALSE(disk->isInitialized());
    EXPECT_FALSE(disk->jukebox().hasAudio());
    EXPECT_FALSE(log.contains("FMOD init successful"));
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.rfind("requesting song", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("loading sound", 0), std::string::npos) << line;
    }
    EXPECT_EQ(audioOutputStatus().systems, 0);
}

// ---------------------------------------------------------------- the jukebox

namespace {

class JukeboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        audioResetTestHooks();
        dir = testsupport::scratchDir("jukebox");
    }
    void TearDown() override {
        jukebox.release();
        for (const std::string& file : files) {
            std::error_code error;
            std::filesystem::remove_all(file, error);
        }
        audioResetTestHooks();
        EXPECT_EQ(audioOutputStatus().systems, 0);
    }
    // A song file in data/audio/ of the working directory: a tone of `ms` ms.
    std::string songFile(const std::string& name, int ms, float level = 0.25f) {
        const std::string file = "poemdisk-test-" + std::to_string(::getpid()) + "-" + name;
        const std::string path = "data/audio/" + file;
        std::filesystem::create_directories("data/audio");
        audiotest::writeSound(
            path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 44100L * ms / 1000,
            [level](long i, int) { return level * std::sin(0.06f * static_cast<float>(i)); });
        files.push_back(path);
        return file;
    }
    void add(const std::string& title, const std::string& file) {
        auto song = std::make_unique<poemdisk::SongInfo>();
        song->title = title;
        song->filename = file;
        jukebox.addSong(std::move(song));
    }
    static bool waitUntilStopped(AudioChannel channel) {
        bool playing = true;
        for (int i = 0; i < 20000 && playing; ++i) {
            if (channel.isPlaying(&playing) != AUDIO_OK) return true;
            if (playing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !playing;
    }

    std::string dir;
    std::vector<std::string> files;
    poemdisk::Jukebox jukebox;
    testsupport::LogCapture log;
};

} // namespace

TEST_F(JukeboxTest, InvalidIndicesAreLoggedAndClamped) {
    audioTestHooks().deviceFails = true;
    ASSERT_TRUE(jukebox.initAudio());
    EXPECT_TRUE(log.contains("FMOD init successful"));
    jukebox.requestSong(3); // an empty list: nothing
    const std::string a = songFile("a.wav", 200), b = songFile("b.wav", 200), c = songFile("c.wav", 300);
    add("Alpha", a);
    add("Beta", b);
    add("Gamma", c);
    struct Case {
        int index;
        int played;
        bool logged;
    };
    for (const Case& k : {Case{25, 2, true}, Case{-1, 0, true}, Case{1, 1, false}, Case{2, 2, false}}) {
        log.clear();
        jukebox.requestSong(k.index);
        std::vector<std::string> expected;
        if (k.logged)
            expected.push_back("trying to request a song with invalid index " + std::to_string(k.index));
        const auto& song = *jukebox.songs()[static_cast<size_t>(k.played)];
        expected.push_back("requesting song " + song.title + " with filename " + song.filename);
        EXPECT_EQ(log.lines, expected) << k.index;
        EXPECT_EQ(jukebox.currentIndex(), k.played);
        EXPECT_TRUE(jukebox.isPlaying());
    }
    EXPECT_EQ(jukebox.lengthMs(), 300u);
}

// Each request frees the song before it: one decoded song and one file in memory.
TEST_F(JukeboxTest, ARequestReleasesThePreviousSong) {
    audioTestHooks().deviceFails = true;
    ASSERT_TRUE(jukebox.initAudio());
    add("Long", songFile("long.wav", 2000));
    add("Short", songFile("short.wav", 500));
    jukebox.requestSong(0);
    EXPECT_EQ(audioOutputStatus().sounds, 1);
    const AudioChannel first = jukebox.channel();
    const size_t longBytes = jukebox.fileSize();
    jukebox.requestSong(1);
    EXPECT_EQ(audioOutputStatus().sounds, 1);
    bool playing = true;
    AudioChannel(first).isPlaying(&playing);
    EXPECT_FALSE(playing); // stopped and gone
    EXPECT_LT(jukebox.fileSize(), longBytes);
    EXPECT_EQ(jukebox.lengthMs(), 500u);
    // The same song again restarts it.
    const AudioChannel second = jukebox.channel();
    jukebox.requestSong(1);
    playing = true;
    AudioChannel(second).isPlaying(&playing);
    EXPECT_FALSE(playing);
    unsigned int position = 99;
    AudioChannel(jukebox.channel()).getPosition(&position, AUDIO_TIMEUNIT_MS);
    EXPECT_LT(position, 100u);
    EXPECT_EQ(audioOutputStatus().sounds, 1);
    jukebox.release();
    EXPECT_EQ(audioOutputStatus().sounds, 0);
}

// Song names open like the music's: by their real name in any case; directories, names
// leaving the audio directory and missing files are logged and play nothing.
TEST_F(JukeboxTest, SongFilesOpenByTheirRealName) {
    audioTestHooks().deviceFails = true;
    ASSERT_TRUE(jukebox.initAudio());
    const std::string file = songFile("Mixed.WAV", 100);
    std::filesystem::create_directories("data/audio/poemdisk-dir-" + std::to_string(::getpid()));
    files.push_back("data/audio/poemdisk-dir-" + std::to_string(::getpid()));
    struct Case {
        std::string name;
        bool plays;
    };
    const Case cases[] = {
        {file, true},
        {"POEMDISK-TEST-" + std::to_string(::getpid()) + "-mixed.wav", true},
        {"poemdisk-dir-" + std::to_string(::getpid()), false},
        {"", false},
        {"missing.ogg", false},
        {"../audio/" + file, false},
        {"/etc/passwd", false},
    };
    for (const Case& c : cases) {
        add(c.name, c.name);
        log.clear();
        jukebox.requestSong(jukebox.songCount() - 1);
        EXPECT_EQ(jukebox.isPlaying(), c.plays) << c.name;
        EXPECT_EQ(log.contains("Cannot load sound stream data/audio/" + c.name), !c.plays) << c.name;
        if (!c.plays) {
            EXPECT_EQ(jukebox.fileSize(), 0u) << c.name;
        }
    }
}

// A song file that is there but cannot play is named in the log: an empty one by the
// music stream's line, a damaged one by the audio layer's error.
TEST_F(JukeboxTest, EmptyOrDamagedSongFilesAreLogged) {
    audioTestHooks().deviceFails = true;
    ASSERT_TRUE(jukebox.initAudio());
    struct Case {
        std::string contents;
        std::string line; // after "requesting song ..."
    };
    const Case cases[] = {
        {"", "Cannot decode sound stream data/audio/{}: the file is empty"},
        {"not a sound at all", "Jukebox init error: FMOD error! (" + std::to_string(AUDIO_ERR_FORMAT) +
                                   ") : " + audioErrorString(AUDIO_ERR_FORMAT)},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = "poemdisk-test-" + std::to_string(::getpid()) + "-bad" + std::to_string(n++) + ".ogg";
        testsupport::writeFile("data/audio/" + file, c.contents);
        files.push_back("data/audio/" + file);
        add("Bad", file);
        log.clear();
        jukebox.requestSong(jukebox.songCount() - 1);
        std::string line = c.line;
        if (const size_t at = line.find("{}"); at != std::string::npos) line.replace(at, 2, file);
        EXPECT_EQ(log.lines, (std::vector<std::string>{"requesting song Bad with filename " + file, line}))
            << c.contents;
        EXPECT_FALSE(jukebox.isPlaying());
    }
}

// A failed start is reported and leaves no system: requests log but play nothing.
TEST_F(JukeboxTest, FailedStartIsReportedAndRequestsPlayNothing) {
    audioTestHooks().initFailures = 2;
    EXPECT_FALSE(jukebox.initAudio());
    EXPECT_EQ(log.lines, std::vector<std::string>{"Jukebox init error: FMOD error! (49) : " +
                                                  std::string(audioErrorString(49))});
    EXPECT_FALSE(jukebox.hasAudio());
    add("Alpha", songFile("a.wav", 100));
    log.clear();
    jukebox.requestSong(0);
    EXPECT_EQ(log.lines, std::vector<std::string>{"requesting song Alpha with filename " +
                                                  jukebox.songs()[0]->filename});
    EXPECT_FALSE(jukebox.isPlaying());
}

// One failure of the first start is answered by a retry in stereo; a SigmaTel driver
// gets the 48 kHz float format first.
TEST_F(JukeboxTest, StartRetriesInStereoAndSetsTheSigmaTelFormat) {
    audioTestHooks().deviceFails = true;
    audioTestHooks().initFailures = 1;
    audioTestHooks().driverName = "SigmaTel HD Audio";
    audioTestHooks().driverSpeakerMode = AUDIO_SPEAKERMODE_5POINT1;
    EXPECT_TRUE(jukebox.initAudio());
    EXPECT_EQ(log.lines, std::vector<std::string>{"FMOD init successful"});
}

// What is heard: the song's samples at full volume, silence with Sound off.
TEST_F(JukeboxTest, DiskOutputHoldsTheSongOrSilence) {
    for (bool on : {true, false}) {
        audiotest::EnvGuard env;
        const std::string raw = dir + (on ? "/on.raw" : "/off.raw");
        audiotest::useDiskDriver(env, raw);
        {
            poemdisk::Jukebox box;
            ASSERT_TRUE(box.initAudio());
            auto song = std::make_unique<poemdisk::SongInfo>();
            song->title = "Tone";
            song->filename = songFile(on ? "on.wav" : "off.wav", 300);
            box.addSong(std::move(song));
            box.setAudioOn(on);
            box.requestSong(0);
            ASSERT_TRUE(box.isPlaying());
            EXPECT_EQ(audioOutputStatus().driver, "disk");
            ASSERT_TRUE(waitUntilStopped(box.channel()));
        }
        const std::vector<float> out = audiotest::readFloats(raw);
        float peak = 0.0f;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        ASSERT_GT(out.size(), 2u * 44100u * 3u / 10u) << on;
        if (on) {
            EXPECT_NEAR(peak, 0.25f, 0.01f);
        } else {
            EXPECT_EQ(peak, 0.0f);
        }
    }
}

TEST(PoemText, AnEmptyOrBinaryTextIsNamedInTheLog) {
    struct Case {
        const char* file;
        std::string text;
        const char* line; // nullptr: no line beyond "reading text"
    };
    const Case cases[] = {
        {"pt_blank.txt", "\n  \n\r\n", "poem text data/poems/pt_blank.txt is empty"},
        {"pt_binary.txt", std::string("\x89PNG\r\n\x1a\nok line\nIHDR\x00\x00", 22),
         "poem text data/poems/pt_binary.txt holds bytes that are not text on 2 lines"},
        {"pt_poem.txt", "Tab\there,\nCRLF line\r\n", nullptr},
    };
    for (const Case& c : cases) {
        testsupport::writeFile(std::string("data/poems/") + c.file, c.text);
        testsupport::LogCapture log;
        poemdisk::Poem poem;
        poem.filename = c.file;
        EXPECT_TRUE(poem.readText()) << c.file;
        std::filesystem::remove(std::string("data/poems/") + c.file);
        std::vector<std::string> expected = {std::string("reading text data/poems/") + c.file};
        if (c.line) expected.push_back(c.line);
        EXPECT_EQ(log.lines, expected) << c.file;
    }
}
