// The developer GUI's widgets and windows without drawing: state changes, the log lines
// they write, geometry and the timeline's arithmetic. The GUI font is read from the
// repository, so widths and rows are those of the program (rows of 15 pixels).

#include "DemoFixture.h"
#include "GUITestSupport.h"
#include "gui/GUIDialogs.h"
#include "gui/GUIWindows.h"
#include "platform/KeyCodes.h"
#include "resources/RenderStatistics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace democore;
using namespace demogui;
using namespace testsupport;

namespace {

// A window holding whatever the test adds.
class PlainWindow : public GUIWindow {
  public:
    void draw() override {}
    void createWidgets() override {}
};

// Shares one window at (100, 50) and the global GUI state, font and mouse input and manager, which
// SetUp fills and TearDown clears, so a test starts with no press or Shift left by another.
class GUIWidgets : public DemoFixture {
  protected:
    // The order matters: the input state is replaced by a fresh one before the screen size goes
    // in, or the reset would wipe the 1024 x 768. The font is set before a test adds widgets,
    // because their widths and heights are computed from it.
    void SetUp() override {
        DemoFixture::SetUp();
        setGUIFont(&guiTestFont());
        GUIInput::state() = GUIInputState{};
        GUIInput::state().screenWidth = 1024;
        GUIInput::state().screenHeight = 768;
        window.setRect(100, 50, 300, 200);
    }
    void TearDown() override {
        setGUIFont(nullptr);
        GUIManager::resetForTests();
        DemoFixture::TearDown();
    }
    // Puts the mouse position into the shared input state, then calls the press handler directly.
    // No hit test stands in between, so a test can also click outside the widget's rectangle, as
    // the text field tests do.
    void clickAt(GUIWidget* w, int mx, int my) {
        mouseAt(mx, my).leftPressed = true;
        w->onLeftPress();
    }
    PlainWindow window;
};

} // namespace

// A row is the 11 pixel line plus 4 of padding, so three rows are 3 * 15 = 45. Without a font the
// line part is 0 and the 4 remain.
TEST_F(GUIWidgets, RowsAreWholePixels) {
    EXPECT_EQ(lineHeight(), 11);
    EXPECT_EQ(rowHeight(1), 15);
    EXPECT_EQ(rowHeight(3), 45);
    setGUIFont(nullptr); // no "guifont": zero widths, rows of the padding only
    EXPECT_EQ(textWidth("abc"), 0.0f);
    EXPECT_EQ(rowHeight(1), 4);
}

TEST_F(GUIWidgets, AddersPlaceRelativeToTheWindowAndLogSliders) {
    // Offsets count from the window's corner: 100 + 10 = 110 across and 50 + 20 = 70 down.
    GUIButton* b = window.addButton("button_a", 10, 20, "go");
    EXPECT_EQ(b->x, 110);
    EXPECT_EQ(b->y, 70);
    EXPECT_EQ(b->width, static_cast<int>(textWidth("go")) + 10);
    EXPECT_EQ(b->height, 15);
    GUICheckbox* c = window.addCheckbox("checkbox_a", 0, 0, "show");
    EXPECT_TRUE(c->isChecked()); // a new checkbox is checked
    EXPECT_EQ(c->width, static_cast<int>(textWidth("show")) + 15 + 6);
    // The start value 0 lies below the range 1 to 100, so the slider begins at 1. The log line
    // carries the offsets as passed, 10,30, and not the screen position 110,80.
    GUISlider* s = window.addSlider("slider_a", 10, 30, 140, "value", 1.0f, 100.0f, 0.0f);
    EXPECT_TRUE(log.contains("created slider at 10,30 width = 140 height = 15"));
    EXPECT_EQ(s->getValue(), 1.0f); // clamped to the minimum
    EXPECT_EQ(window.findWidget("slider_a"), s);
    EXPECT_EQ(window.findWidget("nothing"), nullptr);
    // The name exists but belongs to a slider, so the typed lookup gives null instead of a pointer
    // cast to the wrong class.
    EXPECT_EQ(window.find<GUIButton>("slider_a"), nullptr);
}

TEST_F(GUIWidgets, ListBoxSelection) {
    // The index asked is 7 with three items, so the selection ends on 2.
    GUIListBox* l =
        window.addListBox("listbox_a", 0, 0, "", 50, {{"alpha", 1}, {"beta", 2}, {"Bravo", 3}}, 7);
    EXPECT_EQ(l->selectedIndex(), 2); // clamped to the last item
    EXPECT_EQ(l->height, 45);         // no title row
    EXPECT_EQ(l->width, static_cast<int>(std::max(textWidth("alpha"), textWidth("Bravo"))) + 8);
    clickAt(l, l->x + 5, l->y + 1); // first item starts at the top edge
    EXPECT_EQ(l->selectedIndex(), 0);
    // 16 pixels down is 16 / 15 = row 1, the item "beta". selectedValue gives the number stored
    // with the item, here 2, while its index is 1.
    clickAt(l, l->x + 5, l->y + 16);
    EXPECT_EQ(l->selectedValue(), 2);
    // Both "beta" and "Bravo" match. The search takes the first match from the top, so the
    // selection stays on 1 and does not step on to "Bravo"; a letter without a match, like Z
    // below, leaves it alone.
    l->onKey('B'); // the first item starting with b, any case
    EXPECT_EQ(l->selectedIndex(), 1);
    l->onKey('Z');
    EXPECT_EQ(l->selectedIndex(), 1);
    // From index 1 the first step reaches 2, the last item, and the second goes round to 0.
    l->selectNext();
    l->selectNext();
    EXPECT_EQ(l->selectedIndex(), 0); // wraps

    // The title takes a row of its own: one title and two items make 3 * 15 = 45. The list starts
    // on index 1, so the click on the title visibly changes the selection.
    GUIListBox* titled = window.addListBox("listbox_b", 0, 100, "pick", 50, {{"one", 1}, {"two", 2}}, 1);
    EXPECT_EQ(titled->height, 45);
    clickAt(titled, titled->x + 5, titled->y + 3); // the title row selects the first item
    EXPECT_EQ(titled->selectedIndex(), 0);

    // With no items, index and value both read 0 whatever is done to the list. The click lands on
    // row 40 / 15 = 2, which has no item behind it.
    GUIListBox* empty = window.addListBox("listbox_c", 0, 150, "", 50);
    clickAt(empty, empty->x, empty->y + 40);
    empty->onKey('A');
    empty->selectNext();
    empty->setSelected(3);
    EXPECT_EQ(empty->selectedIndex(), 0);
    EXPECT_EQ(empty->selectedValue(), 0);
    setGUIFont(nullptr); // rows of 4 pixels, and no division by zero anywhere
    clickAt(empty, empty->x, empty->y + 40);
    EXPECT_EQ(empty->selectedIndex(), 0);
}

TEST_F(GUIWidgets, RadioGroupSelection) {
    // The height stays 0 until an item is added, although a title is given. Three items then make
    // four rows with the title, 60 pixels.
    GUIRadioButton* r = window.addRadioButton("radiobutton_a", 0, 0, "mode", 100);
    EXPECT_EQ(r->height, 0);
    r->addItem("add points", 1);
    r->addItem("edit points", 2);
    r->addItem("edit timeline", 3);
    EXPECT_EQ(r->height, 60);
    EXPECT_EQ(r->width, static_cast<int>(textWidth("edit timeline")) + 2 * 11 - 4);
    clickAt(r, r->x + 3, r->y + 2); // title row: first item
    EXPECT_EQ(r->selectedValue(), 1);
    // 46 pixels down, less the title's 15, leaves 31, and 31 / 15 = 2 is the third item, whose
    // value is 3.
    clickAt(r, r->x + 3, r->y + 15 + 30 + 1);
    EXPECT_EQ(r->selectedValue(), 3);
    r->selectNext();
    EXPECT_EQ(r->selectedValue(), 1);
    // Indices below 0 go to the first item and those past the end to the last, here 2.
    const struct { int index, selected; } clamps[] = {{-4, 0}, {0, 0}, {2, 2}, {3, 2}, {99, 2}};
    for (const auto& c : clamps) {
        r->setSelected(c.index);
        EXPECT_EQ(r->selectedIndex(), c.selected) << c.index;
    }
}

TEST_F(GUIWidgets, SliderFollowsTheMouseInsideItsEdges) {
    // 141 pixels leave 140 steps between the first and the last one, so both ends of the range can
    // be reached with the mouse inside the slider.
    GUISlider* s = window.addSlider("slider_a", 0, 0, 141, "v", -1.0f, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(s->fraction(), 0.5f);
    clickAt(s, s->x, s->y + 2);
    EXPECT_FLOAT_EQ(s->getValue(), -1.0f);
    clickAt(s, s->x + s->width - 1, s->y + 2);
    EXPECT_FLOAT_EQ(s->getValue(), 2.0f);
    // Dragging goes through the held handler, not the press. 70 of 140 steps is a half, and -1 +
    // 0.5 * 3 = 0.5.
    mouseAt(s->x + 70, s->y + 2).leftDown = true;
    s->onLeftHeld();
    EXPECT_FLOAT_EQ(s->getValue(), 0.5f);
    s->setValue(7.0f);
    EXPECT_FLOAT_EQ(s->getValue(), 2.0f);
    s->setValue(-7.0f);
    EXPECT_FLOAT_EQ(s->fraction(), 0.0f);
}

TEST_F(GUIWidgets, TextFieldKeys) {
    const struct {
        const char* what;
        const char* text;
        int cursor;
        int key;
        bool shift;
        const char* after;
        int cursorAfter;
    } cases[] = {
        {"a letter without Shift is small", "ac", 1, 'B', false, "abc", 2},
        {"a letter with Shift is capital", "ac", 1, 'B', true, "aBc", 2},
        {"a digit is a digit with Shift", "", 0, '7', true, "7", 1},
        {"Space", "ab", 2, vk::Space, false, "ab ", 3},
        {"Backspace erases before the cursor", "abc", 2, vk::Back, false, "ac", 1},
        {"Backspace at 0 changes nothing", "abc", 0, vk::Back, false, "abc", 0},
        {"Delete erases at the cursor", "abc", 1, vk::Delete, false, "ac", 1},
        {"Delete at the end changes nothing", "abc", 3, vk::Delete, false, "abc", 3},
        {"Right at the end changes nothing", "abc", 3, vk::Right, false, "abc", 3},
        {"Left at 0 changes nothing", "abc", 0, vk::Left, false, "abc", 0},
        {"Left", "abc", 2, vk::Left, false, "abc", 1},
        {"Home goes to the start", "abc", 2, vk::Home, false, "abc", 0},
        {"Home at the start changes nothing", "abc", 0, vk::Home, false, "abc", 0},
        {"End goes to the end", "abc", 1, vk::End, false, "abc", 3},
        {"End from the start", "abc", 0, vk::End, false, "abc", 3},
        {"Page Up is ignored", "abc", 2, vk::PageUp, false, "abc", 2},
        {"a cursor left past the end is clamped before the edit", "abc", 99, 'D', false, "abcd", 4},
        {"full stop", "ab", 2, vk::OemPeriod, false, "ab.", 3},
        {"keypad point", "ab", 1, vk::Decimal, false, "a.b", 2},
        {"minus", "ab", 2, vk::OemMinus, false, "ab-", 3},
        {"underscore is minus with Shift", "ab", 2, vk::OemMinus, true, "ab_", 3},
        {"keypad minus", "ab", 2, vk::Subtract, true, "ab-", 3},
        {"a key with no character inserts nothing", "ab", 1, 191, false, "ab", 1},
        {"Escape inserts nothing", "ab", 1, vk::Escape, false, "ab", 1},
    };
    for (const auto& c : cases) {
        // The cases add fields of the same name to one window; the checks go through the returned
        // pointer, so a lookup by name plays no part.
        GUITextField* f = window.addTextField("textfield", 0, 0, c.text);
        f->setEditable(true);
        f->activate();
        // The cursor is walked to its place with arrow keys from wherever activate left it, one
        // loop for each direction; at most one of them runs.
        for (int i = f->cursor(); i > c.cursor; --i)
            f->onKey(vk::Left);
        for (int i = f->cursor(); i < c.cursor; ++i)
            f->onKey(vk::Right);
        if (c.cursor == 99) {
            f->setWrap(true); // wrap mode may leave the cursor anywhere; setText limits it
            f->setText("abc");
            f->setWrap(false);
        }
        // Letter keys arrive as capital codes, so 'B' alone does not tell the case; the field
        // takes that from the shared Shift state, which must be set before the key is sent.
        GUIInput::state().shift = c.shift;
        // The walk above logs its own Left and Right key presses, which could satisfy the log
        // check of the cases testing those keys.
        log.clear();
        f->onKey(c.key);
        EXPECT_EQ(f->getText(), c.after) << c.what;
        EXPECT_EQ(f->cursor(), c.cursorAfter) << c.what;
        EXPECT_TRUE(log.contains("textfield keypress = " + std::to_string(c.key))) << c.what;
        EXPECT_GE(f->width, static_cast<int>(textWidth(f->getText())) + 10) << c.what;
    }
    GUIInput::state().shift = false;
}

TEST_F(GUIWidgets, TextFieldEditingAndItsLogLines) {
    GUITextField* f = window.addTextField("textfield", 0, 0, "replace this text");
    EXPECT_FALSE(f->hasFocus());
    clickAt(f, f->x + 3, f->y + 3);
    EXPECT_FALSE(f->hasFocus()); // read-only: a click takes no keyboard
    // The key is handed straight to the field, past any question of focus; a read-only field
    // neither takes it nor logs it (65 is 'A').
    f->onKey('A');
    EXPECT_EQ(f->getText(), "replace this text");
    EXPECT_FALSE(log.contains("textfield keypress = 65"));

    f->setEditable(true);
    clickAt(f, f->x + f->width + 50, f->y + 3); // far right: at the end
    EXPECT_TRUE(f->hasFocus());
    // The text has 17 characters, so 17 is the position after the last one.
    EXPECT_EQ(f->cursor(), 17);
    clickAt(f, f->x, f->y + 3);
    EXPECT_EQ(f->cursor(), 0);

    f->setText("ab");
    f->onKey(vk::End);
    // The cursor is already at the end, so this extra Right must not push it past the text before
    // the Backspace.
    f->onKey(vk::Right);
    log.clear();
    f->onKey(vk::Back);
    // The whole log is compared, so the order counts: the key first, then the characters. Both a
    // and b are listed although b is the one erased, so the listing shows the text before the
    // edit.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"textfield keypress = 8", "string[0] = a", "string[1] = b"}));
    f->onKey(vk::Return);
    EXPECT_FALSE(f->hasFocus());

    GUITextField* empty = window.addTextField("textfield_empty", 0, 20, "");
    empty->setEditable(true);
    empty->activate();
    EXPECT_EQ(empty->cursor(), 0); // not -1
    empty->onKey('Q');
    EXPECT_EQ(empty->getText(), "q");

    // The width still fits the 17 characters the field began with. Text that needs more room
    // widens a field, but a shorter one leaves it as it is.
    const int before = f->width;
    f->setText("x");
    EXPECT_EQ(f->width, before); // never shrinks
}

// A click puts the cursor on the character boundary nearest to the mouse (the text starts
// 2 pixels inside the field); right of the text, however far, at its end.
TEST_F(GUIWidgets, TextFieldClickPlacesTheCursorAtTheNearestBoundary) {
    GUITextField* f = window.addTextField("textfield_splinename", 0, 0, 200, 15, "testispline");
    f->setEditable(true);
    const int left = f->x + 2;
    const int test = left + static_cast<int>(std::lround(textWidth("test")));
    const int end = left + static_cast<int>(std::lround(textWidth("testispline")));
    // Taken as the difference of two prefix widths, so it is the distance between boundaries 4 and
    // 5 as the field lays the text out.
    const float t = textWidth("testi") - textWidth("test"); // the width of the 'i' after "test"
    // The cases a pixel away from a boundary need a letter wide enough to tell its two sides
    // apart. At a width of 3, test + 2 is 2 from boundary 4 and 1 from boundary 5, so 5 is
    // nearest.
    ASSERT_GT(t, 2.0f);
    const struct {
        const char* what;
        int mx;
        int cursor;
    } cases[] = {
        {"left of the text", f->x, 0},
        {"on the text's left edge", left, 0},
        {"on the boundary after \"test\"", test, 4},
        {"a pixel left of it", test - 1, 4},
        {"most of the next letter's width right of it", test + static_cast<int>(t) - 1, 5},
        {"on the text's right end", end, 11},
        {"just right of the text", end + 3, 11},
        {"at the field's right edge", f->x + f->width - 1, 11},
        {"right of the field", f->x + f->width + 40, 11},
    };
    for (const auto& c : cases) {
        clickAt(f, c.mx, f->y + 7);
        EXPECT_TRUE(f->isEditing()) << c.what;
        EXPECT_EQ(f->cursor(), c.cursor) << c.what;
        // cursorAt answers for a mouse position without a click and must agree with where the
        // click put the cursor.
        EXPECT_EQ(f->cursorAt(c.mx), c.cursor) << c.what;
    }
}

// The name field as a person renames a spline: a click right of the name, Backspace until
// it is empty and the new name typed give that name alone; Home and End then type at
// either end.
TEST_F(GUIWidgets, TextFieldClearedFromAClickRightOfTheTextTakesTheNewName) {
    GUITextField* f = window.addTextField("textfield_splinename", 0, 0, 200, 15, "testispline");
    f->setEditable(true);
    clickAt(f, f->x + f->width - 5, f->y + 7);
    // One Backspace for each of the 11 letters. They empty the field only if the click put the
    // cursor at the very end; from anywhere further left, the letters to its right would remain.
    for (int i = 0; i < 11; ++i)
        f->onKey(vk::Back);
    EXPECT_EQ(f->getText(), "");
    for (int key : {'W', 'A', 'V', 'E'})
        f->onKey(key);
    EXPECT_EQ(f->getText(), "wave");
    f->onKey(vk::Home);
    f->onKey('X');
    f->onKey(vk::End);
    f->onKey('Y');
    EXPECT_EQ(f->getText(), "xwavey");
    EXPECT_EQ(f->cursor(), 6);
}

TEST_F(GUIWidgets, TextFieldWrapMode) {
    GUITextField* f = window.addTextField("textfield_text", 10, 0, 180, 60, "empty");
    f->setWrap(true);
    f->setText("short one");
    EXPECT_EQ(f->lines(), std::vector<std::string>{"short one"});
    // The three spaces after "this" test that runs of spaces shrink to one. Wrapped lines keep a
    // space after their last word, the final line too, which is why the joined text ends in a
    // space, while "short one", which fits, has none.
    f->setText("this   is a long message that cannot fit on one line of the dialog at all");
    ASSERT_GT(f->lines().size(), 1u);
    std::string joined;
    for (const std::string& line : f->lines()) {
        EXPECT_EQ(line.back(), ' ');
        EXPECT_LE(textWidth(line), 180.0f);
        joined += line;
    }
    EXPECT_EQ(joined, "this is a long message that cannot fit on one line of the dialog at all ");
    f->setEditable(true);
    f->activate();
    // Activating a field in wrap mode puts the cursor at the start of the text.
    EXPECT_EQ(f->cursor(), 0);
}

TEST_F(GUIWidgets, TimelineAxisIn64Bits) {
    // The time now sits at half the width, 512, and one pixel stands for 100 units of time. In the
    // extreme rows the difference is 4294967295, too large for 32 bits; divided by 100 it is
    // 42949672, giving x = 42950184 to the right and -42949160 to the left.
    const struct {
        int64_t t, now;
        int width;
        int64_t x;
    } cases[] = {
        {5000, 5000, 1024, 512},
        {5100, 5000, 1024, 513},
        {4900, 5000, 1024, 511},
        {5099, 5000, 1024, 512}, // truncated toward zero both ways
        {4901, 5000, 1024, 512},
        {INT32_MAX, INT32_MIN, 1024, 512 + (int64_t(INT32_MAX) - INT32_MIN) / 100},
        {INT32_MIN, INT32_MAX, 1024, 512 - (int64_t(INT32_MAX) - INT32_MIN) / 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimelineWindow::timeToX(c.t, c.now, c.width), c.x) << c.t;
}

TEST_F(GUIWidgets, InfoWindowsTexts) {
    GUIManager& manager = GUIManager::instance();
    EXPECT_EQ(manager.helpWindow()->lines().size(), 10u);
    EXPECT_EQ(manager.helpWindow()->lines()[2], "F3 - reload resources");
    EXPECT_EQ(manager.helpWindow()->lines()[9], "ctrl + number - switch view");
    DemoSystem::instance().setJumpTime(1234);
    // A copy of the texts at this moment, taken after the jump time is set. It does not follow
    // later changes, so the check after the view switch asks the window for its lines again.
    const std::vector<std::string> info = manager.generalInfoWindow()->lines();
    ASSERT_EQ(info.size(), 5u);
    EXPECT_EQ(info[0], "fps = 0");
    EXPECT_EQ(info[3], "jump time = 1234");
    EXPECT_EQ(info[4], "timeline view");
    manager.setCurrentView(3);
    EXPECT_EQ(manager.generalInfoWindow()->lines()[4], "parameter view");
    EXPECT_EQ(viewName(2), "spline editor view");
    const GUIWindow* help = manager.helpWindow();
    // These positions hold for the 1024 pixel wide screen put in by SetUp: the help window starts
    // 200 pixels from the right edge, the timeline spans the full width, and 412 is (1024 - 200) /
    // 2, where a box 200 wide is centred.
    EXPECT_EQ(help->x, 1024 - 200);
    EXPECT_EQ(manager.timelineWindow()->width, 1024);
    EXPECT_EQ(manager.textInputDialog()->x, 412);
}
