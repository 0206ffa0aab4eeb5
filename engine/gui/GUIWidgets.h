#pragma once
// The six controls of the developer GUI. Windows create them through their add* helpers
// and read or set their state directly after finding them by name.

#include "gui/GUIComponent.h"

#include <string>
#include <utility>
#include <vector>

namespace demogui {

using GUIItems = std::vector<std::pair<std::string, int>>; // (text, value)

// Fires through its window's onButton when released over while enabled.
class GUIButton : public GUIWidget {
  public:
    void draw() override;
    void drawBackground() override; // face by hover
    void setLabel(const std::string& text) { label_ = text; }
    const std::string& label() const { return label_; }

  private:
    std::string label_;
};

class GUICheckbox : public GUIWidget {
  public:
    void onLeftPress() override { checked_ = !checked_; }
    void draw() override;
    bool isChecked() const { return checked_; }
    void setChecked(bool flag) { checked_ = flag; }
    void setLabel(const std::string& text) { label_ = text; }

  private:
    bool checked_ = true;
    std::string label_;
};

// Items, selection and title shared by the list box and the radio group. The selection
// stays within the items, or 0 when there are none.
class GUIItemWidget : public GUIWidget {
  public:
    // Copies the list, selects `selected` (clamped) and fits the widget to its texts.
    void setItems(const GUIItems& items, int selected);
    void addItem(const std::string& text, int value);
    // Clamped: past the end selects the last item; below 0, or no items, selects 0.
    void setSelected(int index);
    void selectNext();
    int selectedIndex() const { return selected_; }
    // The value of the selected item; 0 when there are no items.
    int selectedValue() const;
    void setTitle(const std::string& text) { title_ = text; }
    const std::string& title() const { return title_; }
    const GUIItems& items() const { return items_; }

  protected:
    int titleOffset() const;
    // The item row under the mouse (clamped like setSelected).
    void selectUnderMouse();

    GUIItems items_;
    int selected_ = 0;
    std::string title_;
};

class GUIListBox : public GUIItemWidget {
  public:
    void fitToContents() override;
    void onLeftPress() override { selectUnderMouse(); }
    // Selects the first item whose text starts with the key's letter (any case).
    void onKey(int key) override;
    void draw() override;
};

class GUIRadioButton : public GUIItemWidget {
  public:
    void fitToContents() override;
    void onLeftPress() override { selectUnderMouse(); }
    void draw() override;
};

class GUISlider : public GUIWidget {
  public:
    void onLeftPress() override { followMouse(); }
    void onLeftHeld() override { followMouse(); }
    void draw() override;
    void drawBackground() override;
    void setLimits(float min, float max, float value);
    void setValue(float v); // clamped to [min, max]
    float getValue() const { return value_; }
    float fraction() const { return fraction_; }
    void setLabel(const std::string& text) { label_ = text; }

  private:
    void followMouse();

    float fraction_ = 0.0f;
    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
    std::string label_;
};

// One line of text, or several in wrap mode. Editable fields take the keyboard from a
// click (or activate) until Enter, Escape or a press anywhere else; read-only fields
// never do. A click puts the cursor on the character boundary nearest to the mouse (at
// the end when right of the text); Left and Right move it by a character, Home to the
// start and End to the end.
class GUITextField : public GUIWidget {
  public:
    void onLeftPress() override;
    // The cursor position nearest to screen x on the first line: 0 to its length.
    int cursorAt(int screenX) const;
    void onKey(int key) override;
    void draw() override;
    bool isEditable() const override { return editable_; }
    bool isTextInput() const override { return true; }
    bool hasFocus() const override { return editable_ && editing_; }
    void dropFocus() override { editing_ = false; }

    void setText(const std::string& text);
    std::string getText() const { return lines_.empty() ? std::string() : lines_[0]; }
    const std::vector<std::string>& lines() const { return lines_; }
    void setEditable(bool flag) { editable_ = flag; }
    void setWrap(bool flag) { wrap_ = flag; }
    bool isWrapping() const { return wrap_; }
    bool isEditing() const { return editing_; }
    void setEditing(bool flag) { editing_ = flag; }
    // Starts editing with the cursor at the start (wrap mode) or before the last character.
    void activate();
    // The text cursor blinks on the system millisecond ticks: shown fully while
    // ticks % 1000 <= 500, faintly otherwise.
    static bool cursorBright();
    int cursor() const { return cursor_; }

    // The character a typed key inserts: letters (upper case with Shift), digits, the
    // blank, '.', '-' and '_' (Shift with minus); 0 for a key that inserts nothing.
    static char typedCharacter(int key, bool shift);

  private:
    std::string& line0();
    void clampCursor();
    void growToText();

    std::vector<std::string> lines_;
    int cursor_ = 0;
    bool editable_ = false;
    bool editing_ = false;
    bool wrap_ = false;
};

} // namespace demogui
