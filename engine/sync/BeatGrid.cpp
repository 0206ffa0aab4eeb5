/*
 * Converts between beat numbers and whole milliseconds, using the same rounded beat times for
 * lookup and snapping so that both agree.
 */
#include "sync/BeatGrid.h"

#include <cmath>

namespace democore {

int64_t BeatGrid::beatTime(int64_t k) const {
    return static_cast<int64_t>(std::llround(static_cast<double>(k) * beatMs_));
}

int64_t BeatGrid::beatAtOrBefore(int64_t t) const {
    if (!valid()) return 0;
    // At 180 bpm beat 1 lies at 333 ms, yet 333 / 333.33 floors to 0; the second loop moves k up
    // to 1.
    int64_t k = static_cast<int64_t>(std::floor(static_cast<double>(t) / beatMs_));
    // Rounded beat times: the floor of the exact quotient may sit one off either way.
    while (beatTime(k) > t)
        --k;
    while (beatTime(k + 1) <= t)
        ++k;
    return k;
}

int64_t BeatGrid::snap(int64_t t) const {
    if (!valid()) return t;
    const int64_t k = beatAtOrBefore(t);
    const int64_t before = beatTime(k);
    const int64_t after = beatTime(k + 1);
    return t - before <= after - t ? before : after;
}

int64_t BeatGrid::lineStep(double msPerPixel, double minPixels) const {
    if (!valid() || msPerPixel <= 0.0) return 1;
    const double pixelsPerBeat = beatMs_ / msPerPixel;
    // With 10 pixels a beat and minPixels 30, step goes 1, 2, 4.
    int64_t step = 1;
    while (pixelsPerBeat * static_cast<double>(step) < minPixels && step < (int64_t{1} << 40))
        step = step < 2 ? step + 1 : step * 2;
    return step;
}

} // namespace democore
