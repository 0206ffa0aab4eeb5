#pragma once
// The music's spectrum in bands: the 512 entries of MusicStream::spectrumAt (a real FFT of
// the 1024 decoded frames, mono, that end at the time; a full-scale sine on a bin reads 1)
// summed into bands of growing width. Read from the decoded music, not from the sound
// device's output: a capture, a muted run and a silent machine see the same bands.

#include <cstdint>

namespace democore {

class MusicStream;

// Bands a shader scene's `spectrum` texture holds.
inline constexpr int kMusicBandCount = 32;

// Fills `bands` (kMusicBandCount values) with the bands at ms of the music: band k sums
// bins [first(k), first(k + 1)) with first(k) = round(512^(k / kMusicBandCount)) made
// strictly growing from bin 1. Returns the sum of bins 0..510 (spectrumSumAt(ms, 511)).
// Zeros without music.
float musicBandsAt(const MusicStream* music, double ms, float* bands);
// The bands at the music's own time (MusicStream::spectrum's): the play position while it
// plays, the frame's time in a capture. Zeros without music or once the play has ended.
float musicBands(MusicStream* music, float* bands);

// The first bin of each band, kMusicBandCount + 1 entries (the last is 512).
const int* musicBandEdges();

} // namespace democore
