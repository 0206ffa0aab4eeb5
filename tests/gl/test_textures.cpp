// Pictures decoded from the graphics directory, their textures, binding and the
// shutdown listing, in a real GL context.

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "render/Drawing.h"
#include "resources/ImagePrefetch.h"
#include "resources/MipmapChain.h"
#include "resources/RenderStatistics.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>

using namespace democore;
using testsupport::backPixel;
using testsupport::Pixel;

namespace {

using Rgba = std::array<unsigned char, 4>;
// Expected colours as red, green, blue, alpha. The half alpha of kBlue tells a kept alpha channel
// from one filled in as 255.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 128};

// A picture file whose upper half rows are `top` and lower half `bottom`; PNG files
// keep the alpha.
void savePicture(const std::string& path, int width, int height, ILenum type, Rgba top, Rgba bottom) {
    // Returns void because ASSERT_TRUE needs that. A failed save marks the test as failed but ends
    // just this helper, and the caller goes on.
    ilInit();
    // JPEG has no alpha channel, so its pixels are written with three bytes and the fourth of the
    // colour is left out.
    const int channels = type == IL_PNG ? 4 : 3;
    std::vector<unsigned char> data;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division splits the rows: with height 2, row 0 gets top and row 1 bottom.
            const Rgba& c = y < height / 2 ? top : bottom;
            data.insert(data.end(), c.begin(), c.begin() + channels);
        }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(width, height, 1, static_cast<ILubyte>(channels), channels == 4 ? IL_RGBA : IL_RGB,
               IL_UNSIGNED_BYTE, data.data());
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT); // data row 0 is the file's top row
    // Without this DevIL refuses to write over an existing file, and some tests save the same
    // picture twice.
    ilEnable(IL_FILE_OVERWRITE);
    ASSERT_TRUE(ilSave(type, path.c_str())) << path;
    ilDeleteImages(1, &image);
}

// Runs against the shared TextureManager in a real GL context. Tests go through the same stages as
// a demo: images enter by loadImages or setImage, uploadTextures settles their GL textures,
// bindTexture makes one current. The manager outlives a test, so it is cleared at both ends.
class TexturesGL : public ::testing::Test {
  protected:
    // The log is cleared last, so lines from starting the window do not reach the exact
    // comparisons.
    void SetUp() override {
        DemoSystem::instance().resetForTests();
        TextureManager::instance().clear();
        resetRenderStatistics();
        ASSERT_TRUE(testsupport::startWindow());
        log.clear();
    }
    // Textures are cleared first, while the context that owns them is still there.
    void TearDown() override {
        TextureManager::instance().clear();
        DemoSystem::instance().resetForTests();
    }
    // Registers an image and its settings under one name; tests then call uploadTextures to get
    // the texture.
    void addBlank(const std::string& name, int width, int height, const TextureSettings& settings = {}) {
        textures.setImage(name, createBlankImage(width, height));
        textures.setTextureSettings(name, settings);
    }
    TextureManager& textures = TextureManager::instance();
    testsupport::LogCapture log;
};

// One directory holds good, broken, foreign and leftover files, and the whole log is compared, so
// a missing, extra or reordered message fails. The bytes of cmyk.jpg are passed with their length
// because they contain zeros, at which a plain C string would end.
TEST_F(TexturesGL, LoadImagesDecodesPicturesAndSkipsWhatItCannotRead) {
    const std::string dir = testsupport::scratchDir("graphics") + "/";
    savePicture(dir + "PHOTO.JPG", 64, 32, IL_JPG, kRed, kRed);
    savePicture(dir + "top.png", 4, 2, IL_PNG, kRed, kBlue);
    // Has a picture's extension but no picture's content, so it gets past the name check and fails
    // in the decoder.
    testsupport::writeFile(dir + "corrupt.jpg", std::string(300, '\x5a'));
    testsupport::writeFile(dir + "empty.png", "");
    savePicture(dir + "Scan.jpeg", 8, 8, IL_JPG, kBlue, kBlue);
    // A JPEG frame header declaring four components: CMYK ink values.
    testsupport::writeFile(dir + "cmyk.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x14\x08\x00\x10\x00\x10\x04"
                                                         "\x01\x11\x00\x02\x11\x00\x03\x11\x00\x04\x11\x00",
                                                         24));
    // "ab" is shorter than an extension such as ".png", so a check of the name's ending must cope
    // with names that short.
    for (const char* other : {"picture.bmp", "ab"})
        testsupport::writeFile(dir + other, "x");
    // An editor's leftovers beside a picture being edited are not listed at all.
    for (const char* leftover : {"top.png~", ".top.png.swp", ".hidden.jpg"})
        testsupport::writeFile(dir + leftover, "x");
    // The name passes for a picture, so the loader has to look at what kind of entry it is.
    std::filesystem::create_directories(dir + "folder.png");

    textures.loadImages(dir);
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             // A directory named like a picture stands where a picture should be.
                             "loading image " + dir + "folder.png failed! it is a directory",
                             "non-image file ab found in graphics directory!",
                             "loading image " + dir +
                                 "cmyk.jpg failed! CMYK pictures are not supported, save it as RGB",
                             "loading image " + dir + "corrupt.jpg failed!",
                             "loading image " + dir + "empty.png failed!",
                             "non-image file picture.bmp found in graphics directory!",
                         }));
    std::vector<std::string> names;
    for (const auto& [name, image] : textures.images())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"photo.jpg", "scan.jpeg", "top.png"}));
    // JPEG is lossy, so colours are compared with a threshold instead of an exact value.
    EXPECT_GT(textures.getImage("scan.jpeg")->pixels[2], 200);
    // Two steps per listed file; one taken per decoded or failed picture.
    EXPECT_EQ(DemoSystem::instance().loadingTotal(), 16);
    // Three decoded pictures and three failed ones make 6; the two non-image files take no step
    // here.
    EXPECT_EQ(DemoSystem::instance().loadingDone(), 6);

    const Image* photo = textures.getImage("photo.jpg");
    EXPECT_EQ(photo->width, 64);
    EXPECT_EQ(photo->height, 32);
    EXPECT_GT(photo->pixels[0], 200);
    EXPECT_EQ(photo->pixels[3], 255); // JPEG has no alpha: opaque
    // Rows in file order, the top row first; PNG alpha kept.
    const Image* top = textures.getImage("top.png");
    EXPECT_EQ(std::vector<unsigned char>(top->pixels.begin(), top->pixels.begin() + 4),
              (std::vector<unsigned char>{255, 0, 0, 255}));
    // The last four bytes are the last pixel of the bottom row, blue with its alpha of 128 intact.
    EXPECT_EQ(std::vector<unsigned char>(top->pixels.end() - 4, top->pixels.end()),
              (std::vector<unsigned char>{0, 0, 255, 128}));

    // The top row sits at t = 0, so a full-screen quad shows it at the bottom.
    textures.uploadTextures();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    drawTextureFullscreen("top.png");
    // Pixel rows count from the bottom of the window, so y = 10 shows the picture's red top row
    // and y = 758 its blue bottom row.
    EXPECT_EQ(backPixel(512, 10)[0], 255);
    EXPECT_EQ(backPixel(512, 758)[2], 255);
    textures.bindTexture("photo.jpg", GL_TEXTURE1);
    // The bind takes a GL unit constant, while boundName takes the plain index.
    EXPECT_EQ(textures.boundName(1), "photo.jpg");
}

// Loads the same directory directly and then after a prefetch, and expects equal pixels and an
// equal log. The order of messages must therefore not depend on when the worker finishes a file.
TEST_F(TexturesGL, PicturesDecodedEarlyOnAWorkerAreTheSameAndLogInTheSameOrder) {
    const std::string dir = testsupport::scratchDir("graphics_early") + "/";
    savePicture(dir + "PHOTO.JPG", 64, 32, IL_JPG, kRed, kBlue);
    savePicture(dir + "top.png", 4, 2, IL_PNG, kRed, kBlue);
    testsupport::writeFile(dir + "corrupt.jpg", std::string(300, '\x5a'));
    testsupport::writeFile(dir + "ab", "x");
    savePicture(dir + "scan.jpeg", 8, 8, IL_JPG, kBlue, kBlue);

    // Copies the pixels out, because the clear() between the two loads drops the images they
    // belong to.
    auto loaded = [&] {
        std::map<std::string, std::vector<unsigned char>> pixels;
        for (const auto& [name, image] : textures.images())
            pixels[name] = image->pixels;
        return pixels;
    };
    textures.loadImages(dir);
    const std::vector<std::string> directLog = log.lines;
    const auto direct = loaded();
    // Makes sure there is something to compare: two empty results would be equal as well.
    ASSERT_EQ(direct.size(), 3u);

    textures.clear();
    log.clear();
    prefetchImages(dir);
    textures.loadImages(dir);
    EXPECT_EQ(log.lines, directLog);
    EXPECT_EQ(loaded(), direct);

    // A picture saved after the worker decoded it (the dialog still open) loads as saved.
    textures.clear();
    prefetchImages(dir);
    // The worker has to be done with the old top.png before it is saved again; otherwise it might
    // decode the new file and the stale case would go untested.
    finishImagePrefetchForTests();
    savePicture(dir + "top.png", 4, 2, IL_PNG, kBlue, kBlue);
    // Both saves can fall within one tick of the file system's clock, so the time is pushed two
    // seconds ahead to make the change visible.
    const auto later = std::filesystem::last_write_time(dir + "top.png") + std::chrono::seconds(2);
    std::filesystem::last_write_time(dir + "top.png", later);
    textures.loadImages(dir);
    const Image* top = textures.getImage("top.png");
    ASSERT_NE(top, nullptr);
    // The old first pixel was opaque red, with 0 for blue and 255 for alpha; the new one has 255
    // and 128, so a stale picture fails both checks.
    EXPECT_EQ(top->pixels[2], kBlue[2]);
    EXPECT_EQ(top->pixels[3], kBlue[3]);
}

// Loading already creates textures, so uploadTextures has to reconcile them with later changes.
// The five pictures cover one case each: untouched, new settings, new image, upload switched off,
// and an image with no pixels.
TEST_F(TexturesGL, PicturesUploadAsTheyLoadAndSettingsOrImagesChangedBeforeTheUploadStillHold) {
    const std::string dir = testsupport::scratchDir("graphics_upload_early") + "/";
    savePicture(dir + "a.png", 32, 32, IL_PNG, kRed, kRed);
    savePicture(dir + "b.png", 32, 32, IL_PNG, kRed, kBlue);
    savePicture(dir + "c.jpg", 4, 4, IL_JPG, kRed, kBlue);
    savePicture(dir + "d.png", 4, 4, IL_PNG, kRed, kBlue);
    savePicture(dir + "e.png", 4, 4, IL_PNG, kRed, kBlue);
    textures.loadImages(dir);
    for (const char* name : {"a.png", "b.png", "c.jpg", "d.png", "e.png"})
        ASSERT_NE(textures.getTexture(name), nullptr) << name;
    // Kept to show later that an untouched picture is not uploaded a second time.
    const GLuint early = textures.getTexture("a.png")->glName;

    // Between loading and uploading, a scene may change a picture's settings or replace it.
    TextureSettings nearest;
    nearest.filter = false;
    textures.setTextureSettings("b.png", nearest);
    // The early texture is 4 x 4, so a width of 8 read back below proves that it was replaced.
    textures.setImage("c.jpg", createBlankImage(8, 8));
    TextureSettings cpuOnly;
    cpuOnly.upload = false;
    // The picture already has a texture, which must disappear once its settings say not to upload.
    textures.setTextureSettings("d.png", cpuOnly);
    textures.setImage("e.png", std::make_unique<Image>()); // nothing a texture can be made of
    log.clear();
    textures.uploadTextures();
    // Counts a, b and c, including a, which was uploaded while loading. Two pictures of 32 x 32 x
    // 4 bytes and one of 8 x 8 x 4 give 8448 bytes, shown as 8k.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"uploading textures to OpenGL",
                                                   "uploaded 3 textures, total video memory usage: 8k"}));
    EXPECT_EQ(textures.getTexture("a.png")->glName, early);
    // The upload releases the pixels of a picture whose settings do not ask to retain them.
    EXPECT_FALSE(textures.getImage("a.png")->hasPixels());
    EXPECT_EQ(textures.getTexture("d.png"), nullptr);
    EXPECT_EQ(textures.getTexture("e.png"), nullptr);
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, textures.getTexture("b.png")->glName);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, textures.getTexture("c.jpg")->glName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, 8);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TexturesGL, BlankMipmappedImagesGetTheLevelsGluWouldMake) {
    // Each level's size and contents, read back from the texture bound now.
    auto levels = [] {
        std::vector<std::vector<unsigned char>> out;
        // GL reports width and height 0 for a level that does not exist, which ends the loop.
        for (GLint level = 0;; ++level) {
            GLint w = 0, h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
            if (w == 0 || h == 0) return out;
            // Rows of four-byte texels need no padding under GL's default alignment. The eight
            // spare bytes keep their 0x55 unless the read runs past the level's size.
            std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4 + 8, 0x55);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            // The level's size travels with its bytes, so 2 x 4 and 4 x 2 do not compare equal.
            // One byte is enough, as the largest side here is 64.
            pixels.push_back(static_cast<unsigned char>(w));
            pixels.push_back(static_cast<unsigned char>(h));
            out.push_back(pixels);
        }
    };
    TextureSettings mipmapped;
    mipmapped.mipmap = true;
    // 1 x 8 goes on halving after one side has reached 1, and 24 is not a power of two, so that
    // picture has to be resized first.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{64, 32}, {16, 16}, {1, 8}, {24, 16}}) {
        textures.clear();
        addBlank("target", w, h, mipmapped);
        textures.uploadTextures();
        glBindTexture(GL_TEXTURE_2D, textures.getTexture("target")->glName);
        const auto ours = levels();

        // GLU is given zeros, so equality also requires a blank image to be transparent black.
        const std::vector<unsigned char> zeros(static_cast<size_t>(w) * h * 4, 0);
        GLuint reference = 0;
        glGenTextures(1, &reference);
        glBindTexture(GL_TEXTURE_2D, reference);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, w, h, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
        EXPECT_EQ(ours, levels()) << w << " x " << h;
        // Two textures with a single level each could match too; this insists on a real chain.
        EXPECT_GT(ours.size(), 1u);
        glDeleteTextures(1, &reference);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Uploads generated pictures through the manager, gives the same bytes to gluBuild2DMipmaps and
// compares the results level by level. How strictly depends on the size: exact for powers of two,
// within one step after resampling.
TEST_F(TexturesGL, PicturesGetTheMipmapLevelsGluWouldMake) {
    // Each level's size and texels, read back from the texture bound now.
    auto levels = [] {
        std::vector<std::pair<std::pair<int, int>, std::vector<unsigned char>>> out;
        for (GLint level = 0;; ++level) {
            GLint w = 0, h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
            if (w == 0 || h == 0) return out;
            std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4, 0);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            // Sizes are kept as integers here, because sides of 256 and more would not fit into a
            // byte.
            out.push_back({{w, h}, pixels});
        }
    };
    // Noise (every texel its own), a gradient and hard-edged stripes, for sides that are
    // powers of two (the same bytes as GLU's) and others (resampled first: within one
    // step of GLU's, its own float sums rounding a little differently). Where one side
    // keeps its size and the other is resampled, GLU's box filter leaves the last row (or
    // column) of level 0 black, and a single resampled row all black; there only the
    // rest is compared, and a uniform picture must stay uniform on every level.
    TextureSettings mipmapped;
    mipmapped.mipmap = true;
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    size_t resampledBytes = 0, resampledOff = 0;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{64, 32}, {1, 8}, {16, 1}, {256, 256}, {300, 300},
                                                             {350, 519}, {5, 3}, {1, 1}, {97, 61}, {186, 179},
                                                             {24, 16}, {64, 48}, {7, 1}}) {
        // A power of two has a single bit set, so clearing the lowest one leaves zero: 64 & 63 is
        // 0, while 24 & 23 is 16.
        const bool powersOfTwo = (w & (w - 1)) == 0 && (h & (h - 1)) == 0;
        // Marks a side that keeps its length while the other is resampled. For 24 x 16 the height
        // stays 16, so keptHeight is true and keptWidth false. For 300 x 300 both sides change and
        // neither flag is set.
        const bool keptWidth = !powersOfTwo && mipmapSide(w) == w, keptHeight = !powersOfTwo && mipmapSide(h) == h;
        for (int family = 0; family < 4; ++family) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << " family " << family);
            auto image = std::make_unique<Image>();
            image->width = w;
            image->height = h;
            image->pixels.resize(static_cast<size_t>(w) * h * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 4; ++c) {
                        // Unsigned arithmetic wraps around by definition, which the generator
                        // relies on. Noise uses the top byte, since the low bits of such a
                        // generator repeat after short periods.
                        seed = seed * 1664525u + 1013904223u;
                        // Family 0 is noise, 1 the gradient, 2 the stripes and 3 a uniform picture
                        // of 200, 150, 100, 50. The max() keeps the gradient from dividing by zero
                        // when the width is 1.
                        const int value = family == 0   ? static_cast<int>(seed >> 24)
                                          : family == 1 ? (x * 255 / std::max(1, w - 1) + y * 3 + c * 40) % 256
                                          : family == 2 ? ((x / 3 + y / 2 + c) % 2) * 255
                                                        : 200 - c * 50;
                        image->pixels[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<unsigned char>(value);
                    }
            // The image is moved into the manager, which releases its pixels after the upload, so
            // GLU needs a copy made beforehand.
            const std::vector<unsigned char> source = image->pixels;
            textures.clear();
            textures.setImage("picture", std::move(image));
            textures.setTextureSettings("picture", mipmapped);
            textures.uploadTextures();
            glBindTexture(GL_TEXTURE_2D, textures.getTexture("picture")->glName);
            const auto ours = levels();

            GLuint reference = 0;
            glGenTextures(1, &reference);
            glBindTexture(GL_TEXTURE_2D, reference);
            gluBuild2DMipmaps(GL_TEXTURE_2D, 4, w, h, GL_RGBA, GL_UNSIGNED_BYTE, source.data());
            const auto glus = levels();
            glDeleteTextures(1, &reference);
            // The loop below indexes both lists with one counter, so unequal lengths must end the
            // test here.
            ASSERT_EQ(ours.size(), glus.size());
            ASSERT_GT(ours.size(), 0u);
            ASSERT_EQ(ours[0].first, (std::pair<int, int>{mipmapSide(w), mipmapSide(h)}));
            for (size_t level = 0; level < ours.size(); ++level) {
                SCOPED_TRACE(testing::Message() << "level " << level);
                ASSERT_EQ(ours[level].first, glus[level].first);
                const auto [lw, lh] = ours[level].first;
                // Averaging equal values must give the same value, so this holds on all levels,
                // including those left out of the comparison with GLU. The remainder i % 4 is the
                // channel: byte 6 is channel 2 and must be 100.
                if (family == 3) {
                    for (size_t i = 0; i < ours[level].second.size(); ++i)
                        ASSERT_EQ(ours[level].second[i], 200 - static_cast<int>(i % 4) * 50) << "texel " << i / 4;
                }
                if (powersOfTwo) {
                    EXPECT_EQ(ours[level].second, glus[level].second);
                    continue;
                }
                // Smaller levels are averaged from level 0 and inherit its black edge in GLU's
                // version, so with a kept side just level 0 is compared. At 7 x 1 even that is
                // left out, as its single row is black there.
                if ((keptWidth || keptHeight) && (level > 0 || lw == 1 || lh == 1)) continue;
                int worst = 0;
                // Leaves out the edge that GLU blackens: for 24 x 16 the last of 16 rows, for 64 x
                // 48 the last of 64 columns.
                for (int y = 0; y < lh - (keptHeight ? 1 : 0); ++y)
                    for (int x = 0; x < lw - (keptWidth ? 1 : 0); ++x)
                        for (int c = 0; c < 4; ++c) {
                            const size_t i = (static_cast<size_t>(y) * lw + x) * 4 + c;
                            const int off = std::abs(int(ours[level].second[i]) - int(glus[level].second[i]));
                            worst = std::max(worst, off);
                            // Adds 1 for a differing byte and 0 for an equal one, whatever the
                            // size of the difference; worst holds that.
                            resampledOff += off != 0;
                            ++resampledBytes;
                        }
                EXPECT_LE(worst, 1);
            }
        }
    }
    // Printed for information: the share of differing bytes has no limit, just the size of a
    // single difference.
    std::printf("resampled pictures: %zu of %zu bytes one step from GLU's\n", resampledOff, resampledBytes);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TexturesGL, PicturesBeyondTheLargestSideAreRefusedBeforeDecoding) {
    // A file declaring a huge picture overflows the decoder's 32-bit sizes (a 4 MB PNG
    // of 33000 x 33000 crashes it), so the header alone decides.
    const std::string dir = testsupport::scratchDir("huge") + "/";
    // One picture is a pixel too wide, one a pixel too tall and one exactly at the limit, so both
    // sides are checked and the limit itself is allowed. The other side is 2, which keeps the
    // files small.
    savePicture(dir + "wide.png", kMaxImageSide + 1, 2, IL_PNG, kRed, kBlue);
    savePicture(dir + "tall.jpg", 2, kMaxImageSide + 1, IL_JPG, kRed, kRed);
    savePicture(dir + "edge.jpg", kMaxImageSide, 2, IL_JPG, kRed, kRed);
    textures.loadImages(dir);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"loading image " + dir + "tall.jpg failed!",
                                                   "loading image " + dir + "wide.png failed!"}));
    ASSERT_NE(textures.getImage("edge.jpg"), nullptr);
    EXPECT_EQ(textures.getImage("edge.jpg")->width, kMaxImageSide);
}

// Uploads blank images of several shapes and reads back from GL which minifying filter they got
// and whether a level 1 exists.
TEST_F(TexturesGL, SquareSizesUpToAThousandGetOneLevelEverythingElseAMipmapChain) {
    TextureSettings mipmap;
    mipmap.mipmap = true;
    TextureSettings nearest;
    nearest.filter = false;
    // With default settings, 256 x 256 gets a single level; 2048 is too large for that, 512 x 256
    // is not square, and 300 is not a power of two. Setting mipmap forces a chain where the size
    // alone would not.
    const struct {
        const char* name;
        int width, height;
        TextureSettings settings;
        GLint minFilter;
    } cases[] = {
        {"square256", 256, 256, {}, GL_LINEAR},
        {"nearest32", 32, 32, nearest, GL_NEAREST},
        {"mipmapped256", 256, 256, mipmap, GL_LINEAR_MIPMAP_LINEAR},
        {"square2048", 2048, 2048, {}, GL_LINEAR_MIPMAP_LINEAR},
        {"wide512x256", 512, 256, {}, GL_LINEAR_MIPMAP_LINEAR},
        {"odd300", 300, 300, {}, GL_LINEAR_MIPMAP_LINEAR},
    };
    for (const auto& c : cases)
        addBlank(c.name, c.width, c.height, c.settings);
    textures.uploadTextures();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Texture* texture = textures.getTexture(c.name);
        ASSERT_NE(texture, nullptr);
        // Uploading is not a use; the listing of unused textures relies on this flag staying false
        // until a bind.
        EXPECT_FALSE(texture->used);
        // Binds through GL directly, since bindTexture sets texture state of its own and would
        // disturb what is being read.
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        GLint minFilter = 0, wrap = 0, level1 = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
        EXPECT_EQ(minFilter, c.minFilter);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
        // Level 1 has width 0 when it does not exist, so a mipmap filter and a second level must
        // come together.
        EXPECT_EQ(level1 > 0, c.minFilter == GL_LINEAR_MIPMAP_LINEAR) << "level 1 width " << level1;
        // Only the size stays in memory.
        EXPECT_FALSE(textures.getImage(c.name)->hasPixels());
        EXPECT_EQ(textures.getImage(c.name)->width, c.width);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Starts with an empty manager, whose upload still logs its two lines and leaves settings for
// kNoTexture, then mixes images that are uploaded with ones that are not.
TEST_F(TexturesGL, UploadCountsLevelZeroMemoryOfWhatItUploads) {
    textures.uploadTextures();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"uploading textures to OpenGL",
                                                   "uploaded 0 textures, total video memory usage: 0k"}));
    ASSERT_NE(textures.getTextureSettings(kNoTexture), nullptr);

    textures.clear();
    log.clear();
    TextureSettings kept;
    kept.upload = false;
    kept.retain = true;
    addBlank("big", 1024, 1024);
    addBlank("medium", 512, 512);
    addBlank("cpuonly", 64, 64, kept);
    // Skipped without a message, unlike an image whose pixel count contradicts its size.
    textures.setImage("incomplete", std::make_unique<Image>()); // a render target left 0 x 0
    textures.uploadTextures();
    // 1024 x 1024 x 4 plus 512 x 512 x 4 is 5242880 bytes; divided by 1000 and cut off, that is
    // 5242k. Smaller mipmap levels and the 16384 bytes of cpuonly are not in it.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"uploading textures to OpenGL",
                                                   "uploaded 2 textures, total video memory usage: 5242k"}));
    EXPECT_EQ(textures.getTexture("cpuonly"), nullptr);
    EXPECT_TRUE(textures.getImage("cpuonly")->hasPixels());
    EXPECT_EQ(textures.getTexture("incomplete"), nullptr);
    EXPECT_NE(textures.getTextureSettings("big"), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TexturesGL, UploadAgainReplacesTheTextureAndSkipsMalformedImages) {
    TextureSettings kept;
    // Retaining the pixels is what makes a second upload possible; without it they would be
    // released after the first.
    kept.retain = true;
    addBlank("kept.png", 64, 64, kept);
    textures.uploadTextures();
    const GLuint first = textures.getTexture("kept.png")->glName;

    auto shortImage = std::make_unique<Image>();
    shortImage->width = shortImage->height = 64;
    // The size promises 64 x 64 x 4 = 16384 bytes but 256 are there. Uploading that would make GL
    // read past the end of the buffer.
    shortImage->pixels.assign(64 * 4, 0); // one row of 64
    textures.setImage("short.png", std::move(shortImage));
    log.clear();
    textures.uploadTextures();
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  "uploading textures to OpenGL",
                  "TextureManager::uploadTextures - image short.png holds 256 bytes instead of 16384, "
                  "not uploaded",
                  "uploaded 1 textures, total video memory usage: 16k"}));
    EXPECT_EQ(textures.getTexture("short.png"), nullptr);
    const GLuint second = textures.getTexture("kept.png")->glName;
    EXPECT_TRUE(glIsTexture(second));
    // GL may hand a freed name out again, so an equal name is fine; a different one requires the
    // old object to be gone.
    EXPECT_TRUE(second == first || !glIsTexture(first)); // the first object is gone
}

TEST_F(TexturesGL, BindTextureChecksUnitAndNameAndCountsBinds) {
    addBlank("a.png", 64, 64);
    TextureSettings hidden;
    hidden.upload = false;
    addBlank("hidden.png", 64, 64, hidden);
    textures.uploadTextures();
    log.clear();

    // Unit 8 is the first one refused above the range, and the value just below GL_TEXTURE0 must
    // come out as -1, not as a huge unsigned number. A picture that exists without a texture is
    // reported like an unknown name.
    const struct {
        const char* name;
        GLenum unit;
        const char* message; // empty: bound
    } cases[] = {
        {"a.png", GL_TEXTURE3, ""},
        {"a.png", GL_TEXTURE0 + 8, "trying to bind texture a.png to an invalid texture unit << 8!"},
        {"a.png", GL_TEXTURE0 - 1, "trying to bind texture a.png to an invalid texture unit << -1!"},
        {"missing.png", GL_TEXTURE0, "trying to bind texture missing.png that does not exist!"},
        {"hidden.png", GL_TEXTURE0, "trying to bind texture hidden.png that does not exist!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        log.clear();
        // Reset for each case, so a refused bind must leave the counter at 0.
        resetRenderStatistics();
        textures.bindTexture(c.name, c.unit);
        const bool bound = c.message[0] == '\0';
        EXPECT_EQ(log.lines, bound ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(renderStatistics().texturesBound, bound ? 1 : 0);
    }
    // The good bind came first and four refused ones followed, so these checks also show that a
    // refusal changes neither the recorded names nor the active unit.
    EXPECT_EQ(textures.boundName(3), "a.png");
    EXPECT_EQ(textures.boundName(0), kNoTexture);
    GLint active = 0, binding = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    EXPECT_EQ(active, GL_TEXTURE3);
    EXPECT_EQ(static_cast<GLuint>(binding), textures.getTexture("a.png")->glName);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    // Reset: every unit off, unit 0 active, the bound names kept; the texture left
    // on unit 3 repeats until it is bound again.
    textures.resetTextureUnits();
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    // The reset left unit 0 active, so unit 3 has to be selected before its state can be read.
    glActiveTexture(GL_TEXTURE3);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    EXPECT_EQ(textures.boundName(3), "a.png");
    // The name is still recorded for unit 3, yet this bind has to restore the clamping. Skipping
    // it because the name matches would leave the texture repeating.
    textures.bindTexture("a.png", GL_TEXTURE3);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    // Leaves unit 0 active, as the reset did, for whatever runs next.
    glActiveTexture(GL_TEXTURE0);
}

// Three textures cover the cases: one bound for drawing, one left alone and one just rendered
// into. The last two count as unused.
TEST_F(TexturesGL, DumpListsTexturesNeverBoundIncludingRenderTargets) {
    textures.init();
    for (const char* name : {"bound.png", "never.png", "target"})
        addBlank(name, 64, 64);
    textures.uploadTextures();
    textures.bindTexture("bound.png", GL_TEXTURE0);
    textures.bindTextureFBO("target"); // rendering into it is no use
    textures.unbindFBO();
    log.clear();
    textures.dumpUnusedImages();
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"", "TextureManager::dumpUnusedImages()", "-------------------",
                                        "  unused texture: never.png", "  unused texture: target", ""}));
}

} // namespace

// Follows a.png through an unchanged file, a new picture and a broken one, with b.png as the file
// that must not be reloaded.
TEST_F(TexturesGL, ReloadReplacesThePictureInPlaceAndF3FindsOnlyChangedFiles) {
    const std::string dir = testsupport::scratchDir("reload_graphics") + "/";
    savePicture(dir + "a.png", 4, 2, IL_PNG, kRed, kRed);
    savePicture(dir + "b.png", 4, 2, IL_PNG, kRed, kRed);
    textures.loadImages(dir);
    textures.uploadTextures();
    // Held across the reload to check that the record stays at the same address, so pointers that
    // callers keep remain valid.
    const Image* before = textures.getImage("a.png");
    const uint32_t oldName = textures.getTexture("a.png")->glName;
    textures.bindTexture("a.png", GL_TEXTURE0);
    // Draws in white so the texture's colours are not tinted, and reads the middle of the window.
    auto centre = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
        drawTextureFullscreen("a.png");
        return backPixel(512, 384);
    };
    EXPECT_EQ(centre()[0], 255);

    // Nothing changed: F3 reloads nothing.
    log.clear();
    EXPECT_EQ(textures.reloadChangedImages(dir), 0);
    EXPECT_TRUE(log.lines.empty());

    // a.png saved anew in another colour and size; b.png untouched.
    savePicture(dir + "a.png", 8, 8, IL_PNG, kBlue, kBlue);
    // Moved two seconds ahead, because a save right after the first one could carry the same time
    // stamp and pass for unchanged.
    std::filesystem::last_write_time(dir + "a.png", std::filesystem::last_write_time(dir + "a.png") +
                                                        std::chrono::seconds(2));
    EXPECT_EQ(textures.reloadChangedImages(dir), 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"reloaded " + dir + "a.png"}));
    EXPECT_EQ(textures.getImage("a.png"), before); // same record, new contents
    EXPECT_EQ(before->width, 8);
    EXPECT_FALSE(before->hasPixels()); // released after upload, as at start-up
    // The size went from 4 x 2 to 8 x 8 and a new texture object takes over, so GL names must not
    // be kept across a reload.
    EXPECT_NE(textures.getTexture("a.png")->glName, oldName);
    // The unit's record named a texture that has been replaced, so it is emptied and the next draw
    // has to bind again.
    EXPECT_EQ(textures.boundName(0), kNoTexture);
    const Pixel blue = centre();
    EXPECT_EQ(blue[0], 0);
    EXPECT_EQ(blue[2], 255);

    // A file that no longer decodes keeps the old picture.
    testsupport::writeFile(dir + "a.png", "broken");
    log.clear();
    // Names the file outright, so its time stamp needs no push here. The decode fails before the
    // old picture is given up, and the draw below still shows blue.
    EXPECT_FALSE(textures.reloadImage("a.png", dir));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"loading image " + dir + "a.png failed!"}));
    EXPECT_EQ(centre()[2], 255);
}

// Counts are compared with a baseline, since the running context may already own objects. The
// local array hides the fixture's member of the same name.
TEST_F(TexturesGL, GLObjectCountsFollowWhatIsMadeAndFreedAndASignalAsksForThemOnce) {
    const GLObjectCounts before = countGLObjects();
    GLuint textures[3] = {};
    glGenTextures(3, textures);
    for (GLuint t : textures)
        glBindTexture(GL_TEXTURE_2D, t); // a name becomes an object when first bound
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Unlike a generated texture or buffer name, a program is an object as soon as it is created.
    const GLuint program = glCreateProgram();
    const GLObjectCounts made = countGLObjects();
    EXPECT_EQ(made.textures, before.textures + 3);
    EXPECT_EQ(made.buffers, before.buffers + 1);
    EXPECT_EQ(made.programs, before.programs + 1);
    glDeleteTextures(3, textures);
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
    const GLObjectCounts after = countGLObjects();
    // Comparing the printed lines covers six kinds of object at once.
    EXPECT_EQ(glObjectCountsLine(after), glObjectCountsLine(before));
    // Six different numbers show that each count lands under its own label.
    EXPECT_EQ(glObjectCountsLine(GLObjectCounts{1, 2, 3, 4, 5, 6}),
              "GL objects: textures 1, programs 2, shaders 3, buffers 4, framebuffers 5, renderbuffers 6");

    // The handler has to be in place before the raise, because the default action of SIGUSR1 ends
    // the process.
    installGLObjectCountSignal();
    EXPECT_FALSE(takeGLObjectCountRequest());
    raise(SIGUSR1);
    EXPECT_TRUE(takeGLObjectCountRequest());
    // Taking the request also clears it, so one signal gives one report.
    EXPECT_FALSE(takeGLObjectCountRequest());
}
