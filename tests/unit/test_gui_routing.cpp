// How the developer GUI routes a frame's input: which widget or hook gets it, where the
// focus is afterwards and whether the GUI holds the keyboard. No GL: the snapshot is set
// by hand and the windows are never drawn.

#include "DemoFixture.h"
#include "gui/GUIDialogs.h"
#include "GUITestSupport.h"
#include "platform/KeyCodes.h"
#include "run/FrameLoop.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace democore;
using namespace demogui;
using namespace testsupport;

namespace {

class GUIRouting : public GUIFixture {
  protected:
    void SetUp() override {
        GUIFixture::SetUp();
        rebuild();
    }
    // A fresh manager on a 1024 × 768 screen with the probe window in view 1 at
    // (400, 100, 200, 100): clear of the info windows and the timeline.
    void rebuild() {
        freshGUI();
        hooks.clear();
        manager = &GUIManager::instance();
        window = static_cast<ProbeWindow*>(
            manager->addWindow(std::make_unique<ProbeWindow>(&hooks), 400, 100, 200, 100, {1}));
    }
    // The editable field emptied and editing with the focus, the mouse over window space
    // beside it: what is typed goes into the field.
    void editEmptyField() {
        window->field()->setText("");
        window->field()->activate();
        window->setFocused(window->field());
        sendMouse(WindowEvent::Type::MouseMove, 590, 130);
    }
    std::string focusName() const {
        const GUIWidget* f = window->focusedWidget();
        return f ? f->name : "";
    }

    Journal hooks;
    GUIManager* manager = nullptr;
    ProbeWindow* window = nullptr;
};

enum : unsigned { LP = 1, LR = 2, LD = 4, RP = 8, RD = 16, WH = 32 };

struct RoutingCase {
    const char* what;
    int mx, my;
    unsigned mouse;
    int key;           // 0: no key typed
    bool fieldFocused; // the editable field is editing and focused before the frame
    Journal reached;
    std::string text; // the editable field's text afterwards
    std::string focus;
    bool holds;
};

// Window (400, 100, 200, 100): buttons b1 (410-460, 110-125), b2 (470-520), disabled b3
// (530-580); editable field (410-510, 140-155) with "abc"; read-only field (520-580,
// 140-155); probe (410-450, 170-190); grabbing probe (460-500, 170-190); (590, 130) is
// window space over no widget.
const RoutingCase routingCases[] = {
    {"key with the mouse outside every window", 700, 250, 0, 'J', false, {}, "abc", "", false},
    {"key over window space reaches the window",
     590,
     130,
     0,
     'J',
     false,
     {"window:key 74"},
     "abc",
     "",
     false},
    {"key over an unfocused widget reaches the window",
     420,
     180,
     0,
     'J',
     false,
     {"window:key 74"},
     "abc",
     "",
     false},
    {"left press over window space",
     590,
     130,
     LP | LD,
     0,
     false,
     {"window:leftPress", "window:leftHeld"},
     "abc",
     "",
     false},
    {"right press and wheel over window space",
     590,
     130,
     RP | RD | WH,
     0,
     false,
     {"window:rightPress", "window:rightHeld", "window:wheel"},
     "abc",
     "",
     false},
    {"left press over a widget goes to the widget only",
     420,
     180,
     LP | LD,
     0,
     false,
     {"probe:leftPress", "probe:leftHeld"},
     "abc",
     "",
     false},
    {"a widget's right edge is outside it", 450, 180, LP, 0, false, {"window:leftPress"}, "abc", "", false},
    {"a widget's left edge is inside it",
     460,
     170,
     LP,
     0,
     false,
     {"grabber:leftPress"},
     "abc",
     "grabber",
     true},
    {"release over a button fires it wherever the press began",
     480,
     115,
     LR,
     0,
     false,
     {"button:b2"},
     "abc",
     "",
     false},
    {"release over a disabled button fires nothing", 540, 115, LR, 0, false, {}, "abc", "", false},
    {"release over window space fires no button",
     590,
     130,
     LR,
     0,
     false,
     {"window:leftRelease"},
     "abc",
     "",
     false},
    {"press on the editable field focuses it", 450, 147, LP | LD, 0, false, {}, "abc", "field", true},
    {"press on a read-only field takes no keyboard", 530, 147, LP | LD, 0, false, {}, "abc", "", false},
    {"a focused field takes the key, the window does not", 590, 130, 0, 'X', true, {}, "abxc", "field", true},
    {"a focused field with the mouse outside its window", 700, 250, 0, 'X', true, {}, "abc", "field", true},
    {"Enter ends the field's focus", 590, 130, 0, vk::Return, true, {}, "abc", "", false},
    {"a grabbing widget takes the focus at its press",
     470,
     180,
     LP | LD,
     0,
     false,
     {"grabber:leftPress", "grabber:leftHeld"},
     "abc",
     "grabber",
     true},
};

} // namespace

TEST_F(GUIRouting, TableOfCases) {
    for (const RoutingCase& c : routingCases) {
        rebuild();
        if (c.fieldFocused) {
            window->field()->activate();
            window->setFocused(window->field());
        }
        GUIInputState& in = mouseAt(c.mx, c.my);
        in.leftPressed = c.mouse & LP;
        in.leftReleased = c.mouse & LR;
        in.leftDown = c.mouse & LD;
        in.rightPressed = c.mouse & RP;
        in.rightDown = c.mouse & RD;
        if (c.mouse & WH) in.wheel = 120.0f;
        in.keyTyped = c.key != 0;
        in.key = c.key;
        const bool holds = manager->handleInput();
        EXPECT_EQ(hooks, c.reached) << c.what;
        EXPECT_EQ(window->field()->getText(), c.text) << c.what;
        EXPECT_EQ(focusName(), c.focus) << c.what;
        EXPECT_EQ(holds, c.holds) << c.what;
    }
}

// The press decides who follows the drag: its held and release hooks stay with the
// widget (or the window's own area) under the press wherever the mouse goes, a press
// outside the window gives nothing in it, and a release over a button fires it only when
// the press was on it.
TEST_F(GUIRouting, TheComponentUnderThePressKeepsTheDrag) {
    struct Step {
        int mx, my;
        unsigned mouse;
        Journal reached;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } drags[] = {
        {"from a widget over window space, outside the window, released over a button",
         {{420, 180, LP | LD, {"probe:leftPress", "probe:leftHeld"}},
          {590, 130, LD, {"probe:leftHeld"}},
          {700, 250, LD, {"probe:leftHeld"}},
          {480, 115, LR, {"probe:leftRelease"}}}},
        {"from window space over a widget",
         {{590, 130, LP | LD, {"window:leftPress", "window:leftHeld"}},
          {420, 180, LD, {"window:leftHeld"}},
          {420, 180, LR, {"window:leftRelease"}}}},
        {"from outside the window into it",
         {{700, 250, LP | LD, {}}, {590, 130, LD, {}}, {420, 180, LD, {}}, {480, 115, LR, {}}}},
        {"from one button to another", {{430, 115, LP | LD, {}}, {480, 115, LR, {}}}},
        {"on one button", {{430, 115, LP | LD, {}}, {432, 116, LR, {"button:b1"}}}},
        {"right button from a widget over window space",
         {{420, 180, RP | RD, {"probe:rightPress", "probe:rightHeld"}}, {590, 130, RD, {"probe:rightHeld"}}}},
    };
    for (const auto& drag : drags) {
        rebuild();
        for (size_t i = 0; i < drag.steps.size(); ++i) {
            const Step& step = drag.steps[i];
            hooks.clear();
            GUIInputState& in = mouseAt(step.mx, step.my);
            in.leftPressed = step.mouse & LP;
            in.leftReleased = step.mouse & LR;
            in.leftDown = step.mouse & LD;
            in.rightPressed = step.mouse & RP;
            in.rightDown = step.mouse & RD;
            manager->handleInput();
            EXPECT_EQ(hooks, step.reached) << drag.what << ", step " << i;
        }
    }
}

// An editing field lets go of the keyboard at a press anywhere else (in its window or
// outside it) and at Escape; a press on the field itself keeps it editing.
TEST_F(GUIRouting, PressElsewhereOrEscapeEndsEditing) {
    const struct {
        const char* what;
        int mx, my;
        int key;
        bool editing;
    } cases[] = {
        {"press on the field", 450, 147, 0, true},
        {"press on window space", 590, 130, 0, false},
        {"press on another widget", 420, 180, 0, false},
        {"press outside the window", 700, 250, 0, false},
        {"Escape", 590, 130, vk::Escape, false},
    };
    for (const auto& c : cases) {
        rebuild();
        window->field()->activate();
        window->setFocused(window->field());
        GUIInputState& in = mouseAt(c.mx, c.my);
        in.leftPressed = in.leftDown = c.key == 0;
        in.keyTyped = c.key != 0;
        in.key = c.key;
        manager->handleInput();
        EXPECT_EQ(window->field()->isEditing(), c.editing) << c.what;
        EXPECT_EQ(focusName(), c.editing ? "field" : "") << c.what;
        EXPECT_EQ(window->field()->getText(), "abc") << c.what;
        // A key typed afterwards reaches the field only while it is still editing (at the
        // end: the press was right of the text).
        GUIInputState& next = mouseAt(590, 130);
        next.keyTyped = true;
        next.key = 'Q';
        manager->handleInput();
        EXPECT_EQ(window->field()->getText(), c.editing ? "abcq" : "abc") << c.what;
    }
}

TEST_F(GUIRouting, ControlWithDigitsSwitchesViewsByHeldState) {
    const struct {
        std::vector<int> held;
        int view;
    } cases[] = {
        {{vk::Control, '2'}, 2}, {{vk::Control, '1', '3'}, 3}, {{'2'}, 1},
        {{vk::Control}, 1},      {{vk::Control, '3'}, 3},
    };
    for (const auto& c : cases) {
        manager->setCurrentView(1);
        mouseAt(700, 250);
        for (int k : c.held)
            press(k);
        manager->handleInput();
        EXPECT_EQ(manager->currentView(), c.view);
        for (int k : c.held)
            release(k);
    }
    EXPECT_EQ(manager->viewWindows(1).size(), 5u); // timeline, general info, statistics, help, probe
    EXPECT_EQ(manager->viewWindows(2).size(), 1u); // the spline editor
    EXPECT_EQ(manager->viewWindows(3).size(), 3u);
}

// Keys typed into the text-input dialog reach its field exactly once, wherever the mouse
// is; the first key is never lost.
TEST_F(GUIRouting, TextDialogTakesEachKeyOnceWhereverTheMouseIs) {
    const struct {
        const char* what;
        int mx, my;
    } places[] = {
        {"inside the dialog over no widget", 415, 340},
        {"over the field", 500, 355},
        {"outside the dialog", 100, 50},
    };
    for (const auto& p : places) {
        rebuild();
        log.clear();
        manager->openDialog(window, DialogTextInput, "dialog_test");
        GUITextInputDialog* dialog = manager->textInputDialog();
        ASSERT_EQ(manager->activeDialog(), dialog);
        ASSERT_EQ(dialog->x, 412);
        ASSERT_EQ(dialog->y, 334);
        GUIInputState& in = mouseAt(p.mx, p.my);
        in.keyTyped = true;
        in.key = 'X';
        EXPECT_TRUE(manager->handleInput()) << p.what;
        EXPECT_EQ(dialog->text, "replace this texxt") << p.what;
        EXPECT_EQ(log.count("textfield keypress = 88"), 1) << p.what;
        EXPECT_TRUE(hooks.empty()) << p.what;
    }
}

TEST_F(GUIRouting, DialogOwnsInputUntilOkAndHandsBackItsText) {
    manager->openDialog(window, DialogTextInput, "dialog_newsplinename");
    GUITextInputDialog* dialog = manager->textInputDialog();
    dialog->setMessage("splinename");
    EXPECT_EQ(dialog->find<GUITextField>("textfield_text")->cursor(), 10); // at the end

    // Ctrl+2 does not switch views and the window underneath gets nothing.
    press(vk::Control);
    press('2');
    mouseAt(590, 130).keyTyped = true;
    GUIInput::state().key = 'J';
    EXPECT_TRUE(manager->handleInput());
    release('2');
    release(vk::Control);
    EXPECT_EQ(manager->currentView(), 1);
    EXPECT_TRUE(hooks.empty());
    EXPECT_EQ(dialog->text, "splinenamej");

    // "ok" (422-602, 412-427) fires on release; the requester gets tag and text.
    mouseAt(500, 420).leftReleased = true;
    EXPECT_TRUE(manager->handleInput());
    EXPECT_EQ(manager->activeDialog(), nullptr);
    EXPECT_EQ(window->dialogTag, "dialog_newsplinename");
    EXPECT_EQ(window->dialogText, "splinenamej");
    mouseAt(590, 130);
    EXPECT_FALSE(manager->handleInput());
}

TEST_F(GUIRouting, DialogResultsOfConfirmationAndInfo) {
    struct Requester : GUIComponent {
        void onDialogResult(const std::string& t, const void* r) override {
            tag = t;
            value = *static_cast<const bool*>(r);
        }
        std::string tag;
        bool value = false;
    } requester;
    // Dialog at (412, 334); yes (422-502, 412-427), no (522-602), ok (422-602).
    const struct {
        int type;
        int mx;
        bool value;
    } cases[] = {{DialogConfirmation, 450, true}, {DialogConfirmation, 550, false}, {DialogInfo, 500, true}};
    for (const auto& c : cases) {
        manager->openDialog(&requester, c.type, "dialog_" + std::to_string(c.mx));
        mouseAt(c.mx, 420).leftReleased = true;
        EXPECT_TRUE(manager->handleInput());
        EXPECT_EQ(manager->activeDialog(), nullptr);
        EXPECT_EQ(requester.tag, "dialog_" + std::to_string(c.mx));
        EXPECT_EQ(requester.value, c.value);
    }
    EXPECT_EQ(manager->confirmationDialog()->message, "are you sure?");
    EXPECT_EQ(manager->infoDialog()->message, "this is info text?");
}

// A key the GUI took keeps the keyboard while it is held: Enter that ends a field's
// editing does not reach the production when the GUI lets go.
TEST_F(GUIRouting, KeyTakenByAFieldHoldsTheKeyboardUntilReleased) {
    window->field()->activate();
    window->setFocused(window->field());
    press(vk::Return);
    GUIInputState& in = mouseAt(590, 130);
    in.keyTyped = true;
    in.key = vk::Return;
    EXPECT_TRUE(manager->handleInput());
    EXPECT_EQ(window->focusedWidget(), nullptr);
    mouseAt(590, 130);
    EXPECT_TRUE(manager->handleInput()); // still held down
    release(vk::Return);
    EXPECT_FALSE(manager->handleInput());
}

// Through the real frame loop: keys typed into a focused field never act as developer or
// production keys. J would reload and jump, S mute, Enter write a timing mark.
TEST_F(GUIRouting, TypingJsAndEnterIntoAFieldReloadsNothingMutesNothingMarksNothing) {
    startDemoWithGUI();
    rebuild();
    DemoSystem& system = DemoSystem::instance();
    system.setJumpTime(42000);
    system.toggleGUI();
    editEmptyField();
    journal.clear();
    log.clear();

    FrameResult result;
    for (int key : {int('J'), int('S'), vk::Return})
        keyThroughFrames(key, result);
    EXPECT_EQ(window->field()->getText(), "js");
    EXPECT_EQ(log.count("textfield keypress = 74"), 1);
    EXPECT_EQ(log.count("textfield keypress = 83"), 1);
    EXPECT_EQ(log.count("textfield keypress = 13"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "init a"), 0); // no reload
    EXPECT_TRUE(system.isUnmuted());
    EXPECT_TRUE(system.isSoundOn());
    EXPECT_LT(system.currentTime(), 42000);
    for (size_t i = 0; i < log.lines.size(); ++i)
        EXPECT_TRUE(log.prefixed[i]) << "raw line: " << log.lines[i];
    EXPECT_EQ(window->focusedWidget(), nullptr);
    // Once the keyboard is back, the developer keys act again.
    press('J');
    runFrame(*demo, result);
    release('J');
    EXPECT_GE(system.currentTime(), 42000);
}

namespace {

// A probe window whose button "b1" opens the text-input dialog.
class DialogOpener : public ProbeWindow {
  public:
    using ProbeWindow::ProbeWindow;
    void onButton(const std::string& name) override {
        ProbeWindow::onButton(name);
        if (name == "b1") manager->openDialog(this, DialogTextInput, "dialog_opened");
    }
};

} // namespace

// Through the real frame loop, one message per frame: the release over a button that
// opens a dialog, then S in the very next message. The frame that routes the release
// opens the dialog; S came with it, so it neither mutes the music (or switches the sound)
// nor is typed into the dialog's field in the frame after.
TEST_F(GUIRouting, KeyInTheFrameAButtonOpensADialogIsHeldAndNeverTyped) {
    startDemoWithGUI();
    rebuild();
    auto* opener = static_cast<DialogOpener*>(
        manager->addWindow(std::make_unique<DialogOpener>(&hooks), 620, 120, 180, 100, {1}));
    DemoSystem& system = DemoSystem::instance();
    system.toggleGUI();
    GLWindow& w = system.window();
    FrameResult result;
    // Over "b1" (630-680 from y 130; without the GUI font a row is 4 pixels high).
    sendMouse(WindowEvent::Type::MouseMove, 650, 131);
    runFrame(*demo, result);
    sendMouse(WindowEvent::Type::LButtonDown, 650, 131);
    runFrame(*demo, result);
    sendMouse(WindowEvent::Type::LButtonUp, 650, 131);
    runFrame(*demo, result);
    ASSERT_EQ(manager->activeDialog(), nullptr);
    log.clear();
    press('S');
    w.setAsyncKeyState('S', true);
    runFrame(*demo, result);
    ASSERT_EQ(manager->activeDialog(), manager->textInputDialog());
    for (int frame = 0; frame < 3; ++frame)
        runFrame(*demo, result);
    release('S');
    w.setAsyncKeyState('S', false);
    for (int frame = 0; frame < 3; ++frame)
        runFrame(*demo, result);
    EXPECT_TRUE(system.isUnmuted());
    EXPECT_TRUE(system.isSoundOn());
    EXPECT_EQ(manager->textInputDialog()->text, "replace this text");
    EXPECT_EQ(log.count("textfield keypress = 83"), 0);
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "button:b1"), 1);
    // A key typed once the dialog is open goes in as usual.
    press('K');
    runFrame(*demo, result);
    release('K');
    runFrame(*demo, result);
    EXPECT_EQ(manager->textInputDialog()->text, "replace this texkt");
    EXPECT_EQ(opener->dialogTag, "");
}

// Ctrl+3 away from a field still editing and Ctrl+1 back: the digits switch the views
// and are typed nowhere, also in the frame after the switch that routes them.
TEST_F(GUIRouting, DigitOfACtrlViewSwitchIsNeverTyped) {
    startDemoWithGUI();
    rebuild();
    DemoSystem& system = DemoSystem::instance();
    system.toggleGUI();
    editEmptyField();
    log.clear();
    FrameResult result;
    runFrame(*demo, result);
    for (int digit : {'3', '1'}) {
        press(vk::Control);
        runFrame(*demo, result);
        press(digit);
        for (int frame = 0; frame < 3; ++frame)
            runFrame(*demo, result);
        EXPECT_EQ(manager->currentView(), digit - '0');
        release(digit);
        runFrame(*demo, result);
        release(vk::Control);
        runFrame(*demo, result);
    }
    EXPECT_EQ(window->field()->getText(), "");
    EXPECT_EQ(log.count("textfield keypress = 49"), 0);
    EXPECT_EQ(log.count("textfield keypress = 51"), 0);
    // Without Ctrl the digit is typed as before.
    press('1');
    runFrame(*demo, result);
    release('1');
    runFrame(*demo, result);
    EXPECT_EQ(window->field()->getText(), "1");
}

// The GUI is built the first time it is shown: frames with it hidden (in developer mode or
// not) build no window, so they write no "created slider" line.
TEST_F(GUIRouting, GUIIsBuiltWhenFirstShownNotByHiddenFrames) {
    startDemoWithGUI();
    GUIManager::resetForTests();
    auto sliderLines = [&] {
        return std::count_if(log.lines.begin(), log.lines.end(),
                             [](const std::string& l) { return l.rfind("created slider at ", 0) == 0; });
    };
    log.clear();
    DemoSystem& system = DemoSystem::instance();
    FrameResult result;
    for (bool developer : {false, true}) {
        system.setDeveloperMode(developer);
        for (int frame = 0; frame < 3; ++frame)
            runFrame(*demo, result);
        EXPECT_EQ(sliderLines(), 0) << "developer mode " << developer;
    }
    system.toggleGUI();
    runFrame(*demo, result);
    EXPECT_GT(sliderLines(), 0);
    const auto built = sliderLines();
    runFrame(*demo, result);
    EXPECT_EQ(sliderLines(), built); // once
}

// The snapshot: button edges against the previous snapshot, the wheel in notches, the
// frame's key from the scan list only (with Escape and the '.' and '-' keys, never '/' or '\\'), Shift with it, the screen height from the window.
TEST_F(GUIRouting, SnapshotTakesEdgesWheelAndTheScannedKey) {
    GLWindow& w = DemoSystem::instance().window();
    auto message = [&](WindowEvent::Type type, int key = 0, int x = 0, int y = 0, int wheel = 0) {
        WindowEvent e;
        e.type = type;
        e.key = key;
        e.x = x;
        e.y = y;
        e.wheelDelta = wheel;
        w.windowProc(e);
        updateGUIInput();
        w.clearKeyEdges();
    };
    updateGUIInput();
    message(WindowEvent::Type::LButtonDown, 0, 30, 40);
    EXPECT_TRUE(GUIInput::leftPressed());
    EXPECT_TRUE(GUIInput::leftDown());
    EXPECT_EQ(GUIInput::mouseX(), 30);
    EXPECT_EQ(GUIInput::mouseDY(), 40);
    message(WindowEvent::Type::MouseMove, 0, 35, 41);
    EXPECT_FALSE(GUIInput::leftPressed());
    EXPECT_TRUE(GUIInput::leftDown());
    EXPECT_EQ(GUIInput::mouseDX(), 5);
    message(WindowEvent::Type::LButtonUp);
    EXPECT_TRUE(GUIInput::leftReleased());
    EXPECT_FALSE(GUIInput::leftDown());
    message(WindowEvent::Type::Wheel, 0, 0, 0, -240);
    EXPECT_FLOAT_EQ(GUIInput::wheelDelta(), -2.0f);
    message(WindowEvent::Type::Other);
    EXPECT_FLOAT_EQ(GUIInput::wheelDelta(), 0.0f);

    const struct {
        int key;
        bool typed;
    } keys[] = {{'A', true},        {'Z', true},         {'0', true},        {'9', true},
                {vk::Back, true},   {vk::Return, true},  {vk::PageUp, true}, {vk::Down, true},
                {vk::Insert, true}, {vk::Delete, true},  {vk::Space, true},  {vk::F1, false},
                {vk::Tab, false},   {vk::Escape, true},  {vk::Shift, false}, {188, false},
                {vk::OemPeriod, true}, {vk::OemMinus, true}, {vk::Decimal, true}, {vk::Subtract, true},
                {191 /* slash */, false}, {220 /* backslash */, false}};
    for (const auto& k : keys) {
        message(WindowEvent::Type::KeyDown, k.key);
        EXPECT_EQ(GUIInput::keyTyped(), k.typed) << k.key;
        EXPECT_EQ(GUIInput::key(), k.typed ? k.key : 0) << k.key;
        message(WindowEvent::Type::KeyUp, k.key);
        EXPECT_FALSE(GUIInput::keyTyped());
    }
    message(WindowEvent::Type::KeyDown, vk::Shift);
    message(WindowEvent::Type::KeyDown, 'Q');
    EXPECT_TRUE(GUIInput::shift());
    EXPECT_EQ(GUIInput::key(), 'Q');
    message(WindowEvent::Type::KeyUp, 'Q');
    message(WindowEvent::Type::KeyUp, vk::Shift);
    EXPECT_FALSE(GUIInput::shift());
    EXPECT_EQ(GUIInput::screenHeight(), w.height());
    int count = 0;
    const int* scan = GUIInput::scanKeys(count);
    EXPECT_EQ(count, 54);
    EXPECT_EQ(scan[0], 'A');
    EXPECT_EQ(scan[count - 1], vk::Space); // last in the order: wins when several are flagged
}
