#pragma once
// Parametric 3D curves through points: a cubic Bézier chain, a uniform Catmull-Rom
// spline and a polyline. A curve is filled by appending points; build() moves them
// into the array that evaluation reads. getPoint(t) maps t in [0, 1] onto the whole
// curve; a parameter outside that range (or not a number) gives (0, 0, 0).

#include "math/Vector3.h"

#include <memory>
#include <vector>

namespace demomath {

using democore::Vector3;

class Curve {
  public:
    virtual ~Curve() = default;
    virtual Vector3 getPoint(float t) const = 0;
    // A second vector along the curve; no curve here defines one: (0, 0, 0).
    virtual Vector3 auxVector(float t) const = 0;
};

// Cubic Bézier chain: segment i runs from anchors[i] to anchors[i + 1] with the control
// point of its start anchor and the control point of its end anchor, so neighbouring
// segments share a control point.
class BezierCurve : public Curve {
  public:
    void addControlPoint(const Vector3& anchor, const Vector3& control);
    // Moves the pending points into the curve. An anchor added without a control
    // (the lists differ in length) is its own control; extra controls are dropped.
    void build();

    Vector3 getPoint(float t) const override;
    Vector3 auxVector(float) const override { return {}; }

    int count() const { return count_; }
    const std::vector<Vector3>& anchors() const { return anchors_; }
    const std::vector<Vector3>& controls() const { return controls_; }

  private:
    std::vector<Vector3> anchors_;
    std::vector<Vector3> controls_;
    std::vector<Vector3> pendingAnchors_;
    std::vector<Vector3> pendingControls_;
    int count_ = 0;
};

// Uniform Catmull-Rom spline: runs from points[1] (t = 0) to points[count - 2] (t = 1);
// the first and last points only shape the ends. Fewer than four points: (0, 0, 0).
class CatmullRomCurve : public Curve {
  public:
    void addPoint(const Vector3& p);
    void build();
    // The built points in reverse order: getPoint(t) becomes the old getPoint(1 - t).
    void reverse();
    // A new curve with a copy of the built points and nothing pending.
    std::unique_ptr<CatmullRomCurve> clone() const;
    // Replaces the built points by n points (the point count when n is 0) spaced evenly
    // along the curve, measured with `samples` straight steps. Nothing changes when
    // samples is not positive, n is negative or the curve cannot be evaluated (fewer than
    // four points); n and the sample count are capped at kMaxSamples.
    void resampleByLength(int n, int samples);

    Vector3 getPoint(float t) const override;
    Vector3 auxVector(float) const override { return {}; }

    static constexpr int kMaxSamples = 1 << 20;

    int count() const { return count_; }
    const std::vector<Vector3>& points() const { return points_; }

  private:
    std::vector<Vector3> points_;
    std::vector<Vector3> pending_;
    int count_ = 0;
};

// Piecewise linear through its points, equal parameter spans per segment.
class LinearCurve : public Curve {
  public:
    void addPoint(const Vector3& p) { points_.push_back(p); }
    void clear() { points_.clear(); }

    Vector3 getPoint(float t) const override;
    Vector3 auxVector(float) const override { return {}; }

    const std::vector<Vector3>& points() const { return points_; }

  private:
    std::vector<Vector3> points_;
};

} // namespace demomath
