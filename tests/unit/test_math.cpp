/*
 * Checks the vector, colour, range, matrix and random number code against results worked out by
 * hand. Most cases compare one call with a fixed value, exactly where the arithmetic is exact in
 * floats and with a tolerance where rounding enters. The random functions draw from one shared
 * generator, so tests that use them seed it first, and a draw added between a seed and a check
 * changes the values that follow.
 */
#include "math/Color3.h"
#include "math/Color4.h"
#include "math/Matrix3.h"
#include "math/Random.h"
#include "math/Range.h"
#include "math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace democore;

TEST(Vector3Test, NormaliseCases) {
    struct Case {
        Vector3 in;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0.000001f, 0, 0}, {0, 0, 0}},
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, -2, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        // normalised() returns the zero vector for an input that is too short, while normalise()
        // below leaves such a vector unchanged. Callers of the two cannot be swapped without
        // looking at this case.
        const Vector3 n = c.in.normalised();
        EXPECT_FLOAT_EQ(n.x, c.expected.x);
        EXPECT_FLOAT_EQ(n.y, c.expected.y);
        EXPECT_FLOAT_EQ(n.z, c.expected.z);
    }
    Vector3 tiny(0.000001f, 0, 0);
    tiny.normalise();
    EXPECT_EQ(tiny, Vector3(0.000001f, 0, 0)); // too short: left as it is
    Vector3 v(3, 4, 0);
    v.normalise();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
}

TEST(Vector3Test, ArithmeticAndText) {
    const Vector3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(a + b, Vector3(5, 7, 9));
    EXPECT_EQ(b - a, Vector3(3, 3, 3));
    EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
    // 1 * 4 + 2 * 5 + 3 * 6 = 32.
    EXPECT_FLOAT_EQ(a.dot(b), 32.0f);
    EXPECT_EQ(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
    EXPECT_EQ(a.cross(b), Vector3(-3, 6, -3));
    EXPECT_EQ(a.lerp(b, 0.5f), Vector3(2.5f, 3.5f, 4.5f));
    // Each component is limited by itself: 5 comes down to 1, -1 goes up to 0 and 2 comes down to
    // 1.
    EXPECT_EQ(Vector3(5, -1, 2).clamp(Vector3(0, 0, 0), Vector3(1, 1, 1)), Vector3(1, 0, 1));
    EXPECT_EQ(a.minimum(Vector3(0, 5, 3)), Vector3(0, 2, 3));
    EXPECT_EQ(a.maximum(Vector3(0, 5, 3)), Vector3(1, 5, 3));
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).length(), 5.0f);
    EXPECT_EQ(Vector3(1, 0.5f, 1e6f).toString(), "[1 0.5 1e+06]");
    EXPECT_NE(a, b);
}

TEST(ColorTest, FromRGBAndAlpha) {
    // Red is the highest of the three bytes: FF gives 1, 80 is 128 of 255 and 00 gives 0.
    const Color3 c = Color3::fromRGB(0xFF8000u);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_EQ(Color3::fromRGB(0xFF000000u), Color3(0, 0, 0)); // only the low three bytes count

    // fade starts at 1 and multiplies the alpha when it is applied: 0.5 * 0.5 = 0.25. The stored
    // alpha is not changed by it.
    Color4 w(1, 1, 1, 0.5f);
    EXPECT_FLOAT_EQ(w.fade, 1.0f);
    EXPECT_FLOAT_EQ(w.appliedAlpha(), 0.5f);
    w.fade = 0.5f;
    EXPECT_FLOAT_EQ(w.appliedAlpha(), 0.25f);

    const Color4 d;
    EXPECT_EQ(d, Color4(0, 0, 0, 1));

    // Scaling changes the three colour parts and leaves alpha alone, and so does normalise().
    // Results are not limited to 1, as the blue part of 2 shows.
    Color4 s = Color4(0.5f, 0.25f, 1, 0.75f) * 2.0f;
    EXPECT_EQ(s, Color4(1, 0.5f, 2, 0.75f));
    Color4 n(3, 4, 0, 0.3f);
    n.normalise();
    EXPECT_FLOAT_EQ(n.r, 0.6f);
    EXPECT_FLOAT_EQ(n.g, 0.8f);
    EXPECT_FLOAT_EQ(n.a, 0.3f);
    // Unlike Vector3::normalise(), a colour that is too short becomes black here, with its alpha
    // kept.
    Color4 z(0.000001f, 0, 0, 0.3f);
    z.normalise();
    EXPECT_EQ(z, Color4(0, 0, 0, 0.3f));
}

TEST(RangeTest, Cases) {
    const Range r(2, 4);
    EXPECT_FLOAT_EQ(r.lerp(0.5f), 3.0f);
    // position() is limited to 0..1, so 5 gives 1 and not 1.5.
    EXPECT_FLOAT_EQ(r.position(5), 1.0f);
    EXPECT_FLOAT_EQ(r.position(1), 0.0f);
    EXPECT_FLOAT_EQ(r.position(3), 0.5f);
    EXPECT_FLOAT_EQ(r.clampedLerp(-1), 2.0f);
    EXPECT_FLOAT_EQ(r.clampedLerp(2), 4.0f);
    // Both ends are interpolated separately: halfway from 2 to 4 is 3, and halfway from 4 to 8 is
    // 6.
    EXPECT_EQ(r.lerpTo(Range(4, 8), 0.5f), Range(3, 6));
    seedRandom(1);
    for (int i = 0; i < 100; ++i) {
        const float v = r.randomValue();
        EXPECT_GE(v, 2.0f);
        EXPECT_LE(v, 4.0f);
    }
}

TEST(Matrix3Test, EulerRotationAboutZ) {
    const float t = 0.7f;
    const Matrix3 m = Matrix3::eulerRotation(0, 0, t);
    const Vector3 v = m * Vector3(2, 3, 5);
    // Fixes the direction of rotation: a positive angle turns the x axis towards negative y.
    EXPECT_NEAR(v.x, 2 * std::cos(t) + 3 * std::sin(t), 1e-5f);
    EXPECT_NEAR(v.y, -2 * std::sin(t) + 3 * std::cos(t), 1e-5f);
    EXPECT_FLOAT_EQ(v.z, 5.0f);
    EXPECT_EQ(Matrix3::eulerRotation(0, 0, 0), Matrix3::identity());
}

TEST(Matrix3Test, AlgebraAndBasis) {
    const Matrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 10);
    // 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = -3.
    EXPECT_FLOAT_EQ(a.determinant(), -3.0f);
    EXPECT_EQ(a * Matrix3::identity(), a);
    EXPECT_EQ(a.transposed().transposed(), a);
    EXPECT_EQ(a.transposed(), Matrix3(1, 4, 7, 2, 5, 8, 3, 6, 10));
    EXPECT_EQ(Matrix3::scale(2, 3, 4) * Vector3(1, 1, 1), Vector3(2, 3, 4));
    EXPECT_EQ(a + Matrix3::filled(1) - Matrix3::filled(1), a);
    EXPECT_EQ((Matrix3::scale(2, 2, 2) * Matrix3::scale(Vector3(1, 2, 3))), Matrix3::scale(2, 4, 6));

    // The length 5 drops out of the basis. The two negative entries together keep the determinant
    // at +1, so this is a rotation and not a mirror image.
    const Matrix3 b = Matrix3::directionBasis(Vector3(0, 0, 5));
    EXPECT_EQ(b, Matrix3(-1, 0, 0, 0, -1, 0, 0, 0, 1));
}

TEST(RandomTest, ReferenceSequenceAndDraws) {
    // 5489 is the usual default seed of the 32-bit Mersenne Twister, and these are its first two
    // outputs.
    seedRandom(5489);
    EXPECT_EQ(randomUInt(), 3499211612u);
    EXPECT_EQ(randomUInt(), 581869302u);

    seedRandom(5489);
    // The 32-bit draw is divided by 2 to the power 32. Seeding again makes it use the first output
    // once more.
    EXPECT_FLOAT_EQ(randomUnit(), static_cast<float>(3499211612.0 / 4294967296.0));
    seedRandom(5489);
    EXPECT_EQ(randomInt(10), static_cast<int32_t>(3499211612u % 10u));
    // A bound of 0 gives 0, where a plain remainder would divide by zero.
    EXPECT_EQ(randomInt(0), 0);

    seedRandom(42);
    for (int i = 0; i < 200; ++i) {
        const float s = randomSigned(3);
        EXPECT_GE(s, -3.0f);
        EXPECT_LE(s, 3.0f);
        const float r = randomRange(5, 6);
        EXPECT_GE(r, 5.0f);
        EXPECT_LE(r, 6.0f);
        EXPECT_NEAR(randomOnSphere(2).length(), 2.0f, 1e-5f);
    }
    EXPECT_FALSE(randomChance(0.0f));
    EXPECT_FLOAT_EQ(kPi, 3.141592f);
    EXPECT_FLOAT_EQ(kTwoPi, 6.283184f);
}
