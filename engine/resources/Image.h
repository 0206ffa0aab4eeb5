#pragma once
// One decoded picture or render-target image: RGBA bytes, 4 per pixel.

#include <cstdint>
#include <memory>
#include <vector>

namespace democore {

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    // width * height * 4 bytes (R, G, B, A), rows in decoder order; empty when there
    // are none (never filled, or released after upload). The size stays either way.
    std::vector<uint8_t> pixels;

    bool hasPixels() const { return !pixels.empty(); }
    void releasePixels() { std::vector<uint8_t>().swap(pixels); }
};

// Largest side accepted for a decoded picture or a blank image: beyond every texture
// size the engine can upload, and small enough that a typing error in a script or a
// damaged file cannot exhaust memory or overflow the decoder's 32-bit sizes.
constexpr int32_t kMaxImageSide = 8192;
constexpr int32_t kMaxBlankImageSide = kMaxImageSide;

// An image of that size with every byte zero; null (logged) for a size below 1 or
// above kMaxBlankImageSide.
std::unique_ptr<Image> createBlankImage(int32_t width, int32_t height);

} // namespace democore
