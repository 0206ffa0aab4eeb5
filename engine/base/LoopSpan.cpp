/*
 * Keeps a loop's two ends, clamped to zero or later, where setting one drops the other if they no
 * longer fit.
 */
#include "base/LoopSpan.h"

#include <algorithm>
#include <cstdlib>

namespace democore {

void LoopSpan::setStart(int32_t ms) {
    start_ = std::max(ms, 0);
    hasStart_ = true;
    if (hasEnd_ && end_ <= start_) hasEnd_ = false;
}

void LoopSpan::setEnd(int32_t ms) {
    end_ = std::max(ms, 0);
    hasEnd_ = true;
    if (hasStart_ && start_ >= end_) hasStart_ = false;
}

int32_t LoopSpan::wrap(int32_t before, int32_t after) const {
    if (!active() || before >= end_ || after < end_) return after;
    const int64_t past = static_cast<int64_t>(after) - end_;
    // For a loop from 1000 to 3000, reaching 7500 is 4500 past; modulo 2000 leaves 500, giving
    // 1500.
    return static_cast<int32_t>(start_ + past % (static_cast<int64_t>(end_) - start_));
}

int64_t LoopSpan::distance(int32_t a, int32_t b) const {
    const int64_t d = std::llabs(static_cast<int64_t>(a) - b);
    if (!contains(a) || !contains(b)) return d;
    // In that loop, 1100 and 2900 are 200 apart, not 1800.
    return std::min<int64_t>(d, static_cast<int64_t>(end_) - start_ - d);
}

} // namespace democore
