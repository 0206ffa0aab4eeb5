/*
 * Evaluates a curve at a time and edits the list of points behind it. Evaluation picks a kind,
 * finds the segment around the time and clamps the result; both segment searches count on the
 * points being ordered by time. Adding a point searches for its place, while the other edits
 * change the list directly and finish with sortAndLink, which restores the order and the partner
 * indices. Partner indices are positions in the list, so an insertion or removal can make them
 * stale until that last step.
 */
#include "math/Spline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace democore {

namespace {

// Time differences in 64 bits: two 32-bit times can be more than 2^31 apart.
float span(int32_t from, int32_t to) {
    return static_cast<float>(static_cast<int64_t>(to) - static_cast<int64_t>(from));
}

// Limits instead of wrapping, so points shifted together keep their order and at worst meet at a
// limit.
int32_t saturate(int64_t time) {
    return static_cast<int32_t>(std::clamp<int64_t>(time, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Compares times alone and strictly: upper_bound then lands after points of equal time, and
// stable_sort leaves their order as it was.
bool earlier(const ControlPoint& a, const ControlPoint& b) {
    return a.time < b.time;
}

} // namespace

float Spline::evaluate(int32_t time) const {
    if (points_.empty()) return 0.0f;
    if (points_.size() == 1) return points_[0].value;

    float result = 0.0f;
    switch (static_cast<SplineType>(type_)) {
    case SplineType::Piecewise:
    case SplineType::Linear:
    case SplineType::Cosine:
        result = interpolateSimple(time);
        break;
    case SplineType::Cubic:
    case SplineType::Cardinal:
    case SplineType::Hermite:
        result = interpolateFourPoint(time);
        break;
    default:
        break;
    }
    // The four-point kinds can overshoot their points: with the default range 0 to 1, a result of
    // 1.2 comes back as 1.
    if (minValue_ > result) return minValue_;
    if (result > maxValue_) return maxValue_;
    return result;
}

// Piecewise, Linear and Cosine work from the first point at or after the time.
float Spline::interpolateSimple(int32_t time) const {
    const size_t n = points_.size();
    size_t k = 0;
    // Stops at the first of two equal times. With split halves of 0.7 and 0.5 at 1000, Linear
    // gives 0.7 at time 1000 and starts from 0.5 just after it.
    while (k < n && points_[k].time < time)
        ++k;
    if (k == n) return points_[n - 1].value;
    if (k == 0) return points_[0].value;

    const ControlPoint& a = points_[k - 1];
    const ControlPoint& b = points_[k];
    // The scan left a.time < time <= b.time, so the divisor is not zero and halves at one time
    // never form a segment.
    const float mu = span(a.time, time) / span(a.time, b.time);
    switch (static_cast<SplineType>(type_)) {
    case SplineType::Piecewise:
        // The segment already has the value of the point ahead: between (0, 0) and (1000, 1), time
        // 1 gives 1.
        return b.value;
    case SplineType::Linear:
        return a.value + (b.value - a.value) * mu;
    default: {
        const float c = (1.0f - std::cos(mu * 3.141592f)) / 2.0f;
        return a.value * (1.0f - c) + b.value * c;
    }
    }
}

// Cubic, Cardinal and Hermite need four points; the ends are checked before any
// neighbour of the segment is read.
float Spline::interpolateFourPoint(int32_t time) const {
    const int n = pointCount();
    const auto v = [this](int k) { return points_[static_cast<size_t>(k)].value; };
    // evaluate has dealt with an empty list, so v(0) exists; two or three points give a flat curve
    // at the first value.
    if (n < 4) return v(0);
    if (time <= points_.front().time) return v(0);
    if (time >= points_.back().time) return v(n - 1);

    const int i = findSegment(time);
    if (i < 0) return v(0);
    const float mu = span(points_[i].time, time) / span(points_[i].time, points_[i + 1].time);
    const float mu2 = mu * mu;
    const float mu3 = mu2 * mu;
    // Hermite weights: h00 and h01 for the end values, h10 and h11 for the tangents. At mu 0.5
    // they are 0.5, 0.5, 0.125 and -0.125.
    const float h00 = 2.0f * mu3 - 3.0f * mu2 + 1.0f;
    const float h10 = mu3 - 2.0f * mu2 + mu;
    const float h11 = mu3 - mu2;
    const float h01 = -2.0f * mu3 + 3.0f * mu2;

    if (static_cast<SplineType>(type_) == SplineType::Cardinal) {
        // Every segment is interpolated; the tangent is 0 at the first and last point.
        const float t1 = i == 0 ? 0.0f : v(i + 1) - v(i - 1);
        const float t2 = i == n - 2 ? 0.0f : v(i + 2) - v(i);
        // With stiffness 0 the tangents drop out and the curve eases from v(i) to v(i + 1), flat
        // at both ends.
        return (h00 * v(i) + h01 * v(i + 1)) + stiffness_ * (h10 * t1 + h11 * t2);
    }

    // The outer segments lack a neighbour on one side, so they hold the end value; this keeps i -
    // 1 and i + 2 in range below.
    if (i == 0) return v(0);
    if (i == n - 2) return v(n - 1);
    const float y0 = v(i - 1);
    const float y1 = v(i);
    const float y2 = v(i + 1);
    const float y3 = v(i + 2);
    if (static_cast<SplineType>(type_) == SplineType::Cubic) {
        // The coefficients cancel so that mu 0 gives y1 and mu 1 gives y2.
        const float a0 = y3 - y2 - y0 + y1;
        const float a1 = y0 - y1 - a0;
        const float a2 = y2 - y0;
        return a0 * mu3 + a1 * mu2 + a2 * mu + y1;
    }
    // Tension 1 removes the tangents; a positive bias favours the difference before each point.
    // With both 0, the values 0, 1, 3, 3 give m0 = 1.5 and m1 = 1.
    const float f = (1.0f - tension_) / 2.0f;
    const float m0 = (y1 - y0) * (1.0f + bias_) * f + (y2 - y1) * (1.0f - bias_) * f;
    const float m1 = (y2 - y1) * (1.0f + bias_) * f + (y3 - y2) * (1.0f - bias_) * f;
    return h00 * y1 + h10 * m0 + h11 * m1 + h01 * y2;
}

ControlPoint Spline::getPoint(int index) const {
    if (points_.empty()) return ControlPoint{};
    if (index < 0) return points_.front();
    if (index >= pointCount()) return points_.back();
    return points_[static_cast<size_t>(index)];
}

// At the time of a split pair this finds the segment starting at the second half, since the one
// between the halves has no length.
int Spline::findSegment(int32_t time) const {
    for (int i = 0; i + 1 < pointCount(); ++i)
        if (points_[i].time <= time && time < points_[i + 1].time) return i;
    return -1;
}

int Spline::validPartner(int index) const {
    if (!isValidIndex(index)) return -1;
    const ControlPoint& point = points_[static_cast<size_t>(index)];
    if (!point.split) return -1;
    const int partner = point.partner;
    if (!isValidIndex(partner) || (partner != index - 1 && partner != index + 1)) return -1;
    const ControlPoint& other = points_[static_cast<size_t>(partner)];
    if (!other.split || other.time != point.time) return -1;
    return partner;
}

void Spline::addPoint(int32_t time, float value) {
    insertInOrder(ControlPoint{time, value, false, -1});
}

void Spline::addPoint(const ControlPoint& point) {
    insertInOrder(point);
}

// The same order as appending and sorting stably (after every point of equal time), in
// one search; a file's points usually arrive in order and then only the last pair needs
// linking.
void Spline::insertInOrder(const ControlPoint& point) {
    const auto at = std::upper_bound(points_.begin(), points_.end(), point, earlier);
    if (at == points_.end()) {
        points_.push_back(point);
        if (points_.size() >= 2) linkPair(points_.size() - 2);
        return;
    }
    points_.insert(at, point);
    // An insertion moves the later points up by one, so a pair at 2 and 3 is now at 3 and 4 and
    // needs new partner indices.
    for (size_t i = 0; i + 1 < points_.size(); ++i)
        linkPair(i);
}

// Only sets links and never clears one, so a stored partner has to be checked with validPartner
// before use.
void Spline::linkPair(size_t i) {
    ControlPoint& a = points_[i];
    ControlPoint& b = points_[i + 1];
    if (a.time == b.time && a.split && b.split) {
        a.partner = static_cast<int32_t>(i + 1);
        b.partner = static_cast<int32_t>(i);
    }
}

void Spline::sortAndLink() {
    // Most edits keep the order: the check is cheaper than the sort's buffer.
    if (!std::is_sorted(points_.begin(), points_.end(), earlier))
        std::stable_sort(points_.begin(), points_.end(), earlier);
    for (size_t i = 0; i + 1 < points_.size(); ++i)
        linkPair(i);
}

int Spline::setPointTime(int index, int32_t time) {
    if (!isValidIndex(index)) return -1;
    // Looked up before the time changes, because validPartner requires equal times.
    const int partner = validPartner(index);
    points_[static_cast<size_t>(index)].time = time;
    if (partner >= 0) points_[static_cast<size_t>(partner)].time = time;
    sortAndLink();
    // The sort may have moved the point: taking point 0 past its neighbour puts it at index 1, yet
    // 0 is returned.
    return index;
}

void Spline::setPointValue(int index, float value) {
    if (!isValidIndex(index)) return;
    points_[static_cast<size_t>(index)].value = value;
    sortAndLink();
}

void Spline::removePoint(int index) {
    if (!isValidIndex(index)) return;
    const int partner = validPartner(index);
    // The halves are neighbours, so erasing two from the lower index removes both whichever was
    // named.
    const auto first = points_.begin() + (partner >= 0 ? std::min(index, partner) : index);
    points_.erase(first, first + (partner >= 0 ? 2 : 1));
    sortAndLink();
}

void Spline::splitPoint(int index) {
    if (!isValidIndex(index) || index == 0) return;
    ControlPoint& point = points_[static_cast<size_t>(index)];
    if (point.split) return;
    point.split = true;
    // Built before the insertion, which can move the storage and leave the reference to the point
    // dangling. A value of 0.5 at index 2 becomes 0.7 at 2 and 0.5 at 3.
    const ControlPoint firstHalf{point.time, point.value + 0.2f, true, -1};
    points_.insert(points_.begin() + index, firstHalf);
    sortAndLink();
}

void Spline::unsplitPoint(int index) {
    if (!isValidIndex(index)) return;
    // Must come before split is cleared, or validPartner would return -1 and the other half would
    // stay.
    const int partner = validPartner(index);
    ControlPoint& point = points_[static_cast<size_t>(index)];
    point.split = false;
    point.partner = -1;
    if (partner >= 0) points_.erase(points_.begin() + partner);
    sortAndLink();
}

void Spline::shiftTimes(int32_t delta) {
    shiftBy(delta);
}

void Spline::moveStartTo(int32_t time) {
    shiftBy(static_cast<int64_t>(time) - firstTime());
}

void Spline::shiftBy(int64_t delta) {
    if (points_.empty()) return;
    const int64_t first = points_.front().time;
    // Shortens the shift for all points alike, so their spacing is kept: a first time of 300 with
    // delta -1000 moves everything by -300.
    if (first + delta < 0) delta = -first;
    for (ControlPoint& point : points_)
        point.time = saturate(point.time + delta);
    // Saturation can bring times together: relink.
    sortAndLink();
}

} // namespace democore
