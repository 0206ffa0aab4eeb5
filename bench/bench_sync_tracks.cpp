// The cost of sync tracks in a frame: 200 float parameter reads, the way scenes read
// them, with every parameter driven by a keyed track against the same reads from the
// script's values alone; and the share of a plasma frame the difference takes. Then a flood
// from the editor: 254,000 keys, each on a row below all before it, applied a frame's
// messages at a time (SyncKeyEdits) against one key at a time (SyncTrack::setKey).
//
// Usage: bench_sync_tracks [PLASMA_MS]
//   PLASMA_MS: the plasma frame's time in ms, as bench_intro prints it ("plasma alone");
//   with it the extra cost is also given as a share of that frame (goal: under 2 %).

#include "AllocationCounter.h"
#include "base/Log.h"
#include "core/DemoSystem.h"
#include "script/ParamStore.h"
#include "sync/SyncEditorClient.h"
#include "sync/SyncTracks.h"

#include <algorithm>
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

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

SyncKey floodKey(int32_t row) {
    return SyncKey{row, static_cast<float>(row % 1000) * 0.25f, static_cast<uint8_t>(row % 4)};
}

// 254,000 keys on ever lower rows onto one track, kMaxMessagesPerFrame a frame through
// SyncKeyEdits; the whole flood's time and its slowest frame's.
void floodInFrames() {
    constexpr int32_t kKeys = 254000;
    const int32_t perFrame = static_cast<int32_t>(SyncEditorClient::kMaxMessagesPerFrame);
    SyncTrack track("flood");
    SyncKeyEdits edits;
    double slowest = 0.0;
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t sent = 0; sent < kKeys; ++frames) {
        const auto frame = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < perFrame && sent < kKeys; ++i, ++sent)
            edits.setKey(track, floodKey(kKeys - 1 - sent));
        edits.apply();
        slowest = std::max(slowest, secondsSince(frame));
    }
    const double total = secondsSince(start);
    std::printf("flood of %d front keys, %d a frame (SyncKeyEdits): %d frames, %.1f ms in all, slowest frame "
                "%.2f ms\n",
                kKeys, perFrame, frames, total * 1000.0, slowest * 1000.0);
}

// One key at a time in front of a track already holding `held` keys: ms a key.
double frontKeyByKeyMs(int32_t held, int32_t keys) {
    SyncTrack track("front");
    std::vector<SyncKey> existing;
    existing.reserve(static_cast<size_t>(held));
    for (int32_t row = keys; row < keys + held; ++row)
        existing.push_back(floodKey(row));
    track.setKeys(std::move(existing));
    const auto start = std::chrono::steady_clock::now();
    for (int32_t row = keys - 1; row >= 0; --row)
        track.setKey(floodKey(row));
    return secondsSince(start) * 1000.0 / keys;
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

    floodInFrames();
    // One key at a time, as every message used to be applied: a frame then took in 64 reads
    // of 4 KiB, 18,724 keys of 14 bytes; measured on 2,000 of them, late in the flood.
    constexpr int32_t kOldFrameKeys = 64 * 4096 / 14;
    const double perKey = frontKeyByKeyMs(230000, 2000);
    std::printf("one key at a time in front of 230,000 keys: %.4f ms a key, %.0f ms for a frame of %d keys\n",
                perKey, perKey * kOldFrameKeys, kOldFrameKeys);
    return 0;
}
