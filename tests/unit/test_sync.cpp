/*
 * Drives the beat clock, the trigger list, the timed event and the manager that owns them by name,
 * with times in milliseconds passed in as plain integers, so no real clock is involved. A beat
 * needs set() before update(), and its new-beat flag stays up until someone clears it, which is
 * why the loops here clear it after looking. The manager is a process-wide singleton, so its
 * fixture empties it before and after a test. Objects move into the manager as unique_ptr and come
 * back as raw pointers that it still owns.
 */
#include "sync/SyncManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace democore;

TEST(BeatTest, TempoOf120) {
    Beat beat;
    beat.set(120.0f, 0);
    struct Step {
        int32_t now;
        int32_t beatNumber;
        float phase;
        bool newBeat;
    };
    // At 120 BPM a beat lasts 500 ms. Phase is 1 on the beat and falls linearly towards 0: at 750
    // ms it is 1 - 250/500 = 0.5, at 999 ms 1 - 499/500 = 0.002. Time 0 has full phase but raises
    // no new beat.
    const Step steps[] = {
        {0, 0, 1.0f, false},     {500, 1, 1.0f, true},  {750, 1, 0.5f, false},
        {999, 1, 0.002f, false}, {1000, 2, 1.0f, true}, {1001, 2, 0.998f, false},
    };
    for (const Step& s : steps) {
        beat.update(s.now);
        EXPECT_EQ(beat.beatNumber(), s.beatNumber) << s.now;
        EXPECT_NEAR(beat.phase(), s.phase, 1e-5f) << s.now;
        EXPECT_EQ(beat.newBeat(), s.newBeat) << s.now;
        beat.clearNewBeat(); // once per frame
    }
    // Going back from 1001 ms recomputes the phase from the given time alone.
    beat.update(500);
    EXPECT_EQ(beat.phase(), 1.0f);
}

TEST(BeatTest, SeekingBackRaisesNoBeatUntilTheHighestIsPassed) {
    Beat beat;
    beat.set(120.0f, 0);
    // Jumps to beat 20, which becomes the highest beat seen. The sweep from 0 then passes beats 1
    // to 20 in silence and raises the flag at 10500 and 11000 ms.
    beat.update(10000);
    EXPECT_TRUE(beat.newBeat());
    beat.clearNewBeat();
    std::vector<int32_t> newBeats;
    for (int32_t t = 0; t <= 11000; t += 10) {
        beat.update(t);
        if (beat.newBeat()) newBeats.push_back(beat.beatNumber());
        beat.clearNewBeat();
    }
    EXPECT_EQ(newBeats, (std::vector<int32_t>{21, 22}));

    beat.set(120.0f, 0); // set resets the state
    // Between set() and the first update() the phase is 0, not the 1 that update(0) would give.
    EXPECT_EQ(beat.beatNumber(), 0);
    EXPECT_EQ(beat.phase(), 0.0f);
    beat.update(500);
    EXPECT_TRUE(beat.newBeat());
}

TEST(TriggerListTest, PowerAndCount) {
    TriggerList list;
    // Added out of time order on purpose: the list sorts by time, so the trigger at 1000 comes
    // first.
    list.addTrigger({1100, 200, 0.5f});
    list.addTrigger({1000, 200, 1.0f});
    list.addTrigger({3000, 0, 1.0f}); // length 0: never active
    ASSERT_EQ(list.triggers().size(), 3u);
    EXPECT_EQ(list.triggers()[0].time, 1000);

    // A trigger fades linearly from its strength to 0 over its length, and overlapping ones add
    // up. At 1150 the first gives 1 - 150/200 = 0.25 and the second 0.5 x (1 - 50/200) = 0.375,
    // together 0.625.
    EXPECT_FLOAT_EQ(list.power(1050), 0.75f);
    EXPECT_FLOAT_EQ(list.power(1150), 0.625f);
    EXPECT_FLOAT_EQ(list.power(1300), 0.0f);
    EXPECT_FLOAT_EQ(list.power(999), 0.0f);
    EXPECT_FLOAT_EQ(list.power(3000), 0.0f);
    EXPECT_EQ(list.passedCount(999), 0);
    // The start time itself counts as passed, and so does a trigger of length 0, as the count of 3
    // below shows.
    EXPECT_EQ(list.passedCount(1100), 2);
    EXPECT_EQ(list.passedCount(5000), 3);
}

TEST(TriggerListTest, GetTriggerIndexChecks) {
    testsupport::LogCapture log;
    TriggerList list;
    list.addTrigger({1000, 200, 1.0f});
    list.addTrigger({1100, 300, 0.5f});
    // -7 is a marker neither trigger contains, so it shows that a bad index leaves both outputs
    // untouched.
    int32_t time = -7, length = -7;
    list.getTrigger(1, time, length);
    EXPECT_EQ(time, 1100);
    EXPECT_EQ(length, 300);
    time = length = -7;
    list.getTrigger(-1, time, length);
    list.getTrigger(2, time, length);
    EXPECT_EQ(time, -7);
    EXPECT_EQ(length, -7);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"trying to get trigger that has the index -1",
                                        "trying to get trigger 2 from the system that has only 2 triggers"}));
}

TEST(EventTest, ProgressTable) {
    const Event e(5000, 1000);
    struct Row {
        int32_t now;
        float progress;
        bool started;
        bool ended;
    };
    const Row rows[] = {
        {4999, 0.0f, false, false}, {5000, 0.0f, true, false}, {5500, 0.5f, true, false},
        {6000, 1.0f, true, true},   {9000, 1.0f, true, true},
    };
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(e.progress(r.now), r.progress) << r.now;
        EXPECT_EQ(e.hasStarted(r.now), r.started) << r.now;
        EXPECT_EQ(e.hasEnded(r.now), r.ended) << r.now;
    }
    const Event zero(100, 0);
    // With length 0 the progress jumps from 0 to 1 at the start time instead of dividing by zero.
    EXPECT_EQ(zero.progress(99), 0.0f);
    EXPECT_EQ(zero.progress(100), 1.0f);
}

class SyncManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { SyncManager::instance().clear(); }
    void TearDown() override { SyncManager::instance().clear(); }
    SyncManager& sync = SyncManager::instance();
};

TEST_F(SyncManagerTest, LookupsAndListings) {
    testsupport::LogCapture log;
    sync.addEvent("b", std::make_unique<Event>(10, 20));
    sync.addEvent("a", std::make_unique<Event>(30, 40));
    sync.addEvent("b", std::make_unique<Event>(50, 60)); // replaces
    ASSERT_NE(sync.getEvent("b"), nullptr);
    EXPECT_EQ(sync.getEvent("b")->time(), 50);
    // The event was built without a name; it takes the one it is registered under.
    EXPECT_EQ(sync.getEvent("b")->name(), "b");

    // Asked twice because a failed lookup is logged on each call, not once per name.
    EXPECT_EQ(sync.getEvent("missing"), nullptr);
    EXPECT_EQ(sync.getEvent("missing"), nullptr);
    EXPECT_EQ(sync.getTriggerList("nope"), nullptr);
    EXPECT_EQ(sync.getBeat("nope"), nullptr); // silent
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Cannot find event missing!", "Cannot find event missing!",
                                                   "Cannot find triggers nope!"}));
    const std::vector<Event*> events = sync.allEvents();
    ASSERT_EQ(events.size(), 2u);
    // "a" comes first although "b" was added before it.
    EXPECT_EQ(events[0]->name(), "a");
    EXPECT_EQ(events[1]->name(), "b");

    auto list = std::make_unique<TriggerList>();
    list->addTrigger({0, 100, 1.0f});
    sync.addTriggerList("hits", std::move(list));
    ASSERT_NE(sync.getTriggerList("hits"), nullptr);
    EXPECT_EQ(sync.allTriggerLists().size(), 1u);
}

TEST_F(SyncManagerTest, BeatsUpdateAndClearTogether) {
    auto beat = std::make_unique<Beat>();
    beat->set(120.0f, 0);
    // Leaves the beat at number 10. If that survived registration, update(500) below would raise
    // no new beat, since beat 1 is under the highest seen.
    beat->update(5000); // registration resets this
    sync.addBeat("kick", std::move(beat));
    Beat* kick = sync.getBeat("kick");
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->beatNumber(), 0);
    sync.updateBeats(500);
    EXPECT_TRUE(kick->newBeat());
    EXPECT_EQ(kick->beatNumber(), 1);
    sync.clearNewBeatFlags();
    EXPECT_FALSE(kick->newBeat());
    EXPECT_EQ(sync.allBeats().size(), 1u);
}
