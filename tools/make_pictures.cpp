// Draws the intro's pictures into data/graphics/: 61 photographs framed like instant prints
// (001.jpg ... 061.jpg), the title card (title.png), two heart sprites (hearts1.png, hearts2.png)
// and two bacon sprites (bacon.png, bacon2.png). Every run draws exactly the same pictures: all
// randomness comes from generators with fixed starting states.
//
// Usage: make_pictures [output directory]   (default: data/graphics, run from the repository root)

#include <IL/il.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr float pi = 3.14159265f;
const char* const fontDir = "/usr/share/fonts/truetype/dejavu/";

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

float lattice(int x, int y, uint32_t key) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + key * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

float smooth01(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Value noise in 0..1, smooth between integer lattice points.
float noise(float x, float y, uint32_t key) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = smooth01(x - fx), ty = smooth01(y - fy);
    const float a = lattice(ix, iy, key), b = lattice(ix + 1, iy, key);
    const float c = lattice(ix, iy + 1, key), d = lattice(ix + 1, iy + 1, key);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float fbm(float x, float y, uint32_t key, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise(x, y, key + static_cast<uint32_t>(i) * 101u);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

// ---- colours and images ----------------------------------------------------------------------

struct Rgb {
    float r, g, b;
};
Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb operator*(Rgb a, float s) {
    return {a.r * s, a.g * s, a.b * s};
}
Rgb operator*(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb hex(uint32_t v) {
    return {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
            static_cast<float>(v & 255) / 255.0f};
}
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float smoothstep(float e0, float e1, float x) {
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

auto flat(Rgb c) {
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
void glow(Image& im, float cx, float cy, float radius, Rgb colour, float strength) {
    const int x0 = std::max(0, static_cast<int>(cx - radius * 3)),
              x1 = std::min(im.w, static_cast<int>(cx + radius * 3));
    const int y0 = std::max(0, static_cast<int>(cy - radius * 3)),
              y1 = std::min(im.h, static_cast<int>(cy + radius * 3));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
            im.add(x, y, colour * (strength * std::exp(-(dx * dx + dy * dy))));
        }
}

// ---- distances (pixels, negative inside; y grows downwards) ----------------------------------

float sdCircle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

float sdBox(float x, float y, float cx, float cy, float hw, float hh, float round = 0.0f) {
    const float qx = std::abs(x - cx) - hw + round, qy = std::abs(y - cy) - hh + round;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - round;
}

float sdSegment(float x, float y, float ax, float ay, float bx, float by) {
    const float wx = x - ax, wy = y - ay, ex = bx - ax, ey = by - ay;
    const float len2 = ex * ex + ey * ey;
    const float t = len2 > 0 ? clamp01((wx * ex + wy * ey) / len2) : 0.0f;
    return std::hypot(wx - ex * t, wy - ey * t);
}

// Approximate distance to a rotated ellipse with half-axes a and b.
float sdEllipse(float x, float y, float cx, float cy, float a, float b, float rot = 0.0f) {
    const float c = std::cos(rot), s = std::sin(rot);
    const float u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
    const float k = std::hypot(u / a, v / b);
    return (k - 1.0f) * std::min(a, b);
}

// A heart centred at (cx, cy) with half-width hw, point downwards, turned by rot.
float sdHeart(float x, float y, float cx, float cy, float hw, float rot = 0.0f) {
    const float scale = hw / 0.6036f;
    const float c = std::cos(rot), s = std::sin(rot);
    const float dx = x - cx, dy = y - cy;
    const float px = std::abs((dx * c + dy * s) / scale);
    const float py = -(-dx * s + dy * c) / scale + 0.55f;
    float d;
    if (py + px > 1.0f) {
        d = std::hypot(px - 0.25f, py - 0.75f) - 0.35355f;
    } else {
        const float a = px * px + (py - 1.0f) * (py - 1.0f);
        const float m = 0.5f * std::max(px + py, 0.0f);
        const float b = (px - m) * (px - m) + (py - m) * (py - m);
        d = std::sqrt(std::min(a, b)) * (px - py > 0 ? 1.0f : -1.0f);
    }
    return d * scale;
}

struct V2 {
    float x, y;
};

float sdPolygon(const std::vector<V2>& v, float x, float y) {
    float d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = x - v[i].x, wy = y - v[i].y;
        const float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        const float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        const bool c1 = y >= v[i].y, c2 = y<v[j].y, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Distance to the arc of radius r about (cx, cy) from angle a0 to a1 (radians, y down, a0 < a1).
float sdArc(float x, float y, float cx, float cy, float r, float a0, float a1) {
    float a = std::atan2(y - cy, x - cx);
    const float mid = 0.5f * (a0 + a1);
    while (a < mid - pi)
        a += 2 * pi;
    while (a > mid + pi)
        a -= 2 * pi;
    if (a >= a0 && a <= a1) return std::abs(std::hypot(x - cx, y - cy) - r);
    const float d0 = std::hypot(x - cx - r * std::cos(a0), y - cy - r * std::sin(a0));
    const float d1 = std::hypot(x - cx - r * std::cos(a1), y - cy - r * std::sin(a1));
    return std::min(d0, d1);
}

Rgb gradient3(float t, Rgb a, Rgb b, Rgb c, float mid) {
    t = clamp01(t);
    return t < mid ? mix(a, b, t / mid) : mix(b, c, (t - mid) / (1.0f - mid));
}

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
Mask renderText(FT_Face face, int pixelSize, const std::string& text, int pad) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    auto layout = [&](Mask* mask) {
        int pen = 0, right = 0;
        FT_UInt previous = 0;
        for (char ch : text) {
            const FT_UInt index =
                FT_Get_Char_Index(face, static_cast<FT_ULong>(static_cast<unsigned char>(ch)));
            if (previous && index && FT_HAS_KERNING(face)) {
                FT_Vector kern;
                FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
                pen += static_cast<int>(kern.x >> 6);
            }
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            const int left = pen + g->bitmap_left;
            right = std::max(right, left + static_cast<int>(g->bitmap.width));
            if (mask) {
                for (unsigned row = 0; row < g->bitmap.rows; ++row)
                    for (unsigned col = 0; col < g->bitmap.width; ++col) {
                        const int x = pad + left + static_cast<int>(col);
                        const int y = pad + ascender - g->bitmap_top + static_cast<int>(row);
                        if (x < 0 || y < 0 || x >= mask->w || y >= mask->h) continue;
                        const float v = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f;
                        mask->at(x, y) = std::max(mask->at(x, y), v);
                    }
            }
            pen += static_cast<int>(g->advance.x >> 6);
            previous = index;
        }
        return std::max(pen, right);
    };
    const int width = layout(nullptr);
    Mask mask(width + 2 * pad, ascender + descender + 2 * pad);
    layout(&mask);
    return mask;
}

// Three box passes approximate a Gaussian blur.
Mask blur(const Mask& in, int radius) {
    Mask a = in, b = in;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < a.h; ++y) {
            float sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += a.get(x, y);
            for (int x = 0; x < a.w; ++x) {
                b.at(x, y) = sum / (2 * radius + 1);
                sum += a.get(x + radius + 1, y) - a.get(x - radius, y);
            }
        }
        for (int x = 0; x < a.w; ++x) {
            float sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += b.get(x, y);
            for (int y = 0; y < a.h; ++y) {
                a.at(x, y) = sum / (2 * radius + 1);
                sum += b.get(x, y + radius + 1) - b.get(x, y - radius);
            }
        }
    }
    return a;
}

// Grows the coverage by a disc of the given radius (soft at the rim).
Mask dilate(const Mask& in, float radius) {
    Mask out(in.w, in.h);
    const int r = static_cast<int>(std::ceil(radius));
    std::vector<std::array<float, 3>> taps;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const float w =
                clamp01(radius + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)));
            if (w > 0) taps.push_back({static_cast<float>(dx), static_cast<float>(dy), w});
        }
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            float m = 0;
            for (const auto& t : taps) {
                m = std::max(m, in.get(x + static_cast<int>(t[0]), y + static_cast<int>(t[1])) * t[2]);
                if (m >= 1.0f) break;
            }
            out.at(x, y) = m;
        }
    return out;
}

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
void bleedColours(Image& im) {
    std::vector<char> known(im.px.size());
    for (size_t i = 0; i < im.px.size(); ++i)
        known[i] = im.px[i].a > 0.004f;
    for (int pass = 0; pass < 64; ++pass) {
        std::vector<char> next = known;
        bool changed = false;
        for (int y = 0; y < im.h; ++y)
            for (int x = 0; x < im.w; ++x) {
                const size_t i = static_cast<size_t>(y) * im.w + x;
                if (known[i]) continue;
                Rgb sum{0, 0, 0};
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= im.w || ny >= im.h) continue;
                        const size_t j = static_cast<size_t>(ny) * im.w + nx;
                        if (known[j]) {
                            sum = sum + im.px[j].c;
                            ++n;
                        }
                    }
                if (n > 0) {
                    im.px[i].c = sum * (1.0f / n);
                    next[i] = 1;
                    changed = true;
                }
            }
        known.swap(next);
        if (!changed) break;
    }
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

bool save(const Image& im, const std::string& path, bool jpeg) {
    const int channels = jpeg ? 3 : 4;
    std::vector<uint8_t> bytes(static_cast<size_t>(im.w) * im.h * channels);
    for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x) {
            const Pixel& p = im.at(x, y);
            uint8_t* out = &bytes[(static_cast<size_t>(y) * im.w + x) * channels];
            out[0] = toByte(p.c.r);
            out[1] = toByte(p.c.g);
            out[2] = toByte(p.c.b);
            if (!jpeg) out[3] = toByte(p.a);
        }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    const ILenum format = jpeg ? IL_RGB : IL_RGBA;
    bool ok = ilTexImage(im.w, im.h, 1, static_cast<ILubyte>(channels), format, IL_UNSIGNED_BYTE,
                         bytes.data()) == IL_TRUE;
    // Our rows are top first; an image whose origin is the lower left needs them reversed.
    if (ok && ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT) {
        const size_t row = static_cast<size_t>(im.w) * channels;
        std::vector<uint8_t> flipped(bytes.size());
        for (int y = 0; y < im.h; ++y)
            std::copy_n(&bytes[(im.h - 1 - y) * row], row, &flipped[y * row]);
        ok = ilTexImage(im.w, im.h, 1, static_cast<ILubyte>(channels), format, IL_UNSIGNED_BYTE,
                        flipped.data()) == IL_TRUE;
    }
    if (jpeg) ilSetInteger(IL_JPG_QUALITY, 88);
    ok = ok && ilSave(jpeg ? IL_JPG : IL_PNG, path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    if (!ok) std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
    return ok;
}

// ---- scenery helpers -------------------------------------------------------------------------

void cloud(Image& im, float cx, float cy, float size, Rng& rng, Rgb light, Rgb shade, float opacity) {
    const int n = 4 + rng.below(3);
    const float bottom = cy + size * 0.2f;
    std::vector<std::array<float, 3>> puffs;
    for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i) / (n - 1) - 0.5f;
        const float r = size * rng.range(0.42f, 0.55f) * (1.15f - std::abs(f) * 0.9f);
        puffs.push_back(
            {cx + f * size * 1.7f + rng.range(-0.06f, 0.06f) * size, bottom - r * rng.range(0.55f, 0.8f), r});
    }
    auto dist = [&](float x, float y) {
        float d = 1e9f;
        for (const auto& p : puffs)
            d = std::min(d, sdCircle(x, y, p[0], p[1], p[2]));
        return std::max(d, y - bottom);
    };
    auto colour = [&](float, float y) {
        const float t = clamp01((y - (cy - size * 0.6f)) / (size * 0.8f));
        return mix(light, shade, t * t);
    };
    paint(im, cx - size * 1.6f, cy - size * 1.2f, cx + size * 1.6f, bottom + 2, dist, colour, opacity, 1.6f);
}

void stars(Image& im, Rng& rng, int count, float maxY) {
    for (int i = 0; i < count; ++i) {
        const float x = rng.range(0.0f, static_cast<float>(im.w));
        const float y = maxY * std::pow(rng.unit(), 1.4f);
        const float b = 0.15f + 0.85f * std::pow(rng.unit(), 2.5f);
        const float r = 0.35f + b * 1.1f;
        const Rgb tint =
            mix(white, rng.chance(0.5f) ? Rgb{0.75f, 0.85f, 1.0f} : Rgb{1.0f, 0.9f, 0.75f}, 0.5f);
        paint(
            im, x - 3 * r, y - 3 * r, x + 3 * r, y + 3 * r,
            [=](float px, float py) { return sdCircle(px, py, x, y, r); }, flat(tint), b, 1.4f);
        if (b > 0.75f) {
            const float l = 4.0f + 6.0f * b;
            auto flare = [=](float px, float py) {
                return std::min(sdSegment(px, py, x - l, y, x + l, y),
                                sdSegment(px, py, x, y - l, x, y + l)) -
                       0.2f;
            };
            paint(im, x - l, y - l, x + l, y + l, flare, flat(tint), 0.5f * b, 1.3f);
        }
    }
}

// Outline of a fir tree standing on (x, baseY).
std::vector<V2> pineOutline(float x, float baseY, float height) {
    std::vector<V2> right, left;
    const int tiers = 5;
    right.push_back({x, baseY - height});
    for (int k = 1; k <= tiers; ++k) {
        const float y = baseY - height + height * 0.88f * k / tiers;
        const float w = height * (0.05f + 0.28f * k / tiers);
        right.push_back({x + w, y});
        if (k < tiers) right.push_back({x + w * 0.45f, y - height * 0.03f});
    }
    right.push_back({x + height * 0.04f, baseY - height * 0.12f});
    right.push_back({x + height * 0.04f, baseY + 2});
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        if (it->x != x) left.push_back({2 * x - it->x, it->y});
    right.insert(right.end(), left.begin(), left.end());
    return right;
}

void pine(Image& im, float x, float baseY, float height, Rgb colour) {
    const std::vector<V2> poly = pineOutline(x, baseY, height);
    paint(
        im, x - height * 0.4f, baseY - height, x + height * 0.4f, baseY + 2,
        [&](float px, float py) { return sdPolygon(poly, px, py); }, flat(colour));
}

// A fir with snow lying on the upper edges of its branches.
void snowyPine(Image& im, float x, float baseY, float height, Rgb colour, Rgb snow) {
    const std::vector<V2> poly = pineOutline(x, baseY, height);
    pine(im, x, baseY, height, colour);
    const float depth = std::max(2.0f, height * 0.035f);
    paint(
        im, x - height * 0.4f, baseY - height, x + height * 0.4f, baseY + 2,
        [&](float px, float py) {
            return std::max(sdPolygon(poly, px, py), -sdPolygon(poly, px, py - depth));
        },
        flat(snow));
}

// Mirrors the picture above waterY into the water below it, with ripples and a tint.
void reflect(Image& im, int waterY, Rgb tint, float tintAmount, uint32_t key) {
    const Image src = im;
    const int depthMax = im.h - waterY;
    for (int y = waterY; y < im.h; ++y) {
        const float depth = static_cast<float>(y - waterY);
        const float fade = depth / std::max(1, depthMax);
        for (int x = 0; x < im.w; ++x) {
            const float wobble = (noise(x * 0.03f, depth * 0.45f, key) - 0.5f) * (2.0f + depth * 0.08f);
            const int sx = std::clamp(static_cast<int>(x + wobble), 0, im.w - 1);
            const int sy = std::clamp(waterY - 1 - static_cast<int>(depth * 1.05f), 0, waterY - 1);
            Rgb c = mix(src.at(sx, sy).c, tint, tintAmount + fade * 0.25f) * (0.82f - 0.12f * fade);
            const float ripple = noise(x * 0.015f, depth * 0.6f, key + 7);
            if (ripple > 0.68f) c = mix(c, white, (ripple - 0.68f) * 0.6f);
            im.at(x, y).c = c;
        }
    }
}

struct Palette {
    std::array<uint32_t, 5> c;
};
const Palette palettes[] = {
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

Rgb pick(const Palette& p, int i) {
    return hex(p.c[static_cast<size_t>(((i % 5) + 5) % 5)]);
}

// ---- the photographs' scenes (each fills the whole picture) -----------------------------------

void sceneSunset(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const float horizon = std::floor(H * rng.range(0.52f, 0.64f));
    struct Sky {
        Rgb top, mid, low, sun;
    };
    const Sky skies[] = {{hex(0x2b1055), hex(0xd53a9d), hex(0xffb347), hex(0xfff3c4)},
                         {hex(0x1f1c4d), hex(0xe0457b), hex(0xff9a5a), hex(0xffe9a8)},
                         {hex(0x0f3057), hex(0xf2709c), hex(0xffd194), hex(0xfffbe0)},
                         {hex(0x3a1c71), hex(0xd76d77), hex(0xffaf7b), hex(0xfff0d0)}};
    const Sky sky = skies[rng.below(4)];
    const float sx = W * rng.range(0.25f, 0.75f);
    const float R = std::min(W, H) * rng.range(0.07f, 0.12f);
    const float sy = horizon - R * rng.range(-0.2f, 1.8f);
    const uint32_t key = rng.next();
    fillAll(im, [&](float x, float y) {
        if (y < horizon) return gradient3(y / horizon, sky.top, sky.mid, sky.low, 0.55f);
        const float t = (y - horizon) / (H - horizon);
        Rgb c = mix(mix(sky.low, sky.mid, 0.5f) * 0.75f, sky.top * 0.55f, std::sqrt(t));
        const float depth = y - horizon;
        const float width = R * (0.9f + t * 2.5f);
        const float dx = (x - sx) / width;
        const float broken =
            smoothstep(0.35f, 0.75f, noise(x * 0.06f / (0.4f + t), std::pow(depth, 0.8f) * 0.7f, key));
        c = c + sky.sun * (0.85f * std::exp(-dx * dx) * broken);
        const float wave = noise(x * 0.025f / (0.2f + t), std::pow(depth, 0.75f) * 0.9f, key + 3);
        if (wave > 0.7f) c = mix(c, mix(sky.low, white, 0.4f), (wave - 0.7f) * 1.6f);
        return c;
    });
    glow(im, sx, sy, R * 3.5f, sky.low, 0.35f);
    glow(im, sx, sy, R * 1.6f, sky.sun, 0.35f);
    paint(
        im, sx - R, sy - R, sx + R, std::min(sy + R, horizon),
        [&](float x, float y) { return std::max(sdCircle(x, y, sx, sy, R), y - horizon); },
        [&](float, float y) { return mix(sky.sun, sky.low, clamp01((y - sy + R) / (2 * R)) * 0.5f); });
    // Light leaking above the horizon spills onto the sea's top rows too.
    for (int x = 0; x < im.w; ++x)
        for (int y = static_cast<int>(horizon); y < std::min(im.h, static_cast<int>(horizon) + 2); ++y)
            im.at(x, y).c = mix(im.at(x, y).c, sky.low, 0.35f);
    const Rgb silhouette = sky.top * 0.35f;
    if (rng.chance(0.6f)) {
        float bx = W * rng.range(0.12f, 0.88f);
        if (std::abs(bx - sx) < R * 2) bx = sx < W / 2 ? sx + R * 3 : sx - R * 3;
        const float s = H * rng.range(0.06f, 0.11f);
        const float by = horizon + s * 0.35f;
        const std::vector<V2> hull = {{bx - s * 0.7f, by - s * 0.12f},
                                      {bx + s * 0.7f, by - s * 0.12f},
                                      {bx + s * 0.5f, by + s * 0.08f},
                                      {bx - s * 0.45f, by + s * 0.08f}};
        const std::vector<V2> sail = {
            {bx - s * 0.05f, by - s * 1.3f}, {bx - s * 0.05f, by - s * 0.2f}, {bx - s * 0.6f, by - s * 0.2f}};
        const std::vector<V2> jib = {{bx + s * 0.05f, by - s * 1.15f},
                                     {bx + s * 0.55f, by - s * 0.2f},
                                     {bx + s * 0.05f, by - s * 0.2f}};
        auto boat = [&](float x, float y) {
            return std::min({sdPolygon(hull, x, y), sdPolygon(sail, x, y), sdPolygon(jib, x, y),
                             sdSegment(x, y, bx, by - s * 1.35f, bx, by - s * 0.1f) - 0.8f});
        };
        paint(im, bx - s, by - s * 1.4f, bx + s, by + s * 0.2f, boat, flat(silhouette));
    }
    if (rng.chance(0.45f)) {
        // A small island with palms on the horizon.
        const bool left = sx > W / 2;
        const float ix = left ? W * rng.range(0.05f, 0.3f) : W * rng.range(0.7f, 0.95f);
        const float iw = W * rng.range(0.15f, 0.25f), ih = H * rng.range(0.03f, 0.05f);
        paint(
            im, ix - iw, horizon - ih, ix + iw, horizon + 1,
            [=](float x, float y) { return std::max(sdEllipse(x, y, ix, horizon, iw, ih), y - horizon); },
            flat(silhouette));
        const int palms = 1 + rng.below(3);
        for (int k = 0; k < palms; ++k) {
            const float px = ix + iw * rng.range(-0.5f, 0.5f), lean = rng.range(-0.35f, 0.35f);
            const float ph = H * rng.range(0.1f, 0.16f);
            const float tx = px + lean * ph, ty = horizon - ih * 0.6f - ph;
            paint(
                im, std::min(px, tx) - 4, ty, std::max(px, tx) + 4, horizon,
                [=](float x, float y) {
                    return sdSegment(x, y, px, horizon - ih * 0.5f, tx, ty) - ph * 0.025f;
                },
                flat(silhouette));
            for (int l = 0; l < 6; ++l) {
                const float a = -pi + l * pi / 5.0f;
                const float dx = std::cos(a), dy = std::sin(a) + 0.55f * std::abs(std::cos(a));
                const float len = std::hypot(dx, dy), L = ph * 0.45f;
                const float mx = tx + dx / len * L * 0.5f, my = ty + dy / len * L * 0.5f;
                paint(
                    im, mx - L, my - L, mx + L, my + L,
                    [=](float x, float y) {
                        return sdEllipse(x, y, mx, my, L * 0.55f, L * 0.1f, std::atan2(dy, dx));
                    },
                    flat(silhouette));
            }
        }
    }
    const int birds = rng.below(6);
    for (int i = 0; i < birds; ++i) {
        const float x = W * rng.range(0.1f, 0.9f), y = horizon * rng.range(0.15f, 0.6f);
        const float s = std::min(W, H) * rng.range(0.012f, 0.025f);
        const float flap = rng.range(0.2f, 0.6f);
        auto bird = [=](float px, float py) {
            return std::min(sdArc(px, py, x - s, y + s * flap * 2, s * 1.1f, -pi * 0.85f, -pi * 0.25f),
                            sdArc(px, py, x + s, y + s * flap * 2, s * 1.1f, -pi * 0.75f, -pi * 0.15f)) -
                   0.7f;
        };
        paint(im, x - 2.5f * s, y - 2 * s, x + 2.5f * s, y + 2 * s, bird, flat(silhouette));
    }
}

void sceneMountains(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const bool dusk = rng.chance(0.4f);
    const Rgb skyTop = dusk ? hex(0x5b4a8a) : hex(0x4a90d9);
    const Rgb skyLow = dusk ? hex(0xffb88c) : hex(0xdcefff);
    const Rgb far = dusk ? hex(0xb98aa8) : hex(0x9fb8d8);
    const Rgb nearC = dusk ? hex(0x2a1b3d) : hex(0x1e3d2f);
    const bool lake = rng.chance(0.45f);
    const float water = std::floor(H * rng.range(0.72f, 0.8f));
    fillAll(im, [&](float, float y) { return mix(skyTop, skyLow, std::pow(clamp01(y / (H * 0.7f)), 0.8f)); });
    if (dusk || rng.chance(0.5f)) {
        const float sx = W * rng.range(0.2f, 0.8f), sy = H * rng.range(0.15f, 0.35f);
        const float r = std::min(W, H) * 0.05f;
        glow(im, sx, sy, r * 4, dusk ? hex(0xffc48a) : white, 0.35f);
        paint(
            im, sx - r, sy - r, sx + r, sy + r, [=](float x, float y) { return sdCircle(x, y, sx, sy, r); },
            flat(dusk ? hex(0xfff0d8) : hex(0xfffdf0)));
    }
    if (!dusk) {
        const int n = 1 + rng.below(3);
        for (int i = 0; i < n; ++i)
            cloud(im, W * rng.range(0.1f, 0.9f), H * rng.range(0.1f, 0.3f), W * rng.range(0.06f, 0.11f), rng,
                  white, hex(0xc9d6e8), 0.9f);
    }
    const int layers = 4;
    const float bottom = lake ? water : H;
    for (int i = 0; i < layers; ++i) {
        const float f = static_cast<float>(i) / (layers - 1);
        const float base = bottom * (0.58f + 0.12f * i);
        const float amp = H * (i == 0 ? 0.4f : i == 1 ? 0.28f : i == 2 ? 0.14f : 0.08f);
        const uint32_t key = rng.next();
        const bool sharp = i < 2;
        // Far ranges are a few jagged peaks, near ones rolling hills.
        std::vector<std::array<float, 3>> peaks;
        const int peakCount = sharp ? 3 + rng.below(3) : 0;
        for (int k = 0; k < peakCount; ++k)
            peaks.push_back(
                {W * rng.range(-0.1f, 1.1f), rng.range(0.55f, 1.0f), W * rng.range(0.18f, 0.35f)});
        const Rgb colour = mix(mix(far, skyLow, 0.3f * (1 - f)), nearC, f);
        auto ridge = [=](float x) {
            float h = 0.0f;
            if (sharp) {
                for (const auto& p : peaks)
                    h = std::max(h, p[1] * (1.0f - std::abs(x - p[0]) / p[2]));
                h = h * 0.85f + 0.25f * (fbm(x * 12.0f / W, 0.5f, key, 4) - 0.5f) + 0.1f;
            } else {
                h = fbm(x * (2.0f + i) / W, 0.5f, key, 3);
            }
            return base - amp * h;
        };
        fillBelow(im, ridge, [&, base, amp, key, colour](float x, float y) {
            const float height = (base - y) / amp;
            Rgb c = mix(colour, colour * 0.8f, clamp01(1.0f - height) * 0.5f);
            if (sharp && !dusk && height > 0.58f + 0.12f * noise(x * 0.06f, y * 0.02f, key)) {
                const float side = noise(x * 0.04f, y * 0.04f, key + 1);
                c = mix(hex(0xf7faff), hex(0xb3c3da), side * 0.7f);
            }
            return c;
        });
        if (i == layers - 1 && rng.chance(0.7f)) {
            const int trees = 6 + rng.below(14);
            for (int t = 0; t < trees; ++t) {
                const float x = W * rng.range(0.0f, 1.0f);
                pine(im, x, ridge(x) + H * 0.04f, H * rng.range(0.07f, 0.16f), nearC * 0.6f);
            }
        }
    }
    if (lake) reflect(im, static_cast<int>(water), dusk ? hex(0x3b2d5a) : hex(0x2d6a8f), 0.25f, rng.next());
}

void sceneNight(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const Rgb top = hex(0x050a24), mid = rng.chance(0.5f) ? hex(0x1b1856) : hex(0x123a5c),
              low = hex(0x4a3270);
    fillAll(im, [&](float, float y) { return gradient3(y / H, top, mid, low, 0.6f); });
    if (rng.chance(0.4f)) {
        const uint32_t key = rng.next();
        const float tilt = rng.range(-0.5f, 0.5f);
        for (int y = 0; y < im.h; ++y)
            for (int x = 0; x < im.w; ++x) {
                const float d = (y - H * 0.4f - (x - W / 2) * tilt) / (H * 0.16f);
                const float band = std::exp(-d * d) * fbm(x * 0.02f, y * 0.02f, key, 4);
                im.add(x, y, hex(0x8c7bd1) * (band * 0.25f));
            }
    }
    stars(im, rng, static_cast<int>(W * H / 900.0f), H * 0.8f);
    const float mr = std::min(W, H) * rng.range(0.07f, 0.11f);
    const float mx = W * rng.range(0.2f, 0.8f), my = H * rng.range(0.15f, 0.35f);
    glow(im, mx, my, mr * 3.5f, hex(0x9fa8ff), 0.25f);
    const bool crescent = rng.chance(0.5f);
    const float cx = mx + mr * 0.45f, cy = my - mr * 0.2f;
    const uint32_t craters = rng.next();
    paint(
        im, mx - mr, my - mr, mx + mr, my + mr,
        [=](float x, float y) {
            const float d = sdCircle(x, y, mx, my, mr);
            return crescent ? std::max(d, -sdCircle(x, y, cx, cy, mr * 0.85f)) : d;
        },
        [=](float x, float y) {
            const float n = fbm((x - mx) / mr * 2.0f, (y - my) / mr * 2.0f, craters, 3);
            return mix(hex(0xfffbe6), hex(0xd8d2b8), smoothstep(0.5f, 0.7f, n));
        });
    if (rng.chance(0.35f)) {
        const float x0 = W * rng.range(0.1f, 0.5f), y0 = H * rng.range(0.08f, 0.3f);
        const float len = W * rng.range(0.15f, 0.3f);
        const float x1 = x0 + len, y1 = y0 + len * 0.35f;
        paint(
            im, x0, y0, x1, y1, [=](float x, float y) { return sdSegment(x, y, x0, y0, x1, y1) - 0.8f; },
            [=](float, float) { return white; }, 0.8f, 1.5f);
        glow(im, x1, y1, 4, white, 0.6f);
    }
    const uint32_t key = rng.next();
    const Rgb hill = hex(0x0b0a1c);
    auto ridge = [=](float x) { return H * 0.78f - H * 0.12f * fbm(x * 3.0f / W, 0.3f, key, 3); };
    fillBelow(im, ridge, flat(hill));
    if (rng.chance(0.6f)) {
        const float hx = W * rng.range(0.2f, 0.8f), hy = ridge(hx) + 4;
        const float s = H * rng.range(0.06f, 0.09f);
        const std::vector<V2> house = {
            {hx - s, hy}, {hx - s, hy - s}, {hx, hy - s * 1.7f}, {hx + s, hy - s}, {hx + s, hy}};
        paint(
            im, hx - s, hy - s * 1.8f, hx + s, hy, [&](float x, float y) { return sdPolygon(house, x, y); },
            flat(hex(0x140f26)));
        glow(im, hx - s * 0.4f, hy - s * 0.55f, s * 0.9f, hex(0xffb347), 0.3f);
        paint(
            im, hx - s * 0.6f, hy - s * 0.75f, hx - s * 0.2f, hy - s * 0.35f,
            [=](float x, float y) {
                return sdBox(x, y, hx - s * 0.4f, hy - s * 0.55f, s * 0.18f, s * 0.18f);
            },
            flat(hex(0xffd37a)));
    }
    const int trees = rng.below(8);
    for (int t = 0; t < trees; ++t) {
        const float x = W * rng.unit();
        pine(im, x, ridge(x) + 6, H * rng.range(0.08f, 0.2f), hex(0x070614));
    }
}

void flower(Image& im, float cx, float cy, float R, int petals, Rgb petal, Rgb centre, float rot) {
    auto dist = [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float a = std::atan2(dy, dx) + rot;
        const float shape = R * (0.42f + 0.58f * std::pow(std::abs(std::cos(petals * a * 0.5f)), 0.7f));
        return std::hypot(dx, dy) - shape;
    };
    auto colour = [=](float x, float y) {
        const float r = std::hypot(x - cx, y - cy) / R;
        return mix(petal * 0.72f, mix(petal, white, 0.25f), clamp01(r * 1.1f));
    };
    paint(im, cx - R, cy - R, cx + R, cy + R, dist, colour);
    const float cr = R * 0.27f;
    paint(
        im, cx - cr, cy - cr, cx + cr, cy + cr, [=](float x, float y) { return sdCircle(x, y, cx, cy, cr); },
        [=](float x, float y) {
            const float n = noise(x * 0.6f, y * 0.6f, 5);
            return mix(centre, centre * 0.6f, n * 0.6f + clamp01((y - cy) / cr) * 0.3f);
        });
}

const Rgb flowerColours[] = {hex(0xe63946), hex(0xffd60a), hex(0xffffff), hex(0xff85a1),
                             hex(0x9d4edd), hex(0xff8c42), hex(0x4cc9f0)};

void sceneFlowers(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    if (rng.chance(0.55f)) {
        // Meadow.
        const float horizon = H * rng.range(0.32f, 0.45f);
        fillAll(im, [&](float, float y) { return mix(hex(0x6fb7ff), hex(0xe8f6ff), clamp01(y / horizon)); });
        const int clouds = 1 + rng.below(3);
        for (int i = 0; i < clouds; ++i)
            cloud(im, W * rng.range(0.1f, 0.9f), horizon * rng.range(0.3f, 0.7f), W * rng.range(0.05f, 0.1f),
                  rng, white, hex(0xd4e2f0), 0.95f);
        const uint32_t key = rng.next();
        fillBelow(
            im, [=](float x) { return horizon - H * 0.08f * fbm(x * 2.0f / W, 0.2f, key, 3); },
            [&](float, float y) {
                return mix(hex(0x8bbf6a), hex(0x6aa84f), clamp01((y - horizon) / H * 3));
            });
        fillBelow(
            im, [=](float x) { return horizon + H * 0.05f - H * 0.05f * std::sin(x * 4.0f / W + 1.0f); },
            [&](float x, float y) {
                const float n = noise(x * 0.5f, y * 0.08f, key + 1);
                return mix(hex(0x5fa140), hex(0x2f6b1f),
                           clamp01((y - horizon) / (H - horizon)) * 0.7f + n * 0.2f);
            });
        const int count = static_cast<int>(W * H / 2600.0f);
        std::vector<std::array<float, 3>> spots;
        for (int i = 0; i < count; ++i)
            spots.push_back({W * rng.unit(), horizon + 10 + (H - horizon) * rng.unit(), 0});
        std::sort(spots.begin(), spots.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
        const int palette = rng.below(7);
        for (const auto& s : spots) {
            const float depth = (s[1] - horizon) / (H - horizon);
            const float R = 2.0f + depth * depth * std::min(W, H) * 0.06f;
            if (R > 6) {
                paint(
                    im, s[0] - 3, s[1], s[0] + 3, s[1] + R * 3,
                    [=](float x, float y) {
                        return sdSegment(x, y, s[0], s[1], s[0], s[1] + R * 3) - R * 0.08f;
                    },
                    flat(hex(0x2d5a1b)));
            }
            const Rgb c = flowerColours[(palette + rng.below(3)) % 7];
            flower(im, s[0], s[1], R, 5 + rng.below(3), c, hex(0xffc300), rng.range(0.0f, 6.28f));
        }
    } else {
        // Close-up on a soft background.
        const Palette& p = palettes[rng.below(10)];
        const Rgb bgA = mix(pick(p, 0), white, 0.6f), bgB = mix(pick(p, 1), white, 0.45f);
        fillAll(im, [&](float x, float y) { return mix(bgA, bgB, clamp01((x / W + y / H) * 0.5f)); });
        for (int i = 0; i < 14; ++i) {
            const float x = W * rng.unit(), y = H * rng.unit(), r = std::min(W, H) * rng.range(0.03f, 0.1f);
            paint(
                im, x - r, y - r, x + r, y + r, [=](float px, float py) { return sdCircle(px, py, x, y, r); },
                flat(white), rng.range(0.15f, 0.35f), r * 0.3f);
        }
        const int n = 3 + rng.below(4);
        for (int i = 0; i < n; ++i) {
            const float R = std::min(W, H) * rng.range(0.12f, 0.22f);
            const float x = W * rng.range(0.15f, 0.85f), y = H * rng.range(0.2f, 0.7f);
            const float stemX = x + rng.range(-0.1f, 0.1f) * W;
            paint(
                im, std::min(x, stemX) - 6, y, std::max(x, stemX) + 6, H,
                [=](float px, float py) { return sdSegment(px, py, x, y, stemX, H + 5) - R * 0.06f; },
                flat(hex(0x3d7a2a)));
            const float lx = (x + stemX) / 2, ly = (y + H) / 2 + R * 0.3f;
            const float side = rng.chance(0.5f) ? 1.0f : -1.0f;
            paint(
                im, lx - R * 1.2f, ly - R, lx + R * 1.2f, ly + R,
                [=](float px, float py) {
                    return sdEllipse(px, py, lx + side * R * 0.45f, ly - R * 0.2f, R * 0.55f, R * 0.18f,
                                     side * -0.6f);
                },
                [=](float, float py) {
                    return mix(hex(0x6ab04c), hex(0x3d7a2a), clamp01((py - ly + R) / (2 * R)));
                });
            flower(im, x, y, R, 5 + rng.below(4), flowerColours[rng.below(7)], hex(0xffb703),
                   rng.range(0.0f, 6.28f));
        }
    }
}

void sceneCity(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const bool water = rng.chance(0.55f);
    const float base = std::floor(H * (water ? rng.range(0.62f, 0.72f) : rng.range(0.9f, 1.0f)));
    const Rgb top = hex(0x0d1b4c), mid = rng.chance(0.5f) ? hex(0x7b3f8c) : hex(0xb5487a),
              low = hex(0xffa45b);
    fillAll(im, [&](float, float y) { return gradient3(y / base, top, mid, low, 0.5f); });
    stars(im, rng, static_cast<int>(W * H / 4000.0f), base * 0.35f);
    if (rng.chance(0.5f)) {
        const float r = std::min(W, H) * 0.06f, x = W * rng.range(0.15f, 0.85f),
                    y = base * rng.range(0.15f, 0.3f);
        glow(im, x, y, r * 3, hex(0xffe0b0), 0.25f);
        paint(
            im, x - r, y - r, x + r, y + r, [=](float px, float py) { return sdCircle(px, py, x, y, r); },
            flat(hex(0xfff4dc)));
    }
    const float unit = std::min(W, H) / 400.0f;
    for (int layer = 0; layer < 2; ++layer) {
        const Rgb body = layer == 0 ? mix(mid, low, 0.3f) * 0.6f : hex(0x120c22);
        float x = -rng.range(0.0f, 20.0f) * unit;
        while (x < W) {
            const float bw = rng.range(22.0f, 60.0f) * unit;
            const float bh = H * (layer == 0 ? rng.range(0.2f, 0.5f) : rng.range(0.12f, 0.42f)) * (base / H);
            const float cx = x + bw / 2, topY = base - bh;
            const int roof = rng.below(4);
            auto dist = [=](float px, float py) {
                float d = sdBox(px, py, cx, base - bh / 2 + 1, bw / 2, bh / 2 + 1);
                if (roof == 1)
                    d = std::min(d, sdBox(px, py, cx, topY - bh * 0.06f, bw * 0.3f, bh * 0.06f + 1));
                if (roof == 2)
                    d = std::min(d, sdSegment(px, py, cx, topY, cx, topY - bh * 0.25f) - 1.0f * unit);
                if (roof == 3) {
                    const std::vector<V2> tri = {
                        {cx - bw / 2, topY + 1}, {cx, topY - bw * 0.5f}, {cx + bw / 2, topY + 1}};
                    d = std::min(d, sdPolygon(tri, px, py));
                }
                return d;
            };
            paint(im, x - 2, topY - bh * 0.3f - bw * 0.5f, x + bw + 2, base + 1, dist, flat(body));
            if (roof == 2) glow(im, cx, topY - bh * 0.25f, 2.5f * unit, hex(0xff3030), 0.9f);
            if (layer == 1) {
                const float wx = 6.0f * unit, wy = 8.0f * unit;
                const float lit = rng.range(0.2f, 0.5f);
                for (float yy = topY + wy; yy < base - wy; yy += wy)
                    for (float xx = x + wx * 0.8f; xx < x + bw - wx * 0.8f; xx += wx) {
                        if (!rng.chance(lit)) continue;
                        const Rgb c = mix(hex(0xffd86e), hex(0xfff4c0), rng.unit());
                        paint(
                            im, xx, yy, xx + wx, yy + wy,
                            [=](float px, float py) {
                                return sdBox(px, py, xx + wx * 0.5f, yy + wy * 0.45f, wx * 0.25f, wy * 0.28f);
                            },
                            flat(c), 0.9f);
                    }
            }
            x += bw + rng.range(-4.0f, 6.0f) * unit;
        }
    }
    if (water) reflect(im, static_cast<int>(base), hex(0x1a1640), 0.3f, rng.next());
}

void sceneAbstract(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const Palette& p = palettes[rng.below(10)];
    const int bg = rng.below(5);
    const Rgb bgA = mix(pick(p, bg), white, 0.55f), bgB = mix(pick(p, bg + 1), white, 0.7f);
    fillAll(im, [&](float, float y) { return mix(bgA, bgB, y / H); });
    const int n = 7 + rng.below(7);
    const float M = std::min(W, H);
    for (int i = 0; i < n; ++i) {
        const float x = W * rng.unit(), y = H * rng.unit();
        const float r = M * rng.range(0.08f, 0.3f);
        const Rgb c = pick(p, rng.below(5));
        const int kind = rng.below(5);
        const float rot = rng.range(0.0f, 6.28f);
        auto shape = [=](float px, float py) {
            switch (kind) {
            case 0:
                return sdCircle(px, py, x, y, r);
            case 1:
                return std::abs(sdCircle(px, py, x, y, r)) - r * 0.12f;
            case 2: {
                const float half = (px - x) * std::cos(rot) + (py - y) * std::sin(rot);
                return std::max(sdCircle(px, py, x, y, r), half);
            }
            case 3: {
                const float c0 = std::cos(rot), s0 = std::sin(rot);
                const float u = (px - x) * c0 + (py - y) * s0, v = -(px - x) * s0 + (py - y) * c0;
                return sdBox(u, v, 0, 0, r, r * 0.35f, r * 0.1f);
            }
            default: {
                const float c0 = std::cos(rot), s0 = std::sin(rot);
                const float u = (px - x) * c0 + (py - y) * s0, v = -(px - x) * s0 + (py - y) * c0;
                if (std::abs(u) > r * 1.5f) return std::abs(u) - r * 1.5f;
                return std::abs(v - r * 0.2f * std::sin(u / r * 6.0f)) - r * 0.06f;
            }
            }
        };
        const float reach = r * 1.6f;
        paint(
            im, x - reach + 5, y - reach + 7, x + reach + 5, y + reach + 7,
            [&](float px, float py) { return shape(px - 5, py - 7); }, flat(black), 0.18f, 8.0f);
        paint(im, x - reach, y - reach, x + reach, y + reach, shape, flat(c), rng.range(0.75f, 0.95f));
    }
    if (rng.chance(0.6f)) {
        const float gx = W * rng.range(0.1f, 0.6f), gy = H * rng.range(0.1f, 0.6f), step = M * 0.045f;
        const Rgb c = pick(p, rng.below(5));
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) {
                const float x = gx + i * step, y = gy + j * step;
                paint(
                    im, x - 4, y - 4, x + 4, y + 4,
                    [=](float px, float py) { return sdCircle(px, py, x, y, step * 0.18f); }, flat(c));
            }
    }
}

void sceneSmiley(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const Palette& p = palettes[rng.below(10)];
    const Rgb a = mix(pick(p, 0), white, 0.35f), b = mix(pick(p, 2), white, 0.5f);
    const int rays = 10 + 2 * rng.below(5);
    const float cx = W / 2, cy = H / 2;
    const float twist = rng.range(0.0f, 1.0f);
    fillAll(im, [&](float x, float y) {
        const float ang = std::atan2(y - cy, x - cx) + twist;
        const float s = std::sin(ang * rays * 0.5f);
        const float r = std::hypot(x - cx, y - cy) / std::hypot(cx, cy);
        return mix(mix(a, b, smoothstep(-0.05f, 0.05f, s)), a * 0.8f, r * 0.4f);
    });
    const float R = std::min(W, H) * 0.36f;
    paint(
        im, cx - R, cy - R, cx + R + 20, cy + R + 20,
        [=](float x, float y) { return sdCircle(x, y, cx + 8, cy + 12, R); }, flat(black), 0.25f, 14.0f);
    paint(
        im, cx - R - 4, cy - R - 4, cx + R + 4, cy + R + 4,
        [=](float x, float y) { return sdCircle(x, y, cx, cy, R + R * 0.035f); }, flat(hex(0x5a3a10)));
    paint(
        im, cx - R, cy - R, cx + R, cy + R, [=](float x, float y) { return sdCircle(x, y, cx, cy, R); },
        [=](float x, float y) {
            const float d = std::hypot(x - (cx - R * 0.35f), y - (cy - R * 0.4f)) / (R * 1.7f);
            return gradient3(d, hex(0xfff6a8), hex(0xffd23f), hex(0xf0a010), 0.45f);
        });
    const Rgb ink = hex(0x3b2508);
    const int eyes = rng.below(3);
    const float ex = R * 0.34f, ey = cy - R * 0.22f;
    for (int side = -1; side <= 1; side += 2) {
        const float x = cx + side * ex;
        if (eyes == 1) {
            paint(
                im, x - R * 0.2f, ey - R * 0.2f, x + R * 0.2f, ey + R * 0.2f,
                [=](float px, float py) { return sdHeart(px, py, x, ey, R * 0.15f); },
                [=](float px, float py) {
                    return mix(hex(0xff5c7a), hex(0xc9082a),
                               clamp01((py - ey + R * 0.15f) / (R * 0.3f) + (px - x) / R));
                });
        } else if (eyes == 2 && side == 1) {
            paint(
                im, x - R * 0.15f, ey - R * 0.15f, x + R * 0.15f, ey + R * 0.15f,
                [=](float px, float py) {
                    return sdArc(px, py, x, ey + R * 0.06f, R * 0.11f, -pi * 0.95f, -pi * 0.05f) - R * 0.025f;
                },
                flat(ink));
        } else {
            paint(
                im, x - R * 0.1f, ey - R * 0.16f, x + R * 0.1f, ey + R * 0.16f,
                [=](float px, float py) { return sdEllipse(px, py, x, ey, R * 0.075f, R * 0.13f); },
                flat(ink));
            paint(
                im, x - R * 0.05f, ey - R * 0.1f, x + R * 0.01f, ey - R * 0.02f,
                [=](float px, float py) {
                    return sdCircle(px, py, x - R * 0.025f, ey - R * 0.06f, R * 0.028f);
                },
                flat(white));
        }
        paint(
            im, x - R * 0.3f, ey, x + R * 0.3f, ey + R * 0.5f,
            [=](float px, float py) {
                return sdCircle(px, py, x + side * R * 0.12f, ey + R * 0.3f, R * 0.11f);
            },
            flat(hex(0xff6b81)), 0.45f, R * 0.08f);
    }
    const float mr = R * 0.5f, my = cy - R * 0.05f;
    if (rng.chance(0.5f)) {
        paint(
            im, cx - mr - 4, my, cx + mr + 4, my + mr + 8,
            [=](float x, float y) { return sdArc(x, y, cx, my, mr, pi * 0.2f, pi * 0.8f) - R * 0.035f; },
            flat(ink));
    } else {
        auto mouth = [=](float x, float y) {
            return std::max(sdCircle(x, y, cx, my, mr * 0.95f), my + mr * 0.15f - y);
        };
        paint(im, cx - mr, my, cx + mr, my + mr, mouth, flat(hex(0x7a1a1a)));
        paint(
            im, cx - mr, my, cx + mr, my + mr,
            [=](float x, float y) {
                return std::max(mouth(x, y), sdCircle(x, y, cx, my + mr * 0.95f, mr * 0.45f));
            },
            flat(hex(0xff7b8c)));
        paint(
            im, cx - mr - 4, my, cx + mr + 4, my + mr + 4,
            [=](float x, float y) { return std::abs(mouth(x, y)) - R * 0.02f; }, flat(ink));
    }
}

void glossyHeart(Image& im, float cx, float cy, float hw, float rot, Rgb colour, float opacity = 1.0f) {
    paint(
        im, cx - hw * 1.5f, cy - hw * 1.5f, cx + hw * 1.5f, cy + hw * 1.5f,
        [=](float x, float y) { return sdHeart(x, y, cx, cy, hw, rot); },
        [=](float x, float y) {
            const float t = clamp01(((x - cx) * 0.4f + (y - cy) * 0.7f) / hw * 0.6f + 0.5f);
            return mix(mix(colour, white, 0.35f), colour * 0.65f, t);
        },
        opacity);
    const float hx = cx - hw * 0.45f, hy = cy - hw * 0.35f;
    paint(
        im, hx - hw * 0.3f, hy - hw * 0.3f, hx + hw * 0.3f, hy + hw * 0.3f,
        [=](float x, float y) { return sdEllipse(x, y, hx, hy, hw * 0.18f, hw * 0.08f, -0.7f + rot); },
        flat(white), 0.6f * opacity, std::max(1.0f, hw * 0.05f));
}

void sceneHearts(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const Palette& p = palettes[rng.below(10)];
    const float M = std::min(W, H);
    if (rng.chance(0.5f)) {
        const Rgb a = mix(pick(p, 1), white, 0.75f), b = mix(pick(p, 3), white, 0.65f);
        fillAll(im, [&](float x, float y) { return mix(a, b, clamp01((x / W + y / H) * 0.5f)); });
        const float step = M / rng.range(4.5f, 7.0f);
        for (int j = -1; j * step < H + step; ++j)
            for (int i = -1; i * step < W + step; ++i) {
                const float x = i * step + (j % 2 ? step / 2 : 0), y = j * step;
                const Rgb c = (i + j) % 2 ? mix(pick(p, 4), white, 0.4f) : mix(pick(p, 2), white, 0.5f);
                paint(
                    im, x - step, y - step, x + step, y + step,
                    [=](float px, float py) {
                        return sdHeart(px, py, x, y, step * 0.22f, 0.25f * ((i + j) % 3 - 1));
                    },
                    flat(c), 0.8f);
            }
        const float hw = M * 0.3f, cx = W / 2, cy = H / 2;
        paint(
            im, cx - hw * 1.5f, cy - hw * 1.5f, cx + hw * 1.5f, cy + hw * 1.5f,
            [=](float x, float y) { return sdHeart(x, y, cx + 6, cy + 10, hw); }, flat(black), 0.25f, 12.0f);
        paint(
            im, cx - hw * 1.3f, cy - hw * 1.3f, cx + hw * 1.3f, cy + hw * 1.3f,
            [=](float x, float y) { return sdHeart(x, y, cx, cy, hw) - M * 0.015f; }, flat(white));
        glossyHeart(im, cx, cy, hw, 0.0f, rng.chance(0.6f) ? hex(0xe0173c) : hex(0xff4f9a));
    } else {
        const bool dark = rng.chance(0.5f);
        const Rgb a = dark ? hex(0x2b0f3a) : hex(0xfff0f3), b = dark ? hex(0x5a1846) : hex(0xffd6e0);
        fillAll(im, [&](float x, float y) {
            const float r = std::hypot(x - W / 2, y - H / 2) / std::hypot(W / 2, H / 2);
            return mix(b, a, r);
        });
        const int n = 25 + rng.below(20);
        std::vector<float> sizes(static_cast<size_t>(n));
        for (float& s : sizes)
            s = M * 0.03f + M * 0.16f * std::pow(rng.unit(), 2.0f);
        std::sort(sizes.begin(), sizes.end());
        for (float s : sizes) {
            const float x = W * rng.unit(), y = H * rng.unit();
            const Rgb c = rng.chance(0.5f) ? hex(0xe0173c) : mix(pick(p, rng.below(5)), hex(0xff5c8a), 0.5f);
            glossyHeart(im, x, y, s, rng.range(-0.5f, 0.5f), c, dark ? 0.95f : 0.85f);
        }
    }
}

void balloon(Image& im, float cx, float cy, float R, Rgb c1, Rgb c2, int gores) {
    const std::vector<V2> cone = {{cx - R * 0.88f, cy + R * 0.3f},
                                  {cx + R * 0.88f, cy + R * 0.3f},
                                  {cx + R * 0.28f, cy + R * 1.3f},
                                  {cx - R * 0.28f, cy + R * 1.3f}};
    auto envelope = [&](float x, float y) {
        const float a = sdCircle(x, y, cx, cy, R), b = sdPolygon(cone, x, y);
        const float k = R * 0.25f, h = clamp01(0.5f + 0.5f * (b - a) / k);
        return b + (a - b) * h - k * h * (1 - h);
    };
    paint(im, cx - R, cy - R, cx + R, cy + R * 1.35f, envelope, [&](float x, float y) {
        const float half = y < cy ? std::sqrt(std::max(1.0f, R * R - (y - cy) * (y - cy)))
                                  : R * (1.0f - 0.72f * clamp01((y - cy) / (R * 1.3f)));
        const float u = clamp01(0.5f + 0.5f * (x - cx) / std::max(half, 1.0f));
        const float s = std::asin(u * 2 - 1) / pi + 0.5f;
        const Rgb base = static_cast<int>(s * gores) % 2 ? c1 : c2;
        const float shade = 1.0f - 0.45f * std::pow(std::abs(u * 2 - 1), 2.0f);
        const float light = clamp01(1.0f - std::hypot(x - (cx - R * 0.35f), y - (cy - R * 0.45f)) / R);
        return mix(base * shade, white, light * 0.35f);
    });
    const float by = cy + R * 1.55f, bw = R * 0.17f;
    auto ropes = [=](float x, float y) {
        return std::min(sdSegment(x, y, cx - R * 0.26f, cy + R * 1.28f, cx - bw * 0.8f, by),
                        sdSegment(x, y, cx + R * 0.26f, cy + R * 1.28f, cx + bw * 0.8f, by)) -
               0.5f;
    };
    paint(im, cx - R * 0.3f, cy + R * 1.2f, cx + R * 0.3f, by, ropes, flat(hex(0x4a3520)));
    paint(
        im, cx - bw, by, cx + bw, by + bw * 1.4f,
        [=](float x, float y) { return sdBox(x, y, cx, by + bw * 0.7f, bw, bw * 0.7f, bw * 0.2f); },
        [=](float x, float y) {
            return mix(hex(0xa0703c), hex(0x6b4423), 0.5f + 0.5f * std::sin((x + y) * 1.3f) * 0.6f);
        });
}

void sceneBalloons(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const bool warm = rng.chance(0.4f);
    const Rgb top = warm ? hex(0x7fb3e8) : hex(0x3d8bd9), low = warm ? hex(0xffd9b0) : hex(0xd6ecff);
    fillAll(im, [&](float, float y) { return mix(top, low, y / H); });
    const int clouds = 2 + rng.below(4);
    for (int i = 0; i < clouds; ++i)
        cloud(im, W * rng.unit(), H * rng.range(0.1f, 0.7f), W * rng.range(0.05f, 0.12f), rng, white,
              hex(0xdfe6f2), 0.9f);
    const uint32_t key = rng.next();
    fillBelow(
        im, [=](float x) { return H * 0.86f - H * 0.1f * fbm(x * 2.5f / W, 0.1f, key, 3); },
        flat(mix(hex(0x5a8f6a), low, 0.3f)));
    fillBelow(
        im, [=](float x) { return H * 0.93f - H * 0.05f * std::sin(x * 5.0f / W + 2.0f); },
        flat(hex(0x4c7f3f)));
    const int n = 2 + rng.below(4);
    std::vector<float> sizes(static_cast<size_t>(n));
    for (float& s : sizes)
        s = std::min(W, H) * rng.range(0.05f, 0.17f);
    std::sort(sizes.begin(), sizes.end());
    const Rgb colours[] = {hex(0xe63946), hex(0xffd60a), hex(0x3a86ff), hex(0xff8c42),
                           hex(0x8338ec), hex(0x06d6a0), hex(0xffffff), hex(0xff4f9a)};
    for (float R : sizes) {
        const float x = W * rng.range(0.12f, 0.88f), y = H * rng.range(0.18f, 0.6f);
        balloon(im, x, y, R, colours[rng.below(8)], colours[rng.below(8)], 6 + 2 * rng.below(3));
    }
}

void sceneRainbow(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    fillAll(im, [&](float, float y) { return mix(hex(0x5aa9f0), hex(0xe2f3ff), y / H); });
    const float sx = rng.chance(0.5f) ? W * 0.12f : W * 0.88f, sy = H * 0.14f, sr = std::min(W, H) * 0.07f;
    glow(im, sx, sy, sr * 4, hex(0xfff1b0), 0.45f);
    paint(
        im, sx - sr, sy - sr, sx + sr, sy + sr, [=](float x, float y) { return sdCircle(x, y, sx, sy, sr); },
        flat(hex(0xfff7cf)));
    const float rx = W * rng.range(0.35f, 0.65f), ry = H * rng.range(0.75f, 0.9f);
    const float R = W * rng.range(0.42f, 0.6f), band = R * 0.05f;
    const Rgb bands[] = {hex(0xff3b3b), hex(0xff9f1c), hex(0xffe14d), hex(0x4cd964),
                         hex(0x3aa0ff), hex(0x5b5bd6), hex(0xa35bd6)};
    for (int i = 0; i < 7; ++i) {
        const float r = R - i * band;
        paint(
            im, rx - r - band, ry - r - band, rx + r + band, ry,
            [=](float x, float y) { return std::abs(sdCircle(x, y, rx, ry, r - band / 2)) - band / 2; },
            flat(bands[i]), 0.55f, 1.5f);
    }
    const int clouds = 1 + rng.below(3);
    for (int i = 0; i < clouds; ++i)
        cloud(im, W * rng.unit(), H * rng.range(0.1f, 0.4f), W * rng.range(0.06f, 0.12f), rng, white,
              hex(0xd8e4f0), 0.95f);
    const uint32_t key = rng.next();
    const Rgb greens[] = {hex(0x8cc7a1), hex(0x6fbf4a), hex(0x4e9f2f)};
    float nearTop = 0;
    for (int i = 0; i < 3; ++i) {
        const float base = H * (0.66f + 0.1f * i), amp = H * 0.07f;
        const float f = (2.0f + i) / W, ph = rng.range(0.0f, 6.0f);
        auto ridge = [=](float x) {
            return base - amp * std::sin(x * f * 3.0f + ph) - amp * 0.5f * std::sin(x * f * 7.0f);
        };
        fillBelow(im, ridge, [&](float x, float y) {
            return mix(greens[i], greens[i] * 0.8f, noise(x * 0.05f, y * 0.05f, key + i) * 0.5f);
        });
        if (i == 2) nearTop = ridge(W / 2);
        if (i == 1) {
            const int trees = rng.below(5);
            for (int t = 0; t < trees; ++t) {
                const float x = W * rng.unit(), y = ridge(x) + 3, s = H * rng.range(0.025f, 0.04f);
                paint(
                    im, x - 2, y - s, x + 2, y + 1,
                    [=](float px, float py) { return sdBox(px, py, x, y - s / 2, s * 0.12f, s / 2); },
                    flat(hex(0x6b4423)));
                paint(
                    im, x - s, y - s * 2.2f, x + s, y - s * 0.4f,
                    [=](float px, float py) { return sdCircle(px, py, x, y - s * 1.3f, s * 0.8f); },
                    [=](float, float py) {
                        return mix(hex(0x5fb33a), hex(0x2f6b1f), clamp01((py - y + s * 2) / (s * 1.6f)));
                    });
            }
        }
    }
    const int sheep = rng.below(5);
    for (int i = 0; i < sheep; ++i) {
        const float x = W * rng.range(0.1f, 0.9f),
                    y = std::max(nearTop, H * 0.86f) + H * rng.range(0.0f, 0.08f);
        const float s = std::min(W, H) * 0.035f, dir = rng.chance(0.5f) ? 1.0f : -1.0f;
        paint(
            im, x - s * 1.5f, y - s * 0.2f, x + s * 1.5f, y + s * 1.2f,
            [=](float px, float py) {
                return std::min(sdSegment(px, py, x - s * 0.5f, y + s * 0.3f, x - s * 0.5f, y + s * 1.0f),
                                sdSegment(px, py, x + s * 0.5f, y + s * 0.3f, x + s * 0.5f, y + s * 1.0f)) -
                       s * 0.1f;
            },
            flat(hex(0x222222)));
        paint(
            im, x - s * 1.5f, y - s * 1.2f, x + s * 1.5f, y + s,
            [=](float px, float py) {
                float d = sdEllipse(px, py, x, y, s, s * 0.65f);
                for (int k = 0; k < 5; ++k)
                    d = std::min(
                        d, sdCircle(px, py, x + (k - 2) * s * 0.42f, y - s * 0.35f * (k % 2), s * 0.38f));
                return d;
            },
            [=](float, float py) { return mix(white, hex(0xd9d9d9), clamp01((py - y + s) / (2 * s))); });
        paint(
            im, x + dir * s - s, y - s, x + dir * s + s, y + s * 0.5f,
            [=](float px, float py) {
                return sdEllipse(px, py, x + dir * s * 1.05f, y - s * 0.25f, s * 0.35f, s * 0.28f,
                                 0.3f * dir);
            },
            flat(hex(0x262626)));
    }
}

void scenePalmBeach(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const float horizon = std::floor(H * rng.range(0.4f, 0.5f)), shore = H * rng.range(0.6f, 0.68f);
    const uint32_t key = rng.next();
    auto shoreline = [=](float x) {
        return shore + H * 0.025f * std::sin(x * 9.0f / W + 1.3f) + H * 0.01f * std::sin(x * 23.0f / W);
    };
    fillAll(im, [&](float x, float y) {
        if (y < horizon) return mix(hex(0x39a0ed), hex(0xd9f1ff), y / horizon);
        const float s = shoreline(x);
        if (y < s) {
            const float t = (y - horizon) / (s - horizon);
            Rgb c = mix(hex(0x0a6e9c), hex(0x32c7c0), t * t);
            const float n = noise(x * 0.03f / (0.2f + t), (y - horizon) * 0.4f, key);
            if (n > 0.72f) c = mix(c, white, (n - 0.72f) * 1.5f);
            return c;
        }
        const float wet = clamp01(1.0f - (y - s) / (H * 0.05f));
        const Rgb sand = mix(hex(0xf2dcae), hex(0xe3c48e), noise(x * 0.4f, y * 0.4f, key + 1) * 0.6f);
        return mix(sand, hex(0xc9a874), wet * 0.6f);
    });
    paint(
        im, 0, shore - H * 0.05f, W, shore + H * 0.05f,
        [&](float x, float y) {
            return std::abs(y - shoreline(x) + 1.5f) - 1.8f - 1.2f * noise(x * 0.1f, 0, key + 2);
        },
        flat(white), 0.85f, 1.5f);
    const float sx = W * rng.range(0.2f, 0.8f), sy = horizon * rng.range(0.2f, 0.5f),
                sr = std::min(W, H) * 0.05f;
    glow(im, sx, sy, sr * 3, hex(0xfffbe0), 0.3f);
    paint(
        im, sx - sr, sy - sr, sx + sr, sy + sr, [=](float x, float y) { return sdCircle(x, y, sx, sy, sr); },
        flat(hex(0xfffde8)));
    if (rng.chance(0.6f))
        cloud(im, W * rng.unit(), horizon * rng.range(0.3f, 0.7f), W * 0.08f, rng, white, hex(0xd9e8f5),
              0.95f);
    const bool palmLeft = rng.chance(0.5f);
    if (rng.chance(0.7f)) {
        // A palm leaning in from one side.
        const float bx = palmLeft ? W * 0.12f : W * 0.88f, by = H * 0.95f;
        const float tx = palmLeft ? W * 0.3f : W * 0.7f, ty = H * rng.range(0.18f, 0.3f);
        auto trunk = [=](float x, float y) {
            const float t = clamp01((by - y) / (by - ty));
            const float cx = bx + (tx - bx) * (t * t * 0.6f + t * 0.4f);
            return std::abs(x - cx) - std::min(W, H) * (0.03f - 0.015f * t);
        };
        paint(
            im, std::min(bx, tx) - 30, ty, std::max(bx, tx) + 30, by + 30,
            [&](float x, float y) { return std::max(trunk(x, y), std::max(ty - y, y - H)); },
            [=](float x, float y) {
                return mix(hex(0x8a6239), hex(0x5c3d1e), 0.5f + 0.5f * std::sin(y * 0.35f + x * 0.1f));
            });
        const float L = std::min(W, H) * rng.range(0.2f, 0.28f);
        for (int i = 0; i < 7; ++i) {
            const float a = -pi + i * pi / 6.0f + rng.range(-0.15f, 0.15f);
            const float droop = std::abs(std::cos(a)) * 0.5f;
            const float dx = std::cos(a), dy = std::sin(a) + droop;
            const float len = std::hypot(dx, dy);
            const float mx = tx + dx / len * L * 0.5f, my = ty + dy / len * L * 0.5f;
            const float rot = std::atan2(dy, dx);
            paint(
                im, mx - L * 0.6f, my - L * 0.6f, mx + L * 0.6f, my + L * 0.6f,
                [=](float x, float y) { return sdEllipse(x, y, mx, my, L * 0.52f, L * 0.09f, rot); },
                [=](float x, float y) {
                    const float across = -(x - mx) * std::sin(rot) + (y - my) * std::cos(rot);
                    return across < 0 ? hex(0x3f9b3a) : hex(0x2c7a2a);
                });
        }
        for (int i = 0; i < 3; ++i) {
            const float cx = tx + (i - 1) * 7.0f, cy = ty + 6 + (i % 2) * 4;
            paint(
                im, cx - 8, cy - 8, cx + 8, cy + 8,
                [=](float x, float y) { return sdCircle(x, y, cx, cy, std::min(W, H) * 0.016f); },
                flat(hex(0x5c3a1a)));
        }
    }
    if (rng.chance(0.6f)) {
        // A striped umbrella on the far side from the palm.
        const float ux = palmLeft ? W * rng.range(0.6f, 0.8f) : W * rng.range(0.2f, 0.4f);
        const float uy = H * rng.range(0.62f, 0.72f), ur = std::min(W, H) * rng.range(0.12f, 0.16f);
        const float foot = uy + ur * 1.3f;
        paint(
            im, ux - ur, foot - 8, ux + ur * 1.3f, foot + 10,
            [=](float x, float y) {
                return sdEllipse(x, y, ux + ur * 0.3f, foot + 2, ur * 0.9f, ur * 0.15f);
            },
            flat(black), 0.2f, 4.0f);
        paint(
            im, ux - 3, uy, ux + 3, foot,
            [=](float x, float y) { return sdSegment(x, y, ux, uy, ux, foot) - 1.5f; }, flat(hex(0xeeeeee)));
        const Rgb stripeA = hex(0xe63946), stripeB = rng.chance(0.5f) ? white : hex(0xffd60a);
        paint(
            im, ux - ur, uy - ur * 0.6f, ux + ur, uy + ur * 0.1f,
            [=](float x, float y) {
                const float dome = sdEllipse(x, y, ux, uy, ur, ur * 0.55f);
                const float scallop = uy - ur * 0.06f * std::abs(std::sin((x - ux) / ur * pi * 2.5f));
                return std::max(dome, y - scallop);
            },
            [=](float x, float y) {
                const float a = std::atan2(x - ux, uy + ur * 0.2f - y);
                return static_cast<int>(std::floor(a * 6.0f / pi + 10)) % 2 ? stripeA : stripeB;
            });
    }
}

void sceneCake(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const Palette& p = palettes[rng.below(10)];
    const bool dark = rng.chance(0.4f);
    const Rgb bgA = dark ? hex(0x1f1b3a) : mix(pick(p, 0), white, 0.55f);
    const Rgb bgB = dark ? hex(0x3b2a5a) : mix(pick(p, 1), white, 0.4f);
    fillAll(im, [&](float, float y) { return mix(bgA, bgB, y / H); });
    for (int i = 0; i < 24; ++i) {
        const float x = W * rng.unit(), y = H * rng.range(0.0f, 0.65f),
                    r = std::min(W, H) * rng.range(0.02f, 0.07f);
        paint(
            im, x - r, y - r, x + r, y + r, [=](float px, float py) { return sdCircle(px, py, x, y, r); },
            flat(mix(pick(p, rng.below(5)), white, 0.4f)),
            dark ? rng.range(0.2f, 0.45f) : rng.range(0.2f, 0.35f), r * 0.25f);
    }
    if (rng.chance(0.6f)) {
        const float sag = H * 0.08f, y0 = H * 0.06f;
        auto rope = [=](float x) { return y0 + sag * 4.0f * (x / W) * (1.0f - x / W); };
        paint(
            im, 0, 0, W, y0 + sag + 4, [&](float x, float y) { return std::abs(y - rope(x)) - 0.8f; },
            flat(hex(0x555555)));
        const int flags = 7 + rng.below(4);
        for (int i = 0; i < flags; ++i) {
            const float x = W * (i + 0.5f) / flags, y = rope(x), s = W / flags * 0.4f;
            const std::vector<V2> tri = {{x - s, y}, {x + s, y}, {x, y + s * 1.6f}};
            paint(
                im, x - s, y, x + s, y + s * 1.7f, [&](float px, float py) { return sdPolygon(tri, px, py); },
                flat(pick(p, i)));
        }
    }
    const float table = H * 0.8f;
    fillBelow(
        im, [=](float) { return table; },
        [&](float x, float y) {
            const Rgb wood = dark ? hex(0x5a3b2a) : hex(0xc89b6d);
            return mix(wood, wood * 0.8f, noise(x * 0.02f, y * 0.3f, 9) * 0.7f);
        });
    const float cx = W / 2, M = std::min(W, H);
    paint(
        im, cx - M * 0.45f, table - 20, cx + M * 0.45f, table + M * 0.1f,
        [=](float x, float y) { return sdEllipse(x, y, cx, table, M * 0.4f, M * 0.06f); },
        [=](float, float y) { return mix(white, hex(0xd0d0d8), clamp01((y - table) / (M * 0.06f))); });
    const Rgb sponges[] = {hex(0xf7c8d6), hex(0x6b3e26), hex(0xfff3dc), hex(0xb8e6d0)};
    const Rgb icings[] = {hex(0xff6f9c), hex(0x3b2014), hex(0xffffff), hex(0x6fd3b0)};
    const int flavour = rng.below(4);
    float top = table;
    const uint32_t key = rng.next();
    for (int tier = 0; tier < 2; ++tier) {
        const float hw = M * (tier == 0 ? 0.3f : 0.2f), hh = M * (tier == 0 ? 0.11f : 0.09f);
        const float cy = top - hh;
        const Rgb sponge = sponges[(flavour + tier) % 4], icing = icings[(flavour + tier * 2) % 4];
        paint(
            im, cx - hw, cy - hh, cx + hw, top,
            [=](float x, float y) { return sdBox(x, y, cx, cy, hw, hh, M * 0.015f); },
            [=](float x, float y) {
                const float edge = std::abs(x - cx) / hw;
                const float drip =
                    cy - hh +
                    hh * (0.35f + 0.45f * std::pow(noise(x * 0.08f, 0.5f, key + tier), 3.0f) * 2.0f);
                const Rgb base = y < drip ? icing : sponge;
                return base * (1.0f - 0.3f * edge * edge);
            });
        for (int i = 0; i < 30; ++i) {
            const float x = cx + hw * rng.range(-0.9f, 0.9f), y = cy + hh * rng.range(-0.9f, 0.9f);
            const float a = rng.range(0.0f, 3.14f), l = M * 0.008f;
            paint(
                im, x - l - 2, y - l - 2, x + l + 2, y + l + 2,
                [=](float px, float py) {
                    return sdSegment(px, py, x - l * std::cos(a), y - l * std::sin(a), x + l * std::cos(a),
                                     y + l * std::sin(a)) -
                           M * 0.004f;
                },
                flat(pick(palettes[1], i)));
        }
        top = cy - hh;
    }
    if (rng.chance(0.5f)) glossyHeart(im, cx, table - M * 0.11f, M * 0.06f, 0.0f, hex(0xe0173c));
    const int candles = 3 + rng.below(5);
    for (int i = 0; i < candles; ++i) {
        const float x =
            cx + M * 0.17f * ((candles > 1 ? static_cast<float>(i) / (candles - 1) : 0.5f) * 2 - 1);
        const float h = M * 0.09f, w = M * 0.012f;
        const Rgb c = pick(palettes[2], i);
        paint(
            im, x - w, top - h, x + w, top + 2,
            [=](float px, float py) { return sdBox(px, py, x, top - h / 2, w, h / 2); },
            [=](float px, float py) { return std::sin((px + py) * 0.8f) > 0 ? c : white; });
        const float fy = top - h - M * 0.025f;
        glow(im, x, fy, M * 0.03f, hex(0xffb347), 0.5f);
        paint(
            im, x - 6, fy - M * 0.03f, x + 6, fy + M * 0.02f,
            [=](float px, float py) {
                const float stretch = py < fy ? 2.0f : 1.0f;
                return sdEllipse(px, py, x, fy, M * 0.009f, M * 0.009f * stretch);
            },
            [=](float, float py) {
                return mix(hex(0xfff6c0), hex(0xff9a2e), clamp01((fy - py) / (M * 0.02f) + 0.3f));
            });
    }
}

void sceneAurora(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const float horizon = std::floor(H * rng.range(0.66f, 0.74f));
    fillAll(im, [&](float, float y) { return mix(hex(0x020514), hex(0x0c2432), clamp01(y / horizon)); });
    stars(im, rng, static_cast<int>(W * H / 1400.0f), horizon);
    const int curtains = 1 + rng.below(2);
    const bool violet = rng.chance(0.4f);
    for (int c = 0; c < curtains; ++c) {
        const uint32_t key = rng.next();
        const float base = horizon * rng.range(0.45f, 0.7f), amp = horizon * rng.range(0.1f, 0.2f);
        const float strength = c == 0 ? 0.85f : 0.5f;
        for (int y = 0; y < static_cast<int>(horizon); ++y)
            for (int x = 0; x < im.w; ++x) {
                const float edge = base + amp * (fbm(x * 2.0f / W, c * 3.0f, key, 3) * 2 - 1) * 1.5f;
                const float dy = y - edge;
                const float fall = dy > 0 ? std::exp(-dy / (H * 0.02f)) : std::exp(dy / (H * 0.16f));
                const float rays = 0.35f + 0.65f * std::pow(noise(x * 0.09f, 0.5f, key + 1), 1.5f);
                const float up = clamp01(-dy / (H * 0.3f));
                const Rgb colour = mix(hex(0x3dff9a), violet ? hex(0xa45cff) : hex(0x2fd5d8), up);
                im.add(x, y, colour * (fall * rays * strength * 0.75f));
            }
    }
    const uint32_t key = rng.next();
    auto ridge = [=](float x) { return horizon - H * 0.05f * fbm(x * 3.0f / W, 0.7f, key, 3); };
    fillBelow(im, ridge, flat(hex(0x04080c)));
    const int trees = 12 + rng.below(20);
    for (int t = 0; t < trees; ++t) {
        const float x = W * rng.unit();
        pine(im, x, horizon + 2, H * rng.range(0.04f, 0.13f), hex(0x020406));
    }
    reflect(im, static_cast<int>(horizon), hex(0x061018), 0.3f, rng.next());
}

void sceneWaves(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const Palette& p = palettes[rng.below(10)];
    const int first = rng.below(5);
    fillAll(im, [&](float, float y) {
        return mix(mix(pick(p, first), white, 0.6f), mix(pick(p, first), white, 0.3f), y / H);
    });
    if (rng.chance(0.7f)) {
        const float x = W * rng.range(0.2f, 0.8f), y = H * rng.range(0.2f, 0.35f),
                    r = std::min(W, H) * rng.range(0.1f, 0.18f);
        paint(
            im, x - r, y - r, x + r, y + r, [=](float px, float py) { return sdCircle(px, py, x, y, r); },
            flat(mix(pick(p, first + 2), white, 0.2f)));
    }
    const int bands = 4 + rng.below(4);
    for (int i = 0; i < bands; ++i) {
        const float base = H * (0.35f + 0.65f * (i + 0.5f) / bands), amp = H * rng.range(0.02f, 0.06f);
        const float f1 = rng.range(4.0f, 9.0f) / W, f2 = rng.range(11.0f, 19.0f) / W,
                    ph = rng.range(0.0f, 6.28f);
        auto ridge = [=](float x) {
            return base + amp * std::sin(x * f1 + ph) + amp * 0.35f * std::sin(x * f2 + ph * 2);
        };
        // A soft shade above each band makes the layers overlap.
        for (int x = 0; x < im.w; ++x) {
            const float top = ridge(x + 0.5f);
            for (int y = std::max(0, static_cast<int>(top - 12)); y < std::min(im.h, static_cast<int>(top));
                 ++y)
                im.at(x, y).c = im.at(x, y).c * (1.0f - 0.18f * (1.0f - (top - y) / 12.0f));
        }
        const Rgb c = mix(pick(p, first + 1 + i), pick(p, first + 2 + i), 0.15f) * (1.0f - 0.25f * i / bands);
        fillBelow(im, ridge, [=](float, float y) {
            return mix(mix(c, white, 0.15f), c, clamp01((y - base + amp) / (H * 0.15f)));
        });
    }
}

void sceneWinter(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const bool dusk = rng.chance(0.45f);
    const Rgb top = dusk ? hex(0x6a5a9c) : hex(0x7fb2e5), low = dusk ? hex(0xffc6b8) : hex(0xe9f4ff);
    fillAll(im, [&](float, float y) { return mix(top, low, clamp01(y / (H * 0.65f))); });
    if (dusk) {
        const float x = W * rng.range(0.2f, 0.8f), y = H * 0.5f, r = std::min(W, H) * 0.07f;
        glow(im, x, y, r * 4, hex(0xffb199), 0.4f);
        paint(
            im, x - r, y - r, x + r, y + r, [=](float px, float py) { return sdCircle(px, py, x, y, r); },
            flat(hex(0xfff0e0)));
    }
    const Rgb snowLight = dusk ? hex(0xfff4f0) : hex(0xffffff),
              snowShade = dusk ? hex(0xb9a8d6) : hex(0xb8cde6);
    const Rgb fir = dusk ? hex(0x2c3a4a) : hex(0x1f4d3a);
    for (int i = 0; i < 3; ++i) {
        const uint32_t key = rng.next();
        const float base = H * (0.55f + 0.13f * i), amp = H * (0.1f - 0.02f * i);
        auto ridge = [=](float x) { return base - amp * fbm(x * (2.0f + i) / W, 0.3f, key, 3); };
        const Rgb far = mix(snowShade, low, 0.5f - 0.2f * i);
        fillBelow(im, ridge, [&, base, amp, far](float x, float y) {
            const float t = clamp01((y - base + amp) / (H * 0.25f));
            return mix(mix(far, snowLight, 0.4f + 0.2f * i), mix(snowShade, far, 0.5f),
                       t * 0.6f + 0.1f * noise(x * 0.05f, y * 0.05f, 3));
        });
        const int trees = i == 0 ? 10 + rng.below(10) : rng.below(6);
        for (int t = 0; t < trees; ++t) {
            const float x = W * rng.unit();
            const float h = H * (i == 0 ? rng.range(0.05f, 0.1f) : rng.range(0.12f, 0.25f));
            snowyPine(im, x, ridge(x) + h * 0.1f, h, i == 0 ? mix(fir, low, 0.45f) : fir, snowLight);
        }
    }
    if (rng.chance(0.7f)) {
        // A snowman.
        const float x = W * rng.range(0.3f, 0.7f), base = H * 0.93f,
                    s = std::min(W, H) * rng.range(0.1f, 0.13f);
        const float balls[][2] = {{base - s, s}, {base - s * 2.45f, s * 0.72f}, {base - s * 3.45f, s * 0.5f}};
        auto snowColour = [=](float px, float py) {
            return mix(snowLight, snowShade,
                       clamp01((px - x) / (s * 2.5f) + 0.35f) * 0.8f + clamp01((py - base) / s) * 0.2f);
        };
        paint(
            im, x - s * 2, base - s * 0.3f, x + s * 2, base + s * 0.3f,
            [=](float px, float py) { return sdEllipse(px, py, x + s * 0.3f, base, s * 1.3f, s * 0.15f); },
            flat(snowShade * 0.8f), 0.5f, 4.0f);
        for (int side = -1; side <= 1; side += 2) {
            const float ax = x + side * balls[1][1] * 0.8f, ay = balls[1][0];
            const float bx = ax + side * s * 1.0f, by = ay - s * 0.6f;
            paint(
                im, std::min(ax, bx) - 6, by - s * 0.3f, std::max(ax, bx) + 6, ay + 4,
                [=](float px, float py) {
                    return std::min(sdSegment(px, py, ax, ay, bx, by),
                                    sdSegment(px, py, ax + (bx - ax) * 0.7f, ay + (by - ay) * 0.7f,
                                              ax + (bx - ax) * 0.8f + side * s * 0.1f, by - s * 0.25f)) -
                           s * 0.03f;
                },
                flat(hex(0x5a3a22)));
        }
        for (const auto& b : balls)
            paint(
                im, x - b[1], b[0] - b[1], x + b[1], b[0] + b[1],
                [=](float px, float py) { return sdCircle(px, py, x, b[0], b[1]); }, snowColour);
        const float hy = balls[2][0], hr = balls[2][1];
        for (int i = 0; i < 3; ++i) {
            const float by = balls[1][0] - balls[1][1] * 0.4f + i * balls[1][1] * 0.4f;
            paint(
                im, x - 6, by - 6, x + 6, by + 6,
                [=](float px, float py) { return sdCircle(px, py, x, by, s * 0.06f); }, flat(hex(0x222222)));
        }
        paint(
            im, x - hr * 1.1f, hy + hr * 0.6f, x + hr * 1.1f, hy + hr * 1.3f,
            [=](float px, float py) {
                return std::min(
                    sdBox(px, py, x, hy + hr * 0.85f, hr * 0.95f, hr * 0.16f, hr * 0.08f),
                    sdBox(px, py, x + hr * 0.55f, hy + hr * 1.3f, hr * 0.16f, hr * 0.4f, hr * 0.06f));
            },
            flat(rng.chance(0.5f) ? hex(0xd62839) : hex(0x2a7de1)));
        paint(
            im, x - hr, hy - hr * 2, x + hr, hy - hr * 0.5f,
            [=](float px, float py) {
                return std::min(sdBox(px, py, x, hy - hr * 0.75f, hr * 0.95f, hr * 0.08f),
                                sdBox(px, py, x, hy - hr * 1.25f, hr * 0.6f, hr * 0.5f));
            },
            flat(hex(0x1c1c24)));
        for (int side = -1; side <= 1; side += 2) {
            const float ex = x + side * hr * 0.35f, ey = hy - hr * 0.2f;
            paint(
                im, ex - 5, ey - 5, ex + 5, ey + 5,
                [=](float px, float py) { return sdCircle(px, py, ex, ey, hr * 0.1f); }, flat(hex(0x1c1c24)));
        }
        const std::vector<V2> nose = {
            {x, hy - hr * 0.08f}, {x + hr * 0.75f, hy + hr * 0.05f}, {x, hy + hr * 0.16f}};
        paint(
            im, x, hy - hr * 0.2f, x + hr, hy + hr * 0.3f,
            [&](float px, float py) { return sdPolygon(nose, px, py); }, flat(hex(0xff8c1a)));
    }
    // Falling snow.
    const int flakes = static_cast<int>(W * H / 700.0f);
    for (int i = 0; i < flakes; ++i) {
        const float x = W * rng.unit(), y = H * rng.unit(), r = 0.6f + 2.2f * std::pow(rng.unit(), 3.0f);
        paint(
            im, x - r - 2, y - r - 2, x + r + 2, y + r + 2,
            [=](float px, float py) { return sdCircle(px, py, x, y, r); }, flat(white),
            rng.range(0.6f, 0.95f), 1.3f);
    }
}

void sceneCat(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const Palette& p = palettes[rng.below(10)];
    const Rgb bgA = mix(pick(p, 1), white, 0.55f), bgB = mix(pick(p, 3), white, 0.65f);
    const float dot = std::min(W, H) / rng.range(6.0f, 10.0f);
    fillAll(im, [&](float x, float y) {
        const float gx = std::fmod(x + (static_cast<int>(y / dot) % 2) * dot * 0.5f, dot) - dot / 2;
        const float gy = std::fmod(y, dot) - dot / 2;
        return std::hypot(gx, gy) < dot * 0.18f ? bgB : bgA;
    });
    const Rgb furs[] = {hex(0xf0a04b), hex(0x9a9aa5), hex(0x3a3a42), hex(0xf6ead8)};
    // Cats take turns with the coats, so no two look alike.
    static int cats = 0;
    const int kind = cats++ % 4;
    const Rgb fur = furs[kind], furDark = kind == 2 ? hex(0x22222a) : fur * 0.75f;
    const Rgb inner = hex(0xffa6b8);
    const float cx = W / 2, cy = H * 0.56f, R = std::min(W, H) * 0.33f;
    paint(
        im, cx - R * 1.3f, cy - R, cx + R * 1.3f, cy + R * 1.2f,
        [=](float x, float y) { return sdEllipse(x, y, cx + 8, cy + 12, R * 1.12f, R * 0.9f); }, flat(black),
        0.2f, 14.0f);
    for (int side = -1; side <= 1; side += 2) {
        const std::vector<V2> ear = {{cx + side * R * 0.95f, cy - R * 0.2f},
                                     {cx + side * R * 0.8f, cy - R * 1.15f},
                                     {cx + side * R * 0.2f, cy - R * 0.7f}};
        const std::vector<V2> earIn = {{cx + side * R * 0.8f, cy - R * 0.4f},
                                       {cx + side * R * 0.76f, cy - R * 0.95f},
                                       {cx + side * R * 0.4f, cy - R * 0.68f}};
        paint(
            im, cx - R * 1.2f, cy - R * 1.3f, cx + R * 1.2f, cy,
            [&](float x, float y) { return sdPolygon(ear, x, y) - R * 0.05f; }, flat(fur));
        paint(
            im, cx - R * 1.2f, cy - R * 1.3f, cx + R * 1.2f, cy,
            [&](float x, float y) { return sdPolygon(earIn, x, y) - R * 0.02f; }, flat(inner));
    }
    paint(
        im, cx - R * 1.2f, cy - R, cx + R * 1.2f, cy + R,
        [=](float x, float y) { return sdEllipse(x, y, cx, cy, R * 1.1f, R * 0.88f); },
        [=](float x, float y) {
            const float light =
                clamp01(1.0f - std::hypot(x - (cx - R * 0.3f), y - (cy - R * 0.4f)) / (R * 1.8f));
            return mix(furDark, mix(fur, white, 0.15f), light);
        });
    if (kind != 3) {
        for (int i = -1; i <= 1; ++i) {
            const float x = cx + i * R * 0.16f;
            paint(
                im, x - R * 0.1f, cy - R * 0.9f, x + R * 0.1f, cy - R * 0.4f,
                [=](float px, float py) {
                    return sdSegment(px, py, x, cy - R * 0.86f, x * 0.98f + cx * 0.02f,
                                     cy - R * (i == 0 ? 0.52f : 0.6f)) -
                           R * 0.035f;
                },
                flat(kind == 2 ? hex(0x50505c) : fur * 0.6f));
        }
    }
    const Rgb iris = rng.chance(0.5f) ? hex(0x7fc241) : hex(0xf2c12e);
    const bool happy = rng.chance(0.35f);
    for (int side = -1; side <= 1; side += 2) {
        const float ex = cx + side * R * 0.42f, ey = cy - R * 0.12f;
        if (happy) {
            paint(
                im, ex - R * 0.25f, ey - R * 0.25f, ex + R * 0.25f, ey + R * 0.2f,
                [=](float x, float y) {
                    return sdArc(x, y, ex, ey + R * 0.08f, R * 0.16f, -pi * 0.9f, -pi * 0.1f) - R * 0.03f;
                },
                flat(hex(0x2a1a14)));
            continue;
        }
        paint(
            im, ex - R * 0.25f, ey - R * 0.25f, ex + R * 0.25f, ey + R * 0.25f,
            [=](float x, float y) { return sdEllipse(x, y, ex, ey, R * 0.2f, R * 0.22f); },
            [=](float, float y) {
                return mix(mix(iris, white, 0.3f), iris * 0.8f, clamp01((y - ey + R * 0.2f) / (R * 0.4f)));
            });
        paint(
            im, ex - R * 0.25f, ey - R * 0.25f, ex + R * 0.25f, ey + R * 0.25f,
            [=](float x, float y) {
                return std::abs(sdEllipse(x, y, ex, ey, R * 0.2f, R * 0.22f)) - R * 0.012f;
            },
            flat(hex(0x2a1a14)));
        paint(
            im, ex - R * 0.1f, ey - R * 0.2f, ex + R * 0.1f, ey + R * 0.2f,
            [=](float x, float y) { return sdEllipse(x, y, ex, ey, R * 0.07f, R * 0.17f); },
            flat(hex(0x140c0a)));
        paint(
            im, ex - R * 0.2f, ey - R * 0.2f, ex, ey,
            [=](float x, float y) { return sdCircle(x, y, ex - R * 0.08f, ey - R * 0.09f, R * 0.05f); },
            flat(white));
    }
    const float ny = cy + R * 0.2f;
    const std::vector<V2> nose = {
        {cx - R * 0.1f, ny - R * 0.05f}, {cx + R * 0.1f, ny - R * 0.05f}, {cx, ny + R * 0.06f}};
    paint(
        im, cx - R * 0.15f, ny - R * 0.1f, cx + R * 0.15f, ny + R * 0.1f,
        [&](float x, float y) { return sdPolygon(nose, x, y) - R * 0.02f; }, flat(hex(0xf07a93)));
    const Rgb ink = kind == 2 ? hex(0xd8d8e0) : hex(0x3a2418);
    paint(
        im, cx - R * 0.3f, ny, cx + R * 0.3f, ny + R * 0.3f,
        [=](float x, float y) {
            return std::min(sdArc(x, y, cx - R * 0.1f, ny + R * 0.08f, R * 0.1f, 0.0f, pi),
                            sdArc(x, y, cx + R * 0.1f, ny + R * 0.08f, R * 0.1f, 0.0f, pi)) -
                   R * 0.015f;
        },
        flat(ink));
    for (int side = -1; side <= 1; side += 2)
        for (int k = -1; k <= 1; ++k) {
            const float x0 = cx + side * R * 0.3f, y0 = ny + R * 0.1f + k * R * 0.07f;
            const float x1 = cx + side * R * 1.05f, y1 = y0 + k * R * 0.14f - R * 0.03f;
            paint(
                im, std::min(x0, x1), std::min(y0, y1) - 3, std::max(x0, x1), std::max(y0, y1) + 3,
                [=](float x, float y) { return sdSegment(x, y, x0, y0, x1, y1) - 0.6f; }, flat(ink), 0.8f);
        }
    for (int side = -1; side <= 1; side += 2) {
        const float bx = cx + side * R * 0.62f, by = cy + R * 0.25f;
        paint(
            im, bx - R * 0.25f, by - R * 0.25f, bx + R * 0.25f, by + R * 0.25f,
            [=](float x, float y) { return sdCircle(x, y, bx, by, R * 0.12f); }, flat(hex(0xff7b9c)), 0.4f,
            R * 0.08f);
    }
}

enum Theme {
    Sunset,
    Mountains,
    Night,
    Flowers,
    City,
    Abstract,
    Smiley,
    Hearts,
    Balloons,
    Rainbow,
    Beach,
    Cake,
    Aurora,
    Waves,
    Winter,
    Cat,
    ThemeCount
};

void drawScene(Theme theme, Image& im, Rng& rng) {
    switch (theme) {
    case Sunset:
        sceneSunset(im, rng);
        break;
    case Mountains:
        sceneMountains(im, rng);
        break;
    case Night:
        sceneNight(im, rng);
        break;
    case Flowers:
        sceneFlowers(im, rng);
        break;
    case City:
        sceneCity(im, rng);
        break;
    case Abstract:
        sceneAbstract(im, rng);
        break;
    case Smiley:
        sceneSmiley(im, rng);
        break;
    case Hearts:
        sceneHearts(im, rng);
        break;
    case Balloons:
        sceneBalloons(im, rng);
        break;
    case Rainbow:
        sceneRainbow(im, rng);
        break;
    case Beach:
        scenePalmBeach(im, rng);
        break;
    case Cake:
        sceneCake(im, rng);
        break;
    case Aurora:
        sceneAurora(im, rng);
        break;
    case Waves:
        sceneWaves(im, rng);
        break;
    case Winter:
        sceneWinter(im, rng);
        break;
    default:
        sceneCat(im, rng);
        break;
    }
}

const std::vector<std::vector<const char*>> captions = {
    {"sunset <3", "golden hour", "evening by the sea"},
    {"the view!", "we made it to the top", "mountain air"},
    {"good night", "starry night", "stargazing"},
    {"spring!", "for you", "picked these for you"},
    {"city lights", "night out", "downtown"},
    {"art class", "my painting :)", "modern art"},
    {"smile!", ":)", "happy face"},
    {"love you", "xoxo", "hearts!"},
    {"up up and away", "balloon day"},
    {"after the rain", "somewhere over..."},
    {"summer!", "beach day", "wish you were here"},
    {"happy birthday!", "party time", "cake!!"},
    {"northern lights", "revontulet", "cold but worth it"},
    {"good vibes", "waves", "calm"},
    {"let it snow", "winter walk", "brrr!"},
    {"meow", "the boss", "our furry friend"},
};

// Slight print look: lifted blacks, a warm or cool cast, a vignette and fine grain.
void developPrint(Image& im, Rng& rng) {
    const float fade = rng.range(0.02f, 0.07f);
    const Rgb cast = rng.chance(0.7f) ? Rgb{1.0f, 0.97f, 0.9f} : Rgb{0.96f, 0.98f, 1.0f};
    const float vignette = rng.range(0.12f, 0.25f);
    const uint32_t key = rng.next();
    for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x) {
            const float dx = (x + 0.5f) / im.w - 0.5f, dy = (y + 0.5f) / im.h - 0.5f;
            const float v = 1.0f - vignette * (dx * dx + dy * dy) * 2.0f;
            const float grain = (lattice(x, y, key) - 0.5f) * 0.035f;
            Pixel& p = im.at(x, y);
            Rgb c{clamp01(p.c.r), clamp01(p.c.g), clamp01(p.c.b)};
            c = (c * cast) * v;
            c = c * (1.0f - fade) + Rgb{fade, fade * 0.95f, fade * 0.9f};
            p.c = c + Rgb{grain, grain, grain};
        }
}

// The photograph's content with a paper border, thicker at the bottom like an instant print.
Image framePrint(const Image& content, int side, int bottom, Rng& rng, FT_Face captionFace,
                 const char* caption) {
    const Rgb paper = mix(hex(0xfdfcf8), hex(0xf3ead8), rng.unit());
    Image out(content.w + 2 * side, content.h + side + bottom, paper, 1.0f);
    const uint32_t key = rng.next();
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            const float n = (fbm(x * 0.05f, y * 0.05f, key, 3) - 0.5f) * 0.04f;
            out.at(x, y).c = paper + Rgb{n, n, n};
        }
    // A faint groove where the picture meets the paper.
    for (int y = side - 1; y <= side + content.h; ++y)
        for (int x = side - 1; x <= side + content.w; ++x)
            out.at(x, y).c = out.at(x, y).c * 0.82f;
    for (int y = 0; y < content.h; ++y)
        for (int x = 0; x < content.w; ++x)
            out.at(side + x, side + y).c = content.at(x, y).c;
    if (caption && captionFace) {
        const int size = std::max(13, static_cast<int>(bottom * 0.4f));
        const Mask text = renderText(captionFace, size, caption, 2);
        const Rgb ink = rng.chance(0.6f) ? hex(0x23336e) : hex(0x3a3a3a);
        const int ox = rng.chance(0.5f) ? side + static_cast<int>(bottom * 0.15f) : (out.w - text.w) / 2;
        const int oy = side + content.h + (bottom - text.h) / 2;
        stamp(out, text, ox, oy, flat(ink), 0.85f);
    }
    return out;
}

Image makePhoto(int number, FT_Face captionFace, Theme theme) {
    Rng rng(static_cast<uint64_t>(number) * 7919u + 17u);
    int cw, ch;
    const float shape = rng.unit();
    if (shape < 0.45f) {
        cw = static_cast<int>(rng.range(380, 500));
        ch = static_cast<int>(cw / rng.range(1.25f, 1.6f));
    } else if (shape < 0.75f) {
        ch = static_cast<int>(rng.range(380, 450));
        cw = static_cast<int>(ch * rng.range(0.68f, 0.8f));
    } else {
        cw = ch = static_cast<int>(rng.range(330, 430));
    }
    Image content(cw, ch, black, 1.0f);
    Rng sceneRng(rng.next());
    drawScene(theme, content, sceneRng);
    developPrint(content, rng);
    const int side = std::max(12, static_cast<int>(std::min(cw, ch) * 0.055f));
    const int bottom = static_cast<int>(side * rng.range(2.6f, 3.4f));
    const auto& options = captions[static_cast<size_t>(theme)];
    const char* caption = rng.chance(0.4f)
                              ? options[static_cast<size_t>(rng.below(static_cast<int>(options.size())))]
                              : nullptr;
    return framePrint(content, side, bottom, rng, captionFace, caption);
}

// Each theme appears four or five times; neighbours in number never share a theme.
std::vector<Theme> photoThemes(int count) {
    std::vector<Theme> themes;
    for (int i = 0; i < count; ++i)
        themes.push_back(static_cast<Theme>(i % ThemeCount));
    Rng rng(20261215);
    for (int i = count - 1; i > 0; --i)
        std::swap(themes[static_cast<size_t>(i)], themes[static_cast<size_t>(rng.below(i + 1))]);
    for (int pass = 0; pass < 8; ++pass)
        for (size_t i = 1; i < themes.size(); ++i)
            if (themes[i] == themes[i - 1]) std::swap(themes[i], themes[(i + 5) % themes.size()]);
    return themes;
}

// ---- title card and sprites ------------------------------------------------------------------

// Places a mask into a full-size mask at (ox, oy).
Mask placed(const Mask& m, int w, int h, int ox, int oy) {
    Mask out(w, h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            const int ix = ox + x, iy = oy + y;
            if (ix >= 0 && iy >= 0 && ix < w && iy < h)
                out.at(ix, iy) = m.a[static_cast<size_t>(y) * m.w + x];
        }
    return out;
}

// Vertical extent of the inked rows of a mask.
std::pair<int, int> inkRows(const Mask& m) {
    int first = m.h, last = -1;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.a[static_cast<size_t>(y) * m.w + x] > 0.1f) {
                first = std::min(first, y);
                last = std::max(last, y);
                break;
            }
    return {first, last};
}

Image makeTitle(FT_Face titleFace, FT_Face subtitleFace) {
    const int W = 1024, H = 768;
    Image im(W, H, hex(0xff7fb0), 0.0f);
    // Size the title to fill most of the card's width.
    Mask probe = renderText(titleFace, 100, "Orvi Velunor", 0);
    const int titleSize = static_cast<int>(100.0f * 860.0f / static_cast<float>(probe.w));
    const Mask title = renderText(titleFace, titleSize, "Orvi Velunor", 0);
    const Mask subtitle = renderText(subtitleFace, 66, "a greeting intro", 0);
    const auto [t0, t1] = inkRows(title);
    const auto [s0, s1] = inkRows(subtitle);
    const int titleX = (W - title.w) / 2, titleY = static_cast<int>(H * 0.43f) - (t0 + t1) / 2;
    const int subX = (W - subtitle.w) / 2, subY = static_cast<int>(H * 0.68f) - (s0 + s1) / 2;
    const Mask t = placed(title, W, H, titleX, titleY);
    const Mask s = placed(subtitle, W, H, subX, subY);
    Mask both = t;
    for (size_t i = 0; i < both.a.size(); ++i)
        both.a[i] = std::max(both.a[i], s.a[i]);

    const Mask outline = dilate(t, 7.0f);
    const Mask subOutline = dilate(s, 4.0f);
    Mask halo = dilate(both, 10.0f);
    halo = blur(halo, 14);
    Mask shadowSource(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            shadowSource.at(x, y) = std::max(outline.get(x - 8, y - 10), subOutline.get(x - 5, y - 6));
    const Mask shadow = blur(shadowSource, 5);

    stamp(im, halo, 0, 0, flat(hex(0xff6fa8)), 0.55f);
    stamp(im, shadow, 0, 0, flat(hex(0x1a0420)), 0.65f);
    stamp(im, outline, 0, 0, flat(hex(0x4a0a40)));
    const float top = static_cast<float>(titleY + t0), bottom = static_cast<float>(titleY + t1);
    stamp(im, t, 0, 0, [&](float, float y) {
        const float v = clamp01((y - top) / (bottom - top));
        Rgb c = gradient3(v, hex(0xfffaf0), hex(0xffb3cf), hex(0xff5c7a), 0.5f);
        if (v < 0.45f) c = mix(c, white, 0.25f);
        return c;
    });
    stamp(im, subOutline, 0, 0, flat(hex(0x3a0a38)));
    stamp(im, s, 0, 0, flat(hex(0xffeedd)));
    // Two little hearts beside the subtitle.
    const float hy = subY + (s0 + s1) / 2.0f + 2;
    for (int side = -1; side <= 1; side += 2) {
        const float hx = side < 0 ? subX - 48.0f : subX + subtitle.w + 48.0f;
        paint(
            im, hx - 30, hy - 30, hx + 30, hy + 30,
            [=](float x, float y) { return sdHeart(x, y, hx, hy, 24.0f) - 4.0f; }, flat(hex(0x3a0a38)));
        glossyHeart(im, hx, hy, 24.0f, 0.0f, hex(0xf0284a));
    }
    // The card's border rows must stay clear, or clamped edges smear.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int edge = std::min(std::min(x, W - 1 - x), std::min(y, H - 1 - y));
            if (edge < 6) im.at(x, y).a *= static_cast<float>(edge) / 6.0f;
        }
    bleedColours(im);
    return im;
}

// Fades a sprite's alpha to zero over the outermost pixels, so clamped edges stay invisible.
void clearBorder(Image& im, int width) {
    for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x) {
            const int edge = std::min(std::min(x, im.w - 1 - x), std::min(y, im.h - 1 - y));
            if (edge < width) im.at(x, y).a *= static_cast<float>(edge) / static_cast<float>(width);
        }
}

Image makeHeart(bool sticker) {
    const int S = 256;
    const float cx = 128, cy = 134, hw = sticker ? 96.0f : 104.0f;
    Image im(S, S, sticker ? hex(0xff9cc2) : hex(0xff4060), 0.0f);
    auto d = [=](float x, float y) { return sdHeart(x, y, cx, cy, hw); };
    // Soft halo.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float dist = d(x + 0.5f, y + 0.5f) - (sticker ? 9.0f : 0.0f);
            if (dist > 0) {
                const float a = 0.45f * std::pow(clamp01(1.0f - dist / 16.0f), 2.0f);
                im.blend(x, y, sticker ? hex(0xffb3d1) : hex(0xff3355), a);
            }
        }
    if (sticker) {
        paint(
            im, 0, 0, S, S, [&](float x, float y) { return d(x, y) - 9.0f; }, flat(hex(0xfffafc)));
        paint(im, 0, 0, S, S, d, [&](float x, float y) {
            const float t = clamp01(((x - cx) * 0.3f + (y - cy) * 0.8f) / hw * 0.55f + 0.5f);
            return gradient3(t, hex(0xffc2da), hex(0xff77aa), hex(0xe23d83), 0.5f);
        });
        // Small sparkles.
        const float sparks[][3] = {{cx - 46, cy - 40, 14}, {cx - 20, cy - 62, 7}, {cx + 48, cy - 30, 8}};
        for (const auto& sp : sparks) {
            const float sx = sp[0], sy = sp[1], r = sp[2];
            paint(
                im, sx - r, sy - r, sx + r, sy + r,
                [=](float x, float y) {
                    const float ax = std::abs(x - sx), ay = std::abs(y - sy);
                    return std::pow(ax, 0.5f) + std::pow(ay, 0.5f) - std::pow(r, 0.5f);
                },
                flat(white), 0.95f, 0.4f);
        }
    } else {
        paint(im, 0, 0, S, S, d, [&](float x, float y) {
            const float t = clamp01(((x - cx) * 0.35f + (y - cy) * 0.75f) / hw * 0.6f + 0.5f);
            Rgb c = gradient3(t, hex(0xff6b7f), hex(0xe0102f), hex(0x7a0015), 0.45f);
            const float rim = smoothstep(0.0f, 12.0f, -d(x, y));
            return c * (0.7f + 0.3f * rim);
        });
        paint(
            im, 0, 0, S, S,
            [&](float x, float y) { return sdEllipse(x, y, cx - 48, cy - 42, 26, 13, -0.75f); }, flat(white),
            0.8f, 7.0f);
        paint(
            im, 0, 0, S, S, [&](float x, float y) { return sdCircle(x, y, cx - 18, cy - 62, 6); },
            flat(white), 0.85f, 2.0f);
        paint(
            im, 0, 0, S, S, [&](float x, float y) { return sdEllipse(x, y, cx + 40, cy + 22, 20, 7, -0.9f); },
            flat(hex(0xff8fa0)), 0.35f, 6.0f);
    }
    clearBorder(im, 3);
    bleedColours(im);
    return im;
}

// A wavy cartoon bacon strip across the sprite; the second one curls more and smiles.
Image makeBacon(bool face) {
    const int S = 256;
    Image im(S, S, hex(0xc0503a), 0.0f);
    const float rot = face ? 0.42f : -0.55f;
    const float c = std::cos(rot), s = std::sin(rot);
    const float amp = face ? 12.0f : 11.0f, k = 2.0f * pi / (face ? 74.0f : 78.0f), phase = face ? 0.4f : 1.2f;
    const float half = face ? 52.0f : 48.0f, length = face ? 96.0f : 100.0f, outline = 5.0f;
    const uint32_t key = face ? 31u : 17u;
    const Rgb meat = face ? hex(0xb8402c) : hex(0xcc4a33), crisp = face ? hex(0x7a2414) : hex(0x8f2c18);
    const Rgb fat = hex(0xffe3c4), fatShade = hex(0xf2b89a), ink = hex(0x3a140a);
    auto frame = [=](float x, float y, float& along, float& across) {
        const float dx = x - 128.0f, dy = y - 128.0f;
        along = dx * c + dy * s;
        const float t = -dx * s + dy * c;
        const float centre = amp * std::sin(k * along + phase);
        const float slope = amp * k * std::cos(k * along + phase);
        across = (t - centre) / std::sqrt(1.0f + slope * slope);
    };
    auto dist = [=](float x, float y) {
        float along, across;
        frame(x, y, along, across);
        const float ragged = length + 4.0f * std::sin(across * 0.25f + (along > 0 ? 1.0f : 2.5f));
        const float sideD = std::abs(across) - half, endD = std::abs(along) - ragged;
        return std::max(sideD, endD);
    };
    // Drop shadow.
    paint(
        im, 0, 0, S, S, [&](float x, float y) { return dist(x - 4, y - 6) - 1.0f; }, flat(hex(0x2a0c06)),
        0.3f, 6.0f);
    paint(
        im, 0, 0, S, S, [&](float x, float y) { return dist(x, y) - outline * 0.5f; }, flat(ink));
    paint(
        im, 0, 0, S, S, [&](float x, float y) { return dist(x, y) + outline * 0.5f; },
        [&](float x, float y) {
            float along, across;
            frame(x, y, along, across);
            const float v = across / half + 0.07f * std::sin(along * 0.11f + 1.0f);
            // Stripes across the strip: fat, meat, fat, meat, fat.
            const float bounds[] = {-0.62f, -0.12f, 0.12f, 0.68f};
            int band = 0;
            for (float b : bounds)
                band += v > b ? 1 : 0;
            Rgb col;
            if (band % 2 == 0) {
                col = mix(fat, fatShade, noise(along * 0.12f, v * 3.0f, key) * 0.6f);
            } else {
                const float n = fbm(along * 0.08f, v * 4.0f, key + 3, 3);
                col = mix(meat, crisp, smoothstep(0.45f, 0.75f, n));
            }
            // Ripples catch the light on their crests.
            const float crest = std::cos(k * along + phase);
            col = col * (0.82f + 0.22f * crest);
            if (band == 1 && crest > 0.55f && v > -0.5f && v < -0.3f) col = mix(col, white, 0.45f);
            if (band == 3 && crest > 0.6f && v > 0.25f && v < 0.35f) col = mix(col, white, 0.35f);
            return col;
        });
    if (face) {
        auto toImage = [=](float along, float across, float& x, float& y) {
            const float t = across + amp * std::sin(k * along + phase);
            x = 128.0f + along * c - t * s;
            y = 128.0f + along * s + t * c;
        };
        for (int e = 0; e < 2; ++e) {
            float ex, ey;
            toImage(e == 0 ? -22.0f : 16.0f, -8.0f, ex, ey);
            const float r = e == 0 ? 11.0f : 12.5f;
            paint(
                im, ex - r - 3, ey - r - 3, ex + r + 3, ey + r + 3,
                [=](float x, float y) { return sdEllipse(x, y, ex, ey, r * 0.85f + 2.5f, r + 2.5f, rot); },
                flat(ink));
            paint(
                im, ex - r, ey - r, ex + r, ey + r,
                [=](float x, float y) { return sdEllipse(x, y, ex, ey, r * 0.85f, r, rot); }, flat(white));
            const float px = ex + 3.0f * c, py = ey + 3.0f * s;
            paint(
                im, px - 6, py - 6, px + 6, py + 6,
                [=](float x, float y) { return sdCircle(x, y, px, py, 5.0f); }, flat(ink));
            paint(
                im, px - 3, py - 3, px + 1, py + 1,
                [=](float x, float y) { return sdCircle(x, y, px - 1.5f, py - 2.0f, 1.6f); }, flat(white));
        }
        float mx, my;
        toImage(-3.0f, 7.0f, mx, my);
        // The smile sits on dark meat, so it gets a light rim to stay readable.
        auto smile = [=](float x, float y) {
            return sdArc(x, y, mx, my, 14.0f, rot + pi * 0.12f, rot + pi * 0.88f);
        };
        paint(
            im, mx - 24, my - 24, mx + 24, my + 24, [=](float x, float y) { return smile(x, y) - 5.0f; },
            flat(fat));
        paint(
            im, mx - 24, my - 24, mx + 24, my + 24, [=](float x, float y) { return smile(x, y) - 2.5f; },
            flat(ink));
        for (int e = 0; e < 2; ++e) {
            float bx, by;
            toImage(e == 0 ? -34.0f : 30.0f, 10.0f, bx, by);
            paint(
                im, bx - 10, by - 10, bx + 10, by + 10,
                [=](float x, float y) { return sdCircle(x, y, bx, by, 6.0f); }, flat(hex(0xff7b8c)), 0.5f,
                4.0f);
        }
    }
    clearBorder(im, 3);
    bleedColours(im);
    return im;
}

FT_Face loadFace(FT_Library library, const char* file) {
    const std::string path = std::string(fontDir) + file;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "make_pictures: cannot open font %s\n", path.c_str());
        return nullptr;
    }
    return face;
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "data/graphics";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "make_pictures: cannot start FreeType\n");
        return 1;
    }
    FT_Face captionFace = loadFace(library, "DejaVuSerif-Italic.ttf");
    FT_Face titleFace = loadFace(library, "DejaVuSans-Bold.ttf");
    FT_Face subtitleFace = loadFace(library, "DejaVuSerif-BoldItalic.ttf");
    if (!captionFace || !titleFace || !subtitleFace) return 1;

    bool ok = true;
    auto write = [&](const Image& im, const std::string& name, bool jpeg) {
        const std::string path = dir + "/" + name;
        if (save(im, path, jpeg))
            std::printf("%s %dx%d\n", path.c_str(), im.w, im.h);
        else
            ok = false;
    };
    const int photoCount = 61;
    const std::vector<Theme> themes = photoThemes(photoCount);
    for (int i = 1; i <= photoCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.jpg", i);
        write(makePhoto(i, captionFace, themes[static_cast<size_t>(i - 1)]), name, true);
    }
    write(makeTitle(titleFace, subtitleFace), "title.png", false);
    write(makeHeart(false), "hearts1.png", false);
    write(makeHeart(true), "hearts2.png", false);
    write(makeBacon(false), "bacon.png", false);
    write(makeBacon(true), "bacon2.png", false);

    FT_Done_Face(captionFace);
    FT_Done_Face(titleFace);
    FT_Done_Face(subtitleFace);
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
