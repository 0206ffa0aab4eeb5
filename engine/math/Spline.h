#pragma once
// Keyframed functions of demo time: control points (milliseconds, value) and one of six
// interpolation kinds. Two points at one time, both marked split, hold a jump: the
// curve arrives at the first half's value and leaves from the second half's.

#include <cstdint>
#include <string>
#include <vector>

namespace democore {

struct ControlPoint {
    int32_t time = 0;
    float value = 0.0f;
    bool split = false;
    int32_t partner = -1; // index of the other half of a split pair, -1 when unsplit

    bool operator==(const ControlPoint&) const = default;
};

// The number is what spline files store; the editor lists the kinds in this order.
enum class SplineType : uint32_t {
    Piecewise = 0,
    Linear = 1,
    Cosine = 2,
    Cubic = 3,
    Cardinal = 4,
    Hermite = 5,
};

class Spline {
  public:
    Spline() = default;

    // The value at `time` (ms): 0 with no points, the only value with one (neither is
    // clamped), otherwise the kind's interpolation clamped to the range. A kind number
    // outside 0 to 5 gives 0 before clamping.
    float evaluate(int32_t time) const;

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setType(uint32_t type) { type_ = type; }
    uint32_t getType() const { return type_; }
    void setStiffness(float value) { stiffness_ = value; }
    float getStiffness() const { return stiffness_; }
    void setTension(float value) { tension_ = value; }
    float getTension() const { return tension_; }
    void setBias(float value) { bias_ = value; }
    float getBias() const { return bias_; }
    void setRange(float minValue, float maxValue) {
        minValue_ = minValue;
        maxValue_ = maxValue;
    }
    float getMinValue() const { return minValue_; }
    float getMaxValue() const { return maxValue_; }

    int pointCount() const { return static_cast<int>(points_.size()); }
    // Below 0 gives the first point, at or past the end the last; a default point
    // (time 0, value 0, unsplit) when there are none.
    ControlPoint getPoint(int index) const;
    const std::vector<ControlPoint>& points() const { return points_; }
    bool isValidIndex(int index) const { return index >= 0 && index < pointCount(); }
    int32_t firstTime() const { return points_.empty() ? 0 : points_.front().time; }
    int32_t lastTime() const { return points_.empty() ? 0 : points_.back().time; }
    // First i (0 to count-2) with time[i] <= t < time[i+1]; -1 when there is none.
    int findSegment(int32_t time) const;

    // Editing. Every operation leaves the points ordered by time (equal times keep
    // their order) and the split pairs linked.
    void addPoint(int32_t time, float value);
    void addPoint(const ControlPoint& point);
    // Moves the point (and its split partner); returns the index given, or -1 for an
    // invalid index.
    int setPointTime(int index, int32_t time);
    void setPointValue(int index, float value);
    // Removes the point; a split point goes together with its partner.
    void removePoint(int index);
    // Turns the point (not the first, not one already split) into a pair: a new first
    // half with value + 0.2 is inserted before it.
    void splitPoint(int index);
    // Clears the point's split and removes its partner.
    void unsplitPoint(int index);
    // Adds delta to every time; the first point never goes below 0. Times saturate at
    // the 32-bit limits.
    void shiftTimes(int32_t delta);
    void moveStartTo(int32_t time);
    // Puts back points taken earlier from points() (ordered and linked): kept as given,
    // so a restored spline is the one it was (undo).
    void restorePoints(const std::vector<ControlPoint>& points) { points_ = points; }

    // The partner of a split point when it really is one: in range, next to it, split
    // and at the same time. -1 otherwise (the point then counts as a lone point).
    int validPartner(int index) const;

  private:
    void insertInOrder(const ControlPoint& point);
    void sortAndLink();
    void linkPair(size_t i);
    void shiftBy(int64_t delta);
    float interpolateSimple(int32_t time) const;
    float interpolateFourPoint(int32_t time) const;

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    std::string name_;
    uint32_t type_ = static_cast<uint32_t>(SplineType::Linear);
    float stiffness_ = 0.0f;
    float tension_ = 0.0f;
    float bias_ = 0.0f;
    std::vector<ControlPoint> points_;
};

} // namespace democore
