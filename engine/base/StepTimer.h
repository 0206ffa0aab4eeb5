#pragma once
// Fixed-step accumulator: banks elapsed demo time and hands it out in whole steps,
// capped so a long stall (or the first frame of a late entry) cannot bank more than
// maxSteps steps.

#include <algorithm>
#include <cstdint>

namespace democore {

class StepTimer {
  public:
    StepTimer(int32_t step, int32_t maxSteps) : step_(step), maxSteps_(maxSteps) {}

    void advance(int32_t t) {
        // Wide arithmetic: a jump across most of the 32-bit range must not overflow.
        int64_t delta = static_cast<int64_t>(t) - lastTime_;
        if (delta < 0) delta = -delta;
        lastTime_ = t;
        lastDelta_ = static_cast<int32_t>(std::min<int64_t>(delta, INT32_MAX));
        const int64_t cap = static_cast<int64_t>(step_) * maxSteps_;
        accumulator_ = static_cast<int32_t>(std::min<int64_t>(accumulator_ + delta, cap));
    }
    // The time moved to t while the steps stood still (a paused demo): nothing is
    // banked, and the next advance counts from t.
    void hold(int32_t t) {
        lastTime_ = t;
        lastDelta_ = 0;
    }
    bool hasStep() const { return accumulator_ > step_; }
    void consumeStep() { accumulator_ -= step_; }

    int32_t lastDelta() const { return lastDelta_; }
    int32_t lastTime() const { return lastTime_; }
    int32_t accumulator() const { return accumulator_; }
    int32_t step() const { return step_; }
    int32_t maxSteps() const { return maxSteps_; }

  private:
    int32_t lastDelta_ = 0;
    int32_t lastTime_ = 0;
    int32_t accumulator_ = 0;
    int32_t step_;
    int32_t maxSteps_;
};

} // namespace democore
