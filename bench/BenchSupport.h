#pragma once
// What the benchmarks that open a real window share: the clock, the check that they run
// from the repository root, the window they ask for (1024 x 768, confirmed at once) and
// the frame timings they compare against.

#include "core/DemoSystem.h"
#include "core/FrameLoop.h"
#include "core/Log.h"
#include "core/TickSource.h"
#include "platform/StartupSettings.h"
#include "Orvi.h"

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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

// Frames through the whole frame loop, the clock advanced 16 ms before each.
template <typename Ticks> double frameLoopMs(democore::DemoContext& context, Ticks& ticks, int frames) {
    democore::FrameResult result;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        ticks.advance(16);
        democore::runFrame(context, result);
        glFinish();
    }
    return msSince(start) / frames;
}

// Frames drawing only the intro's plasma background: the cheapest frame of the intro.
inline double plasmaMs(democore::Orvi& scene, int frames) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.drawPlasma();
        democore::DemoSystem::instance().swapBuffers();
        glFinish();
    }
    return msSince(start) / frames;
}

} // namespace bench
