/*
 * Evaluates the three curve types by one scheme: segmentOf() turns t into a segment and a position
 * inside it, and the curve blends the points around that segment. Bézier and Catmull-Rom points
 * wait in pending lists until build(), which replaces the earlier curve rather than extending it,
 * so a build() with nothing pending empties it. LinearCurve has no such step and reads its points
 * directly.
 */
#include "math/Curve.h"

#include <algorithm>
#include <cmath>

namespace demomath {

namespace {

// Inside [0, 1] (a NaN is not).
bool inUnitRange(float t) {
    return t >= 0.0f && t <= 1.0f;
}

// The segment of `segments` equal spans that t in [0, 1] falls in, and the position
// inside it; t = 1 is the end of the last segment, not the start of one past it.
int segmentOf(float t, int segments, float& f) {
    // Three segments and t = 0.5 give x = 1.5, so segment 1 and f = 0.5; t = 1 gives x = 3,
    // clamped to segment 2 with f = 1. segments must be at least 1, or the clamp bounds cross.
    const float x = t * static_cast<float>(segments);
    const int i = std::clamp(static_cast<int>(std::floor(x)), 0, segments - 1);
    f = x - static_cast<float>(i);
    return i;
}

} // namespace

void BezierCurve::addControlPoint(const Vector3& anchor, const Vector3& control) {
    pendingAnchors_.push_back(anchor);
    pendingControls_.push_back(control);
}

void BezierCurve::build() {
    count_ = static_cast<int>(pendingAnchors_.size());
    anchors_ = std::move(pendingAnchors_);
    // Every control starts as a copy of its anchor, then the known ones overwrite the front of the
    // list.
    controls_.assign(anchors_.begin(), anchors_.end());
    const size_t known = std::min(controls_.size(), pendingControls_.size());
    std::copy_n(pendingControls_.begin(), known, controls_.begin());
    pendingAnchors_.clear();
    pendingControls_.clear();
}

Vector3 BezierCurve::getPoint(float t) const {
    if (count_ == 0 || !inUnitRange(t)) return {};
    if (count_ == 1) return anchors_[0];
    float f = 0.0f;
    const int i = segmentOf(t, count_ - 1, f);
    const float g = 1.0f - f;
    const Vector3& p0 = anchors_[i];
    const Vector3& p1 = controls_[i];
    const Vector3& p2 = controls_[i + 1];
    const Vector3& p3 = anchors_[i + 1];
    // The cubic Bernstein weights sum to 1; at f = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    return p0 * (g * g * g) + p1 * (3.0f * f * g * g) + p2 * (3.0f * f * f * g) + p3 * (f * f * f);
}

void CatmullRomCurve::addPoint(const Vector3& p) {
    pending_.push_back(p);
}

void CatmullRomCurve::build() {
    count_ = static_cast<int>(pending_.size());
    points_ = std::move(pending_);
    pending_.clear();
}

void CatmullRomCurve::reverse() {
    if (count_ > 0) std::reverse(points_.begin(), points_.end());
}

std::unique_ptr<CatmullRomCurve> CatmullRomCurve::clone() const {
    auto copy = std::make_unique<CatmullRomCurve>();
    copy->points_ = points_;
    copy->count_ = count_;
    return copy;
}

Vector3 CatmullRomCurve::getPoint(float t) const {
    if (count_ < 4 || !inUnitRange(t)) return {};
    float f = 0.0f;
    // The + 1 skips the leading shape point and keeps i - 1 and i + 2 inside the array. Five
    // points make two segments: t = 0.5 gives i = 2 and f = 0, which is exactly points_[2].
    const int i = segmentOf(t, count_ - 3, f) + 1;
    const Vector3& p0 = points_[i - 1];
    const Vector3& p1 = points_[i];
    const Vector3& p2 = points_[i + 1];
    const Vector3& p3 = points_[i + 2];
    const Vector3 a = p1 * 2.0f;
    const Vector3 b = (p2 - p0) * f;
    const Vector3 c = (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (f * f);
    const Vector3 d = (p1 * 3.0f - p0 - p2 * 3.0f + p3) * (f * f * f);
    return (a + b + c + d) * 0.5f;
}

// Works in two passes over the same parameter steps: the first adds up chord lengths to find the
// spacing, the second walks the curve again and emits a point whenever that distance is covered.
void CatmullRomCurve::resampleByLength(int n, int samples) {
    if (samples <= 0 || n < 0 || count_ < 4) return;
    samples = std::min(samples, kMaxSamples);
    // The parameter comes from an integer counter: a float step added up would stall
    // below 1 for large sample counts and never end the walk.
    auto at = [samples](int k) { return static_cast<float>(k) / static_cast<float>(samples); };

    float length = 0.0f;
    Vector3 previous = getPoint(0.0f);
    for (int k = 1; k < samples; ++k) {
        const Vector3 p = getPoint(at(k));
        length += (p - previous).length();
        previous = p;
    }
    if (n == 0) n = count_;
    n = std::min(n, kMaxSamples);
    const float spacing = length / static_cast<float>(n);

    // Collected in a separate curve because getPoint() still reads the old points during the walk.
    CatmullRomCurve resampled;
    previous = getPoint(0.0f);
    float walked = 0.0f;
    int k = 0;
    for (int j = 0; j < n; ++j) {
        // The bound on k keeps at(k) at 1 or below, where getPoint() is still defined. If all
        // points coincide, spacing is 0 and the loop is skipped.
        while (spacing > walked && k < samples) {
            const Vector3 p = getPoint(at(k));
            walked += (p - previous).length();
            previous = p;
            ++k;
        }
        resampled.addPoint(getPoint(at(k)));
        // Carries the overshoot into the next gap: with spacing 1 and 1.3 walked, 0.3 already
        // counts.
        walked -= spacing;
    }
    resampled.build();
    points_ = resampled.points_;
    count_ = resampled.count_;
}

Vector3 LinearCurve::getPoint(float t) const {
    if (points_.empty() || !inUnitRange(t)) return {};
    // A single point has no segment, so it must not reach segmentOf().
    if (points_.size() == 1) return points_[0];
    float f = 0.0f;
    const int i = segmentOf(t, static_cast<int>(points_.size()) - 1, f);
    return points_[i].lerp(points_[i + 1], f);
}

} // namespace demomath
