// Keys pressed and let go between two frames, as `xdotool key` sends a chord (every down
// and up within a few milliseconds), through the real frame loop: each press counts once,
// with Ctrl and Shift as they were at the press, for the GUI's shortcuts and text fields.

#include "GUITestSupport.h"
#include "math/SplineManager.h"
#include "platform/KeyCodes.h"
#include "run/FrameLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

using namespace democore;
using namespace demogui;
using namespace testsupport;

namespace {

using Type = WindowEvent::Type;
using Chord = std::vector<std::pair<Type, int>>;

constexpr Type Down = Type::KeyDown;
constexpr Type Up = Type::KeyUp;

class QuickKeys : public GUIFixture {
  protected:
    void SetUp() override {
        GUIFixture::SetUp();
        splineDir = scratchDir("quick_key_splines");
        SplineManager::instance().setDirectory(splineDir + "/data/splines/");
        begin();
    }
    // A fresh run at 5 s with the GUI shown in view 1.
    void begin() {
        GUIManager::resetForTests();
        demo.reset();
        DemoSystem& system = DemoSystem::instance();
        system.resetForTests();
        system.setTickSource(&ticks);
        system.setSettingsSource(&preset);
        std::filesystem::remove_all(splineDir);
        // The editor takes over the registered "testispline": an empty one, not the last run's.
        static Spline blank;
        blank = Spline();
        blank.setName("testispline");
        blank.setStiffness(0.5f); // the sliders as the editor makes them
        SplineManager::instance().addSpline(&blank);
        startDemoWithGUI();
        freshGUI();
        manager = &GUIManager::instance();
        system.toggleGUI();
        result = FrameResult{};
        frames(1);
    }
    void TearDown() override {
        GUIManager::resetForTests();
        SplineManager::instance().setDirectory("data/splines/");
        GUIFixture::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            runFrame(*demo, result);
    }
    static void message(Type type, int key = 0, int x = 0, int y = 0) {
        WindowEvent e;
        e.type = type;
        e.key = key;
        e.x = x;
        e.y = y;
        DemoSystem::instance().window().windowProc(e);
    }
    // Every message of the chord before the next frame, then the frames that route it.
    void chord(const Chord& messages) {
        for (const auto& [type, key] : messages)
            message(type, key);
        frames(3);
    }
    // A left click, held over a few frames, at (x, y).
    void click(int x, int y) {
        message(Type::MouseMove, 0, x, y);
        frames(1);
        message(Type::LButtonDown, 0, x, y);
        frames(2);
        message(Type::LButtonUp, 0, x, y);
        frames(2);
    }

    std::string splineDir;
    GUIManager* manager = nullptr;
    FrameResult result;
};

} // namespace

// Two points added in the spline editor; a chord between two frames undoes one edit, once;
// without Ctrl at the press of Z nothing is undone.
TEST_F(QuickKeys, ChordBetweenTwoFramesUndoesOnceInTheSplineEditor) {
    const struct {
        const char* what;
        Chord keys;
        int undone; // edits undone
        const char* logged;
    } cases[] = {
        {"Ctrl+Z, Ctrl let go first (xdotool's order)",
         {{Down, vk::Control}, {Down, 'Z'}, {Up, vk::Control}, {Up, 'Z'}},
         1,
         "undo: spline testispline, 1 point"},
        {"Ctrl+Z, Z let go first",
         {{Down, vk::Control}, {Down, 'Z'}, {Up, 'Z'}, {Up, vk::Control}},
         1,
         "undo: spline testispline, 1 point"},
        {"Z alone", {{Down, 'Z'}, {Up, 'Z'}}, 0, nullptr},
        {"Ctrl let go before Z",
         {{Down, vk::Control}, {Up, vk::Control}, {Down, 'Z'}, {Up, 'Z'}},
         0,
         nullptr},
    };
    for (const auto& c : cases) {
        begin();
        manager->setCurrentView(2);
        Spline* spline = SplineManager::instance().splines().at("testispline");
        click(600, 375);
        click(700, 300);
        ASSERT_EQ(spline->pointCount(), 2) << c.what;
        log.clear();
        chord(c.keys);
        EXPECT_EQ(spline->pointCount(), 2 - c.undone) << c.what;
        if (c.logged != nullptr) EXPECT_EQ(log.count(c.logged), 1) << c.what;
    }
}

// Undo and redo each from its own quick chord, one frame gap apart.
TEST_F(QuickKeys, QuickUndoThenQuickRedo) {
    manager->setCurrentView(2);
    Spline* spline = SplineManager::instance().splines().at("testispline");
    click(600, 375);
    ASSERT_EQ(spline->pointCount(), 1);
    chord({{Down, vk::Control}, {Down, 'Z'}, {Up, vk::Control}, {Up, 'Z'}});
    EXPECT_EQ(spline->pointCount(), 0);
    chord(
        {{Down, vk::Shift}, {Down, vk::Control}, {Down, 'Z'}, {Up, vk::Control}, {Up, vk::Shift}, {Up, 'Z'}});
    EXPECT_EQ(spline->pointCount(), 1);
    chord({{Down, vk::Control}, {Down, 'Z'}, {Up, vk::Control}, {Up, 'Z'}});
    chord({{Down, vk::Control}, {Down, 'Y'}, {Up, vk::Control}, {Up, 'Y'}});
    EXPECT_EQ(spline->pointCount(), 1);
    EXPECT_EQ(log.count("undo: spline testispline, 0 points"), 2);
    EXPECT_EQ(log.count("redo: spline testispline, 1 point"), 2);
}

TEST_F(QuickKeys, ChordBetweenTwoFramesSwitchesTheView) {
    for (int digit : {'2', '3', '1'}) {
        chord({{Down, vk::Control}, {Down, digit}, {Up, vk::Control}, {Up, digit}});
        EXPECT_EQ(manager->currentView(), digit - '0');
    }
    chord({{Down, '2'}, {Up, '2'}}); // no Ctrl: no switch
    EXPECT_EQ(manager->currentView(), 1);
}

// Keys typed quickly into a focused field: each once, Shift as it was at the press.
TEST_F(QuickKeys, QuickKeysAreTypedIntoAFieldOnceEach) {
    Journal hooks;
    auto* window = static_cast<ProbeWindow*>(
        manager->addWindow(std::make_unique<ProbeWindow>(&hooks), 400, 100, 200, 100, {1}));
    window->field()->setText("");
    window->field()->activate();
    window->setFocused(window->field());
    message(Type::MouseMove, 0, 590, 130);
    frames(1);
    const struct {
        Chord keys;
        const char* text;
    } cases[] = {
        {{{Down, 'J'}, {Up, 'J'}}, "j"},
        {{{Down, vk::Shift}, {Down, vk::OemMinus}, {Up, vk::Shift}, {Up, vk::OemMinus}}, "j_"},
        {{{Down, vk::Shift}, {Down, 'A'}, {Up, 'A'}, {Up, vk::Shift}}, "j_A"},
        {{{Down, vk::Shift}, {Up, vk::Shift}, {Down, 'B'}, {Up, 'B'}}, "j_Ab"},
        {{{Down, '7'}, {Up, '7'}}, "j_Ab7"},
    };
    for (const auto& c : cases) {
        chord(c.keys);
        EXPECT_EQ(window->field()->getText(), c.text);
    }
    EXPECT_EQ(log.count("textfield keypress = 74"), 1);
}
