// The scenes' stepped state on every way to a time: playing with any frame times,
// seeking forwards and back (paused or not), reloading; copies kept and restored; the
// scenes' own generators; events read at the step's time; the step fraction.

#include "DemoFixture.h"
#include "math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace democore;
using testsupport::DemoFixture;

namespace {

// Walks half a unit per step and folds every step's random draw and the progress of
// the event "go" into one number, so any difference in the steps shows.
class Walker : public Scene {
  public:
    struct State {
        int64_t steps = 0;
        uint64_t mix = 0;
        float position = 0.0f;
        float previous = 0.0f;
        bool operator==(const State&) const = default;
    };

    Walker(bool copies, int interval) : copies_(copies), interval_(interval) {}
    void init() override {
        state = State{};
        state.mix = randomUInt();
        ++inits;
    }
    void reset() override {}
    void update() override {
        state.previous = state.position;
        state.position += 0.5f;
        ++state.steps;
        const Event* go = SyncManager::instance().getEvent("go");
        const float p = go ? go->progress() : 0.0f;
        state.mix = (state.mix * 1099511628211ull) ^ randomUInt() ^ static_cast<uint64_t>(p * 1e6f);
        if (recordProgress) progressSeen.push_back(p);
        keptBefore.push_back(keepBefore);
    }
    void draw() override {}
    std::unique_ptr<SceneState> saveState() const override {
        if (!copies_) return nullptr;
        return std::make_unique<CopiedSceneState<State>>(state);
    }
    void restoreState(const SceneState& saved) override {
        state = static_cast<const CopiedSceneState<State>&>(saved).value;
    }
    int snapshotInterval() const override { return interval_; }

    State state;
    int inits = 0;
    bool recordProgress = false;
    std::vector<float> progressSeen;
    std::vector<bool> keptBefore; // Scene::keepBefore at each step

  private:
    bool copies_;
    int interval_;
};

const char* const kScript = "timeline\n{\nwalk 1000 80000 1\nother 0 80000 2\n}\n"
                            "event go\n{\ntime = 20000\nlength = 10000\n}\n";

class SceneStateTest : public DemoFixture {
  public:
    Walker& build(bool copies, int interval = 100) {
        makeDemo(kScript);
        walker = new Walker(copies, interval);
        other = new Walker(true, 100);
        demo->addScene("walk", walker);
        demo->addScene("other", other);
        demo->initScenes();
        demo->start();
        return *walker;
    }
    // Plays in frames of `frame` ms up to t.
    void playTo(int32_t t, int32_t frame) {
        while (DemoSystem::instance().currentTime() < t) {
            advance(std::min(frame, t - DemoSystem::instance().currentTime()));
            demo->update();
        }
    }
    void seekTo(int32_t t) {
        DemoSystem::instance().timer().setTime(t);
        demo->update();
    }
    void pause() { demo->togglePause(); }
    void reload() {
        demo->reloadScript();
        demo->update();
    }
    // The state a play in 10 ms frames reaches at t.
    Walker::State reference(bool copies, int32_t t) {
        build(copies);
        playTo(t, 10);
        return walker->state;
    }

    Walker* walker = nullptr;
    Walker* other = nullptr;
};

} // namespace

TEST_F(SceneStateTest, EveryWayToATimeGivesTheStateOfAPlayThere) {
    struct Way {
        const char* name;
        void (*go)(SceneStateTest& test, int32_t target);
    };
    const Way ways[] = {
        {"play in 16 ms frames", [](SceneStateTest& s, int32_t b) { s.playTo(b, 16); }},
        {"play in 7 and 33 ms frames",
         [](SceneStateTest& s, int32_t b) {
             s.playTo(b / 2, 7);
             s.playTo(b, 33);
         }},
        {"one jump from the start", [](SceneStateTest& s, int32_t b) { s.seekTo(b); }},
        {"play past, seek back",
         [](SceneStateTest& s, int32_t b) {
             s.playTo(b + 7000, 16);
             s.seekTo(b);
         }},
        {"play before, pause, seek forward",
         [](SceneStateTest& s, int32_t b) {
             s.playTo(b / 3, 16);
             s.pause();
             s.seekTo(b);
         }},
        {"paused, seek far back and forward again",
         [](SceneStateTest& s, int32_t b) {
             s.playTo(b + 3000, 20);
             s.pause();
             s.seekTo(1500);
             s.seekTo(b);
         }},
        {"play there, reload",
         [](SceneStateTest& s, int32_t b) {
             s.playTo(b, 16);
             s.reload();
         }},
    };
    for (bool copies : {true, false}) {
        for (int32_t target : {999, 1000, 12345, 25007, 61000}) {
            const Walker::State expected = reference(copies, target);
            EXPECT_EQ(expected.steps, target < 1000 ? 0 : (target - 1000) / 10 + 1);
            for (const Way& way : ways) {
                build(copies);
                way.go(*this, target);
                EXPECT_EQ(walker->state, expected) << way.name << ", t=" << target << ", copies " << copies;
            }
        }
    }
}

// A step is told to keep the state before it (Scene::keepBefore) when a frame may draw it:
// the last step before a frame, and a step after which a copy is made (a seek may restore
// that copy and draw it at once). The steps in between are told they need not.
TEST_F(SceneStateTest, OnlyStepsAFrameOrACopyFollowKeepTheStateBeforeThem) {
    struct Case {
        const char* name;
        bool copies;
        int32_t frame; // ms per played frame, 0 for one seek from the start
        int32_t to;
    };
    for (const Case c : {Case{"one seek, copies", true, 0, 6005}, Case{"one seek, no copies", false, 0, 6005},
                         Case{"frames of 10 ms", true, 10, 4000}, Case{"frames of 33 ms", true, 33, 4000},
                         Case{"frames of 7 ms", false, 7, 3000}}) {
        Walker& w = build(c.copies);
        if (c.frame == 0)
            seekTo(c.to);
        else
            playTo(c.to, c.frame);
        // Step i (from 0) runs at 1000 + 10 i; the frames' times, in turn.
        std::vector<int32_t> frames;
        if (c.frame == 0)
            frames = {c.to};
        else
            for (int32_t t = c.frame; t <= c.to; t += c.frame)
                frames.push_back(t);
        if (frames.empty() || frames.back() != c.to) frames.push_back(c.to);
        ASSERT_EQ(static_cast<int32_t>(w.keptBefore.size()), (c.to - 1000) / 10 + 1) << c.name;
        size_t frame = 0;
        int kept = 0;
        for (size_t i = 0; i < w.keptBefore.size(); ++i) {
            const int32_t runs = 1000 + 10 * static_cast<int32_t>(i);
            while (frames[frame] < runs) ++frame;
            const bool lastOfFrame = runs + 10 > frames[frame];
            const bool copyAfter = c.copies && (i + 1) % 100 == 0;
            EXPECT_EQ(w.keptBefore[i], lastOfFrame || copyAfter) << c.name << ", step " << i;
            kept += w.keptBefore[i];
        }
        if (c.frame == 0) EXPECT_EQ(kept, c.copies ? 6 : 1) << c.name;
        EXPECT_TRUE(w.keepBefore) << "true again after the steps";
    }
}

TEST_F(SceneStateTest, SeekingRestoresTheNearestCopyAtOrBeforeTheTarget) {
    struct Case {
        int32_t from;
        int32_t to;
        int restored;
        int64_t mostSteps; // steps run by the seek
    };
    // Both scenes keep a copy every 100 steps; the steps counted are those of both.
    for (Case c : {Case{30000, 12345, 1, 200}, Case{30000, 29000, 1, 200}, Case{30000, 500, 1, 100},
                   Case{30000, 1000, 1, 100}, Case{5000, 30000, 0, 5000}}) {
        const Walker::State expected = reference(true, c.to);
        Walker& w = build(true);
        playTo(c.from, 16);
        seekTo(c.to);
        const CatchUpReport& report = demo->lastCatchUp();
        EXPECT_EQ(w.state, expected) << c.from << " -> " << c.to;
        // The other scene (copies too, every 100 steps) is restored as well going back.
        EXPECT_EQ(report.restored, c.restored * 2) << c.from << " -> " << c.to;
        EXPECT_LE(report.steps, c.mostSteps) << c.from << " -> " << c.to;
        EXPECT_EQ(w.inits, 1) << "a scene with copies is never initialised again";
    }
}

TEST_F(SceneStateTest, ASceneWithoutCopiesStartsAgainToGoBack) {
    Walker& w = build(false);
    playTo(20000, 16);
    EXPECT_EQ(w.inits, 1);
    seekTo(19000);
    EXPECT_EQ(w.inits, 2);
    EXPECT_EQ(demo->lastCatchUp().reinitialised, 1);
    EXPECT_EQ(w.state.steps, 1801);
    seekTo(25000); // forwards: on from where it is
    EXPECT_EQ(w.inits, 2);
    EXPECT_EQ(w.state.steps, 2401);
}

TEST_F(SceneStateTest, CopiesStayBoundedAndSeeksStayExact) {
    const Walker::State expected = reference(true, 3333);
    Walker& w = build(true, 10);
    playTo(79000, 16);
    const SceneTrack* track = demo->track("walk");
    ASSERT_NE(track, nullptr);
    EXPECT_LE(track->snapshots.size(), SceneTrack::kMaxSnapshots + 1);
    EXPECT_GT(track->interval, 10);
    seekTo(3333);
    EXPECT_EQ(w.state, expected);
    EXPECT_LE(demo->lastCatchUp().steps, track->interval + 1);
}

TEST_F(SceneStateTest, StepsReadEventsAtTheTimeTheyRun) {
    Walker& w = build(true);
    playTo(19990, 16);
    w.recordProgress = true;
    playTo(20100, 45); // frames of 45 ms: several steps each
    ASSERT_EQ(w.progressSeen.size(), 11u);
    for (size_t k = 0; k < w.progressSeen.size(); ++k)
        EXPECT_FLOAT_EQ(w.progressSeen[k], static_cast<float>(k) * 10.0f / 10000.0f) << k;
    // Outside the steps the clock's time is read again.
    EXPECT_FLOAT_EQ(SyncManager::instance().getEvent("go")->progress(), 100.0f / 10000.0f);
}

TEST_F(SceneStateTest, EachSceneDrawsFromItsOwnGeneratorSeededByItsName) {
    Walker& w = build(true);
    playTo(5000, 16);
    const Walker::State alone = w.state;
    // Draws elsewhere in the program, and another scene stepped far ahead, change nothing.
    build(true);
    for (int i = 0; i < 1000; ++i)
        randomUInt();
    playTo(2000, 16);
    seekTo(70000);
    seekTo(5000);
    EXPECT_EQ(walker->state, alone);
    EXPECT_NE(Demo::sceneSeed("walk"), Demo::sceneSeed("other"));
    EXPECT_EQ(Demo::sceneSeed("walk"), Demo::sceneSeed(std::string("walk")));
}

TEST_F(SceneStateTest, StepFractionIsTheFrameTimePastTheLastStep) {
    // A capture's frame n at n * 1000 / fps ms: the clock holds the whole ms, the demo
    // the part below it; the fraction is exact to float precision.
    for (int fps : {24, 25, 30, 60, 75, 90, 144, 240}) {
        Walker& w = build(true);
        for (int64_t n = 0; n < fps * 3; ++n) {
            const int64_t whole = n * 1000 / fps;
            const double below = static_cast<double>(n * 1000 % fps) / fps;
            DemoSystem::instance().timer().setTime(static_cast<int32_t>(whole));
            demo->setFrameTimeFraction(below);
            demo->update();
            const double exact = static_cast<double>(n) * 1000.0 / fps;
            if (exact < 1000) continue;
            const double lastStep = 1000.0 + 10.0 * static_cast<double>(w.state.steps - 1);
            ASSERT_NEAR(w.stepFraction, (exact - lastStep) / 10.0, 1e-6) << fps << " fps, frame " << n;
            // The drawn position is the walk's position at the frame's time.
            const float shown = w.between(w.state.previous, w.state.position);
            ASSERT_NEAR(shown, (exact - 1000.0) / 10.0 * 0.5, 1e-3) << fps << " fps, frame " << n;
        }
    }
}
