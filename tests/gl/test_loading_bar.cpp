// The loading bar is redrawn at most once per display frame while loading goes on, and
// always when it starts and when it completes.

#include "base/TickSource.h"
#include "core/DemoSystem.h"
#include "GLTestSupport.h"

#include <gtest/gtest.h>

using namespace democore;

namespace {

// Every query moves the clock on by `perQuery` ms: a redraw that takes that long.
class SlowTicks : public TickSource {
  public:
    uint32_t ticks() override {
        const uint32_t t = now;
        now += perQuery;
        return t;
    }
    uint32_t now = 5000;
    uint32_t perQuery = 0;
};

} // namespace

TEST(LoadingBarGL, RedrawnAtMostOncePerFrame) {
    DemoSystem& system = DemoSystem::instance();
    system.resetForTests();
    ManualTicks ticks(5000);
    system.setTickSource(&ticks);
    ASSERT_TRUE(testsupport::startWindow(1024, 768));
    system.addLoadingTotal(100);

    struct Step {
        uint32_t advanceMs;
        int32_t loaded;
        bool drawn;
        const char* what;
    };
    const Step steps[] = {
        {0, 1, true, "the first step is shown"},
        {0, 1, false, "same moment: skipped"},
        {15, 1, false, "within the frame: skipped"},
        {1, 1, true, "a frame later: shown"},
        {5, 1, false, "skipped again"},
        {0, 95, true, "the completing step is always shown"},
    };
    for (const Step& step : steps) {
        ticks.advance(step.advanceMs);
        system.advanceLoading(step.loaded);
        EXPECT_EQ(system.drawLoadingBar(), step.drawn) << step.what;
    }
    // The completed bar: faded out, the frame black where the bar was.
    EXPECT_EQ(testsupport::backPixel(450, 384)[0], 0);
    system.setTickSource(nullptr);
    system.resetForTests();
}

TEST(LoadingBarGL, SlowRedrawsAreSpacedByTheirCost) {
    DemoSystem& system = DemoSystem::instance();
    system.resetForTests();
    SlowTicks ticks;
    system.setTickSource(&ticks);
    ASSERT_TRUE(testsupport::startWindow(1024, 768));
    system.addLoadingTotal(100);

    // The first redraw takes 30 ms: the next comes no sooner than 120 ms after it ends.
    ticks.perQuery = 30;
    system.advanceLoading(1);
    ASSERT_TRUE(system.drawLoadingBar());
    ticks.perQuery = 0;
    const uint32_t ended = ticks.now - 30;
    ticks.now = ended + 100;
    system.advanceLoading(1);
    EXPECT_FALSE(system.drawLoadingBar());
    ticks.now = ended + 120;
    EXPECT_TRUE(system.drawLoadingBar());

    // A very slow redraw (as the first use of a context can be) spaces them by a
    // quarter second, not by four times its cost.
    ticks.now += 16;
    ticks.perQuery = 2000;
    ASSERT_TRUE(system.drawLoadingBar());
    ticks.perQuery = 0;
    const uint32_t slowEnded = ticks.now - 2000;
    ticks.now = slowEnded + 249;
    EXPECT_FALSE(system.drawLoadingBar());
    ticks.now = slowEnded + 250;
    EXPECT_TRUE(system.drawLoadingBar());
    system.setTickSource(nullptr);
    system.resetForTests();
}
