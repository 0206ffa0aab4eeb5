#pragma once
// The grid of a script beat on the time axis: beat k lies at k × 60000 / bpm ms (the
// beat's offset takes no part, as in Beat::update), every fourth beat starts a bar. The
// editor and the timeline window draw it and snap points to it.

#include <cstdint>

namespace democore {

class BeatGrid {
  public:
    static constexpr int kBeatsPerBar = 4;

    BeatGrid() = default;
    explicit BeatGrid(double bpm) : beatMs_(bpm > 0.0 ? 60000.0 / bpm : 0.0) {}

    bool valid() const { return beatMs_ > 0.0; }
    double beatMs() const { return beatMs_; }
    // Beat k's time in whole ms (rounded to nearest).
    int64_t beatTime(int64_t k) const;
    // The beat at or before time t (floor).
    int64_t beatAtOrBefore(int64_t t) const;
    // The time of the beat nearest to t (the earlier one of two equally near); t itself
    // without a valid grid.
    int64_t snap(int64_t t) const;
    // Every how many beats a line is drawn so that lines lie at least minPixels apart at
    // msPerPixel: 1, 2, then whole bars (4, 8, 16, ...) as the view zooms out.
    int64_t lineStep(double msPerPixel, double minPixels) const;
    static bool isBar(int64_t k) { return k % kBeatsPerBar == 0; }

  private:
    double beatMs_ = 0.0;
};

} // namespace democore
