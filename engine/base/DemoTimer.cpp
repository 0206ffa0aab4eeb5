#include "base/DemoTimer.h"

#include "base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace democore {

namespace {
// Demo time stays within 0 .. INT32_MAX: seeks stop at 0, and a clock that reaches the
// top of the range stays there instead of wrapping.
int32_t clampTime(int64_t t) {
    return static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX));
}
} // namespace

void DemoTimer::start() {
    startTick_ = lastTick_ = ticks_->ticks();
    paused_ = held_ = false;
    time_ = 0;
    gap_ = carry_ = 0.0;
}

void DemoTimer::release(int32_t t) {
    held_ = false;
    lastTick_ = ticks_->ticks();
    setTime(t);
}

void DemoTimer::sync(int32_t position, int32_t length) {
    const uint32_t now = ticks_->ticks();
    // Unsigned difference survives the 32-bit tick counter wrapping.
    const int32_t d = static_cast<int32_t>(now - lastTick_);
    lastTick_ = now;
    wrapped_ = false;
    if (paused_ || held_) return;
    const int32_t before = time_;
    // The pace set by the gap of the previous call (see kFollowMs).
    // Never more than the gap itself: a long frame closes it, it does not overshoot.
    double pull = std::clamp(gap_ / kFollowMs, -kFollowMaxPace, kFollowMaxPace) * d;
    pull = std::clamp(pull, -std::abs(gap_), std::abs(gap_)) + carry_;
    const double whole = std::trunc(pull);
    carry_ = pull - whole;
    gap_ = 0.0;
    time_ = clampTime(static_cast<int64_t>(time_) + d + static_cast<int64_t>(whole));
    if (loop_ != nullptr) {
        time_ = loop_->wrap(before, time_);
        // The music is brought along by its own loop or by the caller: not a drift.
        wrapped_ = time_ < before;
        if (wrapped_) return;
    }
    const int64_t apart = loop_ != nullptr ? loop_->distance(time_, position) : std::abs(time_ - position);
    if (time_ > length - 40) return;
    if (apart <= 30) {
        // Signed the short way round a loop: a music position just after the loop's start
        // is ahead of a time just before its end.
        const int64_t raw = static_cast<int64_t>(position) - time_;
        gap_ = static_cast<double>(std::llabs(raw) == apart ? raw : raw < 0 ? apart : -apart);
        return;
    }
    carry_ = 0.0;
    logMessage("audio out of sync! timer elapsed time = " + std::to_string(time_) + " audio timer = " +
               std::to_string(position) + " delta = " + std::to_string(position - time_) + "\n");
    time_ = position;
}

void DemoTimer::setPaused(bool paused) {
    if (paused_ && !paused) lastTick_ = ticks_->ticks();
    paused_ = paused;
    gap_ = carry_ = 0.0;
}

void DemoTimer::seekRelative(int32_t delta) {
    time_ = clampTime(static_cast<int64_t>(time_) + delta);
    gap_ = carry_ = 0.0;
}

void DemoTimer::setTime(int32_t t) {
    time_ = t < 0 ? 0 : t;
    gap_ = carry_ = 0.0;
}

} // namespace democore
