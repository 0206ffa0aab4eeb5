#pragma once
// The mipmap chain of an RGBA picture, made on the CPU: sides rounded to powers of two
// (a side whose two top bits are set rounds up, any other down: 24 -> 32, 300 -> 256),
// both halved together while either exceeds the largest side the driver takes, the
// picture box-filtered to that size, then each level the rounded average of 2 x 2 texels
// of the one before (of 2 texels, rounded down, once a side is 1) down to 1 x 1. These are
// the levels the GL utility library's gluBuild2DMipmaps makes, byte for byte for pictures
// whose sides are powers of two.

#include <cstdint>
#include <vector>

namespace democore {

struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width x height RGBA texels, rows tightly packed
};

// The power of two a side of `side` texels becomes (0 for a side below 1).
int mipmapSide(int side);

// Every level, level 0 first. `rgba` holds width x height texels; `largestSide` is the
// driver's GL_MAX_TEXTURE_SIZE. Empty for a side below 1.
std::vector<MipLevel> buildMipmapChain(const uint8_t* rgba, int width, int height, int largestSide);

// The picture box-filtered to outWidth x outHeight: each texel the coverage-weighted
// average of the source texels under its box, truncated.
std::vector<uint8_t> scalePicture(const uint8_t* rgba, int width, int height, int outWidth, int outHeight);

// The next level: each side halved (a side of 1 stays 1).
MipLevel halveLevel(const MipLevel& level);

} // namespace democore
