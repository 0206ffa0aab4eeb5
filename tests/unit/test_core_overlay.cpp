// The frame loop's seam for the developer overlay: when it is routed, snapshotted and
// drawn, and that a frame it holds the keyboard in runs no developer or production key.

#include "base/DeveloperOverlay.h"
#include "DemoFixture.h"
#include "platform/KeyCodes.h"
#include "run/FrameLoop.h"

#include <gtest/gtest.h>

using namespace democore;
using testsupport::DemoFixture;

namespace {

// Stands in for the real overlay and logs the calls a frame makes on it, in order. The tests
// compare the whole list, so a missing, extra or swapped call fails them.
class RecordingOverlay : public DeveloperOverlay {
  public:
    bool handleInput() override {
        calls.push_back("input");
        return holds;
    }
    void takeInputSnapshot() override { calls.push_back("snapshot"); }
    void draw() override { calls.push_back("draw"); }
    std::vector<std::string> calls;
    // Returned by handleInput(): true claims the keyboard for that pass, and handleKeys() then
    // runs neither the Tab toggle nor the context's keys.
    bool holds = false;
};

class StubContext : public DemoContext {
  public:
    explicit StubContext(int32_t type) : DemoContext(type) {}
    void handleKeys() override { ++keyRuns; }
    bool isInitialized() override { return true; }
    bool isRunning() override { return true; }
    void initScenes() override {}
    void start() override {}
    void stop() override {}
    void update() override {}
    void draw() override {}
    // Counts the handleKeys() calls that reach the production, so 0 shows that its keys were held
    // back.
    int keyRuns = 0;
};

} // namespace

TEST_F(DemoFixture, OverlayIsRoutedAndDrawnOnlyWhenVisibleForATimelineDemo) {
    // Input needs developer mode, visibility and a timeline demo together; drawing needs only the
    // last two. The snapshot is expected in every row, even for a hidden overlay.
    const struct {
        int32_t type;
        bool developer;
        bool visible;
        std::vector<std::string> calls;
    } cases[] = {
        {ProdTimelineDemo, true, true, {"input", "snapshot", "draw"}},
        {ProdTimelineDemo, true, false, {"snapshot"}},
        {ProdTimelineDemo, false, true, {"snapshot", "draw"}},
        {ProdPoetryDisk, true, true, {"snapshot"}},
    };
    RecordingOverlay overlay;
    for (const auto& c : cases) {
        // toggleGUI() below flips the state rather than setting it, so each case has to start from
        // a hidden overlay.
        DemoSystem::instance().resetForTests();
        setDeveloperOverlay(&overlay);
        DemoSystem::instance().setDeveloperMode(c.developer);
        if (c.visible) DemoSystem::instance().toggleGUI();
        StubContext context(c.type);
        overlay.calls.clear();
        FrameResult result;
        runFrame(context, result);
        EXPECT_EQ(overlay.calls, c.calls)
            << "type " << c.type << " developer " << c.developer << " visible " << c.visible;
    }
    // The overlay is a local, so its pointer must be dropped before the test returns.
    setDeveloperOverlay(nullptr);
}

TEST_F(DemoFixture, FrameWhoseKeyboardTheOverlayHoldsRunsNoKeys) {
    RecordingOverlay overlay;
    overlay.holds = true;
    setDeveloperOverlay(&overlay);
    DemoSystem& system = DemoSystem::instance();
    // Shown first, so that a Tab slipping through would be seen as a hidden overlay.
    system.toggleGUI();
    StubContext context(ProdTimelineDemo);
    WindowEvent tab;
    tab.type = WindowEvent::Type::KeyDown;
    tab.key = vk::Tab;
    system.window().windowProc(tab);
    system.handleKeys(context);
    EXPECT_TRUE(system.isGUIVisible());
    EXPECT_EQ(context.keyRuns, 0);
    overlay.holds = false;
    // Tab is not sent again: the press from above still counts once the overlay lets go, hiding it
    // and running the production's keys once.
    system.handleKeys(context);
    EXPECT_FALSE(system.isGUIVisible());
    EXPECT_EQ(context.keyRuns, 1);
    setDeveloperOverlay(nullptr);
}

// A reload whose script turns developer mode off hides a shown overlay: Tab, read only in
// developer mode, could never hide it again.
TEST_F(DemoFixture, ReloadTurningDeveloperModeOffHidesTheOverlay) {
    makeDemo("democonfig\n{\ndevelopermode = true\n}\n");
    startAt(1000);
    RecordingOverlay overlay;
    setDeveloperOverlay(&overlay);
    DemoSystem& system = DemoSystem::instance();
    system.toggleGUI();
    FrameResult result;
    runFrame(*demo, result);
    EXPECT_EQ(overlay.calls, (std::vector<std::string>{"input", "snapshot", "draw"}));

    // The script must change on disk before the F1 frame, which reads it again.
    testsupport::writeFile(demo->scriptPath(), "democonfig\n{\ndevelopermode = false\n}\n");
    system.window().setAsyncKeyState(vk::F1, true);
    runFrame(*demo, result); // F1 reloads
    // Released after one frame, so the frame below does not reload again.
    system.window().setAsyncKeyState(vk::F1, false);
    EXPECT_FALSE(system.isDeveloperMode());
    EXPECT_FALSE(system.isGUIVisible());
    // Drops whatever the reloading frame logged; only the frame after it is checked.
    overlay.calls.clear();
    runFrame(*demo, result);
    EXPECT_EQ(overlay.calls, std::vector<std::string>{"snapshot"});
    setDeveloperOverlay(nullptr);
}
