#pragma once
// The picture generator's canvas: fixed-seed random numbers and noise, colours, images
// with straight alpha, shapes painted from signed distances, text through FreeType, the
// writer, and the motifs several picture families share (clouds, stars, firs, water,
// palettes, glossy hearts). Nothing here draws at random: every generator starts from a
// fixed state, so every run gives the same pictures.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

constexpr float pi = 3.14159265f;

// ---- random numbers and noise ----------------------------------------------------------------

class Rng {
  public:
    explicit Rng(uint64_t start) : state_(start * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {}
    uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        uint64_t x = state_;
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDULL;
        x ^= x >> 33;
        return static_cast<uint32_t>(x >> 32);
    }
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    bool chance(float p) { return unit() < p; }

  private:
    uint64_t state_;
};

float lattice(int x, int y, uint32_t key);

inline float smooth01(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Value noise in 0..1, smooth between integer lattice points.
float noise(float x, float y, uint32_t key);

float fbm(float x, float y, uint32_t key, int octaves);

// ---- colours and images ----------------------------------------------------------------------

struct Rgb {
    float r, g, b;
};

inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

inline Rgb operator*(Rgb a, float s) {
    return {a.r * s, a.g * s, a.b * s};
}

inline Rgb operator*(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}

inline Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline Rgb hex(uint32_t v) {
    return {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
            static_cast<float>(v & 255) / 255.0f};
}

inline float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

inline float smoothstep(float e0, float e1, float x) {
    return smooth01(clamp01((x - e0) / (e1 - e0)));
}

const Rgb white{1, 1, 1};
const Rgb black{0, 0, 0};

struct Pixel {
    Rgb c;
    float a;
};

// Straight (not premultiplied) alpha; opaque pictures keep a = 1 throughout.
struct Image {
    Image(int width, int height, Rgb fill, float alpha)
        : w(width), h(height), px(static_cast<size_t>(width) * height, Pixel{fill, alpha}) {}
    Pixel& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    const Pixel& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    void blend(int x, int y, Rgb c, float a) {
        if (a <= 0.0f) return;
        Pixel& p = at(x, y);
        const float outA = a + p.a * (1.0f - a);
        if (outA <= 0.0f) return;
        p.c = (c * a + p.c * (p.a * (1.0f - a))) * (1.0f / outA);
        p.a = outA;
    }
    void add(int x, int y, Rgb c) { at(x, y).c = at(x, y).c + c; }
    int w, h;
    std::vector<Pixel> px;
};

inline auto flat(Rgb c) {
    return [c](float, float) { return c; };
}

// Paints a shape given by a signed distance (pixels, negative inside) within the box (x0, y0)-(x1, y1),
// smoothed over `edge` pixels; colour(x, y) gives the paint.
template <typename Dist, typename Paint>
void paint(Image& im, float x0, float y0, float x1, float y1, Dist dist, Paint colour, float opacity = 1.0f,
           float edge = 1.0f) {
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0 - edge)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0 - edge)));
    const int ix1 = std::min(im.w, static_cast<int>(std::ceil(x1 + edge)) + 1);
    const int iy1 = std::min(im.h, static_cast<int>(std::ceil(y1 + edge)) + 1);
    for (int y = iy0; y < iy1; ++y) {
        for (int x = ix0; x < ix1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float cover = clamp01(0.5f - dist(px, py) / edge);
            if (cover > 0.0f) im.blend(x, y, colour(px, py), cover * opacity);
        }
    }
}

template <typename Paint> void fillAll(Image& im, Paint colour) {
    for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x)
            im.at(x, y).c = colour(x + 0.5f, y + 0.5f);
}

// Fills everything below the line y = ridge(x).
template <typename Ridge, typename Paint>
void fillBelow(Image& im, Ridge ridge, Paint colour, float opacity = 1.0f) {
    for (int x = 0; x < im.w; ++x) {
        const float top = ridge(x + 0.5f);
        for (int y = std::max(0, static_cast<int>(std::floor(top - 1.0f))); y < im.h; ++y) {
            const float cover = clamp01(y + 1.0f - top);
            if (cover > 0.0f) im.blend(x, y, colour(x + 0.5f, y + 0.5f), cover * opacity);
        }
    }
}

// Additive light with a Gaussian falloff.
void glow(Image& im, float cx, float cy, float radius, Rgb colour, float strength);

// ---- distances (pixels, negative inside; y grows downwards) ----------------------------------

float sdCircle(float x, float y, float cx, float cy, float r);

float sdBox(float x, float y, float cx, float cy, float hw, float hh, float round = 0.0f);

float sdSegment(float x, float y, float ax, float ay, float bx, float by);

// Approximate distance to a rotated ellipse with half-axes a and b.
float sdEllipse(float x, float y, float cx, float cy, float a, float b, float rot = 0.0f);

// A heart centred at (cx, cy) with half-width hw, point downwards, turned by rot.
float sdHeart(float x, float y, float cx, float cy, float hw, float rot = 0.0f);

struct V2 {
    float x, y;
};

float sdPolygon(const std::vector<V2>& v, float x, float y);

// Distance to the arc of radius r about (cx, cy) from angle a0 to a1 (radians, y down, a0 < a1).
float sdArc(float x, float y, float cx, float cy, float r, float a0, float a1);

Rgb gradient3(float t, Rgb a, Rgb b, Rgb c, float mid);

// ---- text ------------------------------------------------------------------------------------

struct Mask {
    Mask(int width, int height) : w(width), h(height), a(static_cast<size_t>(width) * height, 0.0f) {}
    float& at(int x, int y) { return a[static_cast<size_t>(y) * w + x]; }
    float get(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
        return a[static_cast<size_t>(y) * w + x];
    }
    int w, h;
    std::vector<float> a;
};

// Coverage of one line of text; the pen starts `pad` pixels in and the baseline lies at pad + ascender.
Mask renderText(FT_Face face, int pixelSize, const std::string& text, int pad);

// Three box passes approximate a Gaussian blur.
Mask blur(const Mask& in, int radius);

// Grows the coverage by a disc of the given radius (soft at the rim).
Mask dilate(const Mask& in, float radius);

// Paints the mask, placed with its corner at (ox, oy), in a colour given per pixel.
template <typename Paint>
void stamp(Image& im, const Mask& m, int ox, int oy, Paint colour, float opacity = 1.0f) {
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            const int ix = ox + x, iy = oy + y;
            if (ix < 0 || iy < 0 || ix >= im.w || iy >= im.h) continue;
            const float a = m.a[static_cast<size_t>(y) * m.w + x] * opacity;
            if (a > 0) im.blend(ix, iy, colour(ix + 0.5f, iy + 0.5f), a);
        }
}

// ---- output ----------------------------------------------------------------------------------

// Transparent pixels take the colour of their nearest visible neighbours, so filtering and
// mipmapping never pull a dark fringe into the sprite's soft edge.
void bleedColours(Image& im);

// Writes the picture as a JPEG (quality 88, no alpha) or a PNG; says so on stderr when it cannot.
bool save(const Image& im, const std::string& path, bool jpeg);

// ---- motifs ----------------------------------------------------------------------------------

void cloud(Image& im, float cx, float cy, float size, Rng& rng, Rgb light, Rgb shade, float opacity);

void stars(Image& im, Rng& rng, int count, float maxY);

void pine(Image& im, float x, float baseY, float height, Rgb colour);

// A fir with snow lying on the upper edges of its branches.
void snowyPine(Image& im, float x, float baseY, float height, Rgb colour, Rgb snow);

// Mirrors the picture above waterY into the water below it, with ripples and a tint.
void reflect(Image& im, int waterY, Rgb tint, float tintAmount, uint32_t key);

struct Palette {
    std::array<uint32_t, 5> c;
};

inline const Palette palettes[] = {
    {{0x264653, 0x2a9d8f, 0xe9c46a, 0xf4a261, 0xe76f51}},
    {{0xffbe0b, 0xfb5607, 0xff006e, 0x8338ec, 0x3a86ff}},
    {{0xf72585, 0x7209b7, 0x3a0ca3, 0x4361ee, 0x4cc9f0}},
    {{0xffcdb2, 0xffb4a2, 0xe5989b, 0xb5838d, 0x6d6875}},
    {{0xfefae0, 0xdda15e, 0xbc6c25, 0x606c38, 0x283618}},
    {{0xeae2b7, 0xfcbf49, 0xf77f00, 0xd62828, 0x003049}},
    {{0xbde0fe, 0xa2d2ff, 0xffafcc, 0xffc8dd, 0xcdb4db}},
    {{0xf1faee, 0xa8dadc, 0x457b9d, 0x1d3557, 0xe63946}},
    {{0xfff1e6, 0xf08080, 0xf4978e, 0xf8ad9d, 0xfbc4ab}},
    {{0x8ecae6, 0x219ebc, 0x023047, 0xffb703, 0xfb8500}},
};

Rgb pick(const Palette& p, int i);

void glossyHeart(Image& im, float cx, float cy, float hw, float rot, Rgb colour, float opacity = 1.0f);

} // namespace pictures
