#include "sync/MusicBands.h"

#include "sync/MusicStream.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace democore {

namespace {

constexpr int kFft = 1024;
constexpr int kBins = kFft / 2;

std::array<int, kMusicBandCount + 1> makeEdges() {
    std::array<int, kMusicBandCount + 1> edges{};
    int previous = 0;
    for (int k = 0; k <= kMusicBandCount; ++k) {
        int edge = static_cast<int>(std::lround(std::pow(static_cast<double>(kBins), static_cast<double>(k) / kMusicBandCount)));
        edge = std::max(edge, previous + 1);
        edges[static_cast<size_t>(k)] = std::min(edge, kBins);
        previous = edges[static_cast<size_t>(k)];
    }
    edges[kMusicBandCount] = kBins;
    return edges;
}

const std::array<int, kMusicBandCount + 1>& edges() {
    static const std::array<int, kMusicBandCount + 1> table = makeEdges();
    return table;
}

} // namespace

const int* musicBandEdges() {
    return edges().data();
}

float musicBandsAt(const MusicStream* music, int32_t ms, float* bands) {
    std::fill(bands, bands + kMusicBandCount, 0.0f);
    const float* samples = nullptr;
    uint64_t frames = 0;
    int rate = 0;
    if (music == nullptr || !music->decoded(samples, frames, rate) || rate <= 0 || ms < 0) return 0.0f;
    const int64_t end = static_cast<int64_t>(ms) * rate / 1000;
    float input[kFft];
    for (int i = 0; i < kFft; ++i) {
        const int64_t frame = end - kFft + i;
        input[i] = frame >= 0 && static_cast<uint64_t>(frame) < frames
                       ? 0.5f * (samples[2 * frame] + samples[2 * frame + 1])
                       : 0.0f;
    }
    static kiss_fftr_cfg config = kiss_fftr_alloc(kFft, 0, nullptr, nullptr);
    kiss_fft_cpx bins[kBins + 1];
    kiss_fftr(config, input, bins);
    float magnitudes[kBins];
    float sum = 0.0f;
    for (int k = 0; k < kBins; ++k) {
        magnitudes[k] = std::sqrt(bins[k].r * bins[k].r + bins[k].i * bins[k].i) * (2.0f / kFft);
        if (k < kBins - 1) sum += magnitudes[k];
    }
    const auto& edge = edges();
    for (int b = 0; b < kMusicBandCount; ++b)
        for (int k = edge[static_cast<size_t>(b)]; k < edge[static_cast<size_t>(b) + 1]; ++k)
            bands[b] += magnitudes[k];
    return sum;
}

} // namespace democore
