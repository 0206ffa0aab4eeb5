/*
 * Provides a small matrix type for rotations and scales, mostly usable in constant expressions.
 * Vectors are treated as columns, so in A * B * v the matrix B acts first. Operators return new
 * matrices and leave their operands alone; only the non-const index operator gives write access.
 */
#pragma once
// 3x3 row-major matrix (m[0] m[1] m[2] is the first row).

#include "math/Vector3.h"

namespace democore {

struct Matrix3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    // Starts as the identity, not zero; a running sum should begin from filled(0).
    constexpr Matrix3() = default;
    constexpr Matrix3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                      float m8)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8} {}

    static constexpr Matrix3 identity() { return {}; }
    static constexpr Matrix3 filled(float v) { return {v, v, v, v, v, v, v, v, v}; }
    static constexpr Matrix3 scale(float sx, float sy, float sz) { return {sx, 0, 0, 0, sy, 0, 0, 0, sz}; }
    static constexpr Matrix3 scale(const Vector3& s) { return scale(s.x, s.y, s.z); }
    // Rotation from three angles (radians); (0, 0, t) maps (x, y, z) to
    // (x cos t + y sin t, -x sin t + y cos t, z).
    static Matrix3 eulerRotation(float a, float b, float c);
    static Matrix3 eulerRotation(const Vector3& angles) {
        return eulerRotation(angles.x, angles.y, angles.z);
    }
    // Orthonormal rows with z along d; world up (0, 1, 0) picks x.
    static Matrix3 directionBasis(const Vector3& d);

    // i is the flat index 0 to 8 and is not checked; at(1, 2) reads the same element as index 5.
    constexpr float& operator[](int i) { return m[i]; }
    constexpr float operator[](int i) const { return m[i]; }
    constexpr float at(int row, int col) const { return m[row * 3 + col]; }

    // For a pure rotation this is also the inverse.
    constexpr Matrix3 transposed() const { return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}; }
    constexpr Matrix3 operator+(const Matrix3& o) const {
        Matrix3 r;
        for (int i = 0; i < 9; ++i)
            r.m[i] = m[i] + o.m[i];
        return r;
    }
    constexpr Matrix3 operator-(const Matrix3& o) const {
        Matrix3 r;
        for (int i = 0; i < 9; ++i)
            r.m[i] = m[i] - o.m[i];
        return r;
    }
    constexpr Matrix3 operator*(const Matrix3& o) const {
        // The identity start values don't leak into the product, because all nine entries are
        // assigned. Entry (1, 2), for example, is m[3] * o.m[2] + m[4] * o.m[5] + m[5] * o.m[8].
        Matrix3 r;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                r.m[row * 3 + col] =
                    m[row * 3] * o.m[col] + m[row * 3 + 1] * o.m[3 + col] + m[row * 3 + 2] * o.m[6 + col];
        return r;
    }
    constexpr Vector3 operator*(const Vector3& v) const {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                m[6] * v.x + m[7] * v.y + m[8] * v.z};
    }
    // Expands along the first row; scale(2, 3, 4) gives 24. A zero result means the matrix has no
    // inverse.
    constexpr float determinant() const {
        return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
               m[2] * (m[3] * m[7] - m[4] * m[6]);
    }
    // Compares exactly, without tolerance, so two routes to the same rotation may differ by
    // rounding, and a matrix holding a NaN is unequal to itself.
    constexpr bool operator==(const Matrix3& o) const {
        for (int i = 0; i < 9; ++i)
            if (m[i] != o.m[i]) return false;
        return true;
    }
    constexpr bool operator!=(const Matrix3& o) const { return !(*this == o); }
};

} // namespace democore
