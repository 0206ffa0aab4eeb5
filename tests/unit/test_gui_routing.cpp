// How the developer GUI routes a frame's input: which widget or hook gets it, where the
// focus is afterwards and whether the GUI holds the keyboard. No GL: the snapshot is set
// by hand and the windows are never drawn.

#include "DemoFixture.h"
#include "GUITestSupport.h"
#include "core/FrameLoop.h"
#include "gui/GUIDialogs.h"
#include "platform/KeyCodes.h"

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
    window->field()->setText("");
    window->field()->activate();
    window->setFocused(window->field());
    WindowEvent move;
    move.type = WindowEvent::Type::MouseMove;
    move.x = 590;
    move.y = 130;
    system.window().windowProc(move);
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

// The snapshot: button edges against the previous snapshot, the wheel in notches, the
// frame's key from the scan list only, Shift with it, the screen height from the window.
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
                {vk::Tab, false},   {vk::Escape, false}, {vk::Shift, false}, {188, false}};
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
    EXPECT_EQ(count, 49);
    EXPECT_EQ(scan[0], 'A');
    EXPECT_EQ(scan[count - 1], vk::Space); // last in the order: wins when several are flagged
}
