#pragma once
// The program's frame loop: one iteration clocks, dispatches at most one window
// message, runs the developer keys, updates and draws the production and swaps.

#include "base/DemoContext.h"

#include <functional>
#include <string>
#include <vector>

namespace democore {

// The production title: the caption outside developer mode (runProduction sets it to the
// production's; empty until then).
const std::string& productionTitle();
void setProductionTitle(const std::string& title);

// Temporary diagnostics shown in the screen corner; emptied every frame.
void addDebugLine(const std::string& text);
const std::vector<std::string>& debugLines();

// The caption of the current frame: "time = T fps = F" in developer mode, else the title.
// A pause left by a sync editor that has gone adds " (paused: the sync editor left)" until
// the demo is resumed.
// Set once the frame's update has brought the scenes to T.
std::string frameCaption();

// Draws the frame's scenes while the spline preview is on (through the post-processing
// glow). The production registers it at start-up; without one the scenes are drawn as
// they are.
using SplinePreviewDraw = std::function<void(DemoContext& context)>;
void setSplinePreviewDraw(SplinePreviewDraw draw);

struct FrameResult {
    bool running = true; // false once the demo ended, Escape was held or the window closed
    int exitCode = 0;    // code of the last quit message taken
};

// One iteration of the loop. `result.running` is the loop condition.
void runFrame(DemoContext& context, FrameResult& result);

// Runs frames while the context is running; returns the exit code.
int runFrameLoop(DemoContext& context);

} // namespace democore
