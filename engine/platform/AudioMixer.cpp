// The audio layer's mixer: moves and mixes the channels of every system; every function
// here runs with audioLock() held.
#include "platform/AudioInternal.h"

#include <algorithm>
#include <cmath>

namespace democore {

using namespace audio_detail;

// Turns channel slots into stereo output and playback positions, counted in frames of the sound
// rather than of the output. mixAll anchors a slot to the request's time and then mixes it; heard
// uses that anchor to estimate how much of the buffer has reached the listener. On the silent
// output, pump advances the same slots by elapsed time instead. Both paths wrap loops and end
// finished slots, so their loop rules must agree.
int AudioMixer::liveSounds(const std::vector<AudioSystem*>& systems) {
    size_t count = 0;
    for (const AudioSystem* system : systems)
        count += system->state_->sounds.size();
    return static_cast<int>(count);
}

// A handle matches only while its slot is active and carries the same serial, so a slot whose
// serial has moved on rejects older handles. slot is set as soon as the index is in range, even if
// the result is then false; use it only after true.
bool AudioMixer::valid(const AudioChannel& c, AudioSystem* system, int index, uint32_t serial,
                       ChannelSlot*& slot) {
    if (!system || !c) return false;
    auto& channels = system->state_->channels;
    if (index < 0 || index >= static_cast<int>(channels.size())) return false;
    slot = &channels[static_cast<size_t>(index)];
    return slot->active && slot->serial == serial;
}

// Clears the sound as well, so active must be tested before slot.sound is followed. The serial
// stays.
void AudioMixer::end(ChannelSlot& slot) {
    slot.active = false;
    slot.sound = nullptr;
}

void AudioMixer::sample(const AudioSound& sound, double position, float& l, float& r) {
    // A loop's fade tail can run beyond the last frame; it reads silence there instead of leaving
    // the samples.
    if (position < 0.0 || position >= static_cast<double>(sound.frames_)) {
        l = r = 0.0f;
        return;
    }
    const float* s = sound.samples_.data();
    const auto i0 = static_cast<uint64_t>(position);
    const float frac = static_cast<float>(position - static_cast<double>(i0));
    // Position 10.25 blends three quarters of frame 10 with one quarter of frame 11. The last
    // frame has no successor and is paired with itself.
    const uint64_t i1 = i0 + 1 < sound.frames_ ? i0 + 1 : i0;
    l = s[i0 * 2] + (s[i1 * 2] - s[i0 * 2]) * frac;
    r = s[i0 * 2 + 1] + (s[i1 * 2 + 1] - s[i0 * 2 + 1]) * frac;
}

bool AudioMixer::looping(const ChannelSlot& slot) {
    return slot.loopEnd > slot.loopStart && slot.loopEnd <= static_cast<double>(slot.sound->frames_);
}

// Adds to out, so channels sum and the buffer must already hold silence or earlier channels.
void AudioMixer::mixChannel(ChannelSlot& slot, float* out, int frames) {
    const AudioSound& sound = *slot.sound;
    const double step = static_cast<double>(sound.rate_) / kOutputRate;
    const double total = static_cast<double>(sound.frames_);
    const float v = slot.volume;
    slot.wrappedBy = 0.0;
    for (int i = 0; i < frames && slot.position < total; ++i) {
        float l = 0.0f;
        float r = 0.0f;
        sample(sound, slot.position, l, r);
        if (slot.fadeLeft > 0) {
            float tl = 0.0f;
            float tr = 0.0f;
            sample(sound, slot.fadeTail, tl, tr);
            // The weight starts at 1 right after the jump, so the output first continues past
            // loopEnd and then slides over to the loop's start.
            const float g = static_cast<float>(slot.fadeLeft) / kLoopFade;
            l = l * (1.0f - g) + tl * g;
            r = r * (1.0f - g) + tr * g;
            slot.fadeTail += step;
            --slot.fadeLeft;
        }
        out[i * 2] += l * v;
        out[i * 2 + 1] += r * v;
        const double before = slot.position;
        slot.position += step;
        // Testing the position before the step lets a play placed beyond loopEnd run on to the
        // sound's end. With a loop of 1000 to 5000, reaching 5000.5 leaves the tail at 5000.5 and
        // the position at 1000.5, so the tail must be saved before the subtraction.
        if (looping(slot) && before < slot.loopEnd && slot.position >= slot.loopEnd) {
            const double length = slot.loopEnd - slot.loopStart;
            slot.fadeTail = slot.position;
            slot.fadeLeft = kLoopFade;
            slot.position -= length;
            slot.wrappedBy += length;
        }
    }
    slot.position = std::min(slot.position, total);
}

void AudioMixer::mixAll(float* out, int frames, Clock::time_point now) {
    for (AudioSystem* system : output().systems)
        for (ChannelSlot& slot : system->state_->channels) {
            if (!slot.active || slot.paused) continue;
            if (slot.position >= static_cast<double>(slot.sound->frames_)) {
                end(slot); // the buffer with the last frames has been played
                continue;
            }
            // Must precede mixChannel, which moves position to the end of the buffer.
            slot.anchorPosition = slot.position;
            slot.anchorTime = now;
            slot.started = true;
            mixChannel(slot, out, frames);
        }
}

void AudioMixer::pump() {
    Output& o = output();
    if (!o.wallClock) return;
    const Clock::time_point now = Clock::now();
    // Counted from the start each time, so rounding does not build up: 0.5 s at 44100 Hz makes
    // 22050 frames due, and with 20000 already applied the slots move by 2050.
    const auto due = static_cast<uint64_t>(secondsBetween(o.wallStart, now) * kOutputRate);
    if (due <= o.wallFrames) return;
    const int64_t frames = static_cast<int64_t>(due - o.wallFrames);
    o.wallFrames = due;
    for (AudioSystem* system : o.systems)
        for (ChannelSlot& slot : system->state_->channels) {
            if (!slot.active || slot.paused) continue;
            // Large gaps are advanced in one step: position only, no mixing.
            const double before = slot.position;
            slot.position += static_cast<double>(slot.sound->rate_) / kOutputRate * frames;
            // The remainder covers gaps of several loops: with a loop of 1000 to 5000, position
            // 14000 is 9000 past the end, leaves 1000 and lands on 2000.
            if (looping(slot) && before < slot.loopEnd && slot.position >= slot.loopEnd)
                slot.position = slot.loopStart + std::fmod(slot.position - slot.loopEnd,
                                                           slot.loopEnd - slot.loopStart);
            if (slot.position >= static_cast<double>(slot.sound->frames_)) end(slot);
            slot.anchorPosition = slot.position;
            slot.anchorTime = now;
        }
}

// Capped at what has been mixed, with the loop's jump undone for the comparison. Anchored at 4500
// in a loop of 1000 to 5000, 1024 mixed frames give a cap of 5524; 882 frames later the estimate
// is 5382, reported as 1382.
double AudioMixer::heard(const ChannelSlot& slot, Clock::time_point now) {
    if (slot.paused || output().wallClock || !deviceOpen(output())) return slot.position;
    const double elapsed = std::max(0.0, secondsBetween(slot.anchorTime, now));
    // Past a loop's jump in the last buffer the listener is still before it, then after.
    double h = std::min(slot.anchorPosition + elapsed * slot.sound->rate_, slot.position + slot.wrappedBy);
    if (slot.wrappedBy > 0.0 && h >= slot.loopEnd) h -= slot.wrappedBy;
    return h;
}

void AudioMixer::recent(const ChannelSlot& slot, float* values, int count, int side) {
    const AudioSound& sound = *slot.sound;
    const auto end = static_cast<int64_t>(heard(slot, Clock::now()));
    for (int i = 0; i < count; ++i) {
        // The end is exclusive: end 100 with count 4 reads frames 96 to 99.
        const int64_t frame = end - count + i;
        values[i] = frame >= 0 && frame < static_cast<int64_t>(sound.frames_)
                        ? sound.samples_[static_cast<size_t>(frame) * 2 + side] * slot.volume
                        : 0.0f;
    }
}

} // namespace democore
