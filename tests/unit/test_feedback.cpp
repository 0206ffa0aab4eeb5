// The feedback effect's caustics feed bookkeeping and the flow scene's passes, without GL.

#include "FeedbackEffect.h"
#include "Flow.h"

#include <gtest/gtest.h>

#include <vector>

using namespace democore;

// A new effect is off and has the still picture as current, next and feed picture, the same names
// that setCaustics(false) puts back. The floats are compared exactly, so a changed default shows
// up here.
TEST(FeedbackEffectTest, StartsOnTheFlowTestPicture) {
    const FeedbackEffect effect;
    EXPECT_FALSE(effect.active);
    EXPECT_EQ(effect.feedFrame, 1);
    EXPECT_EQ(effect.feedPhase, 0.0f);
    EXPECT_EQ(effect.currentFrameName, "flowtest.png");
    EXPECT_EQ(effect.nextFrameName, "flowtest.png");
    EXPECT_EQ(effect.feedTextureName, "flowtest.png");
    EXPECT_EQ(effect.targetName, "feedback_0");
    EXPECT_EQ(effect.effectSpeed, 1.0f);
    EXPECT_EQ(effect.feedPower, 0.01f);
    EXPECT_EQ(effect.noisePower, 0.01f);
    EXPECT_EQ(effect.vorticity, 0.1f);
    EXPECT_EQ(effect.timeScale, 1.0f);
}

TEST(FeedbackEffectTest, CausticsNames) {
    // The number is padded with zeros to three digits: 9 gives 009, 32 gives 032 and 100 needs no
    // padding. 100 lies beyond the sequence, which wraps after 32, and checks only the naming.
    const std::pair<int, const char*> cases[] = {{1, "cau_001.jpg"},
                                                 {9, "cau_009.jpg"},
                                                 {10, "cau_010.jpg"},
                                                 {32, "cau_032.jpg"},
                                                 {100, "cau_100.jpg"}};
    for (const auto& [frame, name] : cases)
        EXPECT_EQ(FeedbackEffect::causticsName(frame), name);
}

TEST(FeedbackEffectTest, SwitchingTheFeed) {
    FeedbackEffect effect;
    effect.advanceFeed(); // off: nothing moves
    EXPECT_EQ(effect.feedPhase, 0.0f);

    effect.setCaustics(true);
    EXPECT_TRUE(effect.active);
    EXPECT_EQ(effect.feedTextureName, "feedbackflow");
    EXPECT_EQ(effect.currentFrameName, "cau_001.jpg");
    EXPECT_EQ(effect.nextFrameName, "cau_002.jpg");
    // Sixty calls go past the first change of picture at call 51, so the second picture is current
    // and the blend is about 0.2 (ten steps of 0.02). A repeated setCaustics(true) that restarted
    // the feed would alter both.
    for (int i = 0; i < 60; ++i)
        effect.advanceFeed();
    const FeedbackEffect before = effect;
    effect.setCaustics(true); // on again: nothing changes
    EXPECT_EQ(effect.currentFrameName, before.currentFrameName);
    EXPECT_EQ(effect.feedBlend, before.feedBlend);

    effect.setCaustics(false);
    EXPECT_FALSE(effect.active);
    EXPECT_EQ(effect.currentFrameName, "flowtest.png");
    EXPECT_EQ(effect.nextFrameName, "flowtest.png");
    EXPECT_EQ(effect.feedTextureName, "flowtest.png");
    // Phase and frame keep their values across switching.
    EXPECT_EQ(effect.feedFrame, before.feedFrame);
    EXPECT_EQ(effect.feedPhase, before.feedPhase);
    // Switching on starts again from the first picture with no blend, although feedFrame was just
    // seen to keep its value from before.
    effect.setCaustics(true);
    EXPECT_EQ(effect.currentFrameName, "cau_001.jpg");
    EXPECT_EQ(effect.feedBlend, 0.0f);
}

TEST(FeedbackEffectTest, FrameSequenceTimingAndWrap) {
    FeedbackEffect effect;
    effect.setCaustics(true);
    // 0.01 added fifty times in single precision stays just below 0.5: the first
    // change of picture comes at call 51.
    for (int call = 1; call <= 50; ++call) {
        effect.advanceFeed();
        ASSERT_EQ(effect.currentFrameName, "cau_001.jpg") << call;
    }
    // The blend runs from 0 to 1 while the phase covers 0.5, so fifty steps of 0.01 bring it
    // almost to 1. The tolerance absorbs the rounding.
    EXPECT_NEAR(effect.feedBlend, 1.0f, 1e-5f);
    effect.advanceFeed();
    EXPECT_EQ(effect.feedFrame, 2);
    EXPECT_EQ(effect.currentFrameName, "cau_002.jpg");
    EXPECT_EQ(effect.nextFrameName, "cau_003.jpg");
    // One step into the second picture gives 0.01 / 0.5 = 0.02.
    EXPECT_NEAR(effect.feedBlend, 0.02f, 1e-5f);

    // Walk on until picture 32 is current: its next is picture 1; then 32 wraps to 1.
    int calls = 0;
    // Thirty changes at about fifty calls each need roughly 1500 calls, so the limit only stops a
    // walk that never reaches picture 32.
    while (effect.feedFrame != 32 && calls < 100000) {
        effect.advanceFeed();
        ++calls;
        ASSERT_GE(effect.feedBlend, 0.0f);
        ASSERT_LE(effect.feedBlend, 1.0f);
    }
    ASSERT_EQ(effect.feedFrame, 32);
    EXPECT_EQ(effect.currentFrameName, "cau_032.jpg");
    EXPECT_EQ(effect.nextFrameName, "cau_001.jpg");
    while (effect.feedFrame == 32)
        effect.advanceFeed();
    EXPECT_EQ(effect.feedFrame, 1);
    EXPECT_EQ(effect.currentFrameName, "cau_001.jpg");
    EXPECT_EQ(effect.nextFrameName, "cau_002.jpg");
}

// The flow scene's picture moves on its steps: each step advances the feed by one, and
// steps 1, 3, 5, ... each leave a pass with that step's feed for the next frame to run.
// Steps without a frame keep at most four passes, the newest.
TEST(FlowSteps, OnePassEverySecondStepWithThatStepsFeed) {
    Flow flow;
    flow.effect.setCaustics(true);
    FeedbackEffect reference;
    reference.setCaustics(true);
    for (int step = 1; step <= 7; ++step) {
        flow.update();
        reference.advanceFeed();
        ASSERT_EQ(flow.steps, step);
        EXPECT_EQ(flow.effect.feedPhase, reference.feedPhase);
        if (step % 2 == 0) continue;
        ASSERT_FALSE(flow.pendingPasses.empty());
        const Flow::Pass& pass = flow.pendingPasses.back();
        EXPECT_EQ(pass.step, step);
        EXPECT_EQ(pass.feedCurrent, reference.currentFrameName);
        EXPECT_EQ(pass.feedNext, reference.nextFrameName);
        EXPECT_EQ(pass.feedBlend, reference.feedBlend);
    }
    std::vector<int> waiting;
    for (const Flow::Pass& pass : flow.pendingPasses)
        waiting.push_back(pass.step);
    EXPECT_EQ(waiting, (std::vector<int>{1, 3, 5, 7}));
    for (int step = 8; step <= 60; ++step)
        flow.update();
    waiting.clear();
    for (const Flow::Pass& pass : flow.pendingPasses)
        waiting.push_back(pass.step);
    EXPECT_EQ(waiting, (std::vector<int>{53, 55, 57, 59}));
    EXPECT_EQ(flow.pendingPasses.back().feedCurrent, "cau_002.jpg"); // the 51st step changed the picture

    // The noise picture of a step is fixed, and all three come up.
    int seen[3] = {};
    for (int step = 1; step < 100; ++step) {
        const int noise = Flow::noiseOfStep(step);
        ASSERT_GE(noise, 0);
        ASSERT_LT(noise, 3);
        EXPECT_EQ(Flow::noiseOfStep(step), noise);
        ++seen[noise];
    }
    EXPECT_GT(seen[0], 10);
    EXPECT_GT(seen[1], 10);
    EXPECT_GT(seen[2], 10);
}
