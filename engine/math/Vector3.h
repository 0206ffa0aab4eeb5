/*
 * Offers vector arithmetic as members, with free functions that forward to them for call-style
 * use. Operations work component by component except the products, the length and the comparisons.
 * Those built on std::sqrt are not constexpr; most of the others are.
 */
#pragma once
// Three-component single-precision vector.

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace democore {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Exact comparison without a tolerance, so results that differ by rounding are unequal.
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y + z * z); }

    // A copy of unit length; (0, 0, 0) when the vector is too short to have a direction.
    Vector3 normalised() const {
        const float len = length();
        // Avoids dividing by zero or by a length that is mostly rounding error: a length of
        // 0.000005 gives the zero vector.
        if (len > -0.00001f && len < 0.00001f) return {};
        return {x / len, y / len, z / len};
    }
    // In place; a vector too short to have a direction is left as it is.
    void normalise() {
        const float len = length();
        if (len > -0.00001f && len < 0.00001f) return;
        x /= len;
        y /= len;
        z /= len;
    }

    constexpr float dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    // The order matters, as swapping the operands flips the sign: (1, 0, 0) cross (0, 1, 0) is (0,
    // 0, 1). Parallel vectors give zero.
    constexpr Vector3 cross(const Vector3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    // t is not limited to 0 to 1: from 2 to 6, t = 0.25 gives 3 and t = 1.5 gives 8.
    constexpr Vector3 lerp(const Vector3& b, float t) const { return *this + (b - *this) * t; }

    // Works per component, so the result can be neither input: (1, 5, 0) and (3, 2, 0) give (1, 2,
    // 0).
    constexpr Vector3 minimum(const Vector3& o) const {
        return {std::min(x, o.x), std::min(y, o.y), std::min(z, o.z)};
    }
    // clamp applies this before minimum, so the upper limit wins where lo is above hi.
    constexpr Vector3 maximum(const Vector3& o) const {
        return {std::max(x, o.x), std::max(y, o.y), std::max(z, o.z)};
    }
    // Each component limited to [lo, hi] of the same component.
    constexpr Vector3 clamp(const Vector3& lo, const Vector3& hi) const { return maximum(lo).minimum(hi); }

    // "[x y z]" with the stream's default float formatting.
    std::string toString() const;
};

constexpr Vector3 operator*(float s, const Vector3& v) {
    return v * s;
}

inline float dot(const Vector3& a, const Vector3& b) {
    return a.dot(b);
}
inline Vector3 cross(const Vector3& a, const Vector3& b) {
    return a.cross(b);
}
// Returns a copy, unlike the member of the same name, which changes the vector in place.
inline Vector3 normalise(const Vector3& v) {
    return v.normalised();
}
inline Vector3 lerp(const Vector3& a, const Vector3& b, float t) {
    return a.lerp(b, t);
}

std::ostream& operator<<(std::ostream& os, const Vector3& v);

} // namespace democore
