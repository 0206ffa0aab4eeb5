// The picture decoder on files made byte by byte: a 16-bit RGB PNG and an 8-bit grey one
// with alpha decode to 8-bit RGBA, a PNG cut short and a file that is no picture at all
// are refused with the log's line, whatever their names say.
#include "resources/Image.h"
#include "resources/TextureManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace democore;

namespace {

uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string big32(uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

std::string chunk(const std::string& type, const std::string& data) {
    return big32(static_cast<uint32_t>(data.size())) + type + data + big32(crc32(type + data));
}

// A PNG of `rows` (each with its filter byte 0 already in front), in one stored
// deflate block.
std::string png(uint32_t width, uint32_t height, int depth, int colourType, const std::string& rows) {
    std::string ihdr = big32(width) + big32(height);
    ihdr += static_cast<char>(depth);
    ihdr += static_cast<char>(colourType);
    ihdr += std::string(3, '\0');
    uint32_t a = 1, b = 0;
    for (unsigned char c : rows) {
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    const auto len = static_cast<uint16_t>(rows.size());
    std::string z = "\x78\x01";
    z += '\x01';
    z += static_cast<char>(len & 0xFF);
    z += static_cast<char>(len >> 8);
    z += static_cast<char>(~len & 0xFF);
    z += static_cast<char>((~len >> 8) & 0xFF);
    z += rows + big32(b << 16 | a);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", z) + chunk("IEND", "");
}

} // namespace

TEST(PictureDecode, SixteenBitAndGreyAlphaPngsComeOutAsEightBitRgba) {
    const std::string dir = testsupport::scratchDir("picture_decode_depths");
    // 2 x 1 pixels, 16 bits a channel: (0xFFFF, 0x8000, 0x0000) and (0x0000, 0x00FF, 0xFF00).
    const std::string rows16 = std::string("\0\xFF\xFF\x80\x00\x00\x00", 7) + std::string("\x00\x00\x00\xFF\xFF\x00", 6);
    testsupport::writeFile(dir + "/deep.png", png(2, 1, 16, 2, rows16));
    auto deep = TextureManager::loadPNG(dir + "/deep.png");
    ASSERT_NE(deep, nullptr);
    ASSERT_EQ(deep->width, 2);
    ASSERT_EQ(deep->height, 1);
    EXPECT_EQ(deep->pixels, (std::vector<unsigned char>{255, 128, 0, 255, 0, 0, 255, 255}));

    // Grey with alpha, 8 bits: (grey 10, alpha 20) over two rows of one pixel.
    const std::string rowsGrey = std::string("\0\x0A\x14\0\x1E\x28", 6);
    testsupport::writeFile(dir + "/grey.png", png(1, 2, 8, 4, rowsGrey));
    auto grey = TextureManager::loadPNG(dir + "/grey.png");
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->pixels, (std::vector<unsigned char>{10, 10, 10, 20, 30, 30, 30, 40}));
    // Loaded as a photograph (JPEG loader's rule) the alpha is dropped.
    auto opaque = TextureManager::loadJPG(dir + "/grey.png");
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque->pixels, (std::vector<unsigned char>{10, 10, 10, 255, 30, 30, 30, 255}));
}

TEST(PictureDecode, CutShortOrNotAPictureIsRefusedWithTheLogLine) {
    const std::string dir = testsupport::scratchDir("picture_decode_bad");
    const std::string whole = png(2, 1, 16, 2, std::string(13, '\x40'));
    testsupport::writeFile(dir + "/cut.png", whole.substr(0, whole.size() - 30));
    testsupport::writeFile(dir + "/text.png", "this is no picture at all, only words");
    testsupport::writeFile(dir + "/bmp.jpg", std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0", 14) + std::string(40, '\0'));
    testsupport::LogCapture log;
    EXPECT_EQ(TextureManager::loadPNG(dir + "/cut.png"), nullptr);
    EXPECT_EQ(TextureManager::loadPNG(dir + "/text.png"), nullptr);
    EXPECT_EQ(TextureManager::loadJPG(dir + "/bmp.jpg"), nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"loading image " + dir + "/cut.png failed!",
                                                   "loading image " + dir + "/text.png failed!",
                                                   "loading image " + dir + "/bmp.jpg failed!"}));
}
