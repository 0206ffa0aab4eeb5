/*
 * Checks Bezier, Catmull-Rom and piecewise linear curves at the ends of their parameter range, at
 * segment joints and with too few points. Points are added first; the Bezier and Catmull-Rom
 * curves then need build(), while the linear one is evaluated straight away. getPoint() spreads t
 * from 0 to 1 over the whole curve and answers the zero vector outside that range or when there is
 * nothing to evaluate. Reversing and resampling change a Catmull-Rom curve in place, so those
 * tests compare with a clone or start from a new curve.
 */
#include "math/Curve.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace demomath;

namespace {

// Failures are reported at the lines in this helper, not at the caller, so the text in what is the
// way to find the failing case. A NaN component fails too, since no difference with it is within
// the tolerance.
void expectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Comparisons with NaN are false, so a range check written as t < 0 or t > 1 would let it through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

BezierCurve twoAnchorBezier() {
    BezierCurve curve;
    // Each anchor brings its own control, and the segment uses both as given: P0 = (0,0), P1 =
    // (1,2), P2 = (3,2), P3 = (4,0). The last anchor's control is not mirrored.
    curve.addControlPoint({0, 0, 0}, {1, 2, 0});
    curve.addControlPoint({4, 0, 0}, {3, 2, 0});
    curve.build();
    return curve;
}

} // namespace

TEST(BezierCurveTest, TwoAnchorsEvaluateTheClassicCubic) {
    const BezierCurve curve = twoAnchorBezier();
    struct Case {
        float t;
        Vector3 expected;
        const char* what;
    };
    // At t = 0.5: (P0 + 3 P1 + 3 P2 + P3) / 8 = (0 + 3 + 9 + 4, 6 + 6, 0) / 8.
    // At t = 0.25: (27 P0 + 27 P1 + 9 P2 + P3) / 64 = (0 + 27 + 27 + 4, 54 + 18, 0) / 64; the
    // controls swapped would give x = 1.46875 there, where the midpoint cannot tell.
    const Case cases[] = {
        {0.0f, {0, 0, 0}, "t = 0 is the first anchor"},
        {0.25f, {0.90625f, 1.125f, 0}, "t = 0.25 leans on the first anchor's control"},
        {0.5f, {2, 1.5f, 0}, "t = 0.5 is the cubic's midpoint"},
        {0.75f, {3.09375f, 1.125f, 0}, "t = 0.75 leans on the last anchor's control"},
        {1.0f, {4, 0, 0}, "t = 1 is the last anchor"},
        {1.5f, {0, 0, 0}, "t > 1 is outside the curve"},
        {-0.25f, {0, 0, 0}, "t < 0 is outside the curve"},
        {kNaN, {0, 0, 0}, "NaN is outside the curve"},
    };
    for (const Case& c : cases)
        expectNear(curve.getPoint(c.t), c.expected, c.what);
}

TEST(BezierCurveTest, EndOfAChainIsItsLastAnchor) {
    // t = 1 on a longer chain ends at the last anchor instead of reading past the arrays.
    BezierCurve curve;
    curve.addControlPoint({0, 0, 0}, {0, 1, 0});
    curve.addControlPoint({1, 0, 0}, {1, 1, 0});
    curve.addControlPoint({2, 5, 7}, {2, 1, 0});
    curve.build();
    expectNear(curve.getPoint(1.0f), {2, 5, 7}, "last anchor");
    // Three anchors make two segments that share t evenly, so 0.5 is their joint.
    expectNear(curve.getPoint(0.5f), {1, 0, 0}, "middle anchor");
}

TEST(BezierCurveTest, TooFewAnchorsOrControls) {
    BezierCurve empty;
    empty.build();
    EXPECT_EQ(empty.count(), 0);
    expectNear(empty.getPoint(0.5f), {0, 0, 0}, "no anchors");

    BezierCurve single;
    // With one anchor there is no segment, so the far-off control must not influence the result.
    single.addControlPoint({3, 2, 1}, {9, 9, 9});
    single.build();
    expectNear(single.getPoint(0.0f), {3, 2, 1}, "one anchor at t = 0");
    expectNear(single.getPoint(1.0f), {3, 2, 1}, "one anchor at t = 1");

    EXPECT_EQ(single.anchors().size(), single.controls().size());
}

TEST(BezierCurveTest, BuildEmptiesThePendingLists) {
    // The curve owns one control per anchor after every build.
    BezierCurve curve;
    curve.addControlPoint({0, 0, 0}, {1, 1, 0});
    curve.addControlPoint({2, 0, 0}, {3, 1, 0});
    // Each build() replaces the curve with what was added since the last one, rather than
    // appending to it.
    curve.build();
    EXPECT_EQ(curve.count(), 2);
    EXPECT_EQ(curve.controls().size(), 2u);
    curve.build(); // nothing pending: an empty curve
    EXPECT_EQ(curve.count(), 0);
    EXPECT_TRUE(curve.anchors().empty());
    EXPECT_TRUE(curve.controls().empty());
}

// A Catmull-Rom segment runs between the inner two of four neighbouring points, so n points give n
// - 3 segments and the outermost points only shape the ends. For four points at t = 0.5 the result
// is (-p0 + 9 p1 + 9 p2 - p3) / 16: x = (9 + 18 - 3) / 16 = 1.5 and y = (9 - 1) / 16 = 0.5.
TEST(CatmullRomCurveTest, EvaluationCases) {
    CatmullRomCurve four;
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{2, 1, 0}, Vector3{3, 1, 0}})
        four.addPoint(p);
    four.build();
    CatmullRomCurve six;
    for (int i = 0; i < 6; ++i)
        six.addPoint({float(i), float(i * i), 0});
    six.build();
    CatmullRomCurve three;
    for (int i = 0; i < 3; ++i)
        three.addPoint({float(i), 1, 1});
    three.build();
    const CatmullRomCurve unbuilt;

    struct Case {
        // Held by reference, so the curves have to outlive the table.
        const CatmullRomCurve& curve;
        float t;
        Vector3 expected;
        const char* what;
    };
    const Case cases[] = {
        {four, 0.0f, {1, 0, 0}, "4 points: t = 0 is points[1]"},
        {four, 1.0f, {2, 1, 0}, "4 points: t = 1 is points[2]"},
        {four, 0.5f, {1.5f, 0.5f, 0}, "4 points: symmetric middle"},
        {six, 1.0f, {4, 16, 0}, "6 points: t = 1 is points[4], nothing read past the end"},
        {six, 1.0f / 3.0f, {2, 4, 0}, "6 points: segment boundary"},
        {three, 0.5f, {0, 0, 0}, "3 points: never evaluated"},
        {unbuilt, 0.5f, {0, 0, 0}, "nothing built"},
        {four, -0.1f, {0, 0, 0}, "t < 0"},
        {four, 1.1f, {0, 0, 0}, "t > 1"},
        {four, kNaN, {0, 0, 0}, "NaN"},
    };
    for (const Case& c : cases)
        expectNear(c.curve.getPoint(c.t), c.expected, c.what);
}

TEST(CatmullRomCurveTest, ReverseAndClone) {
    CatmullRomCurve curve;
    for (int i = 0; i < 5; ++i)
        curve.addPoint({float(i), float(i % 2), float(i * i)});
    curve.build();
    // The clone must be independent: reversing the curve below may not alter the copy it is
    // measured against.
    const auto original = curve.clone();
    ASSERT_EQ(original->count(), 5);
    EXPECT_EQ(original->points(), curve.points());
    curve.reverse();
    for (float t : {0.0f, 0.2f, 0.5f, 0.75f, 1.0f})
        expectNear(curve.getPoint(t), original->getPoint(1.0f - t), "reversed");

    CatmullRomCurve empty;
    empty.reverse();
    EXPECT_EQ(empty.count(), 0);
}

TEST(CatmullRomCurveTest, ResampleSpacesPointsEvenly) {
    // Points bunched at one end of a straight line come out evenly spaced along it.
    CatmullRomCurve curve;
    // The evaluated stretch runs from the second point to the last but one, x = 0 to 10, with most
    // points crowded near 0.
    for (float x : {-1.0f, 0.0f, 0.1f, 0.2f, 10.0f, 11.0f})
        curve.addPoint({x, 0, 0});
    curve.build();
    curve.resampleByLength(5, 2000);
    ASSERT_EQ(curve.count(), 5);
    const auto& p = curve.points();
    // Compares each gap with the one before it. The tolerance allows for a length measured from a
    // finite number of samples.
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(p[i + 1].x - p[i].x, p[i].x - p[i - 1].x, 0.05f) << i;
    // Even gaps alone would also pass if the points covered just part of the line; this makes sure
    // they reach its far end.
    EXPECT_GT(p[4].x, 9.0f);

    CatmullRomCurve keepCount;
    for (int i = 0; i < 6; ++i)
        keepCount.addPoint({float(i * i), 0, 0});
    keepCount.build();
    keepCount.resampleByLength(0, 100); // n = 0: as many points as before
    EXPECT_EQ(keepCount.count(), 6);
}

TEST(CatmullRomCurveTest, ResampleEndsForEveryInput) {
    auto line = [] {
        CatmullRomCurve curve;
        for (int i = 0; i < 4; ++i)
            curve.addPoint({float(i), 0, 0});
        curve.build();
        return curve;
    };
    struct Case {
        int n;
        int samples;
        int expectedCount;
        const char* what;
    };
    // The INT_MAX row demands a bound on the work: a counter looping while i <= samples could
    // never pass that value and would not end.
    const Case cases[] = {
        {3, 0, 4, "no samples: unchanged"},
        {3, -5, 4, "negative samples: unchanged"},
        {-1, 10, 4, "negative n: unchanged"},
        {3, INT_MAX, 3, "huge sample count ends"},
        {7, 1, 7, "one sample"},
    };
    for (const Case& c : cases) {
        CatmullRomCurve curve = line();
        curve.resampleByLength(c.n, c.samples);
        EXPECT_EQ(curve.count(), c.expectedCount) << c.what;
        // Catches a division by zero length or zero samples, which would leave the count right but
        // the coordinates NaN or infinite.
        for (const Vector3& p : curve.points())
            EXPECT_TRUE(std::isfinite(p.x)) << c.what;
    }

    // A curve of zero length: every point stays where it was.
    CatmullRomCurve still;
    for (int i = 0; i < 5; ++i)
        still.addPoint({2, 2, 2});
    still.build();
    // The total length is 0, so spacing computed as a share of it would be 0 / 0. The requested
    // count of 4 is still honoured.
    still.resampleByLength(4, 1000);
    ASSERT_EQ(still.count(), 4);
    for (const Vector3& p : still.points())
        expectNear(p, {2, 2, 2}, "zero length");

    // Too few points to evaluate: nothing to measure, nothing changes.
    CatmullRomCurve three;
    for (int i = 0; i < 3; ++i)
        three.addPoint({float(i), 0, 0});
    three.build();
    three.resampleByLength(8, 100);
    EXPECT_EQ(three.count(), 3);
}

// Segments share t evenly, not by length: the first is 2 long and the second 4, yet the joint lies
// at t = 0.5. So t = 0.25 is halfway along the first, x = 1, and t = 0.75 halfway along the
// second, y = 2.
TEST(LinearCurveTest, PiecewiseLinearCases) {
    LinearCurve curve;
    curve.addPoint({0, 0, 0});
    curve.addPoint({2, 0, 0});
    curve.addPoint({2, 4, 0});
    LinearCurve single;
    single.addPoint({1, 2, 3});
    const LinearCurve empty;
    struct Case {
        const LinearCurve& curve;
        float t;
        Vector3 expected;
        const char* what;
    };
    const Case cases[] = {
        {curve, 0.0f, {0, 0, 0}, "start"},   {curve, 0.25f, {1, 0, 0}, "first segment"},
        {curve, 0.5f, {2, 0, 0}, "joint"},   {curve, 0.75f, {2, 2, 0}, "second segment"},
        {curve, 1.0f, {2, 4, 0}, "end"},     {curve, 1.5f, {0, 0, 0}, "past the end"},
        {single, 0.7f, {1, 2, 3}, "single"}, {empty, 0.5f, {0, 0, 0}, "empty"},
    };
    for (const Case& c : cases)
        expectNear(c.curve.getPoint(c.t), c.expected, c.what);
    expectNear(curve.auxVector(0.3f), {0, 0, 0}, "aux");
    curve.clear();
    EXPECT_TRUE(curve.points().empty());
}
