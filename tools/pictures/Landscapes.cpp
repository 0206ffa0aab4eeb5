// The landscape scenes of the photographs: sunsets, mountains, night skies, the city, rainbows,
// the beach, northern lights, waves and winter.
#include "Pictures.h"

namespace pictures {

// The picture is built back to front: sky and sea, sun, then the silhouettes, each painted over
// what is there. Every random choice comes from the one rng, so adding, removing or moving a draw
// changes all the choices after it.
void sceneSunset(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    // Rounded down to a whole row, so that the float tests against y and the integer loop over the
    // sea's top rows agree on where the sea begins.
    const float horizon = std::floor(H * rng.range(0.52f, 0.64f));
    // One colour scheme: top, mid and low run from the upper edge down to the horizon, and the sea
    // reuses them. sun colours the disc and its glitter on the water.
    struct Sky {
        Rgb top, mid, low, sun;
    };
    const Sky skies[] = {{hex(0x2b1055), hex(0xd53a9d), hex(0xffb347), hex(0xfff3c4)},
                         {hex(0x1f1c4d), hex(0xe0457b), hex(0xff9a5a), hex(0xffe9a8)},
                         {hex(0x0f3057), hex(0xf2709c), hex(0xffd194), hex(0xfffbe0)},
                         {hex(0x3a1c71), hex(0xd76d77), hex(0xffaf7b), hex(0xfff0d0)}};
    // The 4 has to match the number of rows in skies.
    const Sky sky = skies[rng.below(4)];
    const float sx = W * rng.range(0.25f, 0.75f);
    const float R = std::min(W, H) * rng.range(0.07f, 0.12f);
    // A factor of 1.8 lifts the centre 1.8 radii above the horizon, and -0.2 sinks it 0.2 radii
    // below. Below 1 the horizon cuts the disc, but at least 0.8 radii of it still show.
    const float sy = horizon - R * rng.range(-0.2f, 1.8f);
    const uint32_t key = rng.next();
    fillAll(im, [&](float x, float y) {
        if (y < horizon) return gradient3(y / horizon, sky.top, sky.mid, sky.low, 0.55f);
        const float t = (y - horizon) / (H - horizon);
        // t runs from 0 at the horizon to 1 at the bottom edge. The square root darkens the sea
        // quickly at first: a quarter of the way down, the blend is already half done.
        Rgb c = mix(mix(sky.low, sky.mid, 0.5f) * 0.75f, sky.top * 0.55f, std::sqrt(t));
        const float depth = y - horizon;
        // The glitter path widens towards the viewer, from 0.9 R at the horizon to 3.4 R at the
        // bottom edge.
        const float width = R * (0.9f + t * 2.5f);
        const float dx = (x - sx) / width;
        // Dividing by 0.4 + t stretches the pattern sideways with nearness: the step per pixel
        // falls from 0.15 at the horizon to about 0.043 at the bottom. The smoothstep then turns
        // the noise into separate glints.
        const float broken =
            smoothstep(0.35f, 0.75f, noise(x * 0.06f / (0.4f + t), std::pow(depth, 0.8f) * 0.7f, key));
        // The bell curve leaves about 37% of the light one width away from the sun's column.
        c = c + sky.sun * (0.85f * std::exp(-dx * dx) * broken);
        // The offset on key gives the wave crests a pattern of their own, so they don't simply
        // follow the glints.
        const float wave = noise(x * 0.025f / (0.2f + t), std::pow(depth, 0.75f) * 0.9f, key + 3);
        // Only noise above 0.7 shows, and it starts from zero so crests have no hard edge; a value
        // of 0.9 blends in 0.32 of the pale colour.
        if (wave > 0.7f) c = mix(c, mix(sky.low, white, 0.4f), (wave - 0.7f) * 1.6f);
        return c;
    });
    // Both glows go down before the disc, so the disc keeps its own clear colour on top of them.
    glow(im, sx, sy, R * 3.5f, sky.low, 0.35f);
    glow(im, sx, sy, R * 1.6f, sky.sun, 0.35f);
    // Taking the larger of the circle distance and y - horizon keeps only the part of the disc
    // above the horizon, with a straight lower edge. The colour reaches at most half of sky.low at
    // the bottom of the disc.
    paint(
        im, sx - R, sy - R, sx + R, std::min(sy + R, horizon),
        [&](float x, float y) { return std::max(sdCircle(x, y, sx, sy, R), y - horizon); },
        [&](float, float y) { return mix(sky.sun, sky.low, clamp01((y - sy + R) / (2 * R)) * 0.5f); });
    // Light leaking above the horizon spills onto the sea's top rows too.
    for (int x = 0; x < im.w; ++x)
        for (int y = static_cast<int>(horizon); y < std::min(im.h, static_cast<int>(horizon) + 2); ++y)
            im.at(x, y).c = mix(im.at(x, y).c, sky.low, 0.35f);
    // Shared by the boat, the island, its palms and the birds, so that they all read as dark
    // shapes against the same light.
    const Rgb silhouette = sky.top * 0.35f;
    if (rng.chance(0.6f)) {
        float bx = W * rng.range(0.12f, 0.88f);
        // A boat within two radii of the sun is moved three radii away, towards the side with more
        // room. As sx is within the middle half and R at most 0.12 W, the new place stays between
        // 0.14 W and 0.86 W.
        if (std::abs(bx - sx) < R * 2) bx = sx < W / 2 ? sx + R * 3 : sx - R * 3;
        const float s = H * rng.range(0.06f, 0.11f);
        // With this offset the top of the hull lies 0.23 s below the horizon, so the boat floats
        // on the water and its sails cross the line.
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
        // The smallest distance joins hull, sails and mast into one shape. Subtracting 0.8 from a
        // segment's distance gives it a thickness of 1.6 pixels whatever the size of the boat.
        auto boat = [&](float x, float y) {
            return std::min({sdPolygon(hull, x, y), sdPolygon(sail, x, y), sdPolygon(jib, x, y),
                             sdSegment(x, y, bx, by - s * 1.35f, bx, by - s * 0.1f) - 0.8f});
        };
        paint(im, bx - s, by - s * 1.4f, bx + s, by + s * 0.2f, boat, flat(silhouette));
    }
    if (rng.chance(0.45f)) {
        // A small island with palms on the horizon.
        const bool left = sx > W / 2;
        // The island takes the half of the picture the sun is not in.
        const float ix = left ? W * rng.range(0.05f, 0.3f) : W * rng.range(0.7f, 0.95f);
        const float iw = W * rng.range(0.15f, 0.25f), ih = H * rng.range(0.03f, 0.05f);
        // The ellipse is centred on the horizon and cut there, which leaves a low dome.
        paint(
            im, ix - iw, horizon - ih, ix + iw, horizon + 1,
            [=](float x, float y) { return std::max(sdEllipse(x, y, ix, horizon, iw, ih), y - horizon); },
            flat(silhouette));
        const int palms = 1 + rng.below(3);
        for (int k = 0; k < palms; ++k) {
            const float px = ix + iw * rng.range(-0.5f, 0.5f), lean = rng.range(-0.35f, 0.35f);
            const float ph = H * rng.range(0.1f, 0.16f);
            // The crown is shifted sideways by lean times the height: a lean of 0.3 on a 40 pixel
            // trunk moves it 12 pixels.
            const float tx = px + lean * ph, ty = horizon - ih * 0.6f - ph;
            paint(
                im, std::min(px, tx) - 4, ty, std::max(px, tx) + 4, horizon,
                [=](float x, float y) {
                    // The foot starts half the island's height up. Even at the farthest px, half
                    // of iw from the middle, the dome is still about 0.87 ih high, so the foot
                    // stays hidden inside it.
                    return sdSegment(x, y, px, horizon - ih * 0.5f, tx, ty) - ph * 0.025f;
                },
                flat(silhouette));
            for (int l = 0; l < 6; ++l) {
                // Six leaves fan out in steps of 36 degrees from pointing left to pointing right.
                // As y grows downwards, the negative sines point up.
                const float a = -pi + l * pi / 5.0f;
                // The added term bends a leaf down the more it points sideways: the outermost ones
                // get the direction (±1, 0.55), while a vertical one would not change.
                const float dx = std::cos(a), dy = std::sin(a) + 0.55f * std::abs(std::cos(a));
                const float len = std::hypot(dx, dy), L = ph * 0.45f;
                // The centre lies half of L from the crown and the half length is 0.55 L, so each
                // leaf reaches slightly past the crown and they all join there.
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
    // From none to five birds.
    const int birds = rng.below(6);
    for (int i = 0; i < birds; ++i) {
        const float x = W * rng.range(0.1f, 0.9f), y = horizon * rng.range(0.15f, 0.6f);
        const float s = std::min(W, H) * rng.range(0.012f, 0.025f);
        const float flap = rng.range(0.2f, 0.6f);
        // Two arcs side by side form the wings, joined by the minimum and given a stroke by the
        // 0.7. A larger flap puts the centres of both arcs lower.
        auto bird = [=](float px, float py) {
            return std::min(sdArc(px, py, x - s, y + s * flap * 2, s * 1.1f, -pi * 0.85f, -pi * 0.25f),
                            sdArc(px, py, x + s, y + s * flap * 2, s * 1.1f, -pi * 0.75f, -pi * 0.15f)) -
                   0.7f;
        };
        paint(im, x - 2.5f * s, y - 2 * s, x + 2.5f * s, y + 2 * s, bird, flat(silhouette));
    }
}

// The ranges are drawn from the farthest to the nearest, each covering the foot of the one behind.
// A lake, if there is one, comes after all of them.
void sceneMountains(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const bool dusk = rng.chance(0.4f);
    const Rgb skyTop = dusk ? hex(0x5b4a8a) : hex(0x4a90d9);
    const Rgb skyLow = dusk ? hex(0xffb88c) : hex(0xdcefff);
    const Rgb far = dusk ? hex(0xb98aa8) : hex(0x9fb8d8);
    const Rgb nearC = dusk ? hex(0x2a1b3d) : hex(0x1e3d2f);
    const bool lake = rng.chance(0.45f);
    // The level is drawn even when there is no lake, so the choices that follow don't depend on
    // whether there is one.
    const float water = std::floor(H * rng.range(0.72f, 0.8f));
    fillAll(im, [&](float, float y) { return mix(skyTop, skyLow, std::pow(clamp01(y / (H * 0.7f)), 0.8f)); });
    // Dusk always gets a sun, daylight only half the time. The short circuit means that no chance
    // is drawn at dusk.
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
    // With a lake the ranges are fitted into the space above the water line instead of the whole
    // height.
    const float bottom = lake ? water : H;
    for (int i = 0; i < layers; ++i) {
        // Goes from 0 for the farthest range to 1 for the nearest, in thirds. The division needs
        // at least two layers.
        const float f = static_cast<float>(i) / (layers - 1);
        // The foot of the ranges moves down from 0.58 to 0.94 of bottom while amp shrinks, so far
        // ranges tower and near ones stay low.
        const float base = bottom * (0.58f + 0.12f * i);
        const float amp = H * (i == 0 ? 0.4f : i == 1 ? 0.28f : i == 2 ? 0.14f : 0.08f);
        const uint32_t key = rng.next();
        const bool sharp = i < 2;
        // Far ranges are a few jagged peaks, near ones rolling hills.
        std::vector<std::array<float, 3>> peaks;
        const int peakCount = sharp ? 3 + rng.below(3) : 0;
        // Each entry holds the peak's x, its height as a share of amp, and its half width. Centres
        // may lie up to a tenth of the width outside the picture, so slopes can run in from the
        // edge.
        for (int k = 0; k < peakCount; ++k)
            peaks.push_back(
                {W * rng.range(-0.1f, 1.1f), rng.range(0.55f, 1.0f), W * rng.range(0.18f, 0.35f)});
        // The farthest range takes 30% of the low sky colour as haze; the nearest is exactly
        // nearC.
        const Rgb colour = mix(mix(far, skyLow, 0.3f * (1 - f)), nearC, f);
        // Takes copies of what it needs, peaks included, and serves twice: for the fill and, on
        // the last layer, for placing the trees.
        auto ridge = [=](float x) {
            float h = 0.0f;
            if (sharp) {
                // Each peak is a triangle falling to zero at its half width, and the highest one
                // at x wins. Starting from 0 keeps the negative values outside all triangles out
                // of the result.
                for (const auto& p : peaks)
                    h = std::max(h, p[1] * (1.0f - std::abs(x - p[0]) / p[2]));
                // The noise roughens the straight slopes by up to an eighth either way. A full
                // peak with noise at 0.5 comes to 0.95, and ground between peaks to 0.1.
                h = h * 0.85f + 0.25f * (fbm(x * 12.0f / W, 0.5f, key, 4) - 0.5f) + 0.1f;
            } else {
                // Near layers have no peaks and use smooth noise alone, with finer hills the
                // nearer the layer. Dividing x by W keeps the shape the same at any picture size.
                h = fbm(x * (2.0f + i) / W, 0.5f, key, 3);
            }
            return base - amp * h;
        };
        fillBelow(im, ridge, [&, base, amp, key, colour](float x, float y) {
            // Turns the row back into the ridge's own scale: 0 at base, 1 at amp above it. The
            // shade below darkens the slope by up to 10% towards its foot.
            const float height = (base - y) / amp;
            Rgb c = mix(colour, colour * 0.8f, clamp01(1.0f - height) * 0.5f);
            // Snow lies only on the two far ranges and only by day. The noise moves its lower
            // limit between 0.58 and 0.70 of amp, so the snow line is ragged.
            if (sharp && !dusk && height > 0.58f + 0.12f * noise(x * 0.06f, y * 0.02f, key)) {
                const float side = noise(x * 0.04f, y * 0.04f, key + 1);
                c = mix(hex(0xf7faff), hex(0xb3c3da), side * 0.7f);
            }
            return c;
        });
        // Trees stand only on the nearest range, when every other range is already drawn.
        if (i == layers - 1 && rng.chance(0.7f)) {
            const int trees = 6 + rng.below(14);
            for (int t = 0; t < trees; ++t) {
                const float x = W * rng.range(0.0f, 1.0f);
                // The foot is placed below the ridge line so that the tree stands in the slope and
                // not on its outline.
                pine(im, x, ridge(x) + H * 0.04f, H * rng.range(0.07f, 0.16f), nearC * 0.6f);
            }
        }
    }
    // Comes last, once the mountains and trees above the water line are finished.
    if (lake) reflect(im, static_cast<int>(water), dusk ? hex(0x3b2d5a) : hex(0x2d6a8f), 0.25f, rng.next());
}

// The sky is laid down first, with its light added on top, then the moon. Hill, house and trees
// follow, so they cover whatever of the sky lies behind them.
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
                // The vertical distance from a slanting line through the middle column at 0.4 H,
                // counted in units of 0.16 H. With a tilt of 0.5 the line lies W / 4 lower at the
                // right edge than in the middle.
                const float d = (y - H * 0.4f - (x - W / 2) * tilt) / (H * 0.16f);
                const float band = std::exp(-d * d) * fbm(x * 0.02f, y * 0.02f, key, 4);
                // The light is added to the gradient instead of replacing it, so the band stays
                // faint and the sky shows through.
                im.add(x, y, hex(0x8c7bd1) * (band * 0.25f));
            }
    }
    // The number follows the area, one for every 900 pixels, so the density is equal at any size:
    // 800 by 600 gives 533. They go before the moon, which then covers those behind it.
    stars(im, rng, static_cast<int>(W * H / 900.0f), H * 0.8f);
    const float mr = std::min(W, H) * rng.range(0.07f, 0.11f);
    const float mx = W * rng.range(0.2f, 0.8f), my = H * rng.range(0.15f, 0.35f);
    glow(im, mx, my, mr * 3.5f, hex(0x9fa8ff), 0.25f);
    const bool crescent = rng.chance(0.5f);
    // Centre of the circle that cuts the crescent. It lies about 0.49 mr from the moon's centre,
    // so with a radius of 0.85 mr it reaches past the rim on one side and leaves a crescent about
    // 0.64 mr thick on the other.
    const float cx = mx + mr * 0.45f, cy = my - mr * 0.2f;
    const uint32_t craters = rng.next();
    paint(
        im, mx - mr, my - mr, mx + mr, my + mr,
        [=](float x, float y) {
            const float d = sdCircle(x, y, mx, my, mr);
            // The larger of one distance and the negated other cuts the second shape out of the
            // first.
            return crescent ? std::max(d, -sdCircle(x, y, cx, cy, mr * 0.85f)) : d;
        },
        [=](float x, float y) {
            // Measured from the moon's centre in radii, so the patches keep their scale when the
            // moon is larger or smaller.
            const float n = fbm((x - mx) / mr * 2.0f, (y - my) / mr * 2.0f, craters, 3);
            return mix(hex(0xfffbe6), hex(0xd8d2b8), smoothstep(0.5f, 0.7f, n));
        });
    if (rng.chance(0.35f)) {
        const float x0 = W * rng.range(0.1f, 0.5f), y0 = H * rng.range(0.08f, 0.3f);
        const float len = W * rng.range(0.15f, 0.3f);
        // The streak falls to the right, 0.35 down for each step across, and the glow marks its
        // lower end.
        const float x1 = x0 + len, y1 = y0 + len * 0.35f;
        paint(
            im, x0, y0, x1, y1, [=](float x, float y) { return sdSegment(x, y, x0, y0, x1, y1) - 0.8f; },
            [=](float, float) { return white; }, 0.8f, 1.5f);
        glow(im, x1, y1, 4, white, 0.6f);
    }
    const uint32_t key = rng.next();
    const Rgb hill = hex(0x0b0a1c);
    // Kept as a function because the house and the trees below need the ground height at their own
    // x.
    auto ridge = [=](float x) { return H * 0.78f - H * 0.12f * fbm(x * 3.0f / W, 0.3f, key, 3); };
    fillBelow(im, ridge, flat(hill));
    if (rng.chance(0.6f)) {
        // Four pixels into the hill, so no gap shows under the flat floor where the ground slopes.
        const float hx = W * rng.range(0.2f, 0.8f), hy = ridge(hx) + 4;
        const float s = H * rng.range(0.06f, 0.09f);
        const std::vector<V2> house = {
            {hx - s, hy}, {hx - s, hy - s}, {hx, hy - s * 1.7f}, {hx + s, hy - s}, {hx + s, hy}};
        paint(
            im, hx - s, hy - s * 1.8f, hx + s, hy, [&](float x, float y) { return sdPolygon(house, x, y); },
            flat(hex(0x140f26)));
        // The light is laid over the wall first and the window on top, at the same centre, so the
        // pane stays bright and clear.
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

// Two rows of buildings run from left to right, the paler one behind, the dark one with lit
// windows in front.
void sceneCity(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const bool water = rng.chance(0.55f);
    // The foot of the buildings. With water it lies higher, to leave the lower part of the picture
    // for the reflection.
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
    // One unit is one pixel when the shorter side is 400, and two at 800, so the buildings and
    // their windows grow with the picture.
    const float unit = std::min(W, H) / 400.0f;
    for (int layer = 0; layer < 2; ++layer) {
        const Rgb body = layer == 0 ? mix(mid, low, 0.3f) * 0.6f : hex(0x120c22);
        // Starts up to 20 units outside the left edge, so the first building can be cut by the
        // frame.
        float x = -rng.range(0.0f, 20.0f) * unit;
        while (x < W) {
            const float bw = rng.range(22.0f, 60.0f) * unit;
            // H cancels out, so the height is a share of base: a share of 0.5 with base at 300
            // gives 150 pixels.
            const float bh = H * (layer == 0 ? rng.range(0.2f, 0.5f) : rng.range(0.12f, 0.42f)) * (base / H);
            const float cx = x + bw / 2, topY = base - bh;
            const int roof = rng.below(4);
            // The wall reaches from topY to two pixels below base. roof adds a smaller block (1),
            // a mast (2) or a gable (3); 0 leaves it flat. The additions start at or inside the
            // wall so that no seam shows.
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
            // The box has to hold the tallest addition: the mast rises 0.25 bh and the gable 0.5
            // bw above topY. A new kind of roof that is taller needs a larger box.
            paint(im, x - 2, topY - bh * 0.3f - bw * 0.5f, x + bw + 2, base + 1, dist, flat(body));
            if (roof == 2) glow(im, cx, topY - bh * 0.25f, 2.5f * unit, hex(0xff3030), 0.9f);
            if (layer == 1) {
                const float wx = 6.0f * unit, wy = 8.0f * unit;
                // Chosen once for each building, so some are mostly dark and others livelier.
                const float lit = rng.range(0.2f, 0.5f);
                // Windows sit on a grid of 6 by 8 units. The last column starts more than 0.8 wx
                // before the right wall and its pane ends 0.75 wx after its start, so no window
                // sticks out.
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
            // A negative gap lets the next building overlap this one. As bw is at least 22 units
            // and the gap at least -4, x grows by 18 units or more and the loop ends.
            x += bw + rng.range(-4.0f, 6.0f) * unit;
        }
    }
    if (water) reflect(im, static_cast<int>(base), hex(0x1a1640), 0.3f, rng.next());
}

// The order matters here: the clouds cross the bow, and the hills hide its ends.
void sceneRainbow(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    fillAll(im, [&](float, float y) { return mix(hex(0x5aa9f0), hex(0xe2f3ff), y / H); });
    const float sx = rng.chance(0.5f) ? W * 0.12f : W * 0.88f, sy = H * 0.14f, sr = std::min(W, H) * 0.07f;
    glow(im, sx, sy, sr * 4, hex(0xfff1b0), 0.45f);
    paint(
        im, sx - sr, sy - sr, sx + sr, sy + sr, [=](float x, float y) { return sdCircle(x, y, sx, sy, sr); },
        flat(hex(0xfff7cf)));
    // The bow's centre lies low in the picture, and each band's paint box ends at ry, so only the
    // upper half of the circles is drawn.
    const float rx = W * rng.range(0.35f, 0.65f), ry = H * rng.range(0.75f, 0.9f);
    const float R = W * rng.range(0.42f, 0.6f), band = R * 0.05f;
    const Rgb bands[] = {hex(0xff3b3b), hex(0xff9f1c), hex(0xffe14d), hex(0x4cd964),
                         hex(0x3aa0ff), hex(0x5b5bd6), hex(0xa35bd6)};
    for (int i = 0; i < 7; ++i) {
        // Band i covers the radii from r - band to r, so neighbours meet without a gap: with R at
        // 200 and band at 10, the first spans 190 to 200 and the second 180 to 190.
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
    // Receives the height of the nearest hill at the middle column, which is needed after the loop
    // to place the sheep.
    float nearTop = 0;
    for (int i = 0; i < 3; ++i) {
        const float base = H * (0.66f + 0.1f * i), amp = H * 0.07f;
        const float f = (2.0f + i) / W, ph = rng.range(0.0f, 6.0f);
        // The two sines together move the ridge by at most 1.5 amp around base.
        auto ridge = [=](float x) {
            return base - amp * std::sin(x * f * 3.0f + ph) - amp * 0.5f * std::sin(x * f * 7.0f);
        };
        fillBelow(im, ridge, [&](float x, float y) {
            return mix(greens[i], greens[i] * 0.8f, noise(x * 0.05f, y * 0.05f, key + i) * 0.5f);
        });
        if (i == 2) nearTop = ridge(W / 2);
        // Trees go on the middle hill before the nearest one is filled, so that hill can cover
        // them.
        if (i == 1) {
            const int trees = rng.below(5);
            for (int t = 0; t < trees; ++t) {
                const float x = W * rng.unit(), y = ridge(x) + 3, s = H * rng.range(0.025f, 0.04f);
                paint(
                    im, x - 2, y - s, x + 2, y + 1,
                    [=](float px, float py) { return sdBox(px, py, x, y - s / 2, s * 0.12f, s / 2); },
                    flat(hex(0x6b4423)));
                // The crown reaches from 2.1 s to 0.5 s above the ground, while the trunk ends at
                // 1.0 s, so the two overlap.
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
        // The larger y is the lower place, so the sheep start no higher than 0.86 H, nor higher
        // than the nearest hill's middle.
        const float x = W * rng.range(0.1f, 0.9f),
                    y = std::max(nearTop, H * 0.86f) + H * rng.range(0.0f, 0.08f);
        const float s = std::min(W, H) * 0.035f, dir = rng.chance(0.5f) ? 1.0f : -1.0f;
        // Legs first, then the wool over their upper ends, then the head over the wool.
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
                // An ellipse with five circles spread from -0.84 s to 0.84 s; the odd ones are
                // raised by 0.35 s, which makes the outline bumpy.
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
                // dir mirrors both the offset and the tilt, so the animal can face either way.
                return sdEllipse(px, py, x + dir * s * 1.05f, y - s * 0.25f, s * 0.35f, s * 0.28f,
                                 0.3f * dir);
            },
            flat(hex(0x262626)));
    }
}

void scenePalmBeach(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    // The waterline swings at most 0.035 H around shore and so stays below 0.56 H, while the
    // horizon is at most 0.5 H. The division by s - horizon in the fill relies on this gap.
    const float horizon = std::floor(H * rng.range(0.4f, 0.5f)), shore = H * rng.range(0.6f, 0.68f);
    const uint32_t key = rng.next();
    // Used by the fill and by the foam, which keeps the foam exactly on the edge of the water.
    auto shoreline = [=](float x) {
        return shore + H * 0.025f * std::sin(x * 9.0f / W + 1.3f) + H * 0.01f * std::sin(x * 23.0f / W);
    };
    fillAll(im, [&](float x, float y) {
        if (y < horizon) return mix(hex(0x39a0ed), hex(0xd9f1ff), y / horizon);
        const float s = shoreline(x);
        if (y < s) {
            const float t = (y - horizon) / (s - horizon);
            // Squaring t keeps the deep colour far in: halfway to the beach only a quarter of the
            // shallow colour is mixed in.
            Rgb c = mix(hex(0x0a6e9c), hex(0x32c7c0), t * t);
            const float n = noise(x * 0.03f / (0.2f + t), (y - horizon) * 0.4f, key);
            if (n > 0.72f) c = mix(c, white, (n - 0.72f) * 1.5f);
            return c;
        }
        // Fully wet at the waterline and dry 0.05 H further down.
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
    // Drawn outside the condition because the umbrella also needs the side, even in a picture
    // without the palm.
    const bool palmLeft = rng.chance(0.5f);
    if (rng.chance(0.7f)) {
        // A palm leaning in from one side.
        const float bx = palmLeft ? W * 0.12f : W * 0.88f, by = H * 0.95f;
        const float tx = palmLeft ? W * 0.3f : W * 0.7f, ty = H * rng.range(0.18f, 0.3f);
        auto trunk = [=](float x, float y) {
            const float t = clamp01((by - y) / (by - ty));
            // Goes from the foot to the crown in a curve: halfway up, the trunk has moved only
            // 0.35 of the way sideways, so it bends more towards the top. The half width shrinks
            // from 0.03 to 0.015 of the shorter side.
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
            // Seven leaves in steps of 30 degrees from left to right, each turned by a small
            // random amount so the crown is not regular.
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
                    // How far the point lies to one side of the leaf's long axis. Its sign picks
                    // the lighter or the darker green, so the two halves meet along the middle.
                    const float across = -(x - mx) * std::sin(rot) + (y - my) * std::cos(rot);
                    return across < 0 ? hex(0x3f9b3a) : hex(0x2c7a2a);
                });
        }
        for (int i = 0; i < 3; ++i) {
            // The outer two sit 7 pixels to either side and the middle one 4 pixels lower.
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
        // The soft shadow lies to the right of the foot and is drawn before the pole, which stands
        // on it.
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
                // The lower edge touches uy at the centre and at 0.4 and 0.8 ur to each side, and
                // arches up by 0.06 ur between these points.
                const float scallop = uy - ur * 0.06f * std::abs(std::sin((x - ux) / ur * pi * 2.5f));
                return std::max(dome, y - scallop);
            },
            [=](float x, float y) {
                // The angle is taken from a point 0.2 ur below the canopy's centre, with 0
                // straight up, so the stripes spread like ribs.
                const float a = std::atan2(x - ux, uy + ur * 0.2f - y);
                // Each stripe is 30 degrees wide. Adding 10 keeps the number positive, and as 10
                // is even it does not change which colour comes where.
                return static_cast<int>(std::floor(a * 6.0f / pi + 10)) % 2 ? stripeA : stripeB;
            });
    }
}

void sceneAurora(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const float horizon = std::floor(H * rng.range(0.66f, 0.74f));
    fillAll(im, [&](float, float y) { return mix(hex(0x020514), hex(0x0c2432), clamp01(y / horizon)); });
    stars(im, rng, static_cast<int>(W * H / 1400.0f), horizon);
    const int curtains = 1 + rng.below(2);
    // Chosen once, so two curtains in one sky share their colours.
    const bool violet = rng.chance(0.4f);
    for (int c = 0; c < curtains; ++c) {
        const uint32_t key = rng.next();
        const float base = horizon * rng.range(0.45f, 0.7f), amp = horizon * rng.range(0.1f, 0.2f);
        const float strength = c == 0 ? 0.85f : 0.5f;
        for (int y = 0; y < static_cast<int>(horizon); ++y)
            for (int x = 0; x < im.w; ++x) {
                // The lower edge of the curtain, up to 1.5 amp above or below base.
                const float edge = base + amp * (fbm(x * 2.0f / W, c * 3.0f, key, 3) * 2 - 1) * 1.5f;
                const float dy = y - edge;
                // Below the edge the light dies off eight times faster than above it: with H at
                // 500 it drops to 37% after 10 pixels downwards but only after 80 upwards.
                const float fall = dy > 0 ? std::exp(-dy / (H * 0.02f)) : std::exp(dy / (H * 0.16f));
                // Depends on x alone, which gives upright streaks. The 0.35 keeps the gaps between
                // them from going black.
                const float rays = 0.35f + 0.65f * std::pow(noise(x * 0.09f, 0.5f, key + 1), 1.5f);
                const float up = clamp01(-dy / (H * 0.3f));
                const Rgb colour = mix(hex(0x3dff9a), violet ? hex(0xa45cff) : hex(0x2fd5d8), up);
                // Added, so the stars stay visible and two curtains brighten each other where they
                // cross.
                im.add(x, y, colour * (fall * rays * strength * 0.75f));
            }
    }
    const uint32_t key = rng.next();
    auto ridge = [=](float x) { return horizon - H * 0.05f * fbm(x * 3.0f / W, 0.7f, key, 3); };
    fillBelow(im, ridge, flat(hex(0x04080c)));
    const int trees = 12 + rng.below(20);
    for (int t = 0; t < trees; ++t) {
        const float x = W * rng.unit();
        // All the trees stand at the waterline and not on the ridge, which forms the dark ground
        // behind them.
        pine(im, x, horizon + 2, H * rng.range(0.04f, 0.13f), hex(0x020406));
    }
    reflect(im, static_cast<int>(horizon), hex(0x061018), 0.3f, rng.next());
}

void sceneWaves(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const Palette& p = palettes[rng.below(10)];
    // Where in the palette the picture starts. With seven bands the sums below reach 12, so pick
    // has to accept every index up to that.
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
        // The bands are spread evenly over the lower 65%: four of them have their middles near
        // 0.43, 0.59, 0.76 and 0.92 of H.
        const float base = H * (0.35f + 0.65f * (i + 0.5f) / bands), amp = H * rng.range(0.02f, 0.06f);
        const float f1 = rng.range(4.0f, 9.0f) / W, f2 = rng.range(11.0f, 19.0f) / W,
                    ph = rng.range(0.0f, 6.28f);
        auto ridge = [=](float x) {
            return base + amp * std::sin(x * f1 + ph) + amp * 0.35f * std::sin(x * f2 + ph * 2);
        };
        // A soft shade above each band makes the layers overlap.
        for (int x = 0; x < im.w; ++x) {
            // Sampled at the middle of the pixel column. The shading must come before this band's
            // fill, since it darkens what is already there.
            const float top = ridge(x + 0.5f);
            // The shade covers the 12 rows above the ridge, from no change at the top to 18%
            // darker at the ridge. Both ends are clamped because a ridge may come close to the
            // border.
            for (int y = std::max(0, static_cast<int>(top - 12)); y < std::min(im.h, static_cast<int>(top));
                 ++y)
                im.at(x, y).c = im.at(x, y).c * (1.0f - 0.18f * (1.0f - (top - y) / 12.0f));
        }
        const Rgb c = mix(pick(p, first + 1 + i), pick(p, first + 2 + i), 0.15f) * (1.0f - 0.25f * i / bands);
        fillBelow(im, ridge, [=](float, float y) {
            // Each band is lightest along its crest and reaches its own colour 0.15 H further
            // down.
            return mix(mix(c, white, 0.15f), c, clamp01((y - base + amp) / (H * 0.15f)));
        });
    }
}

// Three snowy hills are filled from back to front, each with its trees before the next hill, so
// nearer snow covers the feet of farther trees.
void sceneWinter(Image& im, Rng& rng) {
    const float W = static_cast<float>(im.w), H = static_cast<float>(im.h);
    const bool dusk = rng.chance(0.45f);
    const Rgb top = dusk ? hex(0x6a5a9c) : hex(0x7fb2e5), low = dusk ? hex(0xffc6b8) : hex(0xe9f4ff);
    fillAll(im, [&](float, float y) { return mix(top, low, clamp01(y / (H * 0.65f))); });
    if (dusk) {
        // At half height the sun is close to the farthest ridge, whose base lies at 0.55 H, so the
        // hill can hide part of it.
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
        // The share of sky colour falls from 0.5 to 0.3 to 0.1, so the far hills look hazy.
        const Rgb far = mix(snowShade, low, 0.5f - 0.2f * i);
        fillBelow(im, ridge, [&, base, amp, far](float x, float y) {
            const float t = clamp01((y - base + amp) / (H * 0.25f));
            return mix(mix(far, snowLight, 0.4f + 0.2f * i), mix(snowShade, far, 0.5f),
                       t * 0.6f + 0.1f * noise(x * 0.05f, y * 0.05f, 3));
        });
        // The farthest hill gets a small forest of 10 to 19 trees, the nearer ones at most five,
        // but larger.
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
        // Centre height and radius of the bottom, middle and head balls, in that order; the parts
        // below refer to them by index. The centres are close enough for the balls to overlap: the
        // bottom one ends 2 s above base, the middle one starts at 1.73 s.
        const float balls[][2] = {{base - s, s}, {base - s * 2.45f, s * 0.72f}, {base - s * 3.45f, s * 0.5f}};
        // Shades by the place on the whole figure and not on each ball, so all three are lit from
        // the left alike.
        auto snowColour = [=](float px, float py) {
            return mix(snowLight, snowShade,
                       clamp01((px - x) / (s * 2.5f) + 0.35f) * 0.8f + clamp01((py - base) / s) * 0.2f);
        };
        paint(
            im, x - s * 2, base - s * 0.3f, x + s * 2, base + s * 0.3f,
            [=](float px, float py) { return sdEllipse(px, py, x + s * 0.3f, base, s * 1.3f, s * 0.15f); },
            flat(snowShade * 0.8f), 0.5f, 4.0f);
        // Both arms are mirrored by side. They start inside the middle ball and are drawn before
        // it, so the ball hides their roots.
        for (int side = -1; side <= 1; side += 2) {
            const float ax = x + side * balls[1][1] * 0.8f, ay = balls[1][0];
            const float bx = ax + side * s * 1.0f, by = ay - s * 0.6f;
            paint(
                im, std::min(ax, bx) - 6, by - s * 0.3f, std::max(ax, bx) + 6, ay + 4,
                [=](float px, float py) {
                    // A twig leaves each arm 70% of the way along it.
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
            // The three buttons sit at -0.4, 0 and 0.4 of the middle ball's radius.
            const float by = balls[1][0] - balls[1][1] * 0.4f + i * balls[1][1] * 0.4f;
            paint(
                im, x - 6, by - 6, x + 6, by + 6,
                [=](float px, float py) { return sdCircle(px, py, x, by, s * 0.06f); }, flat(hex(0x222222)));
        }
        paint(
            im, x - hr * 1.1f, hy + hr * 0.6f, x + hr * 1.1f, hy + hr * 1.3f,
            [=](float px, float py) {
                // A band around the neck and a loose end hanging on the right.
                return std::min(
                    sdBox(px, py, x, hy + hr * 0.85f, hr * 0.95f, hr * 0.16f, hr * 0.08f),
                    sdBox(px, py, x + hr * 0.55f, hy + hr * 1.3f, hr * 0.16f, hr * 0.4f, hr * 0.06f));
            },
            flat(rng.chance(0.5f) ? hex(0xd62839) : hex(0x2a7de1)));
        paint(
            im, x - hr, hy - hr * 2, x + hr, hy - hr * 0.5f,
            [=](float px, float py) {
                // The brim is a wide flat box, and the crown's lower edge falls on the middle of
                // it, so they form one hat.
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
        // The cube makes small flakes far more common than large ones: a draw of 0.5 gives a
        // radius of about 0.88, while the limit is 2.8.
        const float x = W * rng.unit(), y = H * rng.unit(), r = 0.6f + 2.2f * std::pow(rng.unit(), 3.0f);
        paint(
            im, x - r - 2, y - r - 2, x + r + 2, y + r + 2,
            [=](float px, float py) { return sdCircle(px, py, x, y, r); }, flat(white),
            rng.range(0.6f, 0.95f), 1.3f);
    }
}

} // namespace pictures
