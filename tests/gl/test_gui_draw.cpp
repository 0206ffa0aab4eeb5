// The developer GUI drawn: windows of the views, the mouse mark, every widget's picture
// and the GL state left behind, read back from the back buffer. The GUI font's page is
// replaced by an all-white one, so every glyph is a solid rectangle in the text colour.

#include "base/TickSource.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "GLTestSupport.h"
#include "gui/GUIWindows.h"
#include "GUITestSupport.h"
#include "resources/RenderStatistics.h"
#include "resources/TextureManager.h"
#include "sync/SyncManager.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>

using namespace democore;
using namespace demogui;
using namespace testsupport;

namespace {

constexpr int W = 640;
constexpr int H = 480;

// A window holding whatever the test adds, drawn as every window is.
class PlainWindow : public GUIWindow {
  public:
    void draw() override {
        drawFrame();
        drawWidgets();
    }
    void createWidgets() override {}
};

struct Rgb {
    int r, g, b;
};

// Source over destination with the GUI's blending, in bytes.
Rgb over(const Color4& c, Rgb dst) {
    auto mix = [&](float s, int d) {
        return static_cast<int>(std::lround(s * c.a * 255.0f + (1.0f - c.a) * d));
    };
    return {mix(c.r, dst.r), mix(c.g, dst.g), mix(c.b, dst.b)};
}

const Rgb clearBlue{0, 0, 255};

class GUIDrawGL : public ::testing::Test {
  protected:
    void SetUp() override {
        DemoSystem& system = DemoSystem::instance();
        system.resetForTests();
        system.setTickSource(&ticks);
        ASSERT_TRUE(startWindow(W, H));
        TextureManager& textures = TextureManager::instance();
        textures.clear();
        auto page = std::make_unique<Image>();
        page->width = page->height = 256;
        page->pixels.assign(256 * 256 * 4, 255);
        textures.setImage("testi_0.png", std::move(page));
        textures.uploadTextures();
        GUIManager::resetForTests();
        // No demo here: one an earlier test started the GUI with is gone.
        GUIManager::forgetDemo();
        GUIInput::state() = GUIInputState{};
        GUIInput::state().screenWidth = W;
        GUIInput::state().screenHeight = H;
        setGUIFont(&guiTestFont());
        guiColours().setWidgetColours();
        clear();
    }
    void TearDown() override {
        GUIManager::resetForTests();
        setGUIFont(nullptr);
        TextureManager::instance().clear();
        DemoSystem::instance().setTickSource(nullptr);
        DemoSystem::instance().killWindow();
    }
    static void clear() {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The pixel at (x, y) counted from the top left.
    static Rgb at(int x, int y) {
        const Pixel p = backPixel(x, H - 1 - y);
        return {p[0], p[1], p[2]};
    }
    static bool near(Rgb a, Rgb b, int tolerance = 3) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }
    // A one-pixel line on an integer coordinate may land in either neighbouring column.
    static Rgb columnNear(int x, int y, bool (*wanted)(Rgb)) {
        for (int dx : {0, -1, 1})
            if (wanted(at(x + dx, y))) return at(x + dx, y);
        return at(x, y);
    }
    // The leftmost and rightmost dark columns of a band, -1 when it has none.
    static std::pair<int, int> darkSpan(int x0, int y0, int x1, int y1) {
        int first = -1, last = -1;
        for (int xx = x0; xx < x1; ++xx)
            if (darkPixels(xx, y0, xx + 1, y1) > 0) {
                if (first < 0) first = xx;
                last = xx;
            }
        return {first, last};
    }
    static int darkPixels(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int yy = y0; yy < y1; ++yy)
            for (int xx = x0; xx < x1; ++xx) {
                const Rgb p = at(xx, yy);
                n += p.r < 60 && p.g < 60 && p.b < 60;
            }
        return n;
    }

    ManualTicks ticks{1000};
};

bool isRed(Rgb p) {
    return p.r > 200 && p.g < 60 && p.b < 60;
}
bool isDark(Rgb p) {
    return p.r < 80 && p.g < 80;
}

std::string text(Rgb p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

} // namespace

TEST_F(GUIDrawGL, ViewOneShowsItsWindowsTheNowLineAndTheMouseMark) {
    GUIManager& manager = GUIManager::instance();
    DemoSystem::instance().setJumpTime(20000); // its blue line at x = 520, clear of the now line
    mouseAt(300, 250);
    manager.draw();
    const Rgb windowBackground = over(Color4(1, 1, 1, 0.9f), clearBlue);
    // General info at (20, 35, 140, 72): background right of its text, text on the left.
    EXPECT_TRUE(near(at(150, 100), windowBackground)) << text(at(150, 100));
    EXPECT_GT(darkPixels(24, 37, 60, 48), 10); // "fps = 0"
    EXPECT_TRUE(near(at(10, 100), clearBlue));
    // Render statistics at (20, 120, 150, 70) and help at (440, 35).
    EXPECT_TRUE(near(at(165, 185), windowBackground)) << text(at(165, 185));
    EXPECT_TRUE(near(at(585, 100), windowBackground)) << text(at(585, 100));
    // The timeline at (0, 300, 640, 250) with the red now line at half the width.
    EXPECT_TRUE(near(at(100, 400), windowBackground)) << text(at(100, 400));
    EXPECT_TRUE(near(at(320, 420), {255, 0, 0})) << text(at(320, 420)); // crisp, on its pixel column
    EXPECT_TRUE(near(at(325, 420), windowBackground));
    EXPECT_TRUE(isRed(columnNear(330, 420, isRed))) << "demo end at 1000 ms";
    // The mouse mark: 4 × 4 red from (298, 248).
    EXPECT_TRUE(near(at(298, 248), {255, 0, 0}));
    EXPECT_TRUE(near(at(301, 251), {255, 0, 0}));
    EXPECT_TRUE(near(at(302, 252), clearBlue));

    clear();
    manager.setCurrentView(3);
    mouseAt(10, 10);
    manager.draw();
    EXPECT_TRUE(near(at(100, 400), clearBlue)); // no timeline in view 3
    EXPECT_TRUE(near(at(150, 100), windowBackground));
    EXPECT_TRUE(near(at(300, 250), clearBlue));
    EXPECT_TRUE(near(at(9, 9), {255, 0, 0}));

    clear();
    manager.setCurrentView(2);
    manager.draw();
    EXPECT_TRUE(near(at(30, 50), clearBlue)); // view 2 has no info windows, only the spline editor below y 100
}

TEST_F(GUIDrawGL, DrawingLeavesTheSceneStateAndKeepsTheSceneCounters) {
    GUIManager& manager = GUIManager::instance();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    renderStatistics().texturesBound = 3;
    manager.draw();
    EXPECT_EQ(manager.sceneStatistics().texturesBound, 3);
    EXPECT_GT(renderStatistics().texturesBound, 3); // the GUI's text bound its page
    EXPECT_EQ(manager.renderStatisticsWindow()->lines()[3], "textures bound = 3");
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GUIDrawGL, WithoutTheGuiFontWindowsDrawWithoutText) {
    setGUIFont(nullptr);
    GUIManager& manager = GUIManager::instance();
    manager.draw();
    EXPECT_EQ(darkPixels(24, 37, 60, 48), 0);
    EXPECT_TRUE(near(at(30, 40), over(Color4(1, 1, 1, 0.9f), clearBlue)));
}

TEST_F(GUIDrawGL, WidgetsDrawTheirFacesMarksAndCursor) {
    GUIManager& manager = GUIManager::instance();
    auto* window = static_cast<PlainWindow*>(
        manager.addWindow(std::make_unique<PlainWindow>(), 100, 100, 400, 300, {3}));
    manager.setCurrentView(3); // over the info windows, which hold no field that could take the focus
    GUIButton* plain = window->addButton("button_plain", 10, 10, "", 60);
    GUIButton* hovered = window->addButton("button_hover", 80, 10, "", 60);
    GUIButton* disabled = window->addButton("button_off", 150, 10, "", 60);
    disabled->setEnabled(false);
    GUICheckbox* on = window->addCheckbox("checkbox_on", 10, 40, "");
    GUICheckbox* off = window->addCheckbox("checkbox_off", 80, 40, "");
    off->setChecked(false);
    GUISlider* slider = window->addSlider("slider", 10, 70, 101, "", 0.0f, 1.0f, 0.25f);
    GUITextField* field = window->addTextField("field", 10, 100, 150, 15, "abc");
    field->setEditable(true);
    field->activate();
    GUIRadioButton* radio = window->addRadioButton("radio", 200, 40, "", 100, {{"a", 1}, {"b", 2}}, 1);
    GUIListBox* list = window->addListBox("list", 200, 100, "", 100, {{"x", 1}, {"y", 2}}, 0);
    ticks.set(1200); // 200 ms into the second: the cursor is bright

    mouseAt(hovered->x + 30, hovered->y + 7);
    manager.draw();
    const Rgb background = over(Color4(1, 1, 1, 0.9f), clearBlue);
    EXPECT_TRUE(near(at(plain->x + 30, plain->y + 3), {255, 255, 255}));
    EXPECT_TRUE(near(at(hovered->x + 10, hovered->y + 3), {230, 230, 255}));
    EXPECT_TRUE(
        near(at(disabled->x + 30, disabled->y + 3), over(Color4(0.9f, 0.9f, 0.9f, 0.9f), background)));
    // A checked box shows its cross through the middle of its square; an unchecked one not.
    const int mid = rowHeight(1) / 2;
    EXPECT_TRUE(isDark(columnNear(on->x + mid, on->y + mid, isDark))) << text(at(on->x + mid, on->y + mid));
    EXPECT_TRUE(near(at(off->x + mid, off->y + mid), background));
    // The slider's marker at a quarter of its width.
    const int mx = slider->x + static_cast<int>(0.25f * slider->width);
    EXPECT_TRUE(isDark(columnNear(mx, slider->y + 3, isDark)));
    EXPECT_TRUE(near(at(mx + 10, slider->y + 3), {255, 255, 255}));
    // The field's cursor, before its last letter, bright.
    const int cx = field->x + 2 + static_cast<int>(textWidth("ab"));
    EXPECT_TRUE(isRed(columnNear(cx, field->y + 1, isRed))) << text(at(cx, field->y + 1));
    // The selected radio item has a filled circle, the other an empty one.
    const int row = rowHeight(1);
    EXPECT_TRUE(isDark(at(radio->x + row / 2 + 1, radio->y + row + row / 2)));
    EXPECT_TRUE(near(at(radio->x + row / 2 + 1, radio->y + row / 2), {255, 255, 255}));
    // The list box's selected band.
    EXPECT_TRUE(near(at(list->x + list->width - 3, list->y + 3), {153, 153, 153}));
    EXPECT_TRUE(near(at(list->x + list->width - 3, list->y + row + 3), {255, 255, 255}));

    // 700 ms into the second the cursor is faint.
    ticks.set(1700);
    clear();
    manager.draw();
    const Rgb faint = columnNear(cx, field->y + 1, [](Rgb p) { return p.r > 235 && p.g < 235; });
    EXPECT_TRUE(near(faint, over(Color4(1, 0, 0, 0.1f), background), 4)) << text(faint);
}

TEST_F(GUIDrawGL, OpenDialogLiesOnTop) {
    GUIManager& manager = GUIManager::instance();
    struct Requester : GUIComponent {
    } requester;
    manager.openDialog(&requester, DialogTextInput, "dialog_test");
    mouseAt(10, 10);
    manager.draw();
    // The dialog at (220, 190, 200, 100) over the timeline would be (only) background;
    // its "ok" button (230-410, 268-283) is opaque white.
    EXPECT_TRUE(near(at(400, 272), {255, 255, 255})) << text(at(400, 272));
    EXPECT_GT(darkPixels(232, 206, 330, 218), 10); // "replace this text"
}

TEST_F(GUIDrawGL, TimelineDrawsEventsAndTriggerListsOnTheAxis) {
    SyncManager& sync = SyncManager::instance();
    sync.clear();
    sync.addEvent("glow", std::make_unique<Event>(2000, 3000));            // x 340-370
    sync.addEvent("later", std::make_unique<Event>(INT32_MAX, INT32_MAX)); // far right
    sync.addEvent("earlier", std::make_unique<Event>(INT32_MIN, 10));      // far left
    auto hits = std::make_unique<TriggerList>();
    hits->addTrigger(Trigger{-3000, 500, 1.0f});
    hits->addTrigger(Trigger{-1000, 200, 1.0f});
    sync.addTriggerList("hits", std::move(hits)); // from -3000 to 0: x 290-320
    GUIManager& manager = GUIManager::instance();
    DemoSystem::instance().setJumpTime(20000);
    mouseAt(10, 10);
    manager.draw();
    const Rgb background = over(Color4(1, 1, 1, 0.9f), clearBlue);
    // The events row (420-470): the box's left edge, the label inside, nothing left of it.
    EXPECT_TRUE(isDark(columnNear(340, 445, isDark))) << text(at(340, 445));
    EXPECT_GT(darkPixels(355, 430, 400, 442), 10); // "event: glow"
    EXPECT_TRUE(near(at(300, 445), background));
    // The trigger row starts at 470: the list's box from x 290 and a trigger's lines.
    EXPECT_TRUE(isDark(columnNear(290, 475, isDark))) << text(at(290, 475));
    EXPECT_TRUE(near(at(280, 475), background));
    sync.clear();
}

// Labels asked at one place are drawn apart and never on the waveform band (the window's
// bottom 27 rows): two trigger lists over the same beats, two events at the same time, the
// demo end (1000 ms, x 330) beside the jump time (3000 ms, x 350). Only text is black
// there; the lines crossing the band are red and blue. The timeline is moved up to
// (0, 100) so that all of it lies on the test screen.
TEST_F(GUIDrawGL, TimelineLabelsStayApartAndOffTheWaveform) {
    SyncManager& sync = SyncManager::instance();
    sync.clear();
    sync.addEvent("glow", std::make_unique<Event>(2000, 3000)); // x 340-370
    sync.addEvent("fade", std::make_unique<Event>(2000, 3000));
    for (const char* name : {"hits", "snare"}) {
        auto list = std::make_unique<TriggerList>();
        list->addTrigger(Trigger{-3000, 500, 1.0f});
        list->addTrigger(Trigger{-1000, 200, 1.0f});
        sync.addTriggerList(name, std::move(list)); // from x 290, labels from x 305
    }
    DemoSystem::instance().setJumpTime(3000);
    GUIManager& manager = GUIManager::instance();
    constexpr int top = 100;
    manager.timelineWindow()->setRect(0, top, W, 250);
    mouseAt(630, 10);
    manager.draw();
    const int lh = lineHeight();
    // Inside the window's outline, text is the only black of the waveform band.
    EXPECT_EQ(darkPixels(1, top + 222, W - 1, top + 249), 0) << "text on the waveform band";
    // The lists' labels in the trigger rows from 180 and 192 below the top, the events'
    // from 130 and 142: both rows of each band hold text.
    const int triggers = static_cast<int>(textWidth("triggers: hits"));
    for (int row : {top + 180, top + 192})
        EXPECT_GT(darkPixels(306, row + 1, 305 + triggers, row + lh - 1), 10) << "trigger row " << row;
    const int events = static_cast<int>(textWidth("event: glow"));
    for (int row : {top + 130, top + 142})
        EXPECT_GT(darkPixels(356, row + 1, 355 + events, row + lh - 1), 10) << "event row " << row;
    // "demo end" 104 below the top, and "jump time", which would cover it there, at 90.
    EXPECT_GT(darkPixels(331, top + 105, 330 + static_cast<int>(textWidth("demo end")), top + 103 + lh), 10);
    EXPECT_GT(darkPixels(351, top + 91, 350 + static_cast<int>(textWidth("jump time")), top + 89 + lh), 10);
    sync.clear();
}

// The help window holds its longest line ("ctrl + number - switch view") from its first
// frame on: nothing of its text lies past its right edge on the test screen (read back),
// and at 1920 x 1080 every line ends at least 4 pixels inside it, the window inside the screen.
TEST_F(GUIDrawGL, HelpWindowHoldsItsLongestLine) {
    GUIManager& manager = GUIManager::instance();
    const GUIWindow* help = manager.helpWindow();
    mouseAt(10, 10);
    manager.draw();
    const int right = help->x + help->width;
    ASSERT_EQ(help->x, W - 200);
    ASSERT_LE(right, W);
    const int bottom = help->y + help->height;
    // Its outline stands on column x + width; nothing dark beyond.
    EXPECT_EQ(darkPixels(right + 1, help->y, W, bottom), 0) << "text past the right edge at " << right;
    EXPECT_TRUE(near(at(right - 2, bottom - 4), over(Color4(1, 1, 1, 0.9f), clearBlue)));
    const auto last = darkSpan(help->x + 1, bottom - 20, right, bottom - 1);
    EXPECT_NEAR(last.first, help->x + 4, 1) << "the last line";
    EXPECT_LE(last.second, right - 5);

    GUIManager::resetForTests();
    GUIInput::state().screenWidth = 1920;
    GUIInput::state().screenHeight = 1080;
    GUIManager& wide = GUIManager::instance();
    HelpWindow* large = wide.helpWindow();
    ASSERT_EQ(large->x, 1720);
    large->draw(); // sizes itself; drawn off this small window
    EXPECT_LE(large->x + large->width, 1920);
    for (const std::string& line : HelpWindow::lines())
        EXPECT_LE(4 + textWidth(line), large->width - 4) << line;
}

// The effects row of the timeline (top 330, height 50; 100 ms a pixel, time 0 at x 320):
// each entry's box, "effect: NAME" and "[start, end]" inside it, its end time centred
// under its right edge; an entry wholly left of the screen draws nothing, one that ends
// on its left edge is drawn.
TEST_F(GUIDrawGL, TimelineEffectsRowShowsEntriesWithTheirLabels) {
    DemoSystem& system = DemoSystem::instance();
    system.setSettingsSource(nullptr);
    system.setJumpTime(20000); // its blue line at x 520, clear of what is read
    const std::string script = writeFile(scratchDir("gui_timeline") + "/script.txt", "");
    Demo demo(ProdTimelineDemo, script);
    demo.addTimelineEntry("glow", 2000, 5000, 1); // x 340-370
    GUIManager& manager = GUIManager::instance();
    manager.timelineWindow()->setDemo(&demo);
    mouseAt(630, 10);
    manager.draw();
    const Rgb background = over(Color4(1, 1, 1, 0.9f), clearBlue);
    // The box: left edge from the row's top to its bottom, the right edge below the labels,
    // nothing left of it.
    EXPECT_TRUE(isDark(columnNear(340, 335, isDark))) << text(at(340, 335));
    EXPECT_TRUE(isDark(columnNear(340, 376, isDark))) << text(at(340, 376));
    EXPECT_TRUE(isDark(columnNear(370, 376, isDark))) << text(at(370, 376));
    EXPECT_TRUE(isDark(at(355, 330)) || isDark(at(355, 331))) << "top edge";
    EXPECT_TRUE(near(at(335, 360), background)) << text(at(335, 360));
    const int lh = lineHeight();
    // "effect: glow" from (355, 340), the span a line lower from (355, 342 + lineHeight).
    const auto name = darkSpan(345, 341, 460, 340 + lh - 2);
    EXPECT_NEAR(name.first, 355, 1);
    EXPECT_NEAR(name.second, 355 + textWidth("effect: glow"), 3);
    const auto span = darkSpan(345, 343 + lh, 460, 342 + 2 * lh - 2);
    EXPECT_NEAR(span.first, 355, 1);
    EXPECT_NEAR(span.second, 355 + textWidth("[2000, 5000]"), 3);
    // The end time "5000" from y 390, centred on x 370.
    const auto end = darkSpan(330, 391, 420, 390 + lh - 2);
    const float half = textWidth("5000") / 2.0f;
    EXPECT_NEAR(end.first, 370 - half, 2);
    EXPECT_NEAR(end.second, 370 + half, 3);

    // Culling at the left edge: its end label, centred on its right end, would show.
    const struct {
        int32_t end;
        bool drawn;
    } cases[] = {{-32100, false}, {-32000, true}}; // right end at x -1 and 0
    for (const auto& c : cases) {
        Demo edge(ProdTimelineDemo, script);
        edge.addTimelineEntry("gone", -40000, c.end, 1);
        manager.timelineWindow()->setDemo(&edge);
        clear();
        manager.draw();
        EXPECT_EQ(darkPixels(2, 391, 40, 390 + lh - 2) > 0, c.drawn) << c.end; // x 0 is the window's edge
    }
    manager.timelineWindow()->setDemo(nullptr);
}
