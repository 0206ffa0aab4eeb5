#include "sync/SyncTrack.h"

#include <algorithm>
#include <cmath>
#include <functional>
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

void SyncKeyEdits::apply() {
    // Grouped by track and row; within a row the order given stays, so the last change wins.
    std::stable_sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) {
        if (a.track != b.track) return std::less<const SyncTrack*>()(a.track, b.track);
        return a.key.row < b.key.row;
    });
    for (auto group = edits_.begin(); group != edits_.end();) {
        SyncTrack& track = *group->track;
        const std::vector<SyncKey>& old = track.keys_;
        merged_.clear();
        merged_.reserve(old.size() + static_cast<size_t>(edits_.end() - group));
        auto kept = old.begin();
        auto edit = group;
        for (; edit != edits_.end() && edit->track == &track; ++edit) {
            const int32_t row = edit->key.row;
            // Only the last change of a row counts.
            auto next = edit + 1;
            if (next != edits_.end() && next->track == &track && next->key.row == row) continue;
            const auto before = std::lower_bound(kept, old.end(), row, rowBefore);
            merged_.insert(merged_.end(), kept, before);
            kept = before;
            if (kept != old.end() && kept->row == row) ++kept; // replaced or deleted
            if (!edit->remove) merged_.push_back(edit->key);
        }
        merged_.insert(merged_.end(), kept, old.end());
        track.keys_.swap(merged_);
        group = edit;
    }
    edits_.clear();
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

double SyncTiming::wholeRowAt(int32_t ms) const {
    const double rps = rowsPerSecond();
    if (!(rps > 0.0)) return 0.0;
    const double row = std::floor(rowAt(ms));
    // msAtRow rounds to the nearest millisecond: the next row may start within this one.
    return std::round((row + 1.0) / rps * 1000.0) <= ms ? row + 1.0 : row;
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
