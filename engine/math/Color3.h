/*
 * Holds an RGB colour with component-wise arithmetic and hands it to OpenGL through the apply
 * functions. Nothing here clamps, so sums, differences and scaled colours can leave 0 to 1.
 */
#pragma once
// RGB colour, components nominally 0 to 1.

#include <cstdint>

namespace democore {

struct Color3 {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    constexpr Color3() = default;
    constexpr Color3(float r_, float g_, float b_) : r(r_), g(g_), b(b_) {}

    // From a packed 0xRRGGBB value.
    static constexpr Color3 fromRGB(uint32_t v) {
        // Each byte is divided by 255 and bits above the low 24 are ignored: 0xFF8000 gives (1,
        // 128/255, 0).
        return {float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f, float(v & 255) / 255.0f};
    }

    constexpr Color3 operator+(const Color3& o) const { return {r + o.r, g + o.g, b + o.b}; }
    constexpr Color3 operator-(const Color3& o) const { return {r - o.r, g - o.g, b - o.b}; }
    constexpr Color3 operator*(float s) const { return {r * s, g * s, b * s}; }
    constexpr Color3& operator+=(const Color3& o) {
        r += o.r;
        g += o.g;
        b += o.b;
        return *this;
    }
    constexpr Color3& operator-=(const Color3& o) {
        r -= o.r;
        g -= o.g;
        b -= o.b;
        return *this;
    }
    constexpr Color3& operator*=(float s) {
        r *= s;
        g *= s;
        b *= s;
        return *this;
    }
    constexpr bool operator==(const Color3& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3& o) const { return !(*this == o); }
    // t is not limited, so values outside 0 to 1 extrapolate: from r = 0.2 to 0.6, t = 0.5 gives
    // 0.4 and t = 2 gives 1.
    constexpr Color3 lerp(const Color3& o, float t) const { return *this + (o - *this) * t; }

    // Current GL colour.
    void apply() const;
    void apply(float alpha) const;
    // k scales the colour components only; an alpha passed along is used as it is.
    void applyScaled(float k) const;
    void applyScaled(float k, float alpha) const;
};

} // namespace democore
