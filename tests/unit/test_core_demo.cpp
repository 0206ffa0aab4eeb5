// The timeline production: activity, fixed steps, draw order, pause, developer keys.

#include "DemoFixture.h"
#include "base/StepTimer.h"
#include "platform/KeyCodes.h"
#include "run/FrameLoop.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace democore;
using testsupport::DemoFixture;
using testsupport::keyEvent;

// An accumulator of milliseconds fills by the distance between two advance() times, up to 10 * 30
// = 300, and empties by 10 per consumed step. A step needs strictly more than 10 banked, so 300
// gives 29 steps and leaves 10.
TEST(StepTimer, BanksAtMostMaxStepsAndNeedsMoreThanOneStep) {
    StepTimer timer(10, 30);
    timer.advance(5000); // first advance of a late entry banks the 300 ms cap
    EXPECT_EQ(timer.accumulator(), 300);
    int steps = 0;
    while (timer.hasStep()) {
        timer.consumeStep();
        ++steps;
    }
    EXPECT_EQ(steps, 29); // an accumulator of exactly 10 yields no step
    EXPECT_EQ(timer.accumulator(), 10);

    // Going from 5000 to 4990 adds 10 to the 10 still banked, which makes 20. The size of the jump
    // counts, not its direction, so the accumulator never falls because time went back.
    timer.advance(4990); // a backwards jump counts as elapsed time
    EXPECT_EQ(timer.lastDelta(), 10);
    EXPECT_EQ(timer.accumulator(), 20);

    // The second jump is the largest distance between two non-negative int32_t times, INT32_MAX
    // itself. Adding that to a filled accumulator in 32 bits would overflow, so the sum must be
    // capped without wrapping.
    timer.advance(INT32_MAX); // jumps across the whole range still bank only the cap
    timer.advance(0);
    EXPECT_EQ(timer.lastDelta(), INT32_MAX);
    EXPECT_EQ(timer.accumulator(), 300);
}

// The entry is 4,000,000,000 ms long, more than an int32_t holds, so both the length and the
// elapsed part need wider arithmetic. At 1000 ms the elapsed part is 2,000,001,000, a progress of
// 0.50000025, which is still within the four float units EXPECT_FLOAT_EQ allows.
TEST_F(DemoFixture, ProgressOfAnEntrySpanningMostOfTheRange) {
    makeDemo();
    auto* scene = addScene("wide");
    demo->addTimelineEntry("wide", -2000000000, 2000000000, 0);
    demo->initScenes();
    startAt(1000);
    demo->update();
    EXPECT_FLOAT_EQ(scene->progress, 0.5f);
}

// Step k of an entry runs at start + 10 (k - 1) ms, however late the entry begins and
// however the frames fall: no burst on an entry's first frame.
TEST_F(DemoFixture, LateEntryStepsFromItsOwnStartEveryTenMs) {
    // Within the entry the step count is (t - start) / 10 rounded down, plus 1, because the first
    // step runs at the start itself. The fraction is the rest of that division over 10: at 5019
    // there are 19 ms elapsed, so 1 + 1 = 2 steps and 0.9.
    makeDemo();
    auto* scene = addScene("orvi");
    demo->addTimelineEntry("orvi", 5000, 9000, 0);
    demo->initScenes();
    startAt(0);
    struct Case {
        int32_t t;
        int steps;
        float progress;
        float fraction;
    };
    // The frames are deliberately uneven. Going from 5019 to 8999 makes one update catch up 398
    // steps, from 2 to 400, so the 30-step cap seen in the StepTimer test does not limit a scene
    // here. From 9000 on the entry is over and the scene keeps the count and progress of its last
    // active frame.
    for (Case c : {Case{4999, 0, 0.0f, 0.0f}, Case{5000, 1, 0.0f, 0.0f}, Case{5004, 1, 4.0f / 4000, 0.4f},
                   Case{5010, 2, 10.0f / 4000, 0.0f}, Case{5019, 2, 19.0f / 4000, 0.9f},
                   Case{8999, 400, 3999.0f / 4000, 0.9f}, Case{9000, 400, 3999.0f / 4000, 0.9f},
                   Case{20000, 400, 3999.0f / 4000, 0.9f}}) {
        // The clock is moved on by the difference to the wanted time, so the cases have to stay in
        // ascending order.
        advance(c.t - DemoSystem::instance().currentTime());
        demo->update();
        EXPECT_EQ(scene->updates, c.steps) << "t=" << c.t;
        EXPECT_FLOAT_EQ(scene->progress, c.progress) << "t=" << c.t;
        if (c.t < 9000) {
            EXPECT_NEAR(scene->stepFraction, c.fraction, 1e-6) << "t=" << c.t;
        }
    }
}

TEST_F(DemoFixture, EntryIsActiveFromStartUntilJustBeforeEnd) {
    makeDemo();
    auto* scene = addScene("a");
    demo->addTimelineEntry("a", 100, 200, 0);
    demo->initScenes();
    struct Case {
        int32_t t;
        bool active;
    };
    // The span is half open, [100, 200): the start belongs to the entry and the end does not. Two
    // entries that meet at 200 would therefore never both be active.
    for (Case c : {Case{99, false}, Case{100, true}, Case{199, true}, Case{200, false}}) {
        DemoSystem::instance().timer().setTime(c.t);
        EXPECT_EQ(demo->activeEntriesByPriority().size(), c.active ? 1u : 0u) << "t=" << c.t;
    }
    DemoSystem::instance().timer().setTime(200);
    demo->start();
    demo->update();
    EXPECT_EQ(scene->updates, 0);
}

// The entries are added in the order 5, 2, 0, so a draw that followed insertion would put "top"
// first. "later" has the lowest priority and would be drawn before the others if entries outside
// their span were not left out.
TEST_F(DemoFixture, DrawsActiveScenesInAscendingPriority) {
    makeDemo();
    addScene("top");
    addScene("bottom");
    addScene("later");
    demo->addTimelineEntry("top", 0, 1000, 5);
    demo->addTimelineEntry("bottom", 0, 1000, 2);
    demo->addTimelineEntry("later", 2000, 3000, 0);
    demo->initScenes();
    // initScenes() writes its own "init" lines to the journal; clearing it here leaves only the
    // draws to compare.
    journal.clear();
    startAt(10);
    demo->draw();
    EXPECT_EQ(journal, (std::vector<std::string>{"draw bottom", "draw top"}));
}

TEST_F(DemoFixture, PausedDemoDrawsAndFollowsSeeksButKeepsBeats) {
    makeDemo();
    auto* scene = addScene("a");
    demo->addTimelineEntry("a", 0, 100000, 0);
    demo->initScenes();
    auto beat = std::make_unique<Beat>();
    beat->set(120.0f, 0);
    Beat* b = beat.get();
    SyncManager::instance().addBeat("b", std::move(beat));
    startAt(100);
    demo->update();
    // At 100 ms the scene has had 100 / 10 + 1 = 11 steps.
    const int before = scene->updates;

    demo->togglePause();
    EXPECT_TRUE(DemoSystem::instance().timer().isPaused());
    advance(600); // clock held while paused
    EXPECT_EQ(DemoSystem::instance().currentTime(), 100);
    // Setting the time still works on a paused clock. The beats are updated by hand at 600 ms to
    // raise the new-beat flag, so that the updates below can show whether a paused demo touches
    // it.
    DemoSystem::instance().timer().setTime(600);
    SyncManager::instance().updateBeats();
    ASSERT_TRUE(b->newBeat());
    journal.clear();
    demo->update();
    demo->draw();
    // The time moved while paused (a seek): the scene shows 600 ms, stepped as a play
    // to there would have it, and no steps beyond.
    EXPECT_EQ(scene->updates, 61);
    EXPECT_GT(scene->updates, before);
    // A second update at the same 600 ms finds no step due, so the count stays at 600 / 10 + 1 =
    // 61. The beat flag is still up after both updates, because a paused update() leaves the beats
    // alone.
    demo->update();
    EXPECT_EQ(scene->updates, 61);
    EXPECT_TRUE(b->newBeat());
    EXPECT_EQ(journal, std::vector<std::string>{"draw a"});

    demo->togglePause(); // resuming does not add the paused interval
    // Only these 20 ms count: 600 + 20 = 620. The 600 ms that passed during the pause would have
    // given 1220. The next update() refreshes the beats again and takes the flag down.
    advance(20);
    EXPECT_EQ(DemoSystem::instance().currentTime(), 620);
    demo->update();
    EXPECT_FALSE(b->newBeat());
}

TEST_F(DemoFixture, UnregisteredSceneIsSkippedWithOneLine) {
    makeDemo();
    addScene("real");
    demo->addTimelineEntry("ghost", 0, 1000, 0);
    demo->addTimelineEntry("real", 0, 1000, 1);
    // Adding an entry for an unknown name is accepted; the name is looked up in initScenes(), so
    // the log is cleared just before that call to catch its one line.
    log.clear();
    demo->initScenes();
    EXPECT_EQ(log.count("timeline entry for scene \"ghost\" at [0,1000] is skipped: no such scene"), 1);
    journal.clear();
    startAt(5);
    demo->update();
    demo->draw();
    EXPECT_EQ(journal, std::vector<std::string>{"draw real"});
    // Asking for a missing scene returns null and logs an error, so callers have to check the
    // result.
    EXPECT_EQ(demo->getScene("ghost"), nullptr);
    EXPECT_TRUE(log.contains("error! Trying to fetch scene ghost but it does not exist\n"));
}

TEST_F(DemoFixture, ReplacingASceneKeepsResolvedEntriesValid) {
    makeDemo();
    addScene("a");
    demo->addTimelineEntry("a", 0, 1000, 0);
    demo->initScenes();
    // The entry was already resolved to the first "a" when this one takes its name. The entry has
    // to lead to the new scene from here on, without another initScenes(), or update() would go on
    // stepping the replaced object.
    auto* second = addScene("a");
    startAt(50);
    demo->update();
    EXPECT_GT(second->updates, 0);
}

TEST_F(DemoFixture, RunningEndsAtEndTimeOrWithEscape) {
    makeDemo();
    EXPECT_FALSE(demo->isRunning()); // no end time: over at once
    demo->setEndTime(1000);
    startAt(999);
    EXPECT_TRUE(demo->isRunning());
    DemoSystem::instance().window().windowProc(keyEvent(WindowEvent::Type::KeyDown, vk::Escape));
    EXPECT_FALSE(demo->isRunning());
    // Escape is let go before the clock reaches 1000, so the last check is about the end time,
    // which is exclusive: 999 still runs, 1000 does not.
    DemoSystem::instance().window().windowProc(keyEvent(WindowEvent::Type::KeyUp, vk::Escape));
    advance(1);
    EXPECT_FALSE(demo->isRunning());
}

// Not being initialised and having failed are separate states: a cancelled start is not reported
// as a failure. The destructor still writes its closing line for a demo that never got
// initialised.
TEST_F(DemoFixture, CancelledDialogLeavesDemoUninitialisedAndLogsTeardown) {
    makeDemo("");
    EXPECT_FALSE(demo->isInitialized());
    EXPECT_FALSE(demo->startupFailed());
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.front(), "initializing demo");
    EXPECT_EQ(log.lines.back(), "Parsing done!");
    demo.reset();
    EXPECT_EQ(log.lines.back(), "demo quitting..");
}

TEST_F(DemoFixture, ShiftRightForTenFramesSeeksTwentyMs) {
    makeDemo();
    startAt(1000);
    auto& window = DemoSystem::instance().window();
    window.windowProc(keyEvent(WindowEvent::Type::KeyDown, vk::Right));
    window.setAsyncKeyState(vk::Right, true);
    window.setAsyncKeyState(vk::Shift, true);
    // Nothing advances the ticks here, so the time moves by the keys alone: 2 ms per call with
    // Shift, 10 * 2 = 20 in all, and 1000 ms per call without it.
    for (int i = 0; i < 10; ++i)
        DemoSystem::instance().handleKeys(*demo);
    EXPECT_EQ(DemoSystem::instance().currentTime(), 1020);
    window.setAsyncKeyState(vk::Shift, false);
    DemoSystem::instance().handleKeys(*demo);
    EXPECT_EQ(DemoSystem::instance().currentTime(), 2020);
    window.setAsyncKeyState(vk::Right, false);
    window.windowProc(keyEvent(WindowEvent::Type::KeyUp, vk::Right));
    window.windowProc(keyEvent(WindowEvent::Type::KeyDown, vk::Left));
    window.setAsyncKeyState(vk::Left, true);
    // From 2020 the three calls give 1020, 20 and then 0, where the third would have reached -980
    // without the clamp.
    for (int i = 0; i < 3; ++i)
        DemoSystem::instance().handleKeys(*demo);
    EXPECT_EQ(DemoSystem::instance().currentTime(), 0); // never below 0
    window.setAsyncKeyState(vk::Left, false);
    window.windowProc(keyEvent(WindowEvent::Type::KeyUp, vk::Left));
}

// The seek keys act on the frames during which they are down on the keyboard, paused or
// playing. The key-up message of a key let go may still wait in the queue behind other
// messages (the window takes one a frame): the seek stops at once all the same, and no
// seek is left over for later frames.
TEST_F(DemoFixture, ASeekKeyLetGoStopsTheSeekAtOnce) {
    makeDemo();
    demo->setEndTime(600000);
    // Key messages and the state of the keyboard are set separately in this test, because they can
    // disagree for several frames. The seek has to follow the keyboard state; the messages are
    // there to show that they add nothing.
    enum Message { None, LeftDown, LeftUp }; // the one message the frame takes
    struct Frame {
        bool left, right, shift; // down on the keyboard during the frame
        Message message;
        int32_t seeked; // by the keys so far
    };
    struct Case {
        const char* name;
        bool paused;
        std::vector<Frame> frames;
    };
    // The expected offsets are running totals, not amounts per frame. In the Shift case two frames
    // add -2 each, then one without Shift adds -1000, giving -1004. In the second case the
    // key-down message comes when the key is already up and must leave the total at -2000.
    const Case cases[] = {
        {"paused: Left held 4 frames, its key-up taken 5 frames after it was let go",
         true,
         {{true, false, false, LeftDown, -1000},
          {true, false, false, None, -2000},
          {true, false, false, None, -3000},
          {true, false, false, None, -4000},
          {false, false, false, None, -4000},
          {false, false, false, None, -4000},
          {false, false, false, None, -4000},
          {false, false, false, None, -4000},
          {false, false, false, LeftUp, -4000},
          {false, false, false, None, -4000}}},
        {"playing: Left let go before its key-down message was even taken",
         false,
         {{true, false, false, None, -1000},
          {true, false, false, None, -2000},
          {false, false, false, LeftDown, -2000},
          {false, false, false, None, -2000},
          {false, false, false, LeftUp, -2000}}},
        {"paused: a tap within one frame seeks once",
         true,
         {{true, false, false, None, -1000}, {false, false, false, LeftDown, -1000}, {false, false, false, LeftUp, -1000}}},
        {"paused: Shift + Left, Shift let go, then Left",
         true,
         {{true, false, true, LeftDown, -2},
          {true, false, true, None, -4},
          {true, false, false, None, -1004},
          {false, false, false, None, -1004},
          {false, false, false, LeftUp, -1004}}},
        {"playing: Left and Right together cancel out, then Right alone",
         false,
         {{true, true, false, LeftDown, 0}, {false, true, false, None, 1000}, {false, false, false, LeftUp, 1000}}},
    };
    auto& system = DemoSystem::instance();
    auto& window = system.window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        demo->start();
        system.timer().setTime(20000);
        if (c.paused) demo->togglePause();
        for (size_t n = 0; n < c.frames.size(); ++n) {
            const Frame& f = c.frames[n];
            // One frame: the clock, at most one message, the keys.
            ticks.advance(16);
            // The clock is updated before the keys are handled, so a seek is applied on top of
            // this frame's 16 ms and the expected time below can simply add the two.
            system.updateClock();
            if (f.message == LeftDown) window.windowProc(keyEvent(WindowEvent::Type::KeyDown, vk::Left));
            if (f.message == LeftUp) window.windowProc(keyEvent(WindowEvent::Type::KeyUp, vk::Left));
            window.setAsyncKeyState(vk::Left, f.left);
            window.setAsyncKeyState(vk::Right, f.right);
            window.setAsyncKeyState(vk::Shift, f.shift);
            system.handleKeys(*demo);
            // A playing case has gained 16 ms for each frame up to and including this one. In
            // frame 2 of the second case that is 20000 + 48 - 2000 = 18048. A paused case gains
            // nothing.
            const int32_t played = c.paused ? 0 : 16 * static_cast<int32_t>(n + 1);
            EXPECT_EQ(system.currentTime(), 20000 + played + f.seeked) << "frame " << n;
        }
        window.setAsyncKeyState(vk::Left, false);
        window.setAsyncKeyState(vk::Right, false);
        window.setAsyncKeyState(vk::Shift, false);
        // togglePause() flips the state, so a paused case has to flip it back before the next case
        // begins.
        if (c.paused) demo->togglePause();
    }
}

TEST_F(DemoFixture, JumpKeyEdgeJumpsToJumpTimeAndTabTogglesGui) {
    makeDemo();
    startAt(10);
    auto& system = DemoSystem::instance();
    system.setJumpTime(42000);
    // Only the key-down message is sent and the keyboard state is not set: the jump and the GUI
    // toggle act on the press, unlike the seek keys, which act for as long as they are held.
    system.window().windowProc(keyEvent(WindowEvent::Type::KeyDown, 'J'));
    system.handleKeys(*demo);
    EXPECT_EQ(system.currentTime(), 42000);
    system.window().windowProc(keyEvent(WindowEvent::Type::KeyDown, vk::Tab));
    system.handleKeys(*demo);
    EXPECT_TRUE(system.isGUIVisible());
}

// One key-down message is one press: a key held across frames with nothing more in the
// queue acts once, and the next press acts again.
TEST_F(DemoFixture, HeldKeyActsOnceAcrossFramesWithAnEmptyQueue) {
    makeDemo();
    addScene("a");
    demo->setEndTime(100000);
    demo->addTimelineEntry("a", 0, 100000, 0);
    startAt(0);
    auto& system = DemoSystem::instance();
    auto& window = system.window();
    const struct {
        int key;
        const char* what;
    } keys[] = {{vk::Space, "pause"}, {vk::Tab, "gui"}, {'S', "mute"}};
    for (const auto& k : keys) {
        // All three toggles are compared together, so a key that flipped another key's toggle in a
        // later frame would also be counted as a change.
        auto state = [&] { return std::make_tuple(system.timer().isPaused(), system.isGUIVisible(), system.isUnmuted()); };
        FrameResult result;
        window.windowProc(keyEvent(WindowEvent::Type::KeyDown, k.key));
        int changes = 0;
        for (int frame = 0; frame < 5; ++frame) {
            const auto before = state();
            runFrame(*demo, result);
            changes += state() != before;
        }
        EXPECT_EQ(changes, 1) << k.what;
        // The key has to be released and a frame run before the next press, so that the keys are
        // tested one at a time.
        window.windowProc(keyEvent(WindowEvent::Type::KeyUp, k.key));
        runFrame(*demo, result);
    }
    // The pause from the first key is still on, since neither Tab nor S touches it. The second
    // Space press below must therefore resume.
    EXPECT_TRUE(system.timer().isPaused());
    window.windowProc(keyEvent(WindowEvent::Type::KeyDown, vk::Space));
    FrameResult result;
    runFrame(*demo, result);
    EXPECT_FALSE(system.timer().isPaused());
    window.windowProc(keyEvent(WindowEvent::Type::KeyUp, vk::Space));
}

// A frame whose keyboard was taken drops its edges: they do not act on a later frame.
TEST_F(DemoFixture, DroppedKeyEdgesNeverActLater) {
    makeDemo();
    startAt(10);
    auto& system = DemoSystem::instance();
    system.setJumpTime(42000);
    system.window().windowProc(keyEvent(WindowEvent::Type::KeyDown, 'J'));
    // Dropping clears the pending press but not the held state, so the jump to 42000 never happens
    // while isKeyDown() still reports the key as down.
    system.dropPendingKeyEdges();
    system.handleKeys(*demo);
    EXPECT_EQ(system.currentTime(), 10);
    EXPECT_TRUE(system.isKeyDown('J')); // still held, only the press is gone
    system.window().windowProc(keyEvent(WindowEvent::Type::KeyUp, 'J'));
}

// Both the message and the keyboard state say that Right is down, which in developer mode would
// seek to 2000. Outside it the time stands, nothing is logged, and the caption is the bare
// production title instead of the time and frame rate.
TEST_F(DemoFixture, DeveloperKeysDoNothingOutsideDeveloperMode) {
    makeDemo();
    startAt(1000);
    auto& system = DemoSystem::instance();
    system.setDeveloperMode(false);
    system.window().windowProc(keyEvent(WindowEvent::Type::KeyDown, vk::Right));
    system.window().setAsyncKeyState(vk::Right, true);
    system.window().setAsyncKeyState(vk::F1, true);
    setProductionTitle("Orvi Velunor");
    log.clear();
    system.handleKeys(*demo);
    EXPECT_EQ(system.currentTime(), 1000);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(frameCaption(), "Orvi Velunor");
    system.window().setAsyncKeyState(vk::F1, false);
    system.window().setAsyncKeyState(vk::Right, false);
    system.window().windowProc(keyEvent(WindowEvent::Type::KeyUp, vk::Right));
}

TEST_F(DemoFixture, EnterMarksWriteTimeAndDurationWithoutPrefix) {
    makeDemo();
    startAt(12000);
    auto& window = DemoSystem::instance().window();
    // The first call that sees Enter down remembers the time, 12000. The call at 12300 must not
    // move that mark, or the line would read "12300 200". The line is written by the first call
    // that sees the key up, with 12500 - 12000 = 500 as the duration.
    window.setAsyncKeyState(vk::Return, true);
    demo->handleKeys();
    advance(300);
    demo->handleKeys();
    advance(200);
    window.setAsyncKeyState(vk::Return, false);
    log.clear();
    demo->handleKeys();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "12000 500\n");
    EXPECT_FALSE(log.prefixed[0]);
    // The mark is used up by the release, so a further call with the key still up writes nothing.
    demo->handleKeys();
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(DemoFixture, ReloadKeysRereadTheScriptUnlessControlIsHeld) {
    // The script is parsed before the scene is registered, which works because entries find their
    // scenes by name only in initScenes().
    makeDemo("timeline\n{\nintro 0 5000 1\n}\n");
    addScene("intro");
    demo->initScenes();
    ASSERT_EQ(demo->timeline().size(), 1u);
    auto& window = DemoSystem::instance().window();

    window.setAsyncKeyState(vk::F1, true);
    window.setAsyncKeyState(vk::Control, true);
    log.clear();
    journal.clear();
    demo->handleKeys();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(journal.empty());

    // F1 was already down during the call that Control blocked. Letting go of Control is enough
    // for the next call to reload, without a new press.
    window.setAsyncKeyState(vk::Control, false);
    demo->handleKeys(); // F1: reload only
    EXPECT_TRUE(log.contains("loading script " + demo->scriptPath()));
    EXPECT_EQ(demo->timeline().size(), 1u); // rebuilt, not appended
    EXPECT_EQ(journal, std::vector<std::string>{"init intro"});
    window.setAsyncKeyState(vk::F1, false);

    journal.clear();
    window.setAsyncKeyState(vk::F2, true);
    demo->handleKeys(); // F2: reload, then reset and init again
    EXPECT_EQ(journal, (std::vector<std::string>{"init intro", "reset intro", "init intro"}));
    window.setAsyncKeyState(vk::F2, false);
}

// A reload (F1) rebuilds the timeline and starts every scene again: the next update
// steps each to the current time with the new timeline, as a fresh play would have it.
TEST_F(DemoFixture, ReloadStepsTheScenesToTheCurrentTimeWithTheNewTimeline) {
    // With 10 ms steps and the first one at the start, 41000 ms makes 4100 + 1 = 4101 steps, and
    // 41025 ms makes 4102 + 1 = 4103.
    makeDemo("timeline\n{\nintro 0 100000 1\n}\n");
    auto* intro = addScene("intro");
    auto* extra = addScene("extra");
    demo->initScenes();
    startAt(41000);
    demo->update();
    EXPECT_EQ(intro->updates, 4101);
    advance(25);
    demo->update();
    EXPECT_EQ(intro->updates, 4103);

    // The file has to be rewritten before the reload, which reads it again from scriptPath(). The
    // new entry starts at 40000, so it is already under way when it first appears.
    testsupport::writeFile(demo->scriptPath(), "timeline\n{\nintro 0 90000 1\nextra 40000 100000 2\n}\n");
    demo->reloadScript();
    ASSERT_EQ(demo->timeline().size(), 2u);
    advance(20);
    demo->update();
    // At 41045 ms "intro" stands at 4104 + 1 = 4105 steps. "extra" began at 40000, so it has 1045
    // / 10 + 1 = 105, all caught up in this one update.
    EXPECT_EQ(intro->updates, 4105);
    EXPECT_EQ(extra->updates, 105);
}

TEST_F(DemoFixture, CaptionShowsTimeAndFpsInDeveloperMode) {
    makeDemo();
    startAt(1234);
    // The single frame spans more than a second, so there is already a reading to show: 1000 /
    // 1234, printed with six significant digits.
    EXPECT_EQ(frameCaption(), "time = 1234 fps = 0.810373"); // one frame in 1234 ms
}

// Empty lines are exempt from the duplicate check, so both are kept. The whole list is compared,
// so it has to be empty when this test begins: a line added earlier in the same process would make
// it fail.
TEST(DebugLines, EqualNonEmptyLinesAreKeptOnce) {
    addDebugLine("a");
    addDebugLine("a");
    addDebugLine("");
    addDebugLine("");
    EXPECT_EQ(debugLines(), (std::vector<std::string>{"a", "", ""}));
}

TEST_F(DemoFixture, ClosingTheWindowEndsTheLoopAfterTheCurrentFrame) {
    makeDemo();
    addScene("a");
    demo->setEndTime(100000);
    demo->addTimelineEntry("a", 0, 100000, 0);
    demo->initScenes();
    startAt(0);
    FrameResult result;
    runFrame(*demo, result);
    EXPECT_TRUE(result.running);

    WindowEvent close;
    close.type = WindowEvent::Type::Close;
    // Closing only posts a message, so the demo does not stop inside this call. The next
    // runFrame() takes the message, finishes its update and draw, and then reports running as
    // false with exit code 0.
    DemoSystem::instance().window().windowProc(close); // posts the quit message
    journal.clear();
    runFrame(*demo, result); // takes the quit message, still draws this frame
    EXPECT_FALSE(result.running);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(journal, std::vector<std::string>{"draw a"});
}

TEST_F(DemoFixture, EscapeEndsTheLoopAtTheFrameWhoseCheckSeesIt) {
    makeDemo();
    demo->setEndTime(100000);
    startAt(0);
    // The key is down before the loop starts, and the ticks only move when a test advances them.
    // The end time can therefore not be reached inside the loop, and Escape is the only thing that
    // lets it return.
    DemoSystem::instance().window().windowProc(keyEvent(WindowEvent::Type::KeyDown, vk::Escape));
    EXPECT_EQ(runFrameLoop(*demo), 0);
    // DemoSystem is one instance shared by the tests, so the key is let go again once the loop has
    // returned.
    DemoSystem::instance().window().windowProc(keyEvent(WindowEvent::Type::KeyUp, vk::Escape));
}
