// The intro's own script, as it ships in data/.

#include "DemoFixture.h"

#include <gtest/gtest.h>

using namespace democore;

namespace {

class OrviScript : public testsupport::DemoFixture {};

TEST_F(OrviScript, TheFadeOutIsBlackBeforeTheWindowCloses) {
    demo = std::make_unique<Demo>(ProdTimelineDemo, std::string(TEST_SOURCE_DIR) + "/data/script.txt");
    const Event* fade = SyncManager::instance().getEvent("fadeout");
    ASSERT_NE(fade, nullptr);
    const int32_t end = demo->endTime();
    ASSERT_GT(end, 0);
    // The last frames before the end time show black, not a picture 94 % dark: the fade
    // is over at least half a second before the demo ends.
    EXPECT_LE(fade->time() + fade->length(), end - 500);
    EXPECT_FLOAT_EQ(fade->progress(end - 1), 1.0f);
}

} // namespace
