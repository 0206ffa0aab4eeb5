// The real intro (the production's own script, pictures, shaders and font) drawn at fixed
// demo times and compared with small reference pictures in tests/fixtures/intro_frames/.
// The clock is driven by hand and the generator seeded from it, so every run draws the
// same frames. A frame is read back at 640 x 480 and shrunk to 80 x 60 by averaging 8 x 8
// blocks; a block may differ from its reference by a little (a driver's rounding of an
// edge or a blend), but a layer that is missing or has moved changes blocks by far more.
//
// To make the references again from the current drawing (only when a change to what is
// drawn is intended): INTRO_FRAMES_WRITE=1 ctest -R IntroFrames

#include "base/TickSource.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "IntroLayers.h"
#include "IntroStartup.h"
#include "IntroTestSupport.h"
#include "Orvi.h"
#include "platform/StartupSettings.h"
#include "resources/FontManager.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"
#include "script/ParamStore.h"
#include "sync/SyncManager.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace democore;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480, kBlock = 8;
constexpr int kSmallWidth = kWidth / kBlock, kSmallHeight = kHeight / kBlock;
// Largest difference of one block's channel average, and of the mean over the picture.
constexpr int kBlockTolerance = 12;
constexpr double kMeanTolerance = 0.5;

// An 80 x 60 RGB picture, rows from the top.
using Small = std::vector<unsigned char>;

Small readSmallFrame() {
    std::vector<unsigned char> full(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, full.data());
    Small small(static_cast<size_t>(kSmallWidth) * kSmallHeight * 3);
    for (int by = 0; by < kSmallHeight; ++by)
        for (int bx = 0; bx < kSmallWidth; ++bx)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int y = 0; y < kBlock; ++y)
                    for (int x = 0; x < kBlock; ++x) {
                        // GL rows start at the bottom.
                        const int gy = kHeight - 1 - (by * kBlock + y);
                        sum += full[(static_cast<size_t>(gy) * kWidth + bx * kBlock + x) * 4 + c];
                    }
                small[(static_cast<size_t>(by) * kSmallWidth + bx) * 3 + c] =
                    static_cast<unsigned char>((sum + kBlock * kBlock / 2) / (kBlock * kBlock));
            }
    return small;
}

void writePpm(const std::string& path, const Small& pixels) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kSmallWidth << " " << kSmallHeight << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
}

bool readPpm(const std::string& path, Small& pixels) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    if (!in || magic != "P6" || w != kSmallWidth || h != kSmallHeight || max != 255) return false;
    pixels.assign(static_cast<size_t>(w) * h * 3, 0);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(in);
}

struct Difference {
    int largest = 0;
    double mean = 0;
    bool matches() const { return largest <= kBlockTolerance && mean <= kMeanTolerance; }
};

Difference compare(const Small& a, const Small& b) {
    Difference d;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int diff = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        d.largest = std::max(d.largest, diff);
        sum += diff;
    }
    d.mean = sum / static_cast<double>(a.size());
    return d;
}

std::ostream& operator<<(std::ostream& out, const Difference& d) {
    return out << "largest block difference " << d.largest << " (allowed " << kBlockTolerance
               << "), mean " << d.mean << " (allowed " << kMeanTolerance << ")";
}

class IntroFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        home = fs::current_path();
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The production's data, read where it lies; nothing is written there.
        const fs::path scratch = testsupport::scratchDir("intro_frames");
        fs::current_path(scratch);
        testsupport::useRepositoryData();

        testsupport::openIntroRun("data/script.txt", kWidth, kHeight, ticks, settings, demo);
    }
    void TearDown() override {
        demo.reset();
        testsupport::clearIntroWorld();
        fs::current_path(home);
        DemoSystem::instance().setSettingsSource(nullptr);
        DemoSystem::instance().resetForTests();
        DemoSystem::instance().setTickSource(nullptr);
    }

    // The scene stepped to `time` in 40 ms frames, as a 25 fps run would see it.
    void stepTo(int32_t time) {
        while (now < time) {
            now = std::min(now + 40, time);
            ticks.set(static_cast<uint32_t>(now));
            DemoSystem::instance().updateClock();
            SyncManager::instance().updateBeats();
            demo->update();
        }
    }

    Small drawFrame() {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demo->draw();
        glFinish();
        return readSmallFrame();
    }

    static std::string referencePath(int32_t time) {
        return std::string(TEST_SOURCE_DIR) + "/tests/fixtures/intro_frames/frame_" + std::to_string(time) +
               ".ppm";
    }

    ManualTicks ticks{0};
    int32_t now = 0;
    fs::path home;
    std::unique_ptr<PresetSettingsSource> settings;
    std::unique_ptr<Demo> demo;
};

} // namespace

// The comparison must notice a layer left out or moved: the busiest frame again, each
// time with one change to the scene, must no longer match its reference.
static void expectChangesNoticed(Demo& demo, const Small& reference, const std::function<Small()>& draw) {
    auto* orvi = dynamic_cast<Orvi*>(demo.getScene("orvi"));
    ASSERT_NE(orvi, nullptr);
    ASSERT_TRUE(compare(draw(), reference).matches()) << "drawing the same moment twice differs";
    struct Change {
        const char* what;
        std::function<void()> apply, undo;
    };
    std::vector<Photo> photos;
    std::vector<Particle> particles;
    const Change changes[] = {
        {"without the particles", [&] { particles.swap(orvi->particles); }, [&] { particles.swap(orvi->particles); }},
        {"without the photos", [&] { photos.swap(orvi->photos); }, [&] { photos.swap(orvi->photos); }},
        // Moved before and after the last step: the frame is drawn between the two.
        {"the band and text 0.05 units higher",
         [&] {
             orvi->scrollPosition.y += 0.05f;
             orvi->previousScrollPosition.y += 0.05f;
         },
         [&] {
             orvi->scrollPosition.y -= 0.05f;
             orvi->previousScrollPosition.y -= 0.05f;
         }},
        {"the photos 0.05 units to the right",
         [&] {
             for (Photo& p : orvi->photos) {
                 p.position.x += 0.05f;
                 p.previousPosition.x += 0.05f;
             }
         },
         [&] {
             for (Photo& p : orvi->photos) {
                 p.position.x -= 0.05f;
                 p.previousPosition.x -= 0.05f;
             }
         }},
    };
    for (const Change& change : changes) {
        change.apply();
        const Difference d = compare(draw(), reference);
        change.undo();
        EXPECT_FALSE(d.matches()) << change.what << " still matches: " << d;
    }
    EXPECT_TRUE(compare(draw(), reference).matches());
}

// The moments: the title over the plasma, the first photos, the bacon rain, the heavy rain
// of the finale (the busiest frame), superparticles, and halfway through the fade-out.
TEST_F(IntroFrames, FramesAtFixedTimesMatchTheirReferences) {
    const bool write = std::getenv("INTRO_FRAMES_WRITE") != nullptr;
    const int32_t times[] = {4500, 20000, 46000, 68000, 74000, 87500};
    constexpr int32_t busiest = 68000;
    for (const int32_t time : times) {
        stepTo(time);
        const Small frame = drawFrame();
        if (write) {
            writePpm(referencePath(time), frame);
            continue;
        }
        Small reference;
        ASSERT_TRUE(readPpm(referencePath(time), reference)) << referencePath(time);
        const Difference d = compare(frame, reference);
        EXPECT_TRUE(d.matches()) << "frame at " << time << " ms: " << d;
        if (time == busiest) expectChangesNoticed(*demo, reference, [this] { return drawFrame(); });
    }
    if (write) GTEST_SKIP() << "references written";
}
