#pragma once
// The demo clock: runs on the system ticks and is pulled to the music position when
// the two drift apart.

#include "base/LoopSpan.h"
#include "base/TickSource.h"

#include <cstdint>

namespace democore {

class DemoTimer {
  public:
    explicit DemoTimer(TickSource* ticks) : ticks_(ticks) {}

    void setTickSource(TickSource* ticks) { ticks_ = ticks; }
    void start();
    // Advances by the ticks since the previous call (unless paused) and corrects the
    // time to the music position when they differ by more than 30 ms, except in the
    // last 40 ms of the music or past its end.
    // Within those 30 ms the clock follows the music's pace: an output whose samples
    // are consumed slower or faster than the ticks run (SDL's dummy and disk drivers
    // sleep whole milliseconds per buffer, a sound card's crystal is off by some ppm)
    // would otherwise drift 30 ms apart every few seconds; on a loaded machine the
    // drivers' sleeping thread wakes late and their music runs several per cent slow for
    // seconds at a time. The gap seen at one call shortens or lengthens the ticks of the
    // next by gap / kFollowMs of them (at most kFollowMaxPace of them, so the time never
    // runs backwards, and never more than the gap), so a pace several per cent off is
    // followed a few ms behind, well inside the 30 ms.
    // A loop span (owned by the caller) wraps the time at its end; times and the music
    // position inside it are compared the short way round the loop.
    void sync(int32_t position, int32_t length);
    void setLoop(const LoopSpan* loop) { loop_ = loop; }
    // The last sync jumped back to the loop's start.
    bool wrapped() const { return wrapped_; }
    void seekRelative(int32_t delta);
    void setTime(int32_t t);
    // Pausing holds the time. Resuming counts the ticks from the moment of resuming: no
    // part of the pause is ever added, whether syncs came during it or not.
    void setPaused(bool paused);
    // Holds the time still (the ticks pass by unused) until release, which goes on from
    // t: the music has not begun to play yet. Seeks and setTime still move it.
    void hold() { held_ = true; }
    void release(int32_t t);
    bool isHeld() const { return held_; }

    int32_t time() const { return time_; }
    bool isPaused() const { return paused_; }

    static constexpr double kFollowMs = 100.0;
    static constexpr double kFollowMaxPace = 0.2;

  private:
    TickSource* ticks_;
    bool paused_ = false;
    bool held_ = false;
    uint32_t startTick_ = 0;
    uint32_t lastTick_ = 0;
    int32_t time_ = 0;
    const LoopSpan* loop_ = nullptr;
    bool wrapped_ = false;
    double gap_ = 0.0;    // music position - time at the last call; 0 when not following
    double carry_ = 0.0;  // the fraction of a millisecond the follower owes the time
};

} // namespace democore
