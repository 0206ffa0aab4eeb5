// The loading bar is redrawn at most once per display frame while loading goes on, and
// always when it starts and when it completes.

#include "GLTestSupport.h"
#include "core/DemoSystem.h"
#include "core/TickSource.h"

#include <gtest/gtest.h>

using namespace democore;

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
