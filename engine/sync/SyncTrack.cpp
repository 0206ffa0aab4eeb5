/*
 * Keeps a track's keys sorted by row and interpolates between the two around a fractional row.
 * Edits find their place by binary search, and reading relies on the same order. The timing part
 * turns rows back into demo time.
 */
#include "sync/SyncTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace democore {

namespace {
bool rowBefore(const SyncKey& key, int32_t row) {
    return key.row < row;
}
} // namespace

void SyncTrack::setKey(const SyncKey& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.row, rowBefore);
    if (it != keys_.end() && it->row == key.row)
        *it = key;
    else
        keys_.insert(it, key);
}

bool SyncTrack::deleteKey(int32_t row) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), row, rowBefore);
    if (it == keys_.end() || it->row != row) return false;
    keys_.erase(it);
    return true;
}

// The type of the earlier key shapes the segment. From 10 to 20 at t = 0.25, linear gives 12.5,
// smooth 11.5625, ramp 10.625 and step 10.
float interpolateSyncKeys(const SyncKey& from, const SyncKey& to, double t) {
    switch (from.type) {
    case SyncKeyLinear:
        break;
    case SyncKeySmooth:
        t = t * t * (3.0 - 2.0 * t);
        break;
    case SyncKeyRamp:
        t = t * t;
        break;
    default: // step, and anything unknown holds
        return from.value;
    }
    return static_cast<float>(from.value + (static_cast<double>(to.value) - from.value) * t);
}

float SyncTrack::valueAt(double row) const {
    if (keys_.empty()) return 0.0f;
    if (!(row > keys_.front().row)) return keys_.front().value; // NaN reads the first key too
    if (row >= keys_.back().row) return keys_.back().value;
    // The last key at or before the row; the one after it exists (the row is before the last).
    auto next = std::upper_bound(keys_.begin(), keys_.end(), row,
                                 [](double r, const SyncKey& key) { return r < key.row; });
    const SyncKey& from = *(next - 1);
    const SyncKey& to = *next;
    // Subtracting in double keeps rows that lie far apart from overflowing int32_t.
    const double t = (row - from.row) / (static_cast<double>(to.row) - from.row);
    return interpolateSyncKeys(from, to, t);
}

// At 120 bpm and 8 rows per beat there are 16 rows a second, so row 24 is 1500 ms.
int32_t SyncTiming::msAtRow(double row) const {
    const double rps = rowsPerSecond();
    if (!(rps > 0.0)) return 0;
    const double ms = std::round(row / rps * 1000.0);
    // Written as a negation so that NaN also gives 0, as negative times do.
    if (!(ms > 0.0)) return 0;
    if (ms >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(ms);
}

} // namespace democore
