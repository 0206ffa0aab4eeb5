/*
 * Turns an RGBA picture of any size into a chain of power-of-two levels down to 1 x 1.
 * buildMipmapChain() picks the base size with mipmapSide(), halves it until it fits the limit,
 * fills it through scalePicture() when the size changed, and derives each further level from the
 * one before with halveLevel(). Pixels are four bytes per texel in rows without padding, and the
 * functions share no state.
 */
#include "resources/MipmapChain.h"

#include <algorithm>
#include <cmath>

namespace democore {

// Rounds a side to a power of two, going up from one and a half times the lower power: 5 gives 4,
// 6 gives 8, 80 gives 64 and 100 gives 128. A side below 1 gives 0.
int mipmapSide(int side) {
    if (side < 1) return 0;
    // Shift down to the top two bits: "1" keeps the power below, "11" takes the one above.
    int power = 1;
    // Needs no end condition: shifting a positive number right always reaches 1 or 3.
    for (unsigned rest = static_cast<unsigned>(side);; rest >>= 1, power *= 2) {
        if (rest == 1) return power;
        if (rest == 3) return power * 4;
    }
}

// Halves each side, rounding down but not below 1, so a side of 5 becomes 2 and its last texels
// are not read. At least one side must be above 1: for a 1 x 1 level the pair below would read
// past the pixels.
MipLevel halveLevel(const MipLevel& level) {
    MipLevel next;
    next.width = std::max(1, level.width / 2);
    next.height = std::max(1, level.height / 2);
    next.pixels.resize(static_cast<size_t>(next.width) * next.height * 4);
    const uint8_t* in = level.pixels.data();
    uint8_t* out = next.pixels.data();
    const size_t row = static_cast<size_t>(level.width) * 4;
    if (level.width == 1 || level.height == 1) {
        // One row or one column: pairs along it, rounded down.
        const size_t step = level.height == 1 ? 4 : row;
        const int count = std::max(next.width, next.height);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 4; ++c) {
                // The two texels of pair i are numbers 2i and 2i + 1 along the line. Values 10 and
                // 13 give 23 / 2 = 11.
                const uint8_t* a = in + 2 * step * i + c;
                out[static_cast<size_t>(i) * 4 + c] = static_cast<uint8_t>((a[0] + a[step]) / 2);
            }
        return next;
    }
    for (int y = 0; y < next.height; ++y)
        for (int x = 0; x < next.width; ++x)
            for (int c = 0; c < 4; ++c) {
                // Two source rows per y and 8 bytes, two texels, per x: a[4] is the right
                // neighbour and a[row] the texel below.
                const uint8_t* a = in + 2 * y * row + 8 * static_cast<size_t>(x) + c;
                // The sum is done in int, so four bytes cannot overflow, and the + 2 rounds to
                // nearest: 10, 10, 10 and 12 give 44 / 4 = 11.
                out[(static_cast<size_t>(y) * next.width + x) * 4 + c] =
                    static_cast<uint8_t>((a[0] + a[4] + a[row] + a[row + 4] + 2) / 4);
            }
    return next;
}

std::vector<uint8_t> scalePicture(const uint8_t* rgba, int width, int height, int outWidth, int outHeight) {
    std::vector<uint8_t> out(static_cast<size_t>(outWidth) * outHeight * 4);
    if (width == 2 * outWidth && height == 2 * outHeight) {
        // Exactly half: the 2 x 2 average.
        MipLevel level{width, height, std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(width) * height * 4)};
        // This path rounds to nearest while the box sum below cuts the fraction off, so an average
        // of 10.5 gives 11 here and would give 10 there.
        return halveLevel(level).pixels;
    }
    // Each output texel covers a box of stepX x stepY source texels; a source texel adds
    // its value times the part of it under the box, and the sum over the box's area is
    // the output.
    const float stepX = static_cast<float>(width) / static_cast<float>(outWidth);
    const float stepY = static_cast<float>(height) / static_cast<float>(outHeight);
    const float area = stepX * stepY;
    std::vector<float> weightsX;
    for (int oy = 0; oy < outHeight; ++oy) {
        const float y0 = stepY * static_cast<float>(oy);
        const float y1 = std::min(static_cast<float>(height), y0 + stepY);
        const int firstRow = std::min(height - 1, static_cast<int>(y0));
        // ceil(y1) - 1 leaves out a row the box only touches with its edge: y1 = 2.0 ends at row
        // 1. The min and max keep float rounding from leaving the picture or producing an empty
        // range.
        const int lastRow = std::min(height - 1, std::max(firstRow, static_cast<int>(std::ceil(y1)) - 1));
        for (int ox = 0; ox < outWidth; ++ox) {
            const float x0 = stepX * static_cast<float>(ox);
            const float x1 = std::min(static_cast<float>(width), x0 + stepX);
            const int firstColumn = std::min(width - 1, static_cast<int>(x0));
            const int lastColumn = std::min(width - 1, std::max(firstColumn, static_cast<int>(std::ceil(x1)) - 1));
            // The column weights are the same for each source row under the box, so they are
            // worked out once per output texel.
            weightsX.clear();
            // Scaling width 6 to 8 makes stepX 0.75; output column 1 covers 0.75 to 1.5, so source
            // columns 0 and 1 weigh 0.25 and 0.5, together stepX again.
            for (int x = firstColumn; x <= lastColumn; ++x)
                weightsX.push_back(std::min(x1, static_cast<float>(x + 1)) - std::max(x0, static_cast<float>(x)));
            float totals[4] = {0, 0, 0, 0};
            for (int y = firstRow; y <= lastRow; ++y) {
                const float wy = std::min(y1, static_cast<float>(y + 1)) - std::max(y0, static_cast<float>(y));
                const uint8_t* texel = rgba + (static_cast<size_t>(y) * width + firstColumn) * 4;
                for (const float wx : weightsX) {
                    const float weight = wx * wy;
                    for (int c = 0; c < 4; ++c)
                        totals[c] += static_cast<float>(texel[c]) * weight;
                    texel += 4;
                }
            }
            uint8_t* o = out.data() + (static_cast<size_t>(oy) * outWidth + ox) * 4;
            // The clamp comes before the cast because converting a float outside the byte range is
            // undefined.
            for (int c = 0; c < 4; ++c)
                o[c] = static_cast<uint8_t>(std::clamp(totals[c] / area, 0.0f, 255.0f));
        }
    }
    return out;
}

// Returns no levels for a picture with a side below 1; otherwise the first level is the base and
// the last is 1 x 1.
std::vector<MipLevel> buildMipmapChain(const uint8_t* rgba, int width, int height, int largestSide) {
    std::vector<MipLevel> levels;
    if (width < 1 || height < 1) return levels;
    int w = mipmapSide(width), h = mipmapSide(height);
    // Both sides halve together to keep the proportions: 1024 x 256 with a limit of 512 becomes
    // 512 x 128. The second condition ends the loop at 1 x 1 even when largestSide is below 1.
    while ((w > largestSide || h > largestSide) && (w > 1 || h > 1)) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    MipLevel base;
    base.width = w;
    base.height = h;
    if (w == width && h == height)
        base.pixels.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    else
        base.pixels = scalePicture(rgba, width, height, w, h);
    levels.push_back(std::move(base));
    // A base of 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1. The new level is complete before
    // push_back can move the vector's storage, so reading back() here is sound.
    while (levels.back().width > 1 || levels.back().height > 1)
        levels.push_back(halveLevel(levels.back()));
    return levels;
}

} // namespace democore
