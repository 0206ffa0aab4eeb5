// The cost of sync tracks in a frame: 200 float parameter reads, the way scenes read
// them, with every parameter driven by a keyed track against the same reads from the
// script's values alone; and the share of a plasma frame the difference takes.
//
// Usage: bench_sync_tracks [PLASMA_MS]
//   PLASMA_MS: the plasma frame's time in ms, as bench_intro prints it ("plasma alone");
//   with it the extra cost is also given as a share of that frame (goal: under 2 %).

#include "AllocationCounter.h"
#include "base/Log.h"
#include "core/DemoSystem.h"
#include "script/ParamStore.h"
#include "sync/SyncTracks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>


using namespace democore;

namespace {

constexpr int kReadsPerFrame = 200;
constexpr int kParameters = 40;

// Microseconds per frame of 200 reads, the clock moving 16 ms a frame through the tracks.
double frameMicroseconds(ParamStore& store, const std::vector<std::string>& names, int frames) {
    volatile float sink = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        DemoSystem::instance().timer().setTime((frame * 16) % 120000);
        for (int i = 0; i < kReadsPerFrame; ++i)
            sink = sink + store.getFloat(names[static_cast<size_t>(i % kParameters)]);
    }
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(stop - start).count() / frames;
}

} // namespace

int main(int argc, char** argv) {
    const double plasmaMs = argc > 1 ? std::atof(argv[1]) : 0.0;
    Log::instance().open("/dev/null");
    ParamStore& store = ParamStore::instance();
    std::vector<std::string> names;
    for (int i = 0; i < kParameters; ++i) {
        names.push_back("value" + std::to_string(i));
        store.addFloat("intro", names.back(), static_cast<float>(i));
        store.addRange("intro", names.back(), Range(0.0f, 1.0f));
    }
    store.useNamespace("intro");

    const int frames = 20000;
    const double plain = frameMicroseconds(store, names, frames);

    // Every parameter keyed: a key every 8 rows (a beat) over two minutes, all four kinds.
    SyncTracks& tracks = SyncTracks::instance();
    for (int i = 0; i < kParameters; ++i) {
        SyncTrack* track = tracks.track("intro:" + names[static_cast<size_t>(i)]);
        for (int row = 0; row < 120 * 16; row += 8)
            track->setKey(
                SyncKey{row, static_cast<float>((row * 7 + i) % 13), static_cast<uint8_t>((row / 8) % 4)});
    }
    const long before = g_allocations;
    const double keyed = frameMicroseconds(store, names, frames);
    const long allocations = g_allocations - before;

    std::printf("%d float reads a frame from the script's values: %7.2f us\n", kReadsPerFrame, plain);
    std::printf("%d float reads a frame through keyed tracks (240 keys each): %7.2f us\n", kReadsPerFrame,
                keyed);
    std::printf("extra cost of the tracks: %.2f us a frame\n", keyed - plain);
    std::printf("heap allocations in %d frames of reads through tracks: %ld\n", frames, allocations);
    if (plasmaMs > 0.0)
        std::printf("share of a %.2f ms plasma frame: %.3f %% (goal: under 2 %%)\n", plasmaMs,
                    (keyed - plain) / (plasmaMs * 1000.0) * 100.0);
    return 0;
}
