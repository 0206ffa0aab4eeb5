/*
 * Turns interleaved stereo samples into a min/max pair per millisecond, then folds those pairs
 * into wider columns for a requested zoom. Both build paths end in the same loop, and clear() runs
 * first, so columns of an earlier song cannot outlive it. columns() keeps its reductions in a list
 * ordered by last use and drops the oldest from the back.
 */
#include "sync/Waveform.h"

#include "sync/MusicStream.h"

#include <algorithm>
#include <cmath>

namespace democore {

void Waveform::clear() {
    perMs_.clear();
    cache_.clear();
}

void Waveform::build(const float* stereo, uint64_t frames, int rate) {
    clear();
    if (stereo == nullptr || frames == 0 || rate <= 0) return;
    // Rounded up so a partial last millisecond keeps its column: 44101 frames at 44100 Hz give
    // 1001 columns, the last holding one frame.
    const uint64_t ms = (frames * 1000 + static_cast<uint64_t>(rate) - 1) / static_cast<uint64_t>(rate);
    perMs_.assign(static_cast<size_t>(ms), WaveColumn{});
    for (uint64_t m = 0; m < ms; ++m) {
        const uint64_t from = m * static_cast<uint64_t>(rate) / 1000;
        const uint64_t to = std::min(frames, (m + 1) * static_cast<uint64_t>(rate) / 1000);
        if (from >= to) {
            // Rates below 1000 Hz: the frame that holds this ms.
            const uint64_t f = std::min(from, frames - 1);
            const float a = std::min(stereo[f * 2], stereo[f * 2 + 1]);
            const float b = std::max(stereo[f * 2], stereo[f * 2 + 1]);
            perMs_[static_cast<size_t>(m)] = {a, b};
            continue;
        }
        // Seeding from a real sample rather than 0 keeps a stretch that lies wholly above or below
        // zero from being stretched to the axis.
        float lo = stereo[from * 2];
        float hi = lo;
        for (uint64_t f = from; f < to; ++f) {
            const float l = stereo[f * 2];
            const float r = stereo[f * 2 + 1];
            lo = std::min({lo, l, r});
            hi = std::max({hi, l, r});
        }
        perMs_[static_cast<size_t>(m)] = {lo, hi};
    }
}

void Waveform::build(MusicStream* music) {
    const float* samples = nullptr;
    uint64_t frames = 0;
    int rate = 0;
    if (music == nullptr || !music->decoded(samples, frames, rate)) {
        clear();
        return;
    }
    build(samples, frames, rate);
}

std::vector<WaveColumn> Waveform::reduce(const std::vector<WaveColumn>& base, double msPerPixel) {
    std::vector<WaveColumn> out;
    // The negated comparison also rejects NaN, which `msPerPixel <= 0.0` would let through.
    if (base.empty() || !(msPerPixel > 0.0)) return out;
    const double step = std::max(msPerPixel, 1.0);
    const auto count = static_cast<size_t>(std::ceil(static_cast<double>(base.size()) / step));
    out.resize(count);
    for (size_t c = 0; c < count; ++c) {
        // With 10 base columns and 2.5 ms per pixel, column 0 joins ms 0 to 2 and column 1 joins
        // ms 2 to 4; ms 2 counts in both.
        const auto from = static_cast<size_t>(std::floor(static_cast<double>(c) * step));
        // Every ms the column touches, so no peak falls between two columns.
        const auto to = std::min(base.size(), std::max(from + 1, static_cast<size_t>(std::ceil(
                                                                   static_cast<double>(c + 1) * step))));
        WaveColumn column = base[from];
        for (size_t m = from + 1; m < to; ++m) {
            column.min = std::min(column.min, base[m].min);
            column.max = std::max(column.max, base[m].max);
        }
        out[c] = column;
    }
    return out;
}

const std::vector<WaveColumn>& Waveform::columns(double msPerPixel) {
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->first == msPerPixel) {
            // Splicing relinks the node without copying, so references returned earlier stay valid
            // until their zoom is evicted or clear() runs.
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front().second;
        }
    }
    ++reductions_;
    cache_.emplace_front(msPerPixel, reduce(perMs_, msPerPixel));
    while (cache_.size() > kCachedZooms)
        cache_.pop_back();
    return cache_.front().second;
}

} // namespace democore
