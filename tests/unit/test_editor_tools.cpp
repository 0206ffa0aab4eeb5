// The pure parts of the editor's working-day tools: the undo history of a spline, the beat
// grid's snapping and thinning, the loop span's clock arithmetic (with DemoTimer) and the
// waveform's min/max reduction.

#include "base/DemoTimer.h"
#include "base/LoopSpan.h"
#include "math/Spline.h"
#include "math/SplineHistory.h"
#include "sync/BeatGrid.h"
#include "sync/Waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace democore;

namespace {

Spline sample() {
    Spline s;
    s.setName("wave");
    s.setType(4);
    s.setStiffness(0.25f);
    s.setTension(-0.5f);
    s.setBias(1.5f);
    s.addPoint(0, 0.1f);
    s.addPoint(1000, 0.9f);
    s.addPoint(2000, 0.3f);
    s.addPoint(3000, 0.7f);
    return s;
}

// Every spline operation the editor records, each on its own.
const struct {
    const char* name;
    std::function<void(Spline&)> edit;
} operations[] = {
    {"add", [](Spline& s) { s.addPoint(1500, 0.123456f); }},
    {"move", [](Spline& s) { s.setPointTime(1, 2500); s.setPointValue(2, 0.77f); }},
    {"delete", [](Spline& s) { s.removePoint(2); }},
    {"split", [](Spline& s) { s.splitPoint(2); }},
    {"unsplit", [](Spline& s) { s.splitPoint(2); s.unsplitPoint(2); }},
    {"kind", [](Spline& s) { s.setType(5); s.setTension(0.75f); s.setBias(-2.0f); s.setStiffness(1.0f); }},
    {"shift", [](Spline& s) { s.shiftTimes(300); }},
    {"new", [](Spline& s) { while (s.pointCount() > 0) s.removePoint(0); s.setName("fresh"); }},
    {"reload", [](Spline& s) {
         Spline other; // as the editor reloads: read into a fresh spline of the same range
         other.setRange(s.getMinValue(), s.getMaxValue());
         other.addPoint(7, 0.5f);
         other.setName(s.getName());
         s = other;
     }},
    {"delete spline", [](Spline& s) { while (s.pointCount() > 0) s.removePoint(0); }},
};

} // namespace

TEST(SplineHistory, EveryOperationUndoneAndRedoneRestoresPointsAndSettings) {
    for (const auto& op : operations) {
        Spline s = sample();
        s.setRange(-5.0f, 5.0f);
        SplineHistory history;
        const SplineState before = SplineState::of(s);
        history.record(s);
        op.edit(s);
        const SplineState after = SplineState::of(s);
        ASSERT_FALSE(before == after) << op.name;
        ASSERT_TRUE(history.undo(s)) << op.name;
        EXPECT_TRUE(SplineState::of(s) == before) << op.name;
        EXPECT_EQ(s.points(), before.points) << op.name;
        EXPECT_EQ(s.getMinValue(), -5.0f) << op.name; // the view's range is not history
        ASSERT_TRUE(history.redo(s)) << op.name;
        EXPECT_TRUE(SplineState::of(s) == after) << op.name;
        EXPECT_FALSE(history.redo(s)) << op.name;
    }
}

TEST(SplineHistory, HundredsOfStepsBackAndForth) {
    Spline s;
    SplineHistory history;
    std::vector<SplineState> states{SplineState::of(s)};
    for (int i = 0; i < 150; ++i) {
        history.record(s);
        s.addPoint(i * 10, static_cast<float>(i) / 150.0f);
        states.push_back(SplineState::of(s));
    }
    EXPECT_EQ(history.undoSteps(), 150u);
    for (int i = 149; i >= 0; --i) {
        ASSERT_TRUE(history.undo(s));
        ASSERT_TRUE(SplineState::of(s) == states[static_cast<size_t>(i)]) << i;
    }
    EXPECT_FALSE(history.undo(s));
    for (int i = 1; i <= 150; ++i) {
        ASSERT_TRUE(history.redo(s));
        ASSERT_TRUE(SplineState::of(s) == states[static_cast<size_t>(i)]) << i;
    }
}

TEST(SplineHistory, DepthDropsTheOldestStep) {
    Spline s;
    SplineHistory history(100);
    for (int i = 0; i < 120; ++i) {
        history.record(s);
        s.addPoint(i, 0.5f);
    }
    EXPECT_EQ(history.undoSteps(), 100u);
    while (history.undo(s)) {
    }
    EXPECT_EQ(s.pointCount(), 20);
}

TEST(SplineHistory, ADragIsOneStepAndANewEditForgetsRedo) {
    Spline s = sample();
    const SplineState start = SplineState::of(s);
    SplineHistory history;
    for (int frame = 0; frame < 30; ++frame) { // one drag: the same merge key every frame
        history.record(s, 1);
        s.setPointValue(1, 0.9f - 0.01f * static_cast<float>(frame));
    }
    history.endMerge();
    EXPECT_EQ(history.undoSteps(), 1u);
    history.record(s, 1); // a second drag
    s.setPointValue(1, 0.2f);
    EXPECT_EQ(history.undoSteps(), 2u);
    ASSERT_TRUE(history.undo(s));
    ASSERT_TRUE(history.undo(s));
    EXPECT_TRUE(SplineState::of(s) == start);
    history.record(s);
    s.addPoint(5, 0.5f);
    EXPECT_FALSE(history.canRedo());
}

TEST(BeatGrid, SnapsToTheNearestBeat) {
    const BeatGrid grid(120.0); // 500 ms
    const struct {
        int64_t t, snapped;
    } cases[] = {{0, 0}, {249, 0}, {250, 0}, {251, 500}, {499, 500}, {1730, 1500}, {1760, 2000}, {-260, -500}};
    for (const auto& c : cases)
        EXPECT_EQ(grid.snap(c.t), c.snapped) << c.t;
    const BeatGrid odd(140.0); // 428.571... ms: beat times rounded, never drifting
    EXPECT_EQ(odd.beatTime(7), 3000);
    EXPECT_EQ(odd.beatTime(1), 429);
    EXPECT_EQ(odd.snap(3100), 3000);
    EXPECT_EQ(odd.snap(3300), 3429);
    EXPECT_EQ(odd.beatAtOrBefore(3428), 7);
    EXPECT_EQ(odd.beatAtOrBefore(3429), 8);
    EXPECT_EQ(BeatGrid(0.0).snap(1234), 1234); // no beat: no snapping
}

TEST(BeatGrid, LinesThinOutBeforeTheyCrowd) {
    const BeatGrid grid(120.0); // 500 ms a beat
    const struct {
        double msPerPixel;
        int64_t step;
    } cases[] = {{1.0, 1}, {50.0, 1}, {51.0, 2}, {100.0, 2}, {101.0, 4}, {200.0, 4}, {201.0, 8}, {1000.0, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(grid.lineStep(c.msPerPixel, 10.0), c.step) << c.msPerPixel;
    EXPECT_TRUE(BeatGrid::isBar(0));
    EXPECT_TRUE(BeatGrid::isBar(8));
    EXPECT_FALSE(BeatGrid::isBar(6));
}

TEST(LoopSpan, WrapsAtTheEndOnlyFromBeforeIt) {
    LoopSpan loop;
    loop.setStart(2000);
    EXPECT_FALSE(loop.active());
    loop.setEnd(4000);
    ASSERT_TRUE(loop.active());
    const struct {
        int32_t before, after, shown;
    } cases[] = {
        {3990, 3999, 3999}, {3990, 4000, 2000}, {3990, 4016, 2016}, // back by as much as went past
        {3990, 8500, 2500},                                         // whole loops dropped
        {4500, 4600, 4600},                                         // seeked past: plays on
        {1000, 1500, 1500},                                         // before the span
    };
    for (const auto& c : cases)
        EXPECT_EQ(loop.wrap(c.before, c.after), c.shown) << c.before << " -> " << c.after;
    EXPECT_EQ(loop.distance(3990, 2005), 15); // across the seam
    EXPECT_EQ(loop.distance(2500, 3500), 1000);
    EXPECT_EQ(loop.distance(1000, 3000), 2000); // one outside: plain
    loop.setStart(5000); // a start after the end begins a new span
    EXPECT_FALSE(loop.hasEnd());
    EXPECT_FALSE(loop.active());
    loop.clear();
    EXPECT_EQ(loop.wrap(3990, 4010), 4010);
}

namespace {
struct FakeTicks : TickSource {
    uint32_t now = 0;
    uint32_t ticks() override { return now; }
};
} // namespace

TEST(LoopSpan, TheClockLoopsWithoutAResyncAcrossTheSeam) {
    FakeTicks ticks;
    DemoTimer timer(&ticks);
    LoopSpan loop;
    loop.setStart(2000);
    loop.setEnd(4000);
    timer.setLoop(&loop);
    timer.start();
    timer.setTime(3980);
    // The music has already jumped (mixer loop) while the clock has not: 10 ms apart the
    // short way round, no correction; the clock runs a little fast towards the music (the
    // 10 ms gap adds 10 % to the next 16 ms: 1 ms of its 1.6).
    ticks.now += 16;
    timer.sync(2006, 180000);
    EXPECT_EQ(timer.time(), 3996);
    ticks.now += 16;
    timer.sync(2022, 180000);
    EXPECT_EQ(timer.time(), 2013);
    EXPECT_TRUE(timer.wrapped());
    ticks.now += 16;
    timer.sync(2038, 180000);
    EXPECT_EQ(timer.time(), 2029);
    EXPECT_FALSE(timer.wrapped());
    // A real drift inside the loop is still corrected.
    ticks.now += 16;
    timer.sync(2500, 180000);
    EXPECT_EQ(timer.time(), 2500);
}

TEST(LoopSpan, ALoopAcrossTheMusicEndWrapsTheClockPastTheEnd) {
    FakeTicks ticks;
    DemoTimer timer(&ticks);
    LoopSpan loop;
    loop.setStart(9000);
    loop.setEnd(12000); // the music is 10000 ms long
    timer.setLoop(&loop);
    timer.start();
    timer.setTime(9950);
    ticks.now += 100; // music played to its end: the position stands at its length
    timer.sync(10000, 10000);
    EXPECT_EQ(timer.time(), 10050);
    ticks.now += 1940;
    timer.sync(10000, 10000);
    EXPECT_EQ(timer.time(), 11990); // the silence after the song runs on to the loop end
    ticks.now += 20;
    timer.sync(10000, 10000);
    EXPECT_EQ(timer.time(), 9010); // back at the start: the caller restarts the music there
    EXPECT_TRUE(timer.wrapped());
}

TEST(Waveform, MinMaxPerMillisecondAndPerColumn) {
    // 1000 Hz square wave at 8000 frames per second: 4 frames +0.5 then 4 frames -0.25 per
    // ms; the right channel is the left at half level. The last 2 ms are silent.
    const int rate = 8000;
    std::vector<float> stereo;
    for (int f = 0; f < 8 * 10; ++f) {
        const float v = f >= 64 ? 0.0f : (f % 8 < 4 ? 0.5f : -0.25f);
        stereo.push_back(v);
        stereo.push_back(v / 2);
    }
    Waveform wave;
    wave.build(stereo.data(), stereo.size() / 2, rate);
    ASSERT_EQ(wave.perMillisecond().size(), 10u);
    EXPECT_EQ(wave.perMillisecond()[0], (WaveColumn{-0.25f, 0.5f}));
    EXPECT_EQ(wave.perMillisecond()[9], (WaveColumn{0.0f, 0.0f}));

    const std::vector<WaveColumn>& four = wave.columns(4.0); // 4 ms a column
    ASSERT_EQ(four.size(), 3u);
    EXPECT_EQ(four[0], (WaveColumn{-0.25f, 0.5f}));
    EXPECT_EQ(four[1], (WaveColumn{-0.25f, 0.5f}));
    EXPECT_EQ(four[2], (WaveColumn{0.0f, 0.0f})); // ms 8 and 9
    EXPECT_EQ(wave.reductions(), 1);
    wave.columns(4.0); // cached
    EXPECT_EQ(wave.reductions(), 1);
    const std::vector<WaveColumn>& wide = wave.columns(2.5); // each joins the 3 ms it touches
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[3], (WaveColumn{-0.25f, 0.5f})); // ms 7.5 to 10 touches ms 7's signal
    EXPECT_EQ(wave.columns(5.0)[1], (WaveColumn{-0.25f, 0.5f}));
    EXPECT_EQ(wave.reductions(), 3);
    for (int z = 0; z < 10; ++z)
        wave.columns(10.0 + z);
    EXPECT_EQ(wave.cachedZooms(), Waveform::kCachedZooms);
}

TEST(Waveform, KnownSineKeepsItsPeaks) {
    // 441 Hz sine at 44100: a period is 100 frames (2.27 ms); every 10 ms column sees peaks.
    const int rate = 44100;
    std::vector<float> stereo;
    for (int f = 0; f < rate; ++f) {
        const float v = 0.8f * static_cast<float>(std::sin(2.0 * M_PI * f / 100.0));
        stereo.push_back(v);
        stereo.push_back(v);
    }
    Waveform wave;
    wave.build(stereo.data(), stereo.size() / 2, rate);
    const std::vector<WaveColumn>& columns = wave.columns(10.0);
    ASSERT_EQ(columns.size(), 100u);
    for (const WaveColumn& c : columns) {
        EXPECT_NEAR(c.max, 0.8f, 1e-3f);
        EXPECT_NEAR(c.min, -0.8f, 1e-3f);
    }
}
