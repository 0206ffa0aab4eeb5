// The keepsake scenes of the photographs: flowers, paintings, smileys, hearts, balloons, cake
// and the cat.
#include "Pictures.h"

namespace pictures {

namespace {

// Paints the petals as one shape whose radius varies with the angle, then a round centre on top.
// |cos(petals * a / 2)| peaks `petals` times per turn, and its value is the same on both sides of
// atan2's jump, so odd counts close without a seam.
void flower(Image& im, float cx, float cy, float R, int petals, Rgb petal, Rgb centre, float rot) {
    auto dist = [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float a = std::atan2(dy, dx) + rot;
        // The radius runs from 0.42 R between petals to R at their tips; the power below 1
        // broadens the petals. Since this measures along the ray from the centre, it is not a true
        // distance near the gaps.
        const float shape = R * (0.42f + 0.58f * std::pow(std::abs(std::cos(petals * a * 0.5f)), 0.7f));
        return std::hypot(dx, dy) - shape;
    };
    auto colour = [=](float x, float y) {
        const float r = std::hypot(x - cx, y - cy) / R;
        return mix(petal * 0.72f, mix(petal, white, 0.25f), clamp01(r * 1.1f));
    };
    paint(im, cx - R, cy - R, cx + R, cy + R, dist, colour);
    // At 0.27 R the centre stays inside the 0.42 R that the petals cover in all directions, so no
    // background shows around it.
    const float cr = R * 0.27f;
    paint(
        im, cx - cr, cy - cr, cx + cr, cy + cr, [=](float x, float y) { return sdCircle(x, y, cx, cy, cr); },
        [=](float x, float y) {
            // The noise is sampled at picture coordinates with a fixed key, so the speckles differ
            // from flower to flower without using up a random number.
            const float n = noise(x * 0.6f, y * 0.6f, 5);
            return mix(centre, centre * 0.6f, n * 0.6f + clamp01((y - cy) / cr) * 0.3f);
        });
}

// The scene draws indexes with below(7) and % 7, so those numbers must change along with the
// length of this table.
const Rgb flowerColours[] = {hex(0xe63946), hex(0xffd60a), hex(0xffffff), hex(0xff85a1),
                             hex(0x9d4edd), hex(0xff8c42), hex(0x4cc9f0)};

// Paints one balloon from the top down: the envelope, two ropes and the basket. All sizes follow R
// except the ropes' thickness. The basket ends near cy + 1.8 R, which a caller has to allow for
// when placing it.
void balloon(Image& im, float cx, float cy, float R, Rgb c1, Rgb c2, int gores) {
    const std::vector<V2> cone = {{cx - R * 0.88f, cy + R * 0.3f},
                                  {cx + R * 0.88f, cy + R * 0.3f},
                                  {cx + R * 0.28f, cy + R * 1.3f},
                                  {cx - R * 0.28f, cy + R * 1.3f}};
    // A smooth minimum merges the sphere and the tapering cone. Where the two distances differ by
    // more than k the smaller one passes unchanged; where they are equal the result is k / 4 = R /
    // 16 lower, which fills the crease at the joint.
    auto envelope = [&](float x, float y) {
        const float a = sdCircle(x, y, cx, cy, R), b = sdPolygon(cone, x, y);
        const float k = R * 0.25f, h = clamp01(0.5f + 0.5f * (b - a) / k);
        return b + (a - b) * h - k * h * (1 - h);
    };
    paint(im, cx - R, cy - R, cx + R, cy + R * 1.35f, envelope, [&](float x, float y) {
        // Half the envelope's width on this row: the circle above the centre, a straight taper
        // below it. The inner limit keeps the root real on the softened rows just outside the
        // circle.
        const float half = y < cy ? std::sqrt(std::max(1.0f, R * R - (y - cy) * (y - cy)))
                                  : R * (1.0f - 0.72f * clamp01((y - cy) / (R * 1.3f)));
        const float u = clamp01(0.5f + 0.5f * (x - cx) / std::max(half, 1.0f));
        // asin turns the position across the balloon into an angle around it, so the coloured
        // strips narrow towards the sides as on a real sphere. At u = 0.75 the angle fraction is
        // 0.667, not 0.75.
        const float s = std::asin(u * 2 - 1) / pi + 0.5f;
        const Rgb base = static_cast<int>(s * gores) % 2 ? c1 : c2;
        // Darkens towards both sides, down to 0.55 of the colour at the rim; the highlight added
        // below sits to the upper left.
        const float shade = 1.0f - 0.45f * std::pow(std::abs(u * 2 - 1), 2.0f);
        const float light = clamp01(1.0f - std::hypot(x - (cx - R * 0.35f), y - (cy - R * 0.45f)) / R);
        return mix(base * shade, white, light * 0.35f);
    });
    const float by = cy + R * 1.55f, bw = R * 0.17f;
    // The ropes start at 1.28 R, a little above the cone's lower edge at 1.3 R, so that no gap
    // opens between them. Subtracting 0.5 makes them one pixel thick at any balloon size.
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
            // Diagonal stripes stand in for wickerwork; the mix swings between 0.2 and 0.8, so
            // neither brown appears pure.
            return mix(hex(0xa0703c), hex(0x6b4423), 0.5f + 0.5f * std::sin((x + y) * 1.3f) * 0.6f);
        });
}

} // namespace

// Chooses between a meadow and a close-up, each painted from back to front. The random draws form
// one sequence, here as in the other scenes: adding, removing or moving a draw changes everything
// drawn after it for the same generator state.
void sceneFlowers(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    if (rng.chance(0.55f)) {
        // Meadow.
        const float horizon = H * rng.range(0.32f, 0.45f);
        // The gradient ends at the horizon, not at the bottom of the picture, so the full range of
        // sky colours shows above the land.
        fillAll(im, [&](float, float y) { return mix(hex(0x6fb7ff), hex(0xe8f6ff), clamp01(y / horizon)); });
        const int clouds = 1 + rng.below(3);
        for (int i = 0; i < clouds; ++i)
            cloud(im, W * rng.range(0.1f, 0.9f), horizon * rng.range(0.3f, 0.7f), W * rng.range(0.05f, 0.1f),
                  rng, white, hex(0xd4e2f0), 0.95f);
        // One key serves the far ridge and, plus one, the grass, so the two patterns are unrelated
        // yet cost a single draw.
        const uint32_t key = rng.next();
        // The far ridge rises above the horizon by up to 8% of the height. The nearer meadow is
        // filled next and hides its lower part.
        fillBelow(
            im, [=](float x) { return horizon - H * 0.08f * fbm(x * 2.0f / W, 0.2f, key, 3); },
            [&](float, float y) {
                return mix(hex(0x8bbf6a), hex(0x6aa84f), clamp01((y - horizon) / H * 3));
            });
        // The sine moves this edge between the horizon and 10% of the height below it.
        fillBelow(
            im, [=](float x) { return horizon + H * 0.05f - H * 0.05f * std::sin(x * 4.0f / W + 1.0f); },
            [&](float x, float y) {
                // The noise changes much faster across than down, giving streaks about 2 pixels
                // wide and 12 tall that read as grass.
                const float n = noise(x * 0.5f, y * 0.08f, key + 1);
                return mix(hex(0x5fa140), hex(0x2f6b1f),
                           clamp01((y - horizon) / (H - horizon)) * 0.7f + n * 0.2f);
            });
        // One flower per 2600 pixels keeps the density equal at all picture sizes: 1024 by 768
        // gives 302.
        const int count = static_cast<int>(W * H / 2600.0f);
        std::vector<std::array<float, 3>> spots;
        for (int i = 0; i < count; ++i)
            spots.push_back({W * rng.unit(), horizon + 10 + (H - horizon) * rng.unit(), 0});
        // Sorted from far to near, because each flower is painted over the ones before it and
        // lower ones stand closer to the viewer.
        std::sort(spots.begin(), spots.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
        // Each meadow uses three neighbouring colours of the table, wrapping at its end: a start
        // of 6 gives entries 6, 0 and 1.
        const int palette = rng.below(7);
        for (const auto& s : spots) {
            const float depth = (s[1] - horizon) / (H - horizon);
            // Squaring the depth keeps distant flowers tiny and lets the near ones grow quickly.
            // With a short side of 768, the radius is about 2 at the horizon, 13.5 halfway down
            // and 48 at the bottom.
            const float R = 2.0f + depth * depth * std::min(W, H) * 0.06f;
            // Flowers this small would have stems thinner than a pixel, so they go without. The
            // stem is painted before its flower, which covers the upper end.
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
        // Pale discs with a rim softened over 30% of their radius look like lights out of focus.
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
            // The stem leans from the flower to stemX and ends 5 pixels below the picture, so its
            // lower end is out of sight.
            paint(
                im, std::min(x, stemX) - 6, y, std::max(x, stemX) + 6, H,
                [=](float px, float py) { return sdSegment(px, py, x, y, stemX, H + 5) - R * 0.06f; },
                flat(hex(0x3d7a2a)));
            // The leaf sits a little below the stem's midpoint, on a randomly chosen side.
            const float lx = (x + stemX) / 2, ly = (y + H) / 2 + R * 0.3f;
            const float side = rng.chance(0.5f) ? 1.0f : -1.0f;
            paint(
                im, lx - R * 1.2f, ly - R, lx + R * 1.2f, ly + R,
                [=](float px, float py) {
                    // With y growing downwards a negative turn lifts the right end. Tying the turn
                    // to `side` therefore makes the leaf's outer tip point upwards on both sides.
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

// Lays 7 to 13 random shapes over a pale gradient, each with its own shadow, and sometimes a grid
// of dots on top. Shapes overlap in the order they are drawn, with no sorting by size.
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
        // One distance function covers all five kinds, so the shadow and the shape below can share
        // it. It captures by value and draws nothing at random, which it must not do because it
        // runs once per pixel.
        auto shape = [=](float px, float py) {
            switch (kind) {
            case 0:
                return sdCircle(px, py, x, y, r);
            case 1:
                // Taking |d| turns the disc into its outline, and subtracting 0.12 r makes a ring
                // 0.24 r wide, centred on the circle.
                return std::abs(sdCircle(px, py, x, y, r)) - r * 0.12f;
            case 2: {
                const float half = (px - x) * std::cos(rot) + (py - y) * std::sin(rot);
                // The larger of two distances is the intersection: a disc cut by a line through
                // its centre at angle `rot`, leaving a half disc.
                return std::max(sdCircle(px, py, x, y, r), half);
            }
            case 3: {
                const float c0 = std::cos(rot), s0 = std::sin(rot);
                // Turns the point into the bar's own axes, so that an upright box can be measured
                // there.
                const float u = (px - x) * c0 + (py - y) * s0, v = -(px - x) * s0 + (py - y) * c0;
                return sdBox(u, v, 0, 0, r, r * 0.35f, r * 0.1f);
            }
            default: {
                const float c0 = std::cos(rot), s0 = std::sin(rot);
                const float u = (px - x) * c0 + (py - y) * s0, v = -(px - x) * s0 + (py - y) * c0;
                // Ends the wavy line at 1.5 r on either side. Without this test the sine would run
                // on to the edge of the painted box.
                if (std::abs(u) > r * 1.5f) return std::abs(u) - r * 1.5f;
                // Measures straight across the wave and not to its nearest point, so the line
                // looks thinner on the steep parts. The phase runs from -9 to 9 radians, nearly
                // three waves.
                return std::abs(v - r * 0.2f * std::sin(u / r * 6.0f)) - r * 0.06f;
            }
            }
        };
        // Must cover the largest shape: the wavy line reaches 1.5 r plus its thickness, and
        // anything beyond the box would be cut off.
        const float reach = r * 1.6f;
        // The shadow is the same shape moved by (5, 7), with the box moved alike and the edge
        // softened over 8 pixels. It goes first so that the shape covers it.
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

// Builds the face in layers over a sunburst: shadow, dark rim, yellow disc, eyes with cheeks, then
// one of two mouths. All the features are placed in fractions of the face radius R, so the face
// scales with the shorter side of the picture.
void sceneSmiley(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const Palette& p = palettes[rng.below(10)];
    const Rgb a = mix(pick(p, 0), white, 0.35f), b = mix(pick(p, 2), white, 0.5f);
    // An even count from 10 to 18. Light and dark rays alternate, so an odd count would leave a
    // broken ray where atan2 jumps from pi to -pi.
    const int rays = 10 + 2 * rng.below(5);
    const float cx = W / 2, cy = H / 2;
    const float twist = rng.range(0.0f, 1.0f);
    fillAll(im, [&](float x, float y) {
        const float ang = std::atan2(y - cy, x - cx) + twist;
        const float s = std::sin(ang * rays * 0.5f);
        const float r = std::hypot(x - cx, y - cy) / std::hypot(cx, cy);
        // The narrow smoothstep softens the borders between rays, and the second mix darkens the
        // picture slightly towards its corners.
        return mix(mix(a, b, smoothstep(-0.05f, 0.05f, s)), a * 0.8f, r * 0.4f);
    });
    const float R = std::min(W, H) * 0.36f;
    paint(
        im, cx - R, cy - R, cx + R + 20, cy + R + 20,
        [=](float x, float y) { return sdCircle(x, y, cx + 8, cy + 12, R); }, flat(black), 0.25f, 14.0f);
    // The rim is a full disc 3.5% larger than the face; the yellow disc painted next leaves just
    // its edge showing.
    paint(
        im, cx - R - 4, cy - R - 4, cx + R + 4, cy + R + 4,
        [=](float x, float y) { return sdCircle(x, y, cx, cy, R + R * 0.035f); }, flat(hex(0x5a3a10)));
    paint(
        im, cx - R, cy - R, cx + R, cy + R, [=](float x, float y) { return sdCircle(x, y, cx, cy, R); },
        [=](float x, float y) {
            // Distance from a light spot at the upper left, scaled so that the colours run from
            // pale to deep yellow across the face and make it look round.
            const float d = std::hypot(x - (cx - R * 0.35f), y - (cy - R * 0.4f)) / (R * 1.7f);
            return gradient3(d, hex(0xfff6a8), hex(0xffd23f), hex(0xf0a010), 0.45f);
        });
    const Rgb ink = hex(0x3b2508);
    // 0 gives two open eyes, 1 gives hearts and 2 a wink. The wink applies to the right side
    // alone, so its left eye takes the open branch below.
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
                    // With y growing downwards, negative angles are the upper half of the circle,
                    // so the closed eye is an arch. Subtracting 0.025 R gives the thin arc its
                    // stroke.
                    return sdArc(px, py, x, ey + R * 0.06f, R * 0.11f, -pi * 0.95f, -pi * 0.05f) - R * 0.025f;
                },
                flat(ink));
        } else {
            paint(
                im, x - R * 0.1f, ey - R * 0.16f, x + R * 0.1f, ey + R * 0.16f,
                [=](float px, float py) { return sdEllipse(px, py, x, ey, R * 0.075f, R * 0.13f); },
                flat(ink));
            // The glint is offset to the upper left in both eyes and not mirrored, matching the
            // light on the face.
            paint(
                im, x - R * 0.05f, ey - R * 0.1f, x + R * 0.01f, ey - R * 0.02f,
                [=](float px, float py) {
                    return sdCircle(px, py, x - R * 0.025f, ey - R * 0.06f, R * 0.028f);
                },
                flat(white));
        }
        // A wide soft edge and partial opacity turn a plain disc into a blush, moved outwards from
        // the eye on each side.
        paint(
            im, x - R * 0.3f, ey, x + R * 0.3f, ey + R * 0.5f,
            [=](float px, float py) {
                return sdCircle(px, py, x + side * R * 0.12f, ey + R * 0.3f, R * 0.11f);
            },
            flat(hex(0xff6b81)), 0.45f, R * 0.08f);
    }
    const float mr = R * 0.5f, my = cy - R * 0.05f;
    if (rng.chance(0.5f)) {
        // The angles from 0.2 pi to 0.8 pi lie below the mouth's centre, which makes the arc a
        // smile.
        paint(
            im, cx - mr - 4, my, cx + mr + 4, my + mr + 8,
            [=](float x, float y) { return sdArc(x, y, cx, my, mr, pi * 0.2f, pi * 0.8f) - R * 0.035f; },
            flat(ink));
    } else {
        // An open mouth is a disc cut off above a horizontal line, again as the larger of two
        // distances. The fill, the tongue and the outline all use this function, so they stay
        // aligned.
        auto mouth = [=](float x, float y) {
            return std::max(sdCircle(x, y, cx, my, mr * 0.95f), my + mr * 0.15f - y);
        };
        paint(im, cx - mr, my, cx + mr, my + mr, mouth, flat(hex(0x7a1a1a)));
        paint(
            im, cx - mr, my, cx + mr, my + mr,
            [=](float x, float y) {
                // Intersecting with mouth() keeps the tongue inside the lips, although its own
                // circle reaches below them.
                return std::max(mouth(x, y), sdCircle(x, y, cx, my + mr * 0.95f, mr * 0.45f));
            },
            flat(hex(0xff7b8c)));
        // |d| traces the whole border, the straight upper lip included. It is painted last to
        // cover the soft edges of the fill and the tongue.
        paint(
            im, cx - mr - 4, my, cx + mr + 4, my + mr + 4,
            [=](float x, float y) { return std::abs(mouth(x, y)) - R * 0.02f; }, flat(ink));
    }
}

// Paints either a wallpaper of small hearts with one large heart in the middle, or a scatter of
// glossy hearts on a light or dark ground.
void sceneHearts(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const Palette& p = palettes[rng.below(10)];
    const float M = std::min(W, H);
    if (rng.chance(0.5f)) {
        const Rgb a = mix(pick(p, 1), white, 0.75f), b = mix(pick(p, 3), white, 0.65f);
        fillAll(im, [&](float x, float y) { return mix(a, b, clamp01((x / W + y / H) * 0.5f)); });
        const float step = M / rng.range(4.5f, 7.0f);
        // Rows and columns start one step outside the picture and run past the far side, so hearts
        // cut by the border appear there and shifted rows leave no gap.
        for (int j = -1; j * step < H + step; ++j)
            for (int i = -1; i * step < W + step; ++i) {
                // Odd rows are shifted by half a step. j % 2 is -1 for row -1, which still counts
                // as true, so that row is shifted like the other odd ones.
                const float x = i * step + (j % 2 ? step / 2 : 0), y = j * step;
                const Rgb c = (i + j) % 2 ? mix(pick(p, 4), white, 0.4f) : mix(pick(p, 2), white, 0.5f);
                paint(
                    im, x - step, y - step, x + step, y + step,
                    [=](float px, float py) {
                        // Inside the picture the tilt cycles through -0.25, 0 and 0.25 radians
                        // along each row, which breaks up the regular grid without using random
                        // numbers.
                        return sdHeart(px, py, x, y, step * 0.22f, 0.25f * ((i + j) % 3 - 1));
                    },
                    flat(c), 0.8f);
            }
        const float hw = M * 0.3f, cx = W / 2, cy = H / 2;
        paint(
            im, cx - hw * 1.5f, cy - hw * 1.5f, cx + hw * 1.5f, cy + hw * 1.5f,
            [=](float x, float y) { return sdHeart(x, y, cx + 6, cy + 10, hw); }, flat(black), 0.25f, 12.0f);
        // Subtracting from the distance grows the heart evenly by 1.5% of the short side. The
        // glossy heart then covers the middle and leaves a white border.
        paint(
            im, cx - hw * 1.3f, cy - hw * 1.3f, cx + hw * 1.3f, cy + hw * 1.3f,
            [=](float x, float y) { return sdHeart(x, y, cx, cy, hw) - M * 0.015f; }, flat(white));
        glossyHeart(im, cx, cy, hw, 0.0f, rng.chance(0.6f) ? hex(0xe0173c) : hex(0xff4f9a));
    } else {
        const bool dark = rng.chance(0.5f);
        const Rgb a = dark ? hex(0x2b0f3a) : hex(0xfff0f3), b = dark ? hex(0x5a1846) : hex(0xffd6e0);
        fillAll(im, [&](float x, float y) {
            const float r = std::hypot(x - W / 2, y - H / 2) / std::hypot(W / 2, H / 2);
            // b lies at the centre and a at the corners, where r reaches 1.
            return mix(b, a, r);
        });
        const int n = 25 + rng.below(20);
        std::vector<float> sizes(static_cast<size_t>(n));
        // Squaring the random number favours small hearts: a draw of 0.5 gives 0.07 M, while the
        // largest possible is 0.19 M.
        for (float& s : sizes)
            s = M * 0.03f + M * 0.16f * std::pow(rng.unit(), 2.0f);
        // Smallest first, so large hearts cover small ones and seem nearer.
        std::sort(sizes.begin(), sizes.end());
        for (float s : sizes) {
            const float x = W * rng.unit(), y = H * rng.unit();
            const Rgb c = rng.chance(0.5f) ? hex(0xe0173c) : mix(pick(p, rng.below(5)), hex(0xff5c8a), 0.5f);
            glossyHeart(im, x, y, s, rng.range(-0.5f, 0.5f), c, dark ? 0.95f : 0.85f);
        }
    }
}

// Layers a sky, clouds, two ridges and 2 to 5 balloons. The balloons come last, so one that hangs
// low passes in front of the hills.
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
    // The far hills take 30% of the sky's lower colour, which makes them look hazy and fits them
    // to the warm or cool sky.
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
    // Sorting by size puts the small, distant balloons behind the large ones.
    std::sort(sizes.begin(), sizes.end());
    const Rgb colours[] = {hex(0xe63946), hex(0xffd60a), hex(0x3a86ff), hex(0xff8c42),
                           hex(0x8338ec), hex(0x06d6a0), hex(0xffffff), hex(0xff4f9a)};
    for (float R : sizes) {
        const float x = W * rng.range(0.12f, 0.88f), y = H * rng.range(0.18f, 0.6f);
        // An even number of strips (6, 8 or 10) gives the two colours equal shares. They are drawn
        // independently, so both can be the same and the balloon plain.
        balloon(im, x, y, R, colours[rng.below(8)], colours[rng.below(8)], 6 + 2 * rng.below(3));
    }
}

// Works from the background to the candles: soft lights, sometimes bunting, the table, a plate,
// two tiers, sprinkles and flames. `top` carries the height of the surface reached so far, which
// places the second tier and then the candles.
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
        // A parabola that hangs from y0 at both borders and drops by the full sag in the middle,
        // where 4 * 0.5 * 0.5 is 1. The flags use the same function, so they stay attached to the
        // string.
        auto rope = [=](float x) { return y0 + sag * 4.0f * (x / W) * (1.0f - x / W); };
        paint(
            im, 0, 0, W, y0 + sag + 4, [&](float x, float y) { return std::abs(y - rope(x)) - 0.8f; },
            flat(hex(0x555555)));
        const int flags = 7 + rng.below(4);
        for (int i = 0; i < flags; ++i) {
            // Flags sit in the middle of equal slots and fill 80% of each, since s is half of a
            // flag's width.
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
            // The noise is stretched along x, about 50 pixels long and 3 high, so it reads as wood
            // grain.
            const Rgb wood = dark ? hex(0x5a3b2a) : hex(0xc89b6d);
            return mix(wood, wood * 0.8f, noise(x * 0.02f, y * 0.3f, 9) * 0.7f);
        });
    const float cx = W / 2, M = std::min(W, H);
    paint(
        im, cx - M * 0.45f, table - 20, cx + M * 0.45f, table + M * 0.1f,
        [=](float x, float y) { return sdEllipse(x, y, cx, table, M * 0.4f, M * 0.06f); },
        [=](float, float y) { return mix(white, hex(0xd0d0d8), clamp01((y - table) / (M * 0.06f))); });
    // The two lists pair up by index for the lower tier. Their lengths must match the 4 used in
    // the draw and in the index wrapping below.
    const Rgb sponges[] = {hex(0xf7c8d6), hex(0x6b3e26), hex(0xfff3dc), hex(0xb8e6d0)};
    const Rgb icings[] = {hex(0xff6f9c), hex(0x3b2014), hex(0xffffff), hex(0x6fd3b0)};
    const int flavour = rng.below(4);
    float top = table;
    const uint32_t key = rng.next();
    for (int tier = 0; tier < 2; ++tier) {
        const float hw = M * (tier == 0 ? 0.3f : 0.2f), hh = M * (tier == 0 ? 0.11f : 0.09f);
        const float cy = top - hh;
        // The upper tier moves one sponge and two icings on, so the tiers differ. Flavour 3 has
        // sponge 3 with icing 3 below, and sponge 0 with icing 1 above.
        const Rgb sponge = sponges[(flavour + tier) % 4], icing = icings[(flavour + tier * 2) % 4];
        paint(
            im, cx - hw, cy - hh, cx + hw, top,
            [=](float x, float y) { return sdBox(x, y, cx, cy, hw, hh, M * 0.015f); },
            [=](float x, float y) {
                const float edge = std::abs(x - cx) / hw;
                // The icing's lower edge depends on x alone, so it forms vertical drips. Cubing
                // the noise keeps most of them short with a few long ones; they end between 0.35
                // and 1.25 half-heights below the tier's top.
                const float drip =
                    cy - hh +
                    hh * (0.35f + 0.45f * std::pow(noise(x * 0.08f, 0.5f, key + tier), 3.0f) * 2.0f);
                const Rgb base = y < drip ? icing : sponge;
                // Darkens by up to 30% towards the sides, so the flat box looks like a cylinder.
                return base * (1.0f - 0.3f * edge * edge);
            });
        for (int i = 0; i < 30; ++i) {
            const float x = cx + hw * rng.range(-0.9f, 0.9f), y = cy + hh * rng.range(-0.9f, 0.9f);
            // Half a turn covers all directions, because a sprinkle looks the same from both ends.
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
        // The next tier stands on this one. After both tiers `top` is 0.4 M above the table, and
        // the candles start there.
        top = cy - hh;
    }
    // This height is the middle of the lower tier, whose half-height is also 0.11 M.
    if (rng.chance(0.5f)) glossyHeart(im, cx, table - M * 0.11f, M * 0.06f, 0.0f, hex(0xe0173c));
    const int candles = 3 + rng.below(5);
    for (int i = 0; i < candles; ++i) {
        // Spreads the candles evenly from -0.17 M to 0.17 M, inside the upper tier's half-width of
        // 0.2 M. The second of five lands at -0.085 M. A lone candle would stand in the middle,
        // without a division by zero.
        const float x =
            cx + M * 0.17f * ((candles > 1 ? static_cast<float>(i) / (candles - 1) : 0.5f) * 2 - 1);
        const float h = M * 0.09f, w = M * 0.012f;
        const Rgb c = pick(palettes[2], i);
        paint(
            im, x - w, top - h, x + w, top + 2,
            [=](float px, float py) { return sdBox(px, py, x, top - h / 2, w, h / 2); },
            [=](float px, float py) { return std::sin((px + py) * 0.8f) > 0 ? c : white; });
        const float fy = top - h - M * 0.025f;
        // The halo is added before the flame, so the flame keeps its own colours on top of it.
        glow(im, x, fy, M * 0.03f, hex(0xffb347), 0.5f);
        paint(
            im, x - 6, fy - M * 0.03f, x + 6, fy + M * 0.02f,
            [=](float px, float py) {
                // The upper half is twice as tall, which gives the flame its pointed look. Both
                // halves have the same width at fy, so they meet without a step.
                const float stretch = py < fy ? 2.0f : 1.0f;
                return sdEllipse(px, py, x, fy, M * 0.009f, M * 0.009f * stretch);
            },
            [=](float, float py) {
                return mix(hex(0xfff6c0), hex(0xff9a2e), clamp01((fy - py) / (M * 0.02f) + 0.3f));
            });
    }
}

// Paints the cat's head from back to front: shadow, ears, head, stripes, eyes, nose, mouth,
// whiskers and blush. Positions are fractions of R about (cx, cy), and paired features come from
// loops that mirror x through `side`.
void sceneCat(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const Palette& p = palettes[rng.below(10)];
    const Rgb bgA = mix(pick(p, 1), white, 0.55f), bgB = mix(pick(p, 3), white, 0.65f);
    const float dot = std::min(W, H) / rng.range(6.0f, 10.0f);
    fillAll(im, [&](float x, float y) {
        // Every second row of dots is shifted by half a cell; each cell then measures from its own
        // centre.
        const float gx = std::fmod(x + (static_cast<int>(y / dot) % 2) * dot * 0.5f, dot) - dot / 2;
        const float gy = std::fmod(y, dot) - dot / 2;
        return std::hypot(gx, gy) < dot * 0.18f ? bgB : bgA;
    });
    const Rgb furs[] = {hex(0xf0a04b), hex(0x9a9aa5), hex(0x3a3a42), hex(0xf6ead8)};
    // Cats take turns with the coats, so no two look alike.
    static int cats = 0;
    // The coat depends on how many cats this process has painted, not on rng, so the order of the
    // calls affects the picture. The counter has no lock, so cats must be painted from one thread.
    const int kind = cats++ % 4;
    const Rgb fur = furs[kind], furDark = kind == 2 ? hex(0x22222a) : fur * 0.75f;
    const Rgb inner = hex(0xffa6b8);
    const float cx = W / 2, cy = H * 0.56f, R = std::min(W, H) * 0.33f;
    paint(
        im, cx - R * 1.3f, cy - R, cx + R * 1.3f, cy + R * 1.2f,
        [=](float x, float y) { return sdEllipse(x, y, cx + 8, cy + 12, R * 1.12f, R * 0.9f); }, flat(black),
        0.2f, 14.0f);
    // The ears go before the head, which covers their lower corners. Mirroring reverses the order
    // of the corners, which sdPolygon() accepts. Subtracting a little from the distance rounds the
    // tips.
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
    // The cream coat, the last of the four, has no forehead stripes.
    if (kind != 3) {
        for (int i = -1; i <= 1; ++i) {
            const float x = cx + i * R * 0.16f;
            paint(
                im, x - R * 0.1f, cy - R * 0.9f, x + R * 0.1f, cy - R * 0.4f,
                [=](float px, float py) {
                    // The middle stripe reaches lower than its neighbours, and the lower ends lean
                    // very slightly towards the middle of the face.
                    return sdSegment(px, py, x, cy - R * 0.86f, x * 0.98f + cx * 0.02f,
                                     cy - R * (i == 0 ? 0.52f : 0.6f)) -
                           R * 0.035f;
                },
                flat(kind == 2 ? hex(0x50505c) : fur * 0.6f));
        }
    }
    const Rgb iris = rng.chance(0.5f) ? hex(0x7fc241) : hex(0xf2c12e);
    // Drawn once, before the loop, so both eyes are open or both closed.
    const bool happy = rng.chance(0.35f);
    for (int side = -1; side <= 1; side += 2) {
        const float ex = cx + side * R * 0.42f, ey = cy - R * 0.12f;
        if (happy) {
            // A closed eye is the upper part of a circle, drawn as a stroked arch; the rest of the
            // loop, for open eyes, is then skipped.
            paint(
                im, ex - R * 0.25f, ey - R * 0.25f, ex + R * 0.25f, ey + R * 0.2f,
                [=](float x, float y) {
                    return sdArc(x, y, ex, ey + R * 0.08f, R * 0.16f, -pi * 0.9f, -pi * 0.1f) - R * 0.03f;
                },
                flat(hex(0x2a1a14)));
            continue;
        }
        // The open eye is built in a fixed order, iris, outline, slit pupil and glint, each partly
        // covering the one before.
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
        // Offset the same way in both eyes instead of mirrored, as if one lamp lit them from the
        // upper left.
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
    // Mouth and whiskers are light on the black coat, where the dark brown would hardly show.
    const Rgb ink = kind == 2 ? hex(0xd8d8e0) : hex(0x3a2418);
    paint(
        im, cx - R * 0.3f, ny, cx + R * 0.3f, ny + R * 0.3f,
        [=](float x, float y) {
            // Two lower half circles of radius 0.1 R, centred 0.1 R either side of the middle, so
            // they meet under the nose in a rounded w.
            return std::min(sdArc(x, y, cx - R * 0.1f, ny + R * 0.08f, R * 0.1f, 0.0f, pi),
                            sdArc(x, y, cx + R * 0.1f, ny + R * 0.08f, R * 0.1f, 0.0f, pi)) -
                   R * 0.015f;
        },
        flat(ink));
    for (int side = -1; side <= 1; side += 2)
        for (int k = -1; k <= 1; ++k) {
            // k moves the start of each whisker by 0.07 R and its far end by a further 0.14 R, so
            // the three fan out.
            const float x0 = cx + side * R * 0.3f, y0 = ny + R * 0.1f + k * R * 0.07f;
            const float x1 = cx + side * R * 1.05f, y1 = y0 + k * R * 0.14f - R * 0.03f;
            // The box needs min and max because on the left side the whisker runs towards smaller
            // x, and the slope changes with k.
            paint(
                im, std::min(x0, x1), std::min(y0, y1) - 3, std::max(x0, x1), std::max(y0, y1) + 3,
                [=](float x, float y) { return sdSegment(x, y, x0, y0, x1, y1) - 0.6f; }, flat(ink), 0.8f);
        }
    // The blush comes last at 40% opacity with a soft rim, so it tints the fur and the whiskers
    // under it without hiding them.
    for (int side = -1; side <= 1; side += 2) {
        const float bx = cx + side * R * 0.62f, by = cy + R * 0.25f;
        paint(
            im, bx - R * 0.25f, by - R * 0.25f, bx + R * 0.25f, by + R * 0.25f,
            [=](float x, float y) { return sdCircle(x, y, bx, by, R * 0.12f); }, flat(hex(0xff7b9c)), 0.4f,
            R * 0.08f);
    }
}

} // namespace pictures
