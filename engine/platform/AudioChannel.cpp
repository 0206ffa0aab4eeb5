// The audio layer's channels: a sound played on a system's channel, and the handle's
// pause, volume, position, loop and stop.
#include "platform/AudioSystem.h"
#include "platform/AudioInternal.h"

#include <algorithm>
#include <cmath>

namespace democore {

using namespace audio_detail;

// Starts a sound on a given channel or, with AUDIO_CHANNEL_FREE, on an inactive one. A channel
// named by index is taken over even while it plays; the new serial then sets the new handle apart
// from those given out before.
AudioResult AudioSystem::playSound(int channelIndex, AudioSound* sound, bool paused, AudioChannel* channel) {
    if (!sound || sound->system_ != this) return AUDIO_ERR_INVALID_PARAM;
    if (!initialized_) return AUDIO_ERR_UNINITIALIZED;
    auto& slots = state_->channels;
    if (channelIndex != AUDIO_CHANNEL_FREE &&
        (channelIndex < 0 || channelIndex >= static_cast<int>(slots.size())))
        return AUDIO_ERR_INVALID_PARAM;
    // Must come before the lock: ensureOutput takes audioLock() itself, and a std::mutex cannot be
    // locked twice by one thread.
    ensureOutput();

    std::lock_guard<std::mutex> guard(audioLock());
    // Brings the silent output up to now first, so the wall time before this play is not counted
    // into the new channel's position.
    AudioMixer::pump();
    int index = channelIndex;
    if (index == AUDIO_CHANNEL_FREE) {
        // The free channel used longest ago, so a stale handle is reused as late as possible.
        for (int i = 0; i < static_cast<int>(slots.size()); ++i)
            if (!slots[static_cast<size_t>(i)].active &&
                (index < 0 ||
                 slots[static_cast<size_t>(i)].lastUse < slots[static_cast<size_t>(index)].lastUse))
                index = i;
        // Still negative only when every slot is active; a playing sound is never cut off for a
        // free-channel request.
        if (index < 0) return AUDIO_ERR_CHANNEL_ALLOC;
    }
    ChannelSlot& slot = slots[static_cast<size_t>(index)];
    slot.active = true;
    slot.serial += 1;
    slot.sound = sound;
    slot.paused = paused;
    slot.volume = 1.0f;
    slot.position = slot.anchorPosition = 0.0;
    slot.anchorTime = Clock::now();
    // A running count of plays rather than a time, so the smallest lastUse marks the slot whose
    // last play began first.
    slot.lastUse = ++state_->plays;
    slot.loopStart = slot.loopEnd = 0.0;
    slot.fadeLeft = 0;
    slot.wrappedBy = 0.0;
    slot.started = output().wallClock; // the wall clock plays at once; a device when it mixes
    if (channel) *channel = AudioChannel(this, index, slot.serial);
    return AUDIO_OK;
}

// Setting the state it already has changes nothing, so the anchor keeps running undisturbed.
AudioResult AudioChannel::setPaused(bool paused) {
    AUDIO_CHANNEL_SLOT
    if (paused == slot->paused) return AUDIO_OK;
    const Clock::time_point now = Clock::now();
    if (paused) {
        // Freeze at what was heard; the rest of the last mixed buffer is mixed again on
        // resume, so the position stands exactly still.
        slot->position = AudioMixer::heard(*slot, now);
    }
    slot->paused = paused;
    // Both anchors restart here, otherwise the time spent paused would count as played after a
    // resume.
    slot->anchorPosition = slot->position;
    slot->anchorTime = now;
    return AUDIO_OK;
}

AudioResult AudioChannel::getPaused(bool* paused) {
    if (!paused) return AUDIO_ERR_INVALID_PARAM;
    AUDIO_CHANNEL_SLOT
    *paused = slot->paused;
    return AUDIO_OK;
}

// NaN becomes silence before the clamp, because std::clamp would pass it through.
AudioResult AudioChannel::setVolume(float volume) {
    AUDIO_CHANNEL_SLOT
    slot->volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    return AUDIO_OK;
}

AudioResult AudioChannel::getVolume(float* volume) {
    if (!volume) return AUDIO_ERR_INVALID_PARAM;
    AUDIO_CHANNEL_SLOT
    *volume = slot->volume;
    return AUDIO_OK;
}

// Milliseconds are multiplied in 64 bits, since 32 would overflow after about 97 seconds at 44100
// Hz. There 1 ms gives (44100 + 999) / 1000 = frame 45, which getPosition reads as 1; frame 44
// would read as 0.
AudioResult AudioChannel::setPosition(unsigned int position, unsigned int timeUnit) {
    AUDIO_CHANNEL_SLOT
    const AudioSound& sound = *slot->sound;
    uint64_t frame = 0;
    if (timeUnit == AUDIO_TIMEUNIT_MS) // rounded up, so the position reads back as given
        frame = (static_cast<uint64_t>(position) * static_cast<uint64_t>(sound.rate_) + 999) / 1000;
    else if (timeUnit == AUDIO_TIMEUNIT_PCM)
        frame = position;
    else
        return AUDIO_ERR_INVALID_PARAM;
    // The length itself is refused too: the last valid position is frames_ - 1.
    if (frame >= sound.frames_) return AUDIO_ERR_INVALID_POSITION;
    slot->position = slot->anchorPosition = static_cast<double>(frame);
    slot->anchorTime = Clock::now();
    // A crossfade under way and the last buffer's loop jump belong to the old place, so neither
    // may carry over to the new one.
    slot->fadeLeft = 0;
    slot->wrappedBy = 0.0;
    return AUDIO_OK;
}

// Bounds are kept as source frames: 1000 to 3000 ms at 44100 Hz become 44100 and 132300. An end
// not after the start sets loopEnd to 0, which means no loop. The current position stays put.
AudioResult AudioChannel::setLoop(unsigned int startMs, unsigned int endMs) {
    AUDIO_CHANNEL_SLOT
    const double rate = slot->sound->rate_;
    slot->loopStart = static_cast<double>(startMs) * rate / 1000.0;
    slot->loopEnd = endMs > startMs ? static_cast<double>(endMs) * rate / 1000.0 : 0.0;
    return AUDIO_OK;
}

// Reports what the listener hears, not how far the mixer has run ahead, and rounds down to a whole
// unit.
AudioResult AudioChannel::getPosition(unsigned int* position, unsigned int timeUnit) {
    if (!position) return AUDIO_ERR_INVALID_PARAM;
    AUDIO_CHANNEL_SLOT
    const double frame = AudioMixer::heard(*slot, Clock::now());
    if (timeUnit == AUDIO_TIMEUNIT_MS)
        *position = static_cast<unsigned int>(frame * 1000.0 / slot->sound->rate_);
    else if (timeUnit == AUDIO_TIMEUNIT_PCM)
        *position = static_cast<unsigned int>(frame);
    else
        return AUDIO_ERR_INVALID_PARAM;
    return AUDIO_OK;
}

AudioResult AudioChannel::hasStarted(bool* started) {
    if (!started) return AUDIO_ERR_INVALID_PARAM;
    AUDIO_CHANNEL_SLOT
    *started = slot->started;
    return AUDIO_OK;
}

// Does not use AUDIO_CHANNEL_SLOT, because a stale handle is an ordinary answer here: false with
// AUDIO_OK, not an error.
AudioResult AudioChannel::isPlaying(bool* playing) {
    if (!playing) return AUDIO_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(audioLock());
    AudioMixer::pump();
    ChannelSlot* slot = nullptr;
    *playing = AudioMixer::valid(*this, system_, index_, serial_, slot);
    return AUDIO_OK;
}

// Ends the slot under the lock, so the audio thread cannot be mixing it meanwhile.
AudioResult AudioChannel::stop() {
    AUDIO_CHANNEL_SLOT
    AudioMixer::end(*slot);
    return AUDIO_OK;
}

#undef AUDIO_CHANNEL_SLOT

} // namespace democore
