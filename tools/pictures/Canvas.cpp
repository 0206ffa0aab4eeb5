// The canvas: noise, light, distances, text, blurs and the picture writer.
#include "Canvas.h"

#include <IL/il.h>
#include <cstdio>

namespace pictures {

namespace {

// Rounds to the nearest step by adding a half before the cut: 0.5 becomes 127.5 + 0.5 = 128. The
// clamp comes first because additive light such as glow() can push a channel past 1, which would
// not fit a byte.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

} // namespace

// Hashes a lattice point and a key to a repeatable value from 0 to 1, both ends included. The sums
// are done in unsigned arithmetic, where wrapping is defined, so negative coordinates work too.
float lattice(int x, int y, uint32_t key) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + key * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits because a float holds integers of that size exactly; 16777215 is the largest
    // of them and maps to 1.
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

// Value noise in 0..1, smooth between integer lattice points.
float noise(float x, float y, uint32_t key) {
    // floor() rather than a plain cast, which rounds towards zero: x = -0.3 must fall in cell -1
    // with fraction 0.7, or the cells on both sides of zero would mirror each other.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    // The eased fractions have zero slope at the lattice points, so neighbouring cells join
    // without a visible crease.
    const float tx = smooth01(x - fx), ty = smooth01(y - fy);
    const float a = lattice(ix, iy, key), b = lattice(ix + 1, iy, key);
    const float c = lattice(ix, iy + 1, key), d = lattice(ix + 1, iy + 1, key);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

// Layers octaves of noise(), each at half the strength and about twice the frequency of the one
// before. Dividing by the summed strengths (0.5 + 0.25 + 0.125 = 0.875 for three octaves) keeps
// the result in 0..1. At least one octave is needed, or that sum is zero.
float fbm(float x, float y, uint32_t key, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise(x, y, key + static_cast<uint32_t>(i) * 101u);
        norm += amp;
        // Slightly more than 2, so the lattice points of successive octaves do not fall on top of
        // each other and show as a grid.
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Adds to the colour and leaves alpha alone, so sums may exceed 1 until toByte() clamps them. The
// light falls to about 37% of its strength at one radius; the box stops at three, where exp(-9) is
// near 0.0001 and the cut cannot be seen.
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

float sdCircle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

// Folds the point into one quadrant and measures to a box shrunk by `round`, then grows the result
// back, which rounds the corners. The hypot term counts outside and the min term inside: at the
// centre of a box with hw 10, hh 5 and no rounding the result is -5.
float sdBox(float x, float y, float cx, float cy, float hw, float hh, float round) {
    const float qx = std::abs(x - cx) - hw + round, qy = std::abs(y - cy) - hh + round;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - round;
}

// Projects the point onto the segment and clamps to its ends, so a segment of zero length acts as
// a point. The distance is unsigned; callers subtract half the wanted thickness to get a line with
// round caps.
float sdSegment(float x, float y, float ax, float ay, float bx, float by) {
    const float wx = x - ax, wy = y - ay, ex = bx - ax, ey = by - ay;
    const float len2 = ex * ex + ey * ey;
    const float t = len2 > 0 ? clamp01((wx * ex + wy * ey) / len2) : 0.0f;
    return std::hypot(wx - ex * t, wy - ey * t);
}

// k is 1 on the rim, and the excess is scaled by the shorter half-axis. That is exact along the
// short axis but too small along the long one: with a = 20 and b = 10, a point 10 pixels past the
// long end gives 5, so soft edges come out wider there.
float sdEllipse(float x, float y, float cx, float cy, float a, float b, float rot) {
    const float c = std::cos(rot), s = std::sin(rot);
    const float u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
    const float k = std::hypot(u / a, v / b);
    return (k - 1.0f) * std::min(a, b);
}

float sdHeart(float x, float y, float cx, float cy, float hw, float rot) {
    // Works on a unit heart whose lobes are circles of radius 0.35355 about x = 0.25, making its
    // half-width 0.6036.
    const float scale = hw / 0.6036f;
    const float c = std::cos(rot), s = std::sin(rot);
    const float dx = x - cx, dy = y - cy;
    const float px = std::abs((dx * c + dy * s) / scale);
    // Flips y to point upwards and puts the tip at the origin. The unit heart is about 1.10 tall,
    // so 0.55 sets (cx, cy) at its middle height.
    const float py = -(-dx * s + dy * c) / scale + 0.55f;
    float d;
    // Beyond this diagonal the round lobe is nearest. Elsewhere it is either the notch at (0, 1)
    // or the straight side px = py, compared as squared distances, with the sign telling which
    // side of that line the point is on.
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

// Keeps the smallest squared distance to an edge and takes one root at the end. The sign starts as
// outside and flips at each edge crossed, so the winding order does not matter. Needs at least one
// corner, and neighbouring corners must differ because the squared edge length divides.
float sdPolygon(const std::vector<V2>& v, float x, float y) {
    float d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = x - v[i].x, wy = y - v[i].y;
        const float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        const float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        // An edge counts as crossed when all three tests agree. One end is compared with >= and
        // the other with <, so a ray passing exactly through a corner is counted once and not
        // twice.
        const bool c1 = y >= v[i].y, c2 = y<v[j].y, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float sdArc(float x, float y, float cx, float cy, float r, float a0, float a1) {
    float a = std::atan2(y - cy, x - cx);
    const float mid = 0.5f * (a0 + a1);
    // atan2 returns -pi..pi, so the angle is moved to within half a turn of the arc's middle. For
    // an arc from 0.2 pi to 0.8 pi, -0.9 pi becomes 1.1 pi and compares correctly with the ends.
    while (a < mid - pi)
        a += 2 * pi;
    while (a > mid + pi)
        a -= 2 * pi;
    if (a >= a0 && a <= a1) return std::abs(std::hypot(x - cx, y - cy) - r);
    // Outside the sweep the nearer end point counts, which gives a stroked arc round caps.
    const float d0 = std::hypot(x - cx - r * std::cos(a0), y - cy - r * std::sin(a0));
    const float d1 = std::hypot(x - cx - r * std::cos(a1), y - cy - r * std::sin(a1));
    return std::min(d0, d1);
}

// Reaches b exactly at t = mid; with mid = 0.45, t = 0.225 lies halfway from a to b. mid must stay
// below 1, since the second half divides by 1 - mid.
Rgb gradient3(float t, Rgb a, Rgb b, Rgb c, float mid) {
    t = clamp01(t);
    return t < mid ? mix(a, b, t / mid) : mix(b, c, (t - mid) / (1.0f - mid));
}

// Runs the same layout twice, first to measure and then to draw, so the mask's width fits what is
// drawn. The face keeps the new pixel size afterwards.
Mask renderText(FT_Face face, int pixelSize, const std::string& text, int pad) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    // FreeType's metrics are in 1/64 pixel, hence the shifts by 6, and its descender is negative
    // below the baseline.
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
            // A glyph that cannot be loaded is skipped without moving the pen, and the next one is
            // kerned against the last glyph that did load.
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            const int left = pen + g->bitmap_left;
            // The ink of a glyph can reach past its advance, so the right edge is tracked beside
            // the pen and the larger of the two sets the width.
            right = std::max(right, left + static_cast<int>(g->bitmap.width));
            if (mask) {
                for (unsigned row = 0; row < g->bitmap.rows; ++row)
                    for (unsigned col = 0; col < g->bitmap.width; ++col) {
                        const int x = pad + left + static_cast<int>(col);
                        const int y = pad + ascender - g->bitmap_top + static_cast<int>(row);
                        if (x < 0 || y < 0 || x >= mask->w || y >= mask->h) continue;
                        const float v = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f;
                        // Takes the larger coverage where glyph boxes overlap, since a sum could
                        // exceed 1.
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

// Each pass blurs rows from a into b, then columns from b back into a. A running sum makes the
// cost independent of the radius. Outside the mask counts as zero and the size stays the same, so
// the input needs about three radii of padding to keep the full spread.
Mask blur(const Mask& in, int radius) {
    Mask a = in, b = in;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < a.h; ++y) {
            float sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += a.get(x, y);
            for (int x = 0; x < a.w; ++x) {
                b.at(x, y) = sum / (2 * radius + 1);
                // Slides the window one pixel: the value entering on the right is added and the
                // one leaving on the left is dropped.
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

Mask dilate(const Mask& in, float radius) {
    Mask out(in.w, in.h);
    const int r = static_cast<int>(std::ceil(radius));
    // The disc is worked out once as offsets with weights. For radius 2, the offset (2, 0) weighs
    // 0.5 and (1, 1) weighs 1, which makes the soft rim. The output keeps the input's size, so
    // growth past its border is lost.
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

void bleedColours(Image& im) {
    std::vector<char> known(im.px.size());
    // The limit is about one step of an 8-bit alpha channel; anything at or below it counts as
    // having no colour of its own.
    for (size_t i = 0; i < im.px.size(); ++i)
        known[i] = im.px[i].a > 0.004f;
    for (int pass = 0; pass < 64; ++pass) {
        // Pixels filled in this pass are marked in a copy, so they feed their neighbours from the
        // next pass on. Colour thus spreads one pixel per pass in all directions, whatever the
        // scan order, up to 64 pixels. Alpha is left as it is.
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

// Rounds the picture to bytes and hands it to DevIL, which must already be initialised. The alpha
// channel is dropped for JPEG.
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
    // The && skips the save when the upload failed, while the image is released on both paths.
    ok = ok && ilSave(jpeg ? IL_JPG : IL_PNG, path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    if (!ok) std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace pictures
