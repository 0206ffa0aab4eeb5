// The spline editor window without GL: its widgets, coordinate maps, picking, the mouse
// and key actions, saving and reloading. The snapshot is set by hand; the editor sits at
// (0, 100, 1024, 550) on a 1024 × 768 screen, as the manager places it.

#include "DemoFixture.h"
#include "gui/GUIDialogs.h"
#include "gui/SplineEditorWindow.h"
#include "GUITestSupport.h"
#include "math/SplineHistory.h"
#include "math/SplineManager.h"
#include "platform/KeyCodes.h"
#include "run/FrameLoop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

using namespace democore;
using namespace demogui;
using namespace testsupport;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SplineEditor : public GUIFixture {
  protected:
    void SetUp() override {
        GUIFixture::SetUp();
        splineDir = scratchDir("splines");
        std::filesystem::remove_all(splineDir);
        SplineManager::instance().setDirectory(splineDir + "/data/splines/");
        rebuild();
    }
    void TearDown() override {
        GUIManager::resetForTests();
        SplineManager::instance().setDirectory("data/splines/");
        GUIFixture::TearDown();
    }
    // `fresh`: the editor takes over an empty "testispline" (not the previous editor's).
    void rebuild(bool fresh = true) {
        freshGUI();
        if (fresh) {
            static Spline blank;
            blank = Spline();
            blank.setName("testispline");
            blank.setStiffness(0.5f); // the sliders as the editor makes them
            SplineManager::instance().addSpline(&blank);
        }
        manager = &GUIManager::instance();
        manager->setCurrentView(2);
        ASSERT_EQ(manager->viewWindows(2).size(), 1u);
        editor = dynamic_cast<SplineEditorWindow*>(manager->viewWindows(2)[0]);
        ASSERT_NE(editor, nullptr);
        spline = editor->spline();
        frameAt(700, 400); // the first frame reads the widgets
    }
    // One frame of the editor with the mouse at (x, y) and nothing else.
    GUIInputState& frameAt(int x, int y) {
        GUIInputState& in = mouseAt(x, y);
        manager->handleInput();
        return in;
    }
    void setMode(int mode) {
        editor->find<GUIRadioButton>("radiobutton_editmode")->setSelected(mode - 1);
        frameAt(700, 400);
    }
    // A left press (and held) at (x, y) in window space, routed by the manager.
    void leftPress(int x, int y) {
        GUIInputState& in = mouseAt(x, y);
        in.leftPressed = in.leftDown = true;
        manager->handleInput();
    }
    void dragTo(int fromX, int fromY, int toX, int toY, bool right = false) {
        GUIInputState& in = mouseAt(toX, toY);
        in.prevMouseX = static_cast<float>(fromX);
        in.prevMouseY = static_cast<float>(fromY);
        (right ? in.rightDown : in.leftDown) = true;
        manager->handleInput();
    }
    void typeKey(int key, int x = 700, int y = 400) {
        GUIInputState& in = mouseAt(x, y);
        in.keyTyped = true;
        in.key = key;
        manager->handleInput();
    }
    // A left press on the button, then its release.
    void clickButton(const std::string& name) {
        GUIWidget* b = editor->findWidget(name);
        ASSERT_NE(b, nullptr) << name;
        GUIInputState& in = mouseAt(b->x + 2, b->y + 2);
        in.leftPressed = in.leftDown = true;
        manager->handleInput();
        mouseAt(b->x + 2, b->y + 2).leftReleased = true;
        manager->handleInput();
    }
    // Answers the open text-input dialog with `text` through "ok" or "cancel".
    void answerDialog(const std::string& text, bool ok = true) {
        GUITextInputDialog* dialog = manager->textInputDialog();
        ASSERT_EQ(manager->activeDialog(), dialog);
        dialog->find<GUITextField>("textfield_text")->setText(text);
        GUIWidget* b = dialog->findWidget(ok ? "button_ok" : "button_cancel");
        ASSERT_NE(b, nullptr);
        mouseAt(b->x + 2, b->y + 2).leftReleased = true;
        manager->handleInput();
    }
    // Answers the open yes/no question.
    void answerQuestion(bool yes) {
        GUIConfirmationDialog* dialog = manager->confirmationDialog();
        ASSERT_EQ(manager->activeDialog(), dialog);
        GUIWidget* b = dialog->findWidget(yes ? "button_yes" : "button_no");
        ASSERT_NE(b, nullptr);
        mouseAt(b->x + 2, b->y + 2).leftReleased = true;
        manager->handleInput();
    }
    bool enabled(const std::string& name) const { return editor->findWidget(name)->enabled(); }
    std::string fileOf(const std::string& name) const { return splineDir + "/data/splines/" + name + ".txt"; }

    std::string splineDir;
    GUIManager* manager = nullptr;
    SplineEditorWindow* editor = nullptr;
    Spline* spline = nullptr;
};

TEST_F(SplineEditor, WidgetTable) {
    const int R = rowHeight(1);
    const int W = 1024;
    const int H = 550;
    const struct {
        const char* name;
        int x, y;
    } table[] = {
        {"radiobutton_splinetype", W - 150, 10},  {"slider_stiffness", W - 150, 8 * R + 10},
        {"slider_tension", W - 150, 10 * R + 10}, {"slider_bias", W - 150, 11 * R + 10},
        {"radiobutton_editmode", 10, 10},         {"checkbox_showcontrolpoints", 10, 5 * R + 10},
        {"checkbox_showruler", 10, 6 * R + 10},   {"checkbox_showtimemarkers", 10, 7 * R + 10},
        {"checkbox_clamptounity", 10, 9 * R + 10}, {"slider_valuezoom", 10, 10 * R + 10},
        {"slider_timezoom", 10, 11 * R + 10},     {"button_deletecontrolpoint", 10, 13 * R + 10},
        {"button_setcontrolpoint", 10, 14 * R + 10}, {"button_splitpoint", 10, 15 * R + 10},
        {"button_unsplitpoint", 10, 16 * R + 10}, {"button_gotosplinestart", 10, 18 * R + 10},
        {"button_gotosplineend", 10, 19 * R + 10}, {"button_movetoeffect", 10, 20 * R + 10},
        {"button_teststuff", 10, 21 * R + 10},    {"button_newspline", 10, 23 * R + 10},
        {"button_savespline", 10, 24 * R + 10},   {"button_savesplineas", 10, 25 * R + 10},
        {"button_loadspline", 10, 26 * R + 10},   {"button_deletespline", 10, 27 * R + 10},
        {"textfield_splinename", W / 2, 20},      {"splineinfotextfield", 10, H - 40},
        {"actioninfotextfield", 10, H - 40 + R},  {"debugtextfield", 10, H + 10},
        {"listbox_test", 300, 50},
        {"listbox_splines", W - 150, 13 * R + 10}, {"button_openspline", W - 150, 12 * R + 10},
        {"button_undo", 130, 13 * R + 10},        {"button_redo", 130, 14 * R + 10},
        {"checkbox_showwaveform", 10, 8 * R + 10}, {"button_beatgrid", 10, 12 * R + 10},
    };
    ASSERT_EQ(editor->allWidgets().size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i) {
        const GUIWidget* w = editor->allWidgets()[i].get();
        EXPECT_EQ(w->name, table[i].name) << i;
        EXPECT_EQ(w->x, table[i].x) << table[i].name;
        EXPECT_EQ(w->y, 100 + table[i].y) << table[i].name;
    }
    EXPECT_EQ(editor->find<GUIButton>("button_loadspline")->label(), "reload spline");
    EXPECT_EQ(editor->find<GUIButton>("button_deletecontrolpoint")->width, 115);
    auto* types = editor->find<GUIRadioButton>("radiobutton_splinetype");
    EXPECT_EQ(types->title(), "spline type");
    EXPECT_EQ(types->items().size(), 6u);
    EXPECT_EQ(types->items()[5], (std::pair<std::string, int>("Hermite", 5)));
    EXPECT_EQ(types->selectedValue(), 1);
    auto* list = editor->find<GUIListBox>("listbox_test");
    EXPECT_EQ(list->items().front().first, "A test");
    EXPECT_EQ(list->items().back(), (std::pair<std::string, int>("O test", 14)));
    EXPECT_EQ(editor->find<GUISlider>("slider_valuezoom")->getValue(), 1.0f);
    EXPECT_EQ(editor->find<GUISlider>("slider_stiffness")->getValue(), 0.5f);
    EXPECT_EQ(editor->find<GUITextField>("textfield_splinename")->getText(), "testispline");
    EXPECT_EQ(SplineManager::instance().splines().at("testispline"), spline);
    EXPECT_EQ(editor->timeZoom(), 8.0f);
    EXPECT_EQ(editor->editMode(), SplineEditorWindow::AddPoints);
}

TEST_F(SplineEditor, CoordinateMaps) {
    const struct {
        int64_t offset;
        int64_t time, x;   // timeToX (time) == x
        int64_t x2, time2; // xToTime (x2) == time2
    } cases[] = {
        {0, 640, 80, 80, 640},
        {0, -12, -1, -3, -24},    // toward zero
        {50, 4, 50, 49, -8},      // 0.5 + 50 truncates to 50
        {-100, 800, 0, 0, 800},
        {1000, -7999, 0, 1, -7992},
        {1000, -7992, 1, -1, -8008},
    };
    for (const auto& c : cases) {
        editor->setScrollOffset(c.offset);
        EXPECT_EQ(editor->timeToX(c.time), c.x) << c.offset << " " << c.time;
        EXPECT_EQ(editor->xToTime(c.x2), c.time2) << c.offset << " " << c.x2;
    }
    EXPECT_EQ(editor->valueToY(0.0f), 100);
    EXPECT_EQ(editor->valueToY(1.0f), 650);
    EXPECT_EQ(editor->valueToY(0.5f), 375);
    EXPECT_EQ(editor->valueToY(-0.001f), 99);
    EXPECT_FLOAT_EQ(editor->yToValue(375), 0.5f);
    EXPECT_FLOAT_EQ(editor->yToValue(100), 0.0f);
    EXPECT_FLOAT_EQ(editor->yToValue(45), -0.1f);
    // Far times and values map to far but ordered coordinates.
    editor->setScrollOffset(0);
    EXPECT_GT(editor->timeToX(std::numeric_limits<int32_t>::max()), 200000000);
    EXPECT_LT(editor->valueToY(-1e30f), -1000000);
}

TEST_F(SplineEditor, ClickAddsAPointUnderTheMouse) {
    leftPress(80, 375);
    ASSERT_EQ(spline->pointCount(), 1);
    EXPECT_EQ(spline->getPoint(0).time, 640);
    EXPECT_FLOAT_EQ(spline->getPoint(0).value, 0.5f);
    EXPECT_EQ(log.count("added point time 640 value 0.5"), 1);
    EXPECT_EQ(editor->find<GUITextField>("actioninfotextfield")->getText(), "added point time 640 value 0.5");

    editor->setScrollOffset(100);
    leftPress(50, 560);
    EXPECT_EQ(spline->pointCount(), 1);
    EXPECT_EQ(log.count("GUI error: cannot place points with negative time"), 1);
    EXPECT_EQ(editor->find<GUITextField>("actioninfotextfield")->getText(),
              "cannot place points with negative time");
    // A click on a widget adds nothing.
    GUIWidget* b = editor->findWidget("button_teststuff");
    leftPress(b->x + 2, b->y + 2);
    EXPECT_EQ(spline->pointCount(), 1);
}

TEST_F(SplineEditor, PickingRadiusTiesAndFarPoints) {
    // (640, 0.5) is at (80, 375); (800, 0.5) at (100, 375).
    spline->addPoint(640, 0.5f);
    spline->addPoint(800, 0.5f);
    const struct {
        int x, y;
        bool picked;
        int selected;
    } cases[] = {
        {80, 375, true, 0},  {80, 404, true, 0},   {80, 405, false, -1}, {80 - 29, 375, true, 0},
        {50, 375, false, -1}, {90, 375, true, 0},  {91, 375, true, 1},   {100, 346, true, 1},
        {80 + 21, 375 + 21, true, 1}, {100 + 22, 375 + 21, false, -1},
    };
    for (const auto& c : cases) {
        editor->setSelectedPoint(-1);
        EXPECT_EQ(editor->pickPoint(c.x, c.y), c.picked) << c.x << "," << c.y;
        EXPECT_EQ(editor->selectedPoint(), c.selected) << c.x << "," << c.y;
    }
    // A miss keeps the selection.
    editor->setSelectedPoint(1);
    EXPECT_FALSE(editor->pickPoint(500, 500));
    EXPECT_EQ(editor->selectedPoint(), 1);

    // 65536 pixels away: the square is 2^32, which wraps to 0 in 32 bits.
    while (spline->pointCount() > 0)
        spline->removePoint(0);
    spline->addPoint(65536 * 8, 0.5f);
    spline->addPoint(46341 * 8, 0.5f);
    editor->setSelectedPoint(-1);
    EXPECT_FALSE(editor->pickPoint(0, 375));
    EXPECT_EQ(editor->selectedPoint(), -1);
}

TEST_F(SplineEditor, EnableRules) {
    const struct {
        int type;
        bool stiffness, tension, bias;
    } types[] = {{0, false, false, false}, {1, false, false, false}, {2, false, false, false},
                 {3, false, false, false}, {4, true, false, false},  {5, false, true, true}};
    for (const auto& c : types) {
        editor->find<GUIRadioButton>("radiobutton_splinetype")->setSelected(c.type);
        frameAt(700, 400);
        EXPECT_EQ(spline->getType(), static_cast<uint32_t>(c.type));
        EXPECT_EQ(enabled("slider_stiffness"), c.stiffness) << c.type;
        EXPECT_EQ(enabled("slider_tension"), c.tension) << c.type;
        EXPECT_EQ(enabled("slider_bias"), c.bias) << c.type;
    }
    EXPECT_FALSE(enabled("button_setcontrolpoint"));
    EXPECT_FALSE(enabled("button_savespline"));
    EXPECT_FALSE(enabled("button_savesplineas"));
    EXPECT_FALSE(enabled("button_deletespline"));
    EXPECT_FALSE(enabled("button_deletecontrolpoint"));
    spline->addPoint(640, 0.5f);
    spline->addPoint(1600, 0.2f);
    frameAt(700, 400);
    EXPECT_TRUE(enabled("button_savespline"));
    EXPECT_TRUE(enabled("button_savesplineas"));
    EXPECT_TRUE(enabled("button_deletespline"));
    EXPECT_FALSE(enabled("button_deletecontrolpoint"));

    setMode(SplineEditorWindow::EditPoints);
    leftPress(200, 210); // (1600, 0.2)
    EXPECT_EQ(editor->selectedPoint(), 1);
    frameAt(700, 400);
    EXPECT_TRUE(enabled("button_deletecontrolpoint"));
    EXPECT_TRUE(enabled("button_splitpoint"));
    EXPECT_FALSE(enabled("button_unsplitpoint"));
    clickButton("button_splitpoint");
    frameAt(700, 400);
    ASSERT_EQ(spline->pointCount(), 3);
    EXPECT_TRUE(spline->getPoint(editor->selectedPoint()).split);
    EXPECT_FALSE(enabled("button_splitpoint"));
    EXPECT_TRUE(enabled("button_unsplitpoint"));
    clickButton("button_unsplitpoint");
    frameAt(700, 400);
    EXPECT_EQ(spline->pointCount(), 2);
    EXPECT_TRUE(enabled("button_splitpoint"));

    // Leaving "edit points" clears the selection; the 'A' key cycles the modes.
    typeKey('A');
    frameAt(700, 400);
    EXPECT_EQ(editor->editMode(), SplineEditorWindow::EditTimeline);
    EXPECT_EQ(editor->selectedPoint(), -1);
    EXPECT_FALSE(enabled("button_deletecontrolpoint"));
    typeKey('A');
    frameAt(700, 400);
    EXPECT_EQ(editor->editMode(), SplineEditorWindow::AddPoints);

    // Clamp to unity.
    spline->setPointValue(0, 5.0f);
    editor->find<GUICheckbox>("checkbox_clamptounity")->setChecked(false);
    frameAt(700, 400);
    EXPECT_FLOAT_EQ(spline->evaluate(640), 5.0f);
    editor->find<GUICheckbox>("checkbox_clamptounity")->setChecked(true);
    frameAt(700, 400);
    EXPECT_FLOAT_EQ(spline->evaluate(640), 1.0f);
}

TEST_F(SplineEditor, DragScrollZoomAndShift) {
    spline->addPoint(1000, 0.2f);
    spline->addPoint(2000, 0.5f);

    dragTo(600, 400, 610, 400, true);
    EXPECT_EQ(editor->scrollOffset(), 50);
    editor->setScrollOffset(0);

    GUIInputState& in = mouseAt(700, 400);
    in.wheel = 240.0f;
    manager->handleInput();
    EXPECT_EQ(editor->timeZoom(), 11.0f);
    EXPECT_EQ(editor->find<GUITextField>("debugtextfield")->getText(), "starttime = 2");
    in = mouseAt(700, 400);
    in.wheel = 120.0f * 100;
    manager->handleInput();
    EXPECT_EQ(editor->timeZoom(), 100.0f);
    // Both reset the zoom before placing the spline: at 8 ms per pixel the last point
    // lies 5000 / 8 pixels from the left edge, the first at the edge.
    clickButton("button_gotosplineend");
    EXPECT_EQ(editor->timeZoom(), 8.0f);
    EXPECT_EQ(editor->scrollOffset(), 375); // (5000 - 2000) / 8
    EXPECT_EQ(editor->timeToX(2000), 625);
    frameAt(700, 400);
    EXPECT_EQ(editor->timeZoom(), 8.0f);
    editor->find<GUISlider>("slider_timezoom")->setValue(100.0f);
    frameAt(700, 400);
    clickButton("button_gotosplinestart");
    EXPECT_EQ(editor->scrollOffset(), -125);
    EXPECT_EQ(editor->timeToX(1000), 0);
    editor->setScrollOffset(0);

    setMode(SplineEditorWindow::EditTimeline);
    leftPress(604, 400);
    dragTo(604, 400, 600, 400);
    EXPECT_EQ(spline->getPoint(0).time, 900);
    EXPECT_EQ(spline->getPoint(1).time, 1900);
    dragTo(600, 400, 500, 400);
    EXPECT_EQ(spline->getPoint(0).time, 0);
    EXPECT_EQ(spline->getPoint(1).time, 1000);
    // A press that has not moved far enough shifts nothing.
    leftPress(300, 400);
    dragTo(300, 400, 302, 400);
    EXPECT_EQ(spline->getPoint(1).time, 1000);
}

// Dragging a point past its neighbour keeps the selection on the dragged point.
TEST_F(SplineEditor, DraggedPointKeepsTheSelectionPastItsNeighbours) {
    spline->addPoint(800, 0.2f);  // (100, 210)
    spline->addPoint(1600, 0.5f); // (200, 375)
    spline->addPoint(2400, 0.8f); // (300, 540)
    setMode(SplineEditorWindow::EditPoints);
    leftPress(100, 210);
    ASSERT_EQ(editor->selectedPoint(), 0);
    dragTo(100, 210, 250, 155); // time 2000, value 0.1
    EXPECT_EQ(editor->selectedPoint(), 1);
    EXPECT_EQ(spline->getPoint(1).time, 2000);
    EXPECT_FLOAT_EQ(spline->getPoint(1).value, 0.1f);
    EXPECT_FLOAT_EQ(spline->getPoint(0).value, 0.5f); // the neighbour is untouched
    dragTo(250, 155, 400, 485);
    EXPECT_EQ(editor->selectedPoint(), 2);
    EXPECT_EQ(spline->getPoint(2).time, 3200);
    EXPECT_FLOAT_EQ(spline->getPoint(2).value, 0.7f);
    EXPECT_FLOAT_EQ(spline->getPoint(1).value, 0.8f);
    dragTo(400, 485, -50, 560); // never below time 0
    EXPECT_EQ(editor->selectedPoint(), 0);
    EXPECT_EQ(spline->getPoint(0).time, 0);
    EXPECT_EQ(spline->getPoint(1).time, 1600);
}

// Delete is the GUI's key: once per press, only in "edit points", never while a text
// field is being edited; the selection never points past the list afterwards.
TEST_F(SplineEditor, DeleteKeyAndSelectionAfterDeletes) {
    spline->addPoint(800, 0.2f);
    spline->addPoint(1600, 0.5f);
    spline->addPoint(4000, 0.5f); // (500, 375), far from the others
    setMode(SplineEditorWindow::EditPoints);
    leftPress(500, 375);
    ASSERT_EQ(editor->selectedPoint(), 2);

    // A field being edited has the key.
    GUITextField* name = editor->find<GUITextField>("textfield_splinename");
    name->activate();
    editor->setFocused(name);
    typeKey(vk::Delete);
    EXPECT_EQ(spline->pointCount(), 3);
    name->setEditing(false);
    frameAt(700, 400);

    typeKey(vk::Delete, 900, 700); // the mouse anywhere
    EXPECT_EQ(spline->pointCount(), 2);
    EXPECT_EQ(editor->selectedPoint(), -1); // nothing near, and index 2 is gone
    frameAt(700, 400);                      // the key held: no second delete
    EXPECT_EQ(spline->pointCount(), 2);

    // Reselects the nearest point within 30 pixels.
    spline->addPoint(1680, 0.5f); // (210, 375)
    leftPress(210, 375);
    ASSERT_EQ(editor->selectedPoint(), 2);
    clickButton("button_deletecontrolpoint");
    EXPECT_EQ(editor->selectedPoint(), 1);
    EXPECT_EQ(spline->pointCount(), 2);

    // The last point: empty spline, no selection.
    editor->deletePoint(true);
    editor->setSelectedPoint(0);
    editor->deletePoint(true);
    EXPECT_EQ(spline->pointCount(), 0);
    EXPECT_EQ(editor->selectedPoint(), -1);
    editor->deletePoint(true); // nothing selected: nothing happens
    EXPECT_EQ(spline->pointCount(), 0);
}

TEST_F(SplineEditor, TimeMarkersStartAtTheFirstVisibleMarker) {
    const struct {
        int64_t offset;
        float zoom;
        int64_t first;
    } cases[] = {{0, 8, 0}, {100000, 8, -800000}, {-1000, 8, 8000}, {-1001, 8, 8000}, {3, 100, -4000}};
    for (const auto& c : cases) {
        editor->find<GUISlider>("slider_timezoom")->setValue(c.zoom);
        frameAt(700, 400);
        editor->setScrollOffset(c.offset);
        EXPECT_EQ(editor->firstMarkerTime(), c.first) << c.offset;
        EXPECT_LE(editor->timeToX(c.first), 0);
        EXPECT_GT(editor->timeToX(c.first + 4000), 0);
    }
}

TEST_F(SplineEditor, NewSplineSaveAndReloadTwice) {
    spline->addPoint(100, 0.9f);
    clickButton("button_newspline");
    answerQuestion(true); // the added point is unsaved
    ASSERT_EQ(manager->activeDialog(), manager->textInputDialog());
    EXPECT_EQ(manager->textInputDialog()->text, "splinename");
    // "cancel" leaves the points and the name.
    answerDialog("abandoned", false);
    EXPECT_EQ(manager->activeDialog(), nullptr);
    EXPECT_EQ(spline->pointCount(), 1);
    EXPECT_EQ(editor->find<GUITextField>("textfield_splinename")->getText(), "testispline");

    clickButton("button_newspline");
    answerQuestion(true);
    answerDialog("wave");
    EXPECT_NE(editor->spline(), spline); // a spline of its own; testispline keeps its point
    EXPECT_EQ(spline->pointCount(), 1);
    EXPECT_EQ(SplineManager::instance().splines().at("testispline"), spline);
    spline = editor->spline();
    EXPECT_EQ(spline->pointCount(), 0);
    EXPECT_EQ(spline->getName(), "wave");
    EXPECT_EQ(editor->find<GUITextField>("textfield_splinename")->getText(), "wave");
    EXPECT_EQ(SplineManager::instance().splines().at("wave"), spline);

    leftPress(80, 375);
    leftPress(160, 155);
    frameAt(700, 400);
    ASSERT_FALSE(std::filesystem::exists(splineDir + "/data"));
    clickButton("button_savespline"); // creates data/splines/
    const std::string file = fileOf("wave");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(log.count("saved spline wave to " + SplineManager::instance().path("wave")), 1);
    const std::string saved = readFile(file);
    EXPECT_NE(saved.find("controlpoint 0 = 640 0.5 false -1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("controlpoint 1 = 1280 0.1 false -1"), std::string::npos) << saved;

    clickButton("button_loadspline");
    clickButton("button_loadspline");
    EXPECT_EQ(spline->pointCount(), 2);
    clickButton("button_savespline");
    EXPECT_EQ(readFile(file), saved);

    // Reload sets the type and parameter widgets from the file.
    writeFile(file, "name = wave\npoints = 1\ntype = 5\nstiffness = 0\ntension = 0.25\nbias = -2\n"
                    "controlpoint 0 = 10 0.3 false -1\n");
    clickButton("button_loadspline");
    frameAt(700, 400);
    EXPECT_EQ(spline->pointCount(), 1);
    EXPECT_EQ(spline->getType(), 5u);
    EXPECT_EQ(editor->find<GUISlider>("slider_tension")->getValue(), 0.25f);
    EXPECT_EQ(editor->find<GUISlider>("slider_bias")->getValue(), -2.0f);
    EXPECT_TRUE(enabled("slider_bias"));

    // A missing file leaves the points, with the error dialog.
    editor->find<GUITextField>("textfield_splinename")->setText("missing");
    frameAt(700, 400);
    clickButton("button_loadspline");
    EXPECT_EQ(spline->pointCount(), 1);
    EXPECT_EQ(manager->activeDialog(), manager->infoDialog());
    EXPECT_EQ(log.count("GUI error: cannot reload spline missing from " + SplineManager::instance().path("missing")),
              1);
}

TEST_F(SplineEditor, RefusedNamesWriteNothing) {
    spline->addPoint(640, 0.5f);
    frameAt(700, 400);
    const std::string outside = splineDir + "/data/evil.txt";
    for (const std::string bad : {"../evil", "", "a/b", ".."}) {
        log.clear();
        editor->find<GUITextField>("textfield_splinename")->setText(bad);
        frameAt(700, 400);
        clickButton("button_savespline");
        EXPECT_EQ(manager->activeDialog(), manager->infoDialog()) << bad;
        EXPECT_EQ(log.count("GUI error: cannot save spline: \"" + bad + "\" cannot be a file name"), 1) << bad;
        GUIWidget* ok = manager->infoDialog()->findWidget("button_ok");
        mouseAt(ok->x + 2, ok->y + 2).leftReleased = true;
        manager->handleInput();
    }
    // New spline with a refused name keeps the points and the name.
    editor->find<GUITextField>("textfield_splinename")->setText("kept");
    frameAt(700, 400);
    clickButton("button_newspline");
    if (manager->activeDialog() == manager->confirmationDialog()) answerQuestion(true);
    answerDialog("../evil");
    EXPECT_EQ(spline->pointCount(), 1);
    EXPECT_EQ(spline->getName(), "kept");
    EXPECT_EQ(manager->activeDialog(), manager->infoDialog());
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(splineDir + "/evil.txt"));
}

TEST_F(SplineEditor, SaveAsRenamesAndSaves) {
    spline->addPoint(640, 0.5f);
    frameAt(700, 400);
    clickButton("button_savesplineas");
    EXPECT_EQ(manager->textInputDialog()->text, "testispline");
    answerDialog("other");
    EXPECT_EQ(spline->getName(), "other");
    EXPECT_TRUE(std::filesystem::exists(fileOf("other")));
    clickButton("button_deletespline");
    EXPECT_EQ(spline->pointCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(fileOf("other"))); // the file is not touched
    EXPECT_EQ(log.count("removed every point of spline other"), 1);
}

TEST_F(SplineEditor, MoveToEffect) {
    makeDemo();
    addScene("tunnel");
    demo->addTimelineEntry("tunnel", 12000, 20000, 0);
    initGUI(demo.get());
    setGUIFont(&guiTestFont());
    rebuild();
    spline->addPoint(500, 0.5f);
    spline->addPoint(1500, 0.5f);
    clickButton("button_movetoeffect");
    EXPECT_EQ(manager->textInputDialog()->text, "effect name");
    answerDialog("tunnel");
    EXPECT_EQ(spline->firstTime(), 12000);
    EXPECT_EQ(spline->lastTime(), 13000);
    EXPECT_EQ(editor->scrollOffset(), -1500);
    EXPECT_EQ(log.count("spline time set to effect tunnel"), 1);
    clickButton("button_movetoeffect");
    answerDialog("tunne");
    EXPECT_EQ(spline->firstTime(), 12000);
    EXPECT_EQ(log.count("GUI error: could not find effect tunne"), 1);
}

// The editor takes over a "testispline" made before the GUI was built.
TEST_F(SplineEditor, TakesOverTheStartUpSpline) {
    GUIManager::resetForTests();
    static Spline early; // registered: lives as long as the registry
    early.setName("testispline");
    early.setType(1);
    early.setStiffness(1.5f);
    early.addPoint(0, 0.0f);
    early.addPoint(1000, 1.0f);
    SplineManager::instance().addSpline(&early);
    rebuild(false);
    EXPECT_NE(spline, &early);
    EXPECT_EQ(SplineManager::instance().splines().at("testispline"), spline);
    EXPECT_EQ(spline->points(), early.points());
    EXPECT_EQ(spline->getType(), 1u);
    EXPECT_EQ(spline->getStiffness(), 1.5f);
    EXPECT_FLOAT_EQ(SplineManager::instance().value("testispline", 500), 0.5f);
    // Edits reach the registered spline.
    spline->setPointValue(1, 0.0f);
    EXPECT_FLOAT_EQ(SplineManager::instance().value("testispline", 500), 0.0f);
}

// Through the real frame loop: the keys the editor acts on are taken by it. S toggles the
// point markers and does not mute; A switches the mode; Delete deletes once.
TEST_F(SplineEditor, EditorKeysDoNotActAsDeveloperKeys) {
    startDemoWithGUI();
    rebuild();
    DemoSystem& system = DemoSystem::instance();
    system.toggleGUI();
    sendMouse(WindowEvent::Type::MouseMove, 700, 400);
    spline->addPoint(800, 0.2f);
    spline->addPoint(1600, 0.5f);
    manager->setCurrentView(2);

    FrameResult result;
    auto pressFrames = [&](int key) { keyThroughFrames(key, result); };
    pressFrames('S');
    EXPECT_TRUE(system.isUnmuted());
    EXPECT_FALSE(editor->find<GUICheckbox>("checkbox_showcontrolpoints")->isChecked());
    pressFrames('A');
    EXPECT_EQ(editor->editMode(), SplineEditorWindow::EditPoints);
    editor->setSelectedPoint(1);
    pressFrames(vk::Delete);
    EXPECT_EQ(spline->pointCount(), 1);
    // Outside the editor 'S' is the developer key again.
    sendMouse(WindowEvent::Type::MouseMove, 700, 700);
    pressFrames('S');
    EXPECT_FALSE(system.isUnmuted());
    EXPECT_FALSE(editor->find<GUICheckbox>("checkbox_showcontrolpoints")->isChecked());
}

} // namespace

namespace {

// The editor driven through the real frame loop: window messages in, whole frames run.
class SplineEditorFrames : public SplineEditor {
  protected:
    void SetUp() override {
        SplineEditor::SetUp();
        startDemoWithGUI();
        rebuild();
        DemoSystem::instance().toggleGUI();
        manager->setCurrentView(2);
        moveTo(700, 400);
    }
    // Frames as a person's hand gives them: a few per change of the mouse or a key.
    void frames(int n = 3) {
        for (int i = 0; i < n; ++i) {
            runFrame(*demo, result);

            stopped = stopped || !result.running;
        }
    }
    void moveTo(int x, int y) {
        sendMouse(WindowEvent::Type::MouseMove, x, y);
        frames();
    }
    void leftDown(int x, int y) {
        sendMouse(WindowEvent::Type::MouseMove, x, y);
        frames();
        sendMouse(WindowEvent::Type::LButtonDown, x, y);
        frames(5);
    }
    void leftUp() {
        sendMouse(WindowEvent::Type::LButtonUp);
        frames();
    }
    void click(int x, int y) {
        leftDown(x, y);
        leftUp();
    }
    void typeKey(int key) {
        press(key);
        DemoSystem::instance().window().setAsyncKeyState(key, true);
        frames(4);
        release(key);
        DemoSystem::instance().window().setAsyncKeyState(key, false);
        frames();
    }
    void editPoints() {
        editor->find<GUIRadioButton>("radiobutton_editmode")->setSelected(1);
        frames();
        ASSERT_EQ(editor->editMode(), SplineEditorWindow::EditPoints);
    }
    GUITextField* nameField() const { return editor->find<GUITextField>("textfield_splinename"); }

    FrameResult result;
    bool stopped = false;
};

} // namespace

// A click on a point picks it and leaves its time and value exactly as they were, also
// when the press is a few pixels off the point's own pixel.
TEST_F(SplineEditorFrames, ClickOnAPointLeavesItExactlyAsItWas) {
    spline->addPoint(1600, 0.5f);    // (200, 375)
    spline->addPoint(4005, 0.3333f); // (500, 283)
    editPoints();
    for (const auto& [x, y] : {std::pair{500, 283}, std::pair{504, 287}, std::pair{497, 280}}) {
        click(x, y);
        EXPECT_EQ(editor->selectedPoint(), 1) << x << "," << y;
        EXPECT_EQ(spline->getPoint(1).time, 4005) << x << "," << y;
        EXPECT_EQ(spline->getPoint(1).value, 0.3333f) << x << "," << y;
    }
    // Two pixels of tremble with the button held move nothing either.
    leftDown(200, 375);
    moveTo(202, 373);
    leftUp();
    EXPECT_EQ(editor->selectedPoint(), 0);
    EXPECT_EQ(spline->getPoint(0), (ControlPoint{1600, 0.5f, false, -1}));
    EXPECT_EQ(spline->getPoint(1), (ControlPoint{4005, 0.3333f, false, -1}));
}

// A press on empty space drops the selection: dragging from there moves no point.
TEST_F(SplineEditorFrames, PressOnEmptySpaceMovesNothing) {
    spline->addPoint(1600, 0.5f);
    spline->addPoint(4005, 0.3333f);
    editPoints();
    click(200, 375);
    ASSERT_EQ(editor->selectedPoint(), 0);
    const std::vector<ControlPoint> before = spline->points();
    leftDown(800, 200);
    EXPECT_EQ(editor->selectedPoint(), -1);
    moveTo(820, 230);
    moveTo(900, 300);
    leftUp();
    EXPECT_EQ(spline->points(), before);
    EXPECT_EQ(editor->selectedPoint(), -1);
}

// A dragged point moves by the mouse's way since the press, not to the mouse.
TEST_F(SplineEditorFrames, DraggedPointMovesByTheMouseWay) {
    spline->addPoint(4005, 0.3333f); // (500, 283)
    editPoints();
    leftDown(504, 287);
    moveTo(530, 300);
    moveTo(554, 342); // 50 pixels right (400 ms), 55 down (0.1)
    leftUp();
    EXPECT_EQ(spline->getPoint(0).time, 4405);
    EXPECT_FLOAT_EQ(spline->getPoint(0).value, 0.4333f);
    // Dragged past the window's bottom, the value stops at the clamp's 1.
    leftDown(554, 338);
    moveTo(554, 740);
    leftUp();
    EXPECT_EQ(spline->getPoint(0).time, 4405);
    EXPECT_EQ(spline->getPoint(0).value, 1.0f);
}

// A slider dragged past its end goes to its end and acts on nothing else: in "edit
// timeline" mode the curve area under the mouse does not shift the spline.
TEST_F(SplineEditorFrames, SliderDraggedPastItsEndKeepsTheDrag) {
    spline->addPoint(1600, 0.5f);
    spline->addPoint(4000, 0.2f);
    editor->find<GUIRadioButton>("radiobutton_editmode")->setSelected(2);
    frames();
    ASSERT_EQ(editor->editMode(), SplineEditorWindow::EditTimeline);
    const std::vector<ControlPoint> before = spline->points();
    GUISlider* zoom = editor->find<GUISlider>("slider_timezoom");
    const int sy = zoom->y + zoom->height / 2;
    leftDown(zoom->x + zoom->width - 20, sy);
    moveTo(zoom->x + zoom->width + 100, sy);
    moveTo(zoom->x + zoom->width + 300, sy + 150);
    moveTo(zoom->x + zoom->width + 500, sy + 150);
    EXPECT_EQ(zoom->getValue(), 100.0f);
    leftUp();
    EXPECT_EQ(spline->points(), before);
    EXPECT_EQ(editor->timeZoom(), 100.0f);
}

// The name field lets go of the keyboard at a click elsewhere or at Escape (which then
// does not end the run): A typed over the curve then switches the mode and leaves the
// name alone.
TEST_F(SplineEditorFrames, TypedAOverTheCurveChangesTheModeNotTheName) {
    for (const bool byEscape : {false, true}) {
        rebuild();
        manager->setCurrentView(2);
        moveTo(700, 400);
        click(nameField()->x + 3, nameField()->y + nameField()->height / 2);
        ASSERT_TRUE(nameField()->isEditing());
        if (byEscape) {
            typeKey(vk::Escape);
            moveTo(700, 400);
        } else {
            click(700, 400); // adds a point in "add points" mode
        }
        EXPECT_FALSE(nameField()->isEditing()) << byEscape;
        typeKey('A');
        EXPECT_EQ(editor->editMode(), SplineEditorWindow::EditPoints) << byEscape;
        EXPECT_EQ(nameField()->getText(), "testispline") << byEscape;
        EXPECT_EQ(spline->getName(), "testispline") << byEscape;
    }
    EXPECT_FALSE(stopped);
    // Escape with nothing being edited still ends the run.
    typeKey(vk::Escape);
    EXPECT_TRUE(stopped);
}

// '.', '-' and '_' (Shift and minus) are typed into the name through the overlay; a name
// with a blank is refused with the error dialog and writes nothing.
TEST_F(SplineEditorFrames, NamePunctuationAndBlanks) {
    spline->addPoint(640, 0.5f);
    click(nameField()->x + nameField()->width - 3, nameField()->y + nameField()->height / 2);
    ASSERT_TRUE(nameField()->isEditing()) << nameField()->x << " " << nameField()->width;
    typeKey(vk::Right);
    typeKey(vk::OemPeriod);
    typeKey('V');
    typeKey(vk::OemMinus);
    press(vk::Shift);
    typeKey(vk::OemMinus);
    release(vk::Shift);
    typeKey(vk::Return);
    EXPECT_EQ(spline->getName(), "testispline.v-_");
    GUIWidget* save = editor->findWidget("button_savespline");
    click(save->x + 5, save->y + save->height / 2);
    EXPECT_TRUE(std::filesystem::exists(fileOf("testispline.v-_")));

    click(nameField()->x + nameField()->width - 3, nameField()->y + nameField()->height / 2);
    typeKey(vk::Right);
    typeKey(vk::Space);
    typeKey('X');
    typeKey(vk::Return);
    EXPECT_EQ(spline->getName(), "testispline.v-_ x");
    click(save->x + 5, save->y + save->height / 2);
    EXPECT_EQ(manager->activeDialog(), manager->infoDialog());
    EXPECT_EQ(log.count("GUI error: cannot save spline: \"testispline.v-_ x\" cannot be a file name"), 1);
    EXPECT_FALSE(std::filesystem::exists(fileOf("testispline.v-_ x")));
}

// The value range shown follows the "value scale" slider, centred on 0.5; the window's
// top and bottom edges are its ends and both can be clicked.
TEST_F(SplineEditor, ValueScaleSetsTheRangeShown) {
    const struct {
        float scale;
        float top, middle, bottom; // the values at y 100, 375 and 650
    } cases[] = {{1, 0, 0.5f, 1}, {2, -0.5f, 0.5f, 1.5f}, {3, -1, 0.5f, 2}, {100, -49.5f, 0.5f, 50.5f}};
    for (const auto& c : cases) {
        editor->find<GUISlider>("slider_valuezoom")->setValue(c.scale);
        frameAt(700, 400);
        EXPECT_FLOAT_EQ(editor->valueSpan(), c.scale);
        EXPECT_FLOAT_EQ(editor->yToValue(100), c.top) << c.scale;
        EXPECT_FLOAT_EQ(editor->yToValue(375), c.middle) << c.scale;
        EXPECT_FLOAT_EQ(editor->yToValue(650), c.bottom) << c.scale;
        EXPECT_EQ(editor->valueToY(c.top), 100) << c.scale;
        EXPECT_EQ(editor->valueToY(c.bottom), 650) << c.scale;
    }
    EXPECT_TRUE(editor->contains(500, 650));
    EXPECT_FALSE(editor->contains(500, 651));
    EXPECT_TRUE(editor->contains(500, 100));
    EXPECT_FALSE(editor->contains(500, 99));

    // Clicks on the edges place 0 and 1; with the clamp off and the range widened, values
    // beyond them; with the clamp on, a click beyond 0..1 places the nearest end.
    const struct {
        float scale;
        bool clamp;
        int y;
        float value;
    } clicks[] = {{1, true, 100, 0.0f}, {1, true, 650, 1.0f}, {3, false, 650, 2.0f},
                  {3, false, 100, -1.0f}, {3, true, 650, 1.0f}, {3, true, 100, 0.0f}};
    int x = 80;
    for (const auto& c : clicks) {
        editor->find<GUISlider>("slider_valuezoom")->setValue(c.scale);
        editor->find<GUICheckbox>("checkbox_clamptounity")->setChecked(c.clamp);
        frameAt(700, 400);
        leftPress(x, c.y);
        frameAt(700, 400);
        const int index = spline->pointCount() - 1;
        ASSERT_GE(index, 0);
        EXPECT_EQ(spline->getPoint(index).time, x * 8);
        EXPECT_EQ(spline->getPoint(index).value, c.value) << c.scale << " " << c.y;
        x += 10;
    }
}

// The wheel zooms around the time under the mouse; the scale stays within 1 to 100.
TEST_F(SplineEditor, WheelZoomsAroundTheMouse) {
    const struct {
        int64_t offset;
        int mouseX;
        float notches;
        float zoom;
    } cases[] = {{0, 700, 2, 11}, {0, 0, 2, 11}, {-7000, 900, 1, 9.5f}, {-7000, 900, -4, 2}, {300, 250, 100, 100},
                 {300, 250, -100, 1}};
    for (const auto& c : cases) {
        editor->find<GUISlider>("slider_timezoom")->setValue(8.0f);
        frameAt(700, 400);
        editor->setScrollOffset(c.offset);
        const int64_t before = editor->xToTime(c.mouseX);
        GUIInputState& in = mouseAt(c.mouseX, 400);
        in.wheel = 120.0f * c.notches;
        manager->handleInput();
        EXPECT_EQ(editor->timeZoom(), c.zoom) << c.offset << " " << c.notches;
        // Within one pixel's time of where it was.
        EXPECT_NEAR(static_cast<double>(editor->xToTime(c.mouseX)), static_cast<double>(before), c.zoom)
            << c.offset << " " << c.notches;
    }
}

TEST_F(SplineEditor, UndoAndRedoKeysWalkEveryEditBackAndForth) {
    std::vector<SplineState> states{SplineState::of(*spline)};
    leftPress(80, 375); // add (640, 0.5)
    frameAt(700, 400);
    states.push_back(SplineState::of(*spline));
    leftPress(160, 155); // add (1280, 0.1)
    frameAt(700, 400);
    states.push_back(SplineState::of(*spline));
    editor->find<GUIRadioButton>("radiobutton_splinetype")->setSelected(5);
    frameAt(700, 400);
    states.push_back(SplineState::of(*spline));
    setMode(SplineEditorWindow::EditPoints);
    leftPress(80, 375);
    for (int y = 370; y >= 300; y -= 10) // one drag over many frames
        dragTo(80, y + 10, 80, y);
    frameAt(700, 400);
    states.push_back(SplineState::of(*spline));
    ASSERT_NE(spline->getPoint(0).value, 0.5f);
    ASSERT_EQ(editor->history().undoSteps(), 4u);

    press(vk::Control);
    for (int i = 3; i >= 0; --i) {
        typeKey('Z');
        ASSERT_TRUE(SplineState::of(*spline) == states[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(editor->find<GUIRadioButton>("radiobutton_splinetype")->selectedValue(), 1);
    typeKey('Y');
    EXPECT_TRUE(SplineState::of(*spline) == states[1]);
    GUIInput::state().shift = true;
    for (size_t i = 2; i < states.size(); ++i) {
        GUIInputState& in = mouseAt(700, 400);
        in.keyTyped = true;
        in.key = 'Z';
        in.shift = true;
        manager->handleInput();
        ASSERT_TRUE(SplineState::of(*spline) == states[i]) << i;
    }
    release(vk::Control);
    frameAt(700, 400); // the widgets show the redone kind and change nothing
    EXPECT_TRUE(SplineState::of(*spline) == states.back());
    EXPECT_EQ(editor->history().undoSteps(), 4u);
}

TEST_F(SplineEditor, UnsavedMarkAndQuestionsBeforeLosingWork) {
    EXPECT_FALSE(editor->isUnsaved());
    leftPress(80, 375);
    frameAt(700, 400);
    EXPECT_TRUE(editor->isUnsaved());
    const struct {
        const char* button;
        int pointsAfterNo, pointsAfterYes;
    } cases[] = {{"button_deletespline", 1, 0}, {"button_loadspline", 1, 0}};
    for (const auto& c : cases) {
        clickButton(c.button);
        ASSERT_EQ(manager->activeDialog(), manager->confirmationDialog()) << c.button;
        answerQuestion(false);
        EXPECT_EQ(spline->pointCount(), c.pointsAfterNo) << c.button;
        clickButton(c.button);
        answerQuestion(true);
        if (manager->activeDialog() == manager->infoDialog()) { // no file to reload
            GUIWidget* ok = manager->infoDialog()->findWidget("button_ok");
            mouseAt(ok->x + 2, ok->y + 2).leftReleased = true;
            manager->handleInput();
            EXPECT_EQ(spline->pointCount(), 1) << c.button;
            continue;
        }
        EXPECT_EQ(spline->pointCount(), c.pointsAfterYes) << c.button;
        press(vk::Control);
        typeKey('Z'); // deleting the spline is undone too
        release(vk::Control);
        EXPECT_EQ(spline->pointCount(), 1) << c.button;
    }
    clickButton("button_savespline");
    EXPECT_FALSE(editor->isUnsaved());
    clickButton("button_deletespline"); // saved: no question
    EXPECT_EQ(manager->activeDialog(), nullptr);
    EXPECT_EQ(spline->pointCount(), 0);
    EXPECT_TRUE(editor->isUnsaved());
    press(vk::Control);
    typeKey('Z');
    release(vk::Control);
    EXPECT_FALSE(editor->isUnsaved()); // back where it was saved: the mark goes
}

TEST_F(SplineEditor, SetPointValueIsExactAndRefusesBadNumbers) {
    leftPress(80, 375);
    frameAt(700, 400);
    setMode(SplineEditorWindow::EditPoints);
    leftPress(80, 375);
    frameAt(700, 400);
    ASSERT_EQ(editor->selectedPoint(), 0);
    EXPECT_TRUE(enabled("button_setcontrolpoint"));
    clickButton("button_setcontrolpoint");
    EXPECT_EQ(manager->textInputDialog()->text, "640 0.5");
    answerDialog("1234 0.123456");
    EXPECT_EQ(spline->getPoint(0).time, 1234);
    EXPECT_EQ(spline->getPoint(0).value, 0.123456f);
    const SplineState good = SplineState::of(*spline);
    for (const char* bad : {"12x 0.5", "100", "100 0.5 7", "-5 0.5", "100 1.5", "100 nan", "100 0,5", ""}) {
        clickButton("button_setcontrolpoint");
        answerDialog(bad);
        EXPECT_EQ(manager->activeDialog(), manager->infoDialog()) << bad;
        EXPECT_TRUE(SplineState::of(*spline) == good) << bad;
        GUIWidget* ok = manager->infoDialog()->findWidget("button_ok");
        mouseAt(ok->x + 2, ok->y + 2).leftReleased = true;
        manager->handleInput();
    }
    // The info line: the point under the mouse and the selected one, exactly.
    editor->setSelectedPoint(0);
    const int64_t px = editor->timeToX(1234);
    const int64_t py = editor->valueToY(0.123456f);
    const std::string line = editor->infoLine(px, py);
    EXPECT_NE(line.find("under mouse: point 0 = 1234 ms 0.1235"), std::string::npos) << line;
    EXPECT_NE(line.find("selected: point 0 = 1234 ms 0.1235"), std::string::npos) << line;
}

TEST_F(SplineEditor, SplineListOpensAFileByName) {
    std::filesystem::create_directories(splineDir + "/data/splines");
    writeFile(fileOf("other"), "name = other\npoints = 1\ntype = 1\nstiffness = 0\ntension = 0\nbias = 0\n"
                               "controlpoint 0 = 77 0.25 false -1\n");
    const std::vector<std::string> names = SplineEditorWindow::listedSplineNames();
    EXPECT_EQ(names, (std::vector<std::string>{"testispline", "other"}));
    leftPress(80, 375); // an unsaved point in testispline
    frameAt(700, 400);
    ASSERT_TRUE(editor->openSpline("other"));
    EXPECT_EQ(editor->spline()->getName(), "other");
    EXPECT_EQ(editor->spline()->pointCount(), 1);
    EXPECT_FALSE(editor->isUnsaved());
    EXPECT_TRUE(editor->anyUnsaved()); // testispline still is
    EXPECT_EQ(SplineManager::instance().splines().at("other"), editor->spline());
    ASSERT_TRUE(editor->openSpline("testispline"));
    EXPECT_EQ(editor->spline(), spline);
    EXPECT_EQ(spline->pointCount(), 1);
}

TEST_F(SplineEditor, EscapeWithUnsavedSplinesAsksOnce) {
    DemoSystem& system = DemoSystem::instance();
    GUIManager* overlay = manager;
    EXPECT_TRUE(overlay->allowsExit()); // nothing unsaved
    leftPress(80, 375);
    frameAt(700, 400);
    EXPECT_FALSE(overlay->allowsExit());
    EXPECT_EQ(manager->activeDialog(), manager->confirmationDialog());
    EXPECT_TRUE(system.isGUIVisible());
    EXPECT_FALSE(overlay->exitRequested());
    answerQuestion(true); // saves and ends
    EXPECT_TRUE(overlay->exitRequested());
    EXPECT_TRUE(std::filesystem::exists(fileOf("testispline")));
    EXPECT_FALSE(editor->anyUnsaved());
}
