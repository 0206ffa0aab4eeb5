// The audio layer's analysis: a channel's recent output as a spectrum (kissfft) or as
// wave data.
#include "platform/AudioInternal.h"

#include <kiss_fftr.h>

#include <cmath>

namespace democore {

using namespace audio_detail;

AudioResult AudioChannel::getSpectrum(float* values, int count, int channelOffset, int window) {
    if (!values || count < 1 || count > kAudioSpectrumSize || channelOffset < 0 || channelOffset > 1 ||
        window != AUDIO_DSP_FFT_WINDOW_RECT)
        return AUDIO_ERR_INVALID_PARAM;
    float input[kFftSize];
    {
        AUDIO_CHANNEL_SLOT
        AudioMixer::recent(*slot, input, kFftSize, channelOffset);
    }
    static kiss_fftr_cfg config = kiss_fftr_alloc(kFftSize, 0, nullptr, nullptr);
    kiss_fft_cpx bins[kFftSize / 2 + 1];
    kiss_fftr(config, input, bins);
    // Scaled so that a full-scale sine on a bin reads 1.
    for (int k = 0; k < count; ++k)
        values[k] = std::sqrt(bins[k].r * bins[k].r + bins[k].i * bins[k].i) * (2.0f / kFftSize);
    return AUDIO_OK;
}

AudioResult AudioChannel::getWaveData(float* values, int count, int channelOffset) {
    if (!values || count < 1 || count > kAudioMaxWaveData || channelOffset < 0 || channelOffset > 1)
        return AUDIO_ERR_INVALID_PARAM;
    AUDIO_CHANNEL_SLOT
    AudioMixer::recent(*slot, values, count, channelOffset);
    return AUDIO_OK;
}

} // namespace democore
