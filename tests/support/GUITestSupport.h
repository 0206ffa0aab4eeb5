#pragma once
// Helpers of the GUI tests: the GUI font read from the repository (no GL needed to
// measure), a probe window and widget that journal the hooks they get, and a snapshot
// set by hand.

#include "base/FileHelpers.h"
#include "DemoFixture.h"
#include "gui/GUIComponent.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIManager.h"
#include "gui/GUIWidgets.h"
#include "resources/Font.h"
#include "run/FrameLoop.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// "guifont" as the program registers it (testi.fnt at scale 0.5): rows of 15 pixels.
inline democore::Font& guiTestFont() {
    static democore::Font font = [] {
        democore::Font f("guifont", "testi_0.png");
        std::vector<std::string> lines;
        democore::readLines(std::string(TEST_SOURCE_DIR) + "/data/fonts/testi.fnt", lines, false);
        f.parse(lines);
        f.setScale(0.5f);
        return f;
    }();
    return font;
}

using Journal = std::vector<std::string>;

inline void addHookEntries(Journal* journal, const std::string& who, const std::string& what) {
    if (journal) journal->push_back(who + ":" + what);
}

// A widget that records its hooks; it takes the keyboard on a left press when `grabs`.
class ProbeWidget : public demogui::GUIWidget {
  public:
    explicit ProbeWidget(Journal* j) : journal(j) {}
    void onLeftPress() override {
        addHookEntries(journal, name, "leftPress");
        if (grabs) focus = true;
    }
    void onRightPress() override { addHookEntries(journal, name, "rightPress"); }
    void onLeftRelease() override { addHookEntries(journal, name, "leftRelease"); }
    void onRightRelease() override { addHookEntries(journal, name, "rightRelease"); }
    void onLeftHeld() override { addHookEntries(journal, name, "leftHeld"); }
    void onRightHeld() override { addHookEntries(journal, name, "rightHeld"); }
    void onWheel() override { addHookEntries(journal, name, "wheel"); }
    void onKey(int key) override {
        addHookEntries(journal, name, "key " + std::to_string(key));
        if (key == 13) focus = false;
    }
    bool hasFocus() const override { return focus; }
    void draw() override {}
    Journal* journal;
    bool grabs = false;
    bool focus = false;
};

// A window at its given place with, relative to it: buttons "b1" (10, 10), "b2" (70, 10)
// and a disabled "b3" (130, 10), all 50 × 15; an editable text field "field" (10, 40,
// 100 × 15) showing "abc"; a read-only field "label" (120, 40, 60 × 15); a probe widget
// "probe" (10, 70, 40 × 20) and a grabbing probe "grabber" (60, 70, 40 × 20).
class ProbeWindow : public demogui::GUIWindow {
  public:
    explicit ProbeWindow(Journal* j) : journal(j) {}
    void createWidgets() override {
        addButton("b1", 10, 10, "one", 50);
        addButton("b2", 70, 10, "two", 50);
        addButton("b3", 130, 10, "three", 50)->setEnabled(false);
        addTextField("field", 10, 40, 100, 15, "abc")->setEditable(true);
        addTextField("label", 120, 40, 60, 15, "fixed");
        probe("probe", 10, 70, false);
        probe("grabber", 60, 70, true);
    }
    void draw() override {
        drawFrame();
        drawWidgets();
    }
    void onLeftPress() override { addHookEntries(journal, "window", "leftPress"); }
    void onRightPress() override { addHookEntries(journal, "window", "rightPress"); }
    void onLeftRelease() override { addHookEntries(journal, "window", "leftRelease"); }
    void onRightRelease() override { addHookEntries(journal, "window", "rightRelease"); }
    void onLeftHeld() override { addHookEntries(journal, "window", "leftHeld"); }
    void onRightHeld() override { addHookEntries(journal, "window", "rightHeld"); }
    void onWheel() override { addHookEntries(journal, "window", "wheel"); }
    void onKey(int key) override { addHookEntries(journal, "window", "key " + std::to_string(key)); }
    void onButton(const std::string& name) override { addHookEntries(journal, "button", name); }
    void onDialogResult(const std::string& tag, const void* result) override {
        dialogTag = tag;
        dialogText = *static_cast<const std::string*>(result);
    }
    demogui::GUITextField* field() const { return find<demogui::GUITextField>("field"); }

    Journal* journal;
    std::string dialogTag;
    std::string dialogText;

  private:
    void probe(const std::string& name, int px, int py, bool grabs) {
        auto* p = new ProbeWidget(journal);
        p->parent = this;
        p->name = name;
        p->grabs = grabs;
        p->setRect(px, py, 40, 20);
        adopt(p);
    }
};

// A snapshot with only the mouse at (x, y), no buttons, no key.
inline demogui::GUIInputState& mouseAt(int x, int y) {
    demogui::GUIInputState& in = demogui::GUIInput::state();
    const int w = in.screenWidth;
    const int h = in.screenHeight;
    in = demogui::GUIInputState{};
    in.screenWidth = w;
    in.screenHeight = h;
    in.mouseX = in.prevMouseX = static_cast<float>(x);
    in.mouseY = in.prevMouseY = static_cast<float>(y);
    return in;
}

// A windowless demo with the GUI font set; freshGUI() starts every GUI test from no
// manager (the next GUIManager::instance() makes a new one) and an empty snapshot of a
// 1024 × 768 screen.
class GUIFixture : public DemoFixture {
  protected:
    void SetUp() override {
        DemoFixture::SetUp();
        demogui::setGUIFont(&guiTestFont());
    }
    void TearDown() override {
        demogui::GUIManager::resetForTests();
        demogui::GUIManager::forgetDemo();
        demogui::setGUIFont(nullptr);
        DemoFixture::TearDown();
    }
    static void freshGUI() {
        demogui::GUIManager::resetForTests();
        demogui::GUIInputState& in = demogui::GUIInput::state();
        in = demogui::GUIInputState{};
        in.screenWidth = 1024;
        in.screenHeight = 768;
    }
    // A running demo (one scene "a" for 100 s, at 5 s) whose frames draw the GUI. The GUI
    // font goes: there is no GL here to draw text with.
    void startDemoWithGUI() {
        makeDemo();
        addScene("a");
        demo->setEndTime(100000);
        demo->addTimelineEntry("a", 0, 100000, 0);
        startAt(5000);
        demogui::initGUI(demo.get());
        demogui::setGUIFont(nullptr);
    }
    // A key held down through four frames of the real frame loop, then up for three.
    void keyThroughFrames(int key, democore::FrameResult& result) {
        democore::GLWindow& window = democore::DemoSystem::instance().window();
        press(key);
        window.setAsyncKeyState(key, true);
        for (int frame = 0; frame < 4; ++frame)
            democore::runFrame(*demo, result);
        release(key);
        window.setAsyncKeyState(key, false);
        for (int frame = 0; frame < 3; ++frame)
            democore::runFrame(*demo, result);
    }
};

} // namespace testsupport
