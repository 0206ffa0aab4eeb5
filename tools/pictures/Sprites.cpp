// The title card and the heart and bacon sprites.
#include "Pictures.h"

namespace pictures {

namespace {

// Places a mask into a full-size mask at (ox, oy).
Mask placed(const Mask& m, int w, int h, int ox, int oy) {
    // Giving title and subtitle masks the card's own size and coordinates lets makeTitle combine
    // them pixel by pixel.
    Mask out(w, h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            // May fall outside the target when the offset is negative or the mask is too large;
            // such pixels are dropped, cropping the mask.
            const int ix = ox + x, iy = oy + y;
            if (ix >= 0 && iy >= 0 && ix < w && iy < h)
                out.at(ix, iy) = m.a[static_cast<size_t>(y) * m.w + x];
        }
    return out;
}

// Vertical extent of the inked rows of a mask.
std::pair<int, int> inkRows(const Mask& m) {
    // Starting values for an empty range: a mask without ink returns its height and -1, so first
    // is greater than last.
    int first = m.h, last = -1;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.a[static_cast<size_t>(y) * m.w + x] > 0.1f) {
                first = std::min(first, y);
                last = std::max(last, y);
                // One inked pixel settles the row.
                break;
            }
    return {first, last};
}

// Fades a sprite's alpha to zero over the outermost pixels, so clamped edges stay invisible.
void clearBorder(Image& im, int width) {
    for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x) {
            // Distance to the nearest edge, 0 on the outermost pixels. With a width of 3 the alpha
            // factors are 0, 1/3 and 2/3, and pixels further in are untouched.
            const int edge = std::min(std::min(x, im.w - 1 - x), std::min(y, im.h - 1 - y));
            if (edge < width) im.at(x, y).a *= static_cast<float>(edge) / static_cast<float>(width);
        }
}

} // namespace

Image makeTitle(FT_Face titleFace, FT_Face subtitleFace) {
    const int W = 1024, H = 768;
    Image im(W, H, hex(0xff7fb0), 0.0f);
    // Size the title to fill most of the card's width.
    Mask probe = renderText(titleFace, 100, "Orvi Velunor", 0);
    // Text width grows about linearly with size, so one trial at 100 is enough: a probe 500 wide
    // gives 172 for a target of 860. The probe's width must not be zero.
    const int titleSize = static_cast<int>(100.0f * 860.0f / static_cast<float>(probe.w));
    const Mask title = renderText(titleFace, titleSize, "Orvi Velunor", 0);
    const Mask subtitle = renderText(subtitleFace, 66, "a greeting intro", 0);
    const auto [t0, t1] = inkRows(title);
    const auto [s0, s1] = inkRows(subtitle);
    // Centres on the inked rows, since blank rows in the mask would push the text off its place.
    // With ink in rows 10 to 150 the midpoint is 80, so titleY is 330 - 80 = 250.
    const int titleX = (W - title.w) / 2, titleY = static_cast<int>(H * 0.43f) - (t0 + t1) / 2;
    const int subX = (W - subtitle.w) / 2, subY = static_cast<int>(H * 0.68f) - (s0 + s1) / 2;
    const Mask t = placed(title, W, H, titleX, titleY);
    const Mask s = placed(subtitle, W, H, subX, subY);
    // Takes the larger coverage of the two instead of their sum, so an overlap cannot exceed full
    // coverage.
    Mask both = t;
    for (size_t i = 0; i < both.a.size(); ++i)
        both.a[i] = std::max(both.a[i], s.a[i]);

    const Mask outline = dilate(t, 7.0f);
    const Mask subOutline = dilate(s, 4.0f);
    // Widened past the title's outline of 7 before blurring, so the glow shows around it.
    Mask halo = dilate(both, 10.0f);
    halo = blur(halo, 14);
    // Reading each outline at a shifted position moves its shadow right and down, further for the
    // title than for the smaller subtitle. Near the left and top the coordinates go negative, so
    // get has to accept them.
    Mask shadowSource(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            shadowSource.at(x, y) = std::max(outline.get(x - 8, y - 10), subOutline.get(x - 5, y - 6));
    const Mask shadow = blur(shadowSource, 5);

    // Stamped from back to front: glow, shadow, outline, then the letters.
    stamp(im, halo, 0, 0, flat(hex(0xff6fa8)), 0.55f);
    stamp(im, shadow, 0, 0, flat(hex(0x1a0420)), 0.65f);
    stamp(im, outline, 0, 0, flat(hex(0x4a0a40)));
    // The gradient spans the inked rows only, so its full range falls on the letters. The title
    // needs more than one inked row, or the division below has a zero divisor.
    const float top = static_cast<float>(titleY + t0), bottom = static_cast<float>(titleY + t1);
    stamp(im, t, 0, 0, [&](float, float y) {
        const float v = clamp01((y - top) / (bottom - top));
        Rgb c = gradient3(v, hex(0xfffaf0), hex(0xffb3cf), hex(0xff5c7a), 0.5f);
        // The abrupt stop at 0.45 is what draws the edge of the glossy upper part.
        if (v < 0.45f) c = mix(c, white, 0.25f);
        return c;
    });
    stamp(im, subOutline, 0, 0, flat(hex(0x3a0a38)));
    stamp(im, s, 0, 0, flat(hex(0xffeedd)));
    // Two little hearts beside the subtitle.
    const float hy = subY + (s0 + s1) / 2.0f + 2;
    for (int side = -1; side <= 1; side += 2) {
        const float hx = side < 0 ? subX - 48.0f : subX + subtitle.w + 48.0f;
        // Subtracting 4 from the distance grows the heart by 4 on all sides; the glossy heart
        // painted over it leaves that as a dark rim. The box of 30 leaves room for 24 + 4.
        paint(
            im, hx - 30, hy - 30, hx + 30, hy + 30,
            [=](float x, float y) { return sdHeart(x, y, hx, hy, 24.0f) - 4.0f; }, flat(hex(0x3a0a38)));
        glossyHeart(im, hx, hy, 24.0f, 0.0f, hex(0xf0284a));
    }
    // The card's border rows must stay clear, or clamped edges smear.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Done after the last painting, since anything painted later could fill the border
            // again. The factor climbs from 0 to 5/6 over six pixels.
            const int edge = std::min(std::min(x, W - 1 - x), std::min(y, H - 1 - y));
            if (edge < 6) im.at(x, y).a *= static_cast<float>(edge) / 6.0f;
        }
    bleedColours(im);
    return im;
}

Image makeHeart(bool sticker) {
    const int S = 256;
    // The sticker's heart is smaller to make room for its white border: 96 + 9 is close to the
    // plain heart's 104.
    const float cx = 128, cy = 134, hw = sticker ? 96.0f : 104.0f;
    Image im(S, S, sticker ? hex(0xff9cc2) : hex(0xff4060), 0.0f);
    // Shared by the halo, border and fill so that they line up; it is negative inside the heart.
    auto d = [=](float x, float y) { return sdHeart(x, y, cx, cy, hw); };
    // Soft halo.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // For the sticker the halo starts at the outside of the white border, 9 pixels from
            // the heart.
            const float dist = d(x + 0.5f, y + 0.5f) - (sticker ? 9.0f : 0.0f);
            if (dist > 0) {
                // The square makes the glow drop quickly: 0.45 at the edge, about 0.11 at 8 pixels
                // and nothing from 16.
                const float a = 0.45f * std::pow(clamp01(1.0f - dist / 16.0f), 2.0f);
                im.blend(x, y, sticker ? hex(0xffb3d1) : hex(0xff3355), a);
            }
        }
    if (sticker) {
        paint(
            im, 0, 0, S, S, [&](float x, float y) { return d(x, y) - 9.0f; }, flat(hex(0xfffafc)));
        paint(im, 0, 0, S, S, d, [&](float x, float y) {
            // Position along a slanted axis, 0.5 at the centre and rising to the lower right. A
            // point hw straight below the centre gives 0.44 + 0.5 = 0.94, near the dark end.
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
                    // Summing square roots gives a four-pointed star with hollow sides: for r = 16
                    // the edge passes through (16, 0) but only (4, 4) on the diagonal. The value
                    // is not a distance in pixels.
                    return std::pow(ax, 0.5f) + std::pow(ay, 0.5f) - std::pow(r, 0.5f);
                },
                flat(white), 0.95f, 0.4f);
        }
    } else {
        paint(im, 0, 0, S, S, d, [&](float x, float y) {
            const float t = clamp01(((x - cx) * 0.35f + (y - cy) * 0.75f) / hw * 0.6f + 0.5f);
            Rgb c = gradient3(t, hex(0xff6b7f), hex(0xe0102f), hex(0x7a0015), 0.45f);
            // Darkens the rim to make the heart look rounded: 0.7 brightness at the edge, 0.85 at
            // 6 pixels in and full from 12.
            const float rim = smoothstep(0.0f, 12.0f, -d(x, y));
            return c * (0.7f + 0.3f * rim);
        });
        // The strong highlights sit upper left, where the gradient is lightest, and go on after
        // the body or it would cover them.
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
    // k turns a distance along the strip into a wave angle, one full wave every 74 or 78 pixels.
    const float amp = face ? 12.0f : 11.0f, k = 2.0f * pi / (face ? 74.0f : 78.0f),
                phase = face ? 0.4f : 1.2f;
    // Both half and length are measured from the centre, so the strip is about twice as long and
    // as wide as these numbers.
    const float half = face ? 52.0f : 48.0f, length = face ? 96.0f : 100.0f, outline = 5.0f;
    const uint32_t key = face ? 31u : 17u;
    const Rgb meat = face ? hex(0xb8402c) : hex(0xcc4a33), crisp = face ? hex(0x7a2414) : hex(0x8f2c18);
    const Rgb fat = hex(0xffe3c4), fatShade = hex(0xf2b89a), ink = hex(0x3a140a);
    // Turns an image point into strip coordinates: along the tilted axis, and across from the wavy
    // centre line.
    auto frame = [=](float x, float y, float& along, float& across) {
        const float dx = x - 128.0f, dy = y - 128.0f;
        along = dx * c + dy * s;
        const float t = -dx * s + dy * c;
        const float centre = amp * std::sin(k * along + phase);
        const float slope = amp * k * std::cos(k * along + phase);
        // Dividing by the slope term approximates the distance square to the curve, so the strip
        // keeps its width where the wave is steep. At the steepest point of the smiling strip the
        // divisor is about 1.43, and an offset of 10 counts as 7.
        across = (t - centre) / std::sqrt(1.0f + slope * slope);
    };
    auto dist = [=](float x, float y) {
        float along, across;
        frame(x, y, along, across);
        // The ends wobble by up to 4 pixels, with a different phase at each end so that they do
        // not mirror each other.
        const float ragged = length + 4.0f * std::sin(across * 0.25f + (along > 0 ? 1.0f : 2.5f));
        const float sideD = std::abs(across) - half, endD = std::abs(along) - ragged;
        // The larger value wins, so a point is inside only when it is within both the sides and
        // the ends.
        return std::max(sideD, endD);
    };
    // Drop shadow.
    paint(
        im, 0, 0, S, S, [&](float x, float y) { return dist(x - 4, y - 6) - 1.0f; }, flat(hex(0x2a0c06)),
        0.3f, 6.0f);
    // The ink reaches 2.5 outside the edge and the filling painted next stops 2.5 inside it, which
    // leaves a 5 pixel outline centred on the edge.
    paint(
        im, 0, 0, S, S, [&](float x, float y) { return dist(x, y) - outline * 0.5f; }, flat(ink));
    paint(
        im, 0, 0, S, S, [&](float x, float y) { return dist(x, y) + outline * 0.5f; },
        [&](float x, float y) {
            float along, across;
            frame(x, y, along, across);
            // About -1 to 1 from side to side; the slow sine makes the stripes wander instead of
            // running parallel to the edges.
            const float v = across / half + 0.07f * std::sin(along * 0.11f + 1.0f);
            // Stripes across the strip: fat, meat, fat, meat, fat.
            const float bounds[] = {-0.62f, -0.12f, 0.12f, 0.68f};
            // Counts the bounds that v has passed, so even bands are fat and odd ones meat. For v
            // = 0 two are passed, the middle fat; for v = 0.5 three, which is meat.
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
            // Brightness swings between 0.60 in the troughs and 1.04 on the crests, using the same
            // wave as the strip's shape so that light and form agree.
            col = col * (0.82f + 0.22f * crest);
            // Short glints within the two meat bands, limited to a narrow range of v and to the
            // crests.
            if (band == 1 && crest > 0.55f && v > -0.5f && v < -0.3f) col = mix(col, white, 0.45f);
            if (band == 3 && crest > 0.6f && v > 0.25f && v < 0.35f) col = mix(col, white, 0.35f);
            return col;
        });
    if (face) {
        // Goes the other way from frame, so the face can be placed in strip coordinates and follow
        // the tilt and wave. It leaves out the slope divisor, which makes no difference on the
        // centre line and little for the small offsets used here.
        auto toImage = [=](float along, float across, float& x, float& y) {
            const float t = across + amp * std::sin(k * along + phase);
            x = 128.0f + along * c - t * s;
            y = 128.0f + along * s + t * c;
        };
        for (int e = 0; e < 2; ++e) {
            float ex, ey;
            toImage(e == 0 ? -22.0f : 16.0f, -8.0f, ex, ey);
            const float r = e == 0 ? 11.0f : 12.5f;
            // Painted from back to front: an ink ellipse 2.5 larger as the outline, the white, the
            // pupil, then its glint.
            paint(
                im, ex - r - 3, ey - r - 3, ex + r + 3, ey + r + 3,
                [=](float x, float y) { return sdEllipse(x, y, ex, ey, r * 0.85f + 2.5f, r + 2.5f, rot); },
                flat(ink));
            paint(
                im, ex - r, ey - r, ex + r, ey + r,
                [=](float x, float y) { return sdEllipse(x, y, ex, ey, r * 0.85f, r, rot); }, flat(white));
            // Both pupils move 3 pixels along the strip's axis, so the eyes look the same way.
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
            // Adding rot to both angles tilts the mouth with the strip.
            return sdArc(x, y, mx, my, 14.0f, rot + pi * 0.12f, rot + pi * 0.88f);
        };
        // The same arc is painted twice, first 5 thick to each side in fat colour and then 2.5 in
        // ink, leaving a light rim of 2.5. The order matters, as the wider one would hide the ink.
        paint(
            im, mx - 24, my - 24, mx + 24, my + 24, [=](float x, float y) { return smile(x, y) - 5.0f; },
            flat(fat));
        paint(
            im, mx - 24, my - 24, mx + 24, my + 24, [=](float x, float y) { return smile(x, y) - 2.5f; },
            flat(ink));
        for (int e = 0; e < 2; ++e) {
            float bx, by;
            // The cheeks lie 12 and 14 further out along the strip than the eyes, and lower,
            // beside the mouth.
            toImage(e == 0 ? -34.0f : 30.0f, 10.0f, bx, by);
            paint(
                im, bx - 10, by - 10, bx + 10, by + 10,
                [=](float x, float y) { return sdCircle(x, y, bx, by, 6.0f); }, flat(hex(0xff7b8c)), 0.5f,
                4.0f);
        }
    }
    // The fade comes after all painting and before bleedColours, the same order as in the other
    // sprites, so bleedColours sees the final alpha.
    clearBorder(im, 3);
    bleedColours(im);
    return im;
}

} // namespace pictures
