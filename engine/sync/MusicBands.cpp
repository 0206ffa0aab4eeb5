/*
 * Sums the music's spectrum into bands whose edges grow by a constant factor, so low bins stay
 * separate while high ones are pooled. The edge table is built on first use and then shared by the
 * calls that follow.
 */
#include "sync/MusicBands.h"

#include "sync/MusicStream.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace democore {

namespace {

constexpr int kBins = 512;

std::array<int, kMusicBandCount + 1> makeEdges() {
    std::array<int, kMusicBandCount + 1> edges{};
    int previous = 0;
    for (int k = 0; k <= kMusicBandCount; ++k) {
        int edge = static_cast<int>(std::lround(std::pow(static_cast<double>(kBins), static_cast<double>(k) / kMusicBandCount)));
        // Low edges round to the same bin, so each is pushed one past the last: k = 0, 1, 2 round
        // to 1, 1, 1 and become 1, 2, 3. Otherwise some bands would be empty.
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

float musicBandsAt(const MusicStream* music, double ms, float* bands) {
    std::fill(bands, bands + kMusicBandCount, 0.0f);
    if (music == nullptr || !music->isLoaded()) return 0.0f;
    // One entry more than the spectrum has: all 512 bins are filled, the zeroed last
    // entry is the one past them.
    float bins[kBins + 1];
    music->spectrumAt(ms, bins, kBins + 1);
    float sum = 0.0f;
    // The sum and the bands cover different bins: bin 0 counts only here, bin 511 only in the last
    // band.
    for (int k = 0; k < kBins - 1; ++k)
        sum += bins[k];
    const auto& edge = edges();
    for (int b = 0; b < kMusicBandCount; ++b)
        for (int k = edge[static_cast<size_t>(b)]; k < edge[static_cast<size_t>(b) + 1]; ++k)
            bands[b] += bins[k];
    return sum;
}

float musicBands(MusicStream* music, float* bands) {
    double ms = 0.0;
    if (music == nullptr || !music->spectrumTime(ms)) {
        std::fill(bands, bands + kMusicBandCount, 0.0f);
        return 0.0f;
    }
    return musicBandsAt(music, ms, bands);
}

} // namespace democore
