#pragma once
// The song's waveform for drawing under a time axis: the least and greatest sample (both
// channels) of every millisecond, reduced once per zoom level to one column per pixel and
// kept for the last few zoom levels used.

#include <cstddef>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

namespace democore {

class MusicStream;

struct WaveColumn {
    float min = 0.0f;
    float max = 0.0f;
    bool operator==(const WaveColumn&) const = default;
};

class Waveform {
  public:
    static constexpr size_t kCachedZooms = 8;

    Waveform() = default;
    // From interleaved stereo samples at `rate` frames per second.
    void build(const float* stereo, uint64_t frames, int rate);
    // From the decoded music; empty without one.
    void build(MusicStream* music);
    bool empty() const { return perMs_.empty(); }
    void clear();

    // Millisecond m's column (m from 0); an empty column outside the music.
    const std::vector<WaveColumn>& perMillisecond() const { return perMs_; }
    // Column c covers the ms from c × msPerPixel up to (c + 1) × msPerPixel (at least one
    // ms). Made on first use for that zoom, then served from the cache.
    const std::vector<WaveColumn>& columns(double msPerPixel);

    // The reduction itself: each output column joins the base columns it covers.
    static std::vector<WaveColumn> reduce(const std::vector<WaveColumn>& base, double msPerPixel);
    size_t cachedZooms() const { return cache_.size(); }
    // Reductions made so far (a cache hit makes none).
    int reductions() const { return reductions_; }

  private:
    std::vector<WaveColumn> perMs_;
    std::list<std::pair<double, std::vector<WaveColumn>>> cache_; // most recent first
    int reductions_ = 0;
};

} // namespace democore
