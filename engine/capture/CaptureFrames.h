#pragma once
// Frame by frame driving of a Demo on manual ticks, as a capture does it: frame n
// shows demo time n * 1000 / fps; each frame is stepped (clock, beats, scene updates)
// and then drawn off-screen.

#include <csignal>
#include <cstdint>
#include <string>

namespace democore {

class Demo;
class ManualTicks;
class OffscreenTarget;

// Sets the clock to frame n's time and runs the frame loop's update half: clock, beats
// and the scenes' fixed steps, without window messages, developer keys or overlays.
void stepToFrame(Demo& demo, ManualTicks& ticks, int64_t frame, int fps);

// The drawing half: statistics reset, `target` bound and cleared, the scenes drawn.
void drawFrame(Demo& demo, OffscreenTarget& target);

// Brings the demo to frame `first` in exactly the state a capture from frame 0 has
// there. Scenes may keep state that only their drawing makes (a feedback picture that
// the passes left by the steps draw into itself), so every frame before `first` is
// stepped and drawn as in a whole capture, only into a tiny target whose pixels nobody
// reads: the per-pixel cost of the screen goes away, while the scenes' own render
// targets are drawn at their full size, as they must be. Leaves the FBO manager's
// screen framebuffer on `screen`.
struct CatchUpResult {
    int64_t frames = 0;
    double seconds = 0.0;
};
bool catchUpTo(Demo& demo, ManualTicks& ticks, int64_t first, int fps, OffscreenTarget& screen,
               const volatile std::sig_atomic_t* stop, CatchUpResult& result, std::string& error);

} // namespace democore
