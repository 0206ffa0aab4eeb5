// Motifs shared by several picture families: clouds, stars, firs, water and glossy hearts.
#include "Canvas.h"

namespace pictures {

namespace {

// Outline of a fir tree standing on (x, baseY).
std::vector<V2> pineOutline(float x, float baseY, float height) {
    // Traces the right-hand side from the tip down to the foot of the trunk, then appends its
    // mirror image from the foot back up, so the points run once around the tree as a closed
    // polygon. For height 100 the lowest tier is 33 wide on each side and sits 12 above baseY.
    std::vector<V2> right, left;
    const int tiers = 5;
    right.push_back({x, baseY - height});
    for (int k = 1; k <= tiers; ++k) {
        const float y = baseY - height + height * 0.88f * k / tiers;
        const float w = height * (0.05f + 0.28f * k / tiers);
        right.push_back({x + w, y});
        // The notch under each tier pulls back to 45% of its width and slightly up, which makes
        // the branches droop. The last tier has none because the trunk follows.
        if (k < tiers) right.push_back({x + w * 0.45f, y - height * 0.03f});
    }
    right.push_back({x + height * 0.04f, baseY - height * 0.12f});
    right.push_back({x + height * 0.04f, baseY + 2});
    // The tip is stored with exactly x, so the comparison skips it and it is not duplicated.
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        if (it->x != x) left.push_back({2 * x - it->x, it->y});
    right.insert(right.end(), left.begin(), left.end());
    return right;
}

} // namespace

void cloud(Image& im, float cx, float cy, float size, Rng& rng, Rgb light, Rgb shade, float opacity) {
    // At least four puffs, so the division by n - 1 below is never by zero.
    const int n = 4 + rng.below(3);
    const float bottom = cy + size * 0.2f;
    std::vector<std::array<float, 3>> puffs;
    for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i) / (n - 1) - 0.5f;
        // Middle puffs are largest: the factor falls from 1.15 at the centre to 0.7 at both ends.
        const float r = size * rng.range(0.42f, 0.55f) * (1.15f - std::abs(f) * 0.9f);
        puffs.push_back(
            {cx + f * size * 1.7f + rng.range(-0.06f, 0.06f) * size, bottom - r * rng.range(0.55f, 0.8f), r});
    }
    auto dist = [&](float x, float y) {
        float d = 1e9f;
        for (const auto& p : puffs)
            d = std::min(d, sdCircle(x, y, p[0], p[1], p[2]));
        // The union of circles is cut at bottom, giving the cloud a flat base; the puffs reach
        // below that line on purpose.
        return std::max(d, y - bottom);
    };
    auto colour = [&](float, float y) {
        const float t = clamp01((y - (cy - size * 0.6f)) / (size * 0.8f));
        // Squaring keeps the upper part light: halfway down, only a quarter of the shade is mixed
        // in.
        return mix(light, shade, t * t);
    };
    paint(im, cx - size * 1.6f, cy - size * 1.2f, cx + size * 1.6f, bottom + 2, dist, colour, opacity, 1.6f);
}

void stars(Image& im, Rng& rng, int count, float maxY) {
    for (int i = 0; i < count; ++i) {
        const float x = rng.range(0.0f, static_cast<float>(im.w));
        // The exponent crowds stars towards the top; a draw of 0.5 lands at about 0.38 of maxY.
        const float y = maxY * std::pow(rng.unit(), 1.4f);
        // Most stars come out faint: a draw of 0.5 gives about 0.3. Brightness also sets radius
        // and opacity.
        const float b = 0.15f + 0.85f * std::pow(rng.unit(), 2.5f);
        const float r = 0.35f + b * 1.1f;
        const Rgb tint =
            mix(white, rng.chance(0.5f) ? Rgb{0.75f, 0.85f, 1.0f} : Rgb{1.0f, 0.9f, 0.75f}, 0.5f);
        paint(
            im, x - 3 * r, y - 3 * r, x + 3 * r, y + 3 * r,
            [=](float px, float py) { return sdCircle(px, py, x, y, r); }, flat(tint), b, 1.4f);
        // Only the brightest stars get a cross-shaped flare, with arms longer than 8.5 pixels.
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

void pine(Image& im, float x, float baseY, float height, Rgb colour) {
    const std::vector<V2> poly = pineOutline(x, baseY, height);
    paint(
        im, x - height * 0.4f, baseY - height, x + height * 0.4f, baseY + 2,
        [&](float px, float py) { return sdPolygon(poly, px, py); }, flat(colour));
}

void snowyPine(Image& im, float x, float baseY, float height, Rgb colour, Rgb snow) {
    const std::vector<V2> poly = pineOutline(x, baseY, height);
    pine(im, x, baseY, height, colour);
    // The floor of 2 keeps snow visible on trees less than about 57 high.
    const float depth = std::max(2.0f, height * 0.035f);
    paint(
        im, x - height * 0.4f, baseY - height, x + height * 0.4f, baseY + 2,
        [&](float px, float py) {
            // Subtracts the same outline shifted down by depth, leaving a band along the
            // upward-facing edges. It must use the outline pine() drew for the snow to line up.
            return std::max(sdPolygon(poly, px, py), -sdPolygon(poly, px, py - depth));
        },
        flat(snow));
}

void reflect(Image& im, int waterY, Rgb tint, float tintAmount, uint32_t key) {
    const Image src = im;
    const int depthMax = im.h - waterY;
    for (int y = waterY; y < im.h; ++y) {
        const float depth = static_cast<float>(y - waterY);
        const float fade = depth / std::max(1, depthMax);
        for (int x = 0; x < im.w; ++x) {
            // Sideways shift grows with depth: its multiplier is 2 at the waterline and 6 at depth
            // 50.
            const float wobble = (noise(x * 0.03f, depth * 0.45f, key) - 0.5f) * (2.0f + depth * 0.08f);
            const int sx = std::clamp(static_cast<int>(x + wobble), 0, im.w - 1);
            // Mirrors around the waterline, slightly compressed: with waterY 100, depth 20 reads
            // row 78. Rows beyond the top repeat row 0. waterY must be at least 1, as std::clamp
            // needs ordered bounds.
            const int sy = std::clamp(waterY - 1 - static_cast<int>(depth * 1.05f), 0, waterY - 1);
            Rgb c = mix(src.at(sx, sy).c, tint, tintAmount + fade * 0.25f) * (0.82f - 0.12f * fade);
            const float ripple = noise(x * 0.015f, depth * 0.6f, key + 7);
            // Subtracting the threshold lets highlights start from zero, without a hard edge.
            if (ripple > 0.68f) c = mix(c, white, (ripple - 0.68f) * 0.6f);
            im.at(x, y).c = c;
        }
    }
}

Rgb pick(const Palette& p, int i) {
    // The double modulo wraps negative indices too: -1 gives 4, and 7 gives 2.
    return hex(p.c[static_cast<size_t>(((i % 5) + 5) % 5)]);
}

void glossyHeart(Image& im, float cx, float cy, float hw, float rot, Rgb colour, float opacity) {
    paint(
        im, cx - hw * 1.5f, cy - hw * 1.5f, cx + hw * 1.5f, cy + hw * 1.5f,
        [=](float x, float y) { return sdHeart(x, y, cx, cy, hw, rot); },
        [=](float x, float y) {
            // The gradient ignores rot, so light keeps coming from the upper left however the
            // heart is tilted. hw must not be zero.
            const float t = clamp01(((x - cx) * 0.4f + (y - cy) * 0.7f) / hw * 0.6f + 0.5f);
            return mix(mix(colour, white, 0.35f), colour * 0.65f, t);
        },
        opacity);
    // The highlight's centre stays put under rotation; only its angle follows rot.
    const float hx = cx - hw * 0.45f, hy = cy - hw * 0.35f;
    paint(
        im, hx - hw * 0.3f, hy - hw * 0.3f, hx + hw * 0.3f, hy + hw * 0.3f,
        [=](float x, float y) { return sdEllipse(x, y, hx, hy, hw * 0.18f, hw * 0.08f, -0.7f + rot); },
        flat(white), 0.6f * opacity, std::max(1.0f, hw * 0.05f));
}

} // namespace pictures
