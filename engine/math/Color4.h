#pragma once
// RGBA colour with an extra `fade` factor that only scales the alpha given to GL.

namespace democore {

struct Color4 {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
    float fade = 1.0f;

    constexpr Color4() = default;
    constexpr Color4(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Scales the colour only; alpha and fade stay.
    constexpr Color4 operator*(float s) const {
        Color4 c(r * s, g * s, b * s, a);
        c.fade = fade;
        return c;
    }
    constexpr Color4& operator*=(float s) {
        r *= s;
        g *= s;
        b *= s;
        return *this;
    }
    constexpr bool operator==(const Color4& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a && fade == o.fade;
    }
    constexpr bool operator!=(const Color4& o) const { return !(*this == o); }

    // r, g, b to unit length (zero when too short); alpha kept.
    void normalise();

    // The alpha that apply() hands to GL.
    constexpr float appliedAlpha() const { return a * fade; }
    // Current GL colour (r, g, b, a * fade).
    void apply() const;
};

} // namespace democore
