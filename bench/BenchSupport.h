#pragma once
// What the benchmarks that open a real window share: the clock, the check that they run
// from the repository root, the window they ask for (1024 x 768, confirmed at once) and
// the frame timings they compare against.

#include "base/Log.h"
#include "base/TickSource.h"
#include "core/DemoSystem.h"
#include "Orvi.h"
#include "platform/StartupSettings.h"
#include "run/FrameLoop.h"

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <time.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of the whole process (the software renderer's threads included): on a
// shared, loaded machine a steadier measure of a frame's cost than the wall clock.
inline double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// False, with the reason on stderr, when `file` (relative to the repository root) is not
// found from the working directory.
inline bool runFromRepositoryRoot(const char* program, const char* file) {
    if (std::filesystem::exists(file)) return true;
    std::fprintf(stderr, "%s: run from the repository root (%s not found)\n", program, file);
    return false;
}

// The settings the dialog is answered with: one 1024 x 768 mode, confirmed.
inline democore::StartupSettings windowSettings(bool soundWanted) {
    democore::StartupSettings preset;
    preset.modes = {democore::DisplayMode{1024, 768, 32, 0}};
    preset.soundWanted = soundWanted;
    preset.confirmed = true;
    return preset;
}

// Starts the engine on the benchmark's clock and dialog answers (both outlive the run).
inline democore::DemoSystem& startSystem(democore::TickSource& ticks, democore::SettingsSource& dialog) {
    democore::Log::instance();
    democore::DemoSystem& system = democore::DemoSystem::instance();
    system.init();
    system.setTickSource(&ticks);
    system.setSettingsSource(&dialog);
    return system;
}

// Frames through the whole frame loop, the clock advanced 16 ms before each; the wall
// time per frame, and the processor time per frame in *cpuPerFrame when given.
template <typename Ticks>
double frameLoopMs(democore::DemoContext& context, Ticks& ticks, int frames, double* cpuPerFrame = nullptr) {
    democore::FrameResult result;
    const auto start = Clock::now();
    const double cpuStart = cpuMs();
    for (int i = 0; i < frames; ++i) {
        ticks.advance(16);
        democore::runFrame(context, result);
        glFinish();
    }
    if (cpuPerFrame != nullptr) *cpuPerFrame = (cpuMs() - cpuStart) / frames;
    return msSince(start) / frames;
}

// Frames drawing only the intro's plasma background: the cheapest frame of the intro.
inline double plasmaMs(democore::Orvi& scene, int frames, double* cpuPerFrame = nullptr) {
    const auto start = Clock::now();
    const double cpuStart = cpuMs();
    for (int i = 0; i < frames; ++i) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.drawPlasma();
        democore::DemoSystem::instance().swapBuffers();
        glFinish();
    }
    if (cpuPerFrame != nullptr) *cpuPerFrame = (cpuMs() - cpuStart) / frames;
    return msSince(start) / frames;
}

} // namespace bench
