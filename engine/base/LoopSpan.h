#pragma once
// A span of demo time played over and over while tuning it (developer mode only, never
// saved). Start and end are set one at a time; the span loops once both are set and the
// end lies after the start. The clock jumps back when it reaches the end from before it:
// a clock seeked past the end plays on.

#include <cstdint>

namespace democore {

class LoopSpan {
  public:
    // A start at or after the end drops the end (and the other way round): a new span is
    // being set.
    void setStart(int32_t ms);
    void setEnd(int32_t ms);
    void clear() { hasStart_ = hasEnd_ = false; }

    bool hasStart() const { return hasStart_; }
    bool hasEnd() const { return hasEnd_; }
    bool active() const { return hasStart_ && hasEnd_ && end_ > start_; }
    int32_t start() const { return start_; }
    int32_t end() const { return end_; }
    int32_t length() const { return active() ? end_ - start_ : 0; }

    // The time a clock that went from `before` to `after` shows: past the end (having been
    // before it) it is back at the start by as much as it went past, whole loops dropped.
    int32_t wrap(int32_t before, int32_t after) const;
    // How far apart two times inside the span are, the short way round the loop (a time
    // just before the end is near one just after the start); plain |a - b| otherwise.
    int64_t distance(int32_t a, int32_t b) const;
    bool contains(int32_t t) const { return active() && t >= start_ && t < end_; }

  private:
    bool hasStart_ = false;
    bool hasEnd_ = false;
    int32_t start_ = 0;
    int32_t end_ = 0;
};

} // namespace democore
