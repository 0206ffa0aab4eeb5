#pragma once
// A closed interval of floats, used for tuning values drawn at random.

namespace democore {

struct Range {
    float low = 0.0f;
    float high = 0.0f;

    constexpr Range() = default;
    constexpr Range(float low_, float high_) : low(low_), high(high_) {}

    constexpr float lerp(float t) const { return low + (high - low) * t; }
    // Where x lies in the interval: 0 below, 1 above.
    constexpr float position(float x) const {
        if (x < low) return 0.0f;
        if (x > high) return 1.0f;
        return (x - low) / (high - low);
    }
    constexpr float clampedLerp(float t) const {
        if (t < 0.0f) return low;
        if (t > 1.0f) return high;
        return lerp(t);
    }
    // A value drawn with the process-wide generator.
    float randomValue() const;
    constexpr Range lerpTo(const Range& other, float t) const {
        return {low + t * (other.low - low), high + t * (other.high - high)};
    }
    constexpr bool operator==(const Range& o) const { return low == o.low && high == o.high; }
    constexpr bool operator!=(const Range& o) const { return !(*this == o); }
};

} // namespace democore
