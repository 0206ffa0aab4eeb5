// The audio layer's analysis: a sound's spectrum at a frame (kissfft), a channel's recent
// output as that spectrum at its heard position or as wave data.
#include "platform/AudioInternal.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>

namespace democore {

using namespace audio_detail;

void audioSpectrum(const AudioSound& sound, int64_t end, int side, float volume, float* values, int count) {
    if (!values || count < 1) return;
    count = std::min(count, kAudioSpectrumSize);
    const std::vector<float>& samples = sound.samples();
    const auto frames = static_cast<int64_t>(sound.frames());
    float input[kFftSize];
    for (int i = 0; i < kFftSize; ++i) {
        const int64_t frame = end - kFftSize + i;
        if (frame < 0 || frame >= frames) {
            input[i] = 0.0f;
            continue;
        }
        const float* s = &samples[static_cast<size_t>(frame) * 2];
        input[i] = (side == kAudioSpectrumBothSides ? 0.5f * (s[0] + s[1]) : s[side == 1 ? 1 : 0]) * volume;
    }
    // One configuration for the process: the API runs on the main thread only.
    static kiss_fftr_cfg config = kiss_fftr_alloc(kFftSize, 0, nullptr, nullptr);
    kiss_fft_cpx bins[kFftSize / 2 + 1];
    kiss_fftr(config, input, bins);
    // Scaled so that a full-scale sine on a bin reads 1.
    for (int k = 0; k < count; ++k)
        values[k] = std::sqrt(bins[k].r * bins[k].r + bins[k].i * bins[k].i) * (2.0f / kFftSize);
}

AudioResult AudioChannel::getSpectrum(float* values, int count, int channelOffset, int window) {
    if (!values || count < 1 || count > kAudioSpectrumSize || channelOffset < 0 || channelOffset > 1 ||
        window != AUDIO_DSP_FFT_WINDOW_RECT)
        return AUDIO_ERR_INVALID_PARAM;
    const AudioSound* sound = nullptr;
    int64_t end = 0;
    float volume = 0.0f;
    {
        AUDIO_CHANNEL_SLOT
        sound = slot->sound;
        end = static_cast<int64_t>(AudioMixer::heard(*slot, Clock::now()));
        volume = slot->volume;
    }
    // The sound's samples never change while it lives, and only this thread frees it.
    audioSpectrum(*sound, end, channelOffset, volume, values, count);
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
