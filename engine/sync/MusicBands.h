#pragma once
// The music's spectrum at a demo time, in bands: the 1024 samples (mono) that end at that
// time in the decoded music go through a real FFT, and its 512 magnitudes (a full-scale
// sine on a bin reads 1) are summed into bands of growing width. Read from the decoded
// music, not the sound device: a capture and a silent machine see the same bands.

#include <cstdint>

namespace democore {

class MusicStream;

// Bands a shader scene's `spectrum` texture holds.
inline constexpr int kMusicBandCount = 32;

// Fills `bands` (kMusicBandCount values): band k sums bins [first(k), first(k + 1)) with
// first(k) = round(512^(k / kMusicBandCount)) made strictly growing from bin 1. Returns
// the sum of bins 0..510 (MusicStream::spectrumSum's range). Zeros without music.
float musicBandsAt(const MusicStream* music, int32_t ms, float* bands);

// The first bin of each band, kMusicBandCount + 1 entries (the last is 512).
const int* musicBandEdges();

} // namespace democore
