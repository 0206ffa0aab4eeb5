// How evenly a picture of the last step's state alone moves in a capture: a fixed-step
// accumulator (StepTimer) hands out 10 ms steps, and frame n of a capture shows
// n * 1000 / fps ms (rounded down), so a frame gets as many steps as the accumulator
// hands out for its span. The timeline's scenes are drawn between their last two steps
// instead (bench_frame_time measures how exactly). Prints, for common frame rates,
// the steps per frame over one second of capture (from 10 s on, past the start) and
// whether every frame moves by the same amount.
//
// Usage: bench_motion [seconds]   (default 1)

#include "capture/CaptureOptions.h"
#include "base/StepTimer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using namespace democore;

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    std::printf("steps per frame over %d s of capture from 10 s on (a step is 10 ms of scene time)\n", seconds);
    std::printf("%5s  %-28s  %s\n", "fps", "steps per frame: frames", "motion");
    for (int fps : {24, 25, 30, 48, 50, 60, 75, 90, 100, 120, 144, 200, 240}) {
        // A scene on the timeline from 0, as the capture steps it frame by frame.
        StepTimer timer(10, 30);
        const FrameSpan span = frameSpan(10000, 10000 + seconds * 1000, fps);
        std::map<int, int> histogram;
        std::string pattern;
        for (int64_t n = 0; n < span.end; ++n) {
            timer.advance(frameTime(n, fps));
            int steps = 0;
            while (timer.hasStep()) {
                timer.consumeStep();
                ++steps;
            }
            if (n < span.first) continue;
            ++histogram[steps];
            if (pattern.size() < 12) pattern += std::to_string(steps);
        }
        std::string counts;
        for (const auto& [steps, frames] : histogram)
            counts += (counts.empty() ? "" : ", ") + std::to_string(steps) + " x" + std::to_string(frames);
        const bool even = histogram.size() == 1;
        std::printf("%5d  %-28s  %s (%s...)\n", fps, counts.c_str(), even ? "even" : "uneven", pattern.c_str());
    }
    return 0;
}
