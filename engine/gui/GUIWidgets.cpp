/*
 * Paints the controls of the developer GUI and turns mouse and key input into their state. Presses
 * arrive through onLeftPress or onLeftHeld, which read the mouse position from GUIInput where they
 * need it, and keys arrive through onKey; draw then paints from the members that these handlers
 * changed. The list box and the radio group share selection and row arithmetic through
 * GUIItemWidget and differ in size and painting. The text field holds lines, cursor and focus
 * together, and clamps the cursor again before each edit because the text can be replaced between
 * keys.
 */
#include "gui/GUIWidgets.h"

#include "base/Log.h"
#include "core/DemoSystem.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "platform/KeyCodes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace demogui {

namespace vk = democore::vk;

namespace {

const Color4& ink(bool enabled) {
    return enabled ? guiColours().ink : guiColours().fadedInk;
}

const Color4& face(bool enabled) {
    return enabled ? guiColours().buttonFace : guiColours().disabledFace;
}

// The title takes part in the maximum, so a long title widens the widget just as a long item does.
float widestText(const GUIItems& items, const std::string& title) {
    float widest = textWidth(title);
    for (const auto& item : items)
        widest = std::max(widest, textWidth(item.first));
    return widest;
}

} // namespace

// --- Button -----------------------------------------------------------------------------

void GUIButton::drawBackground() {
    setGUILineWidth(1.0f);
    const GUIColours& c = guiColours();
    // The disabled test comes first, so a disabled button shows no hover colour while the mouse is
    // over it.
    const Color4& fill = !enabled_ ? c.disabledFace : (isMouseInside() ? c.buttonHover : c.buttonFace);
    fillRect(x, y, width, height, fill);
    drawRectOutline(x, y, width, height, ink(enabled_));
}

void GUIButton::draw() {
    drawBackground();
    drawColouredText(x + width / 2, y + height / 2 - 1, label_, ink(enabled_), TextCentred);
}

// --- Checkbox ---------------------------------------------------------------------------

void GUICheckbox::draw() {
    setGUILineWidth(1.0f);
    const Color4& c = ink(enabled_);
    // The box takes its side from the height, not the width: a checkbox 20 pixels high gets an 18
    // pixel square, one pixel in from the top left.
    drawRectOutline(x + 1, y + 1, height - 2, height - 2, c);
    if (checked_) {
        drawLine(x + 1, y + 1, x + height - 1, y + height - 2, c);
        drawLine(x + 1, y + height - 2, x + height - 1, y + 1, c);
    }
    drawColouredText(x + width / 2 + 8, y + height / 2 - 1, label_, c, TextCentred);
}

// --- List box and radio group -----------------------------------------------------------

void GUIItemWidget::setItems(const GUIItems& items, int selected) {
    items_ = items;
    // Runs after the items are stored, because the clamp uses the new count: index 7 into three
    // items becomes 2.
    setSelected(selected);
    // Resolves to the override of the list box or the radio group, which measures items_, so it
    // has to follow the assignment.
    fitToContents();
}

// Leaves the selection alone. The first item added to an empty widget is selected at once, since
// selected_ is already 0.
void GUIItemWidget::addItem(const std::string& text, int value) {
    items_.emplace_back(text, value);
    fitToContents();
}

void GUIItemWidget::setSelected(int index) {
    const int n = static_cast<int>(items_.size());
    // Without the n == 0 test, index 0 into an empty list would reach n - 1 and store -1.
    if (index < 0 || n == 0)
        index = 0;
    else if (index >= n)
        index = n - 1;
    selected_ = index;
}

// Steps in a ring: with three items 0 goes to 1, 1 to 2 and 2 back to 0.
void GUIItemWidget::selectNext() {
    const int n = static_cast<int>(items_.size());
    selected_ = (n == 0 || selected_ + 1 >= n) ? 0 : selected_ + 1;
}

int GUIItemWidget::selectedValue() const {
    // Covers the empty list, where selected_ is 0 but items_[0] does not exist. An item may itself
    // carry the value 0, so the result alone does not tell the two cases apart.
    if (selected_ < 0 || selected_ >= static_cast<int>(items_.size())) return 0;
    return items_[static_cast<size_t>(selected_)].second;
}

// A title takes one row above the items. Sizing, painting and mouse picking all add this same
// offset; if one of them left it out, a click would select a different row from the one shown
// under the mouse.
int GUIItemWidget::titleOffset() const {
    return title_.empty() ? 0 : rowHeight(1);
}

void GUIItemWidget::selectUnderMouse() {
    const int row = rowHeight(1);
    // Guards the division below against a row height of zero.
    if (row <= 0) {
        setSelected(0);
        return;
    }
    // With a title and rows of 20 pixels, a press 50 pixels below the top gives (50 - 20) / 20 =
    // 1, the second item. A press on the title comes out as 0, and one below the last row is
    // clamped to the last item.
    setSelected((GUIInput::mouseY() - y - titleOffset()) / row);
}

void GUIListBox::fitToContents() {
    // The 8 extra pixels cover the 3 pixel indent at which draw starts the text and leave about 5
    // to its right.
    setSize(static_cast<int>(widestText(items_, title_)) + 8,
            rowHeight(1) * static_cast<int>(items_.size()) + titleOffset());
}

void GUIListBox::onKey(int key) {
    const int letter = std::tolower(static_cast<unsigned char>(key));
    for (size_t i = 0; i < items_.size(); ++i) {
        const std::string& text = items_[i].first;
        // Empty texts have no first letter to compare. The cast matters because std::tolower is
        // undefined for negative values other than EOF, which a plain char can hold. The search
        // starts at the top for every key, so pressing a letter again finds the same item.
        if (!text.empty() && std::tolower(static_cast<unsigned char>(text[0])) == letter) {
            selected_ = static_cast<int>(i);
            return;
        }
    }
}

void GUIListBox::draw() {
    setGUILineWidth(1.0f);
    const Color4& c = ink(enabled_);
    fillRect(x, y, width, height, face(enabled_));
    drawRectOutline(x, y, width, height, c);
    drawColouredText(x + 3, y + 2, title_, c, TextTopLeft);
    const int row = rowHeight(1);
    for (size_t i = 0; i < items_.size(); ++i) {
        const int top = y + static_cast<int>(i) * row + titleOffset();
        // Filled before the row's text is drawn, or the highlight would cover it.
        if (static_cast<int>(i) == selected_) fillRect(x, top, width, row, guiColours().fadedInk);
        drawColouredText(x + 3, top, items_[i].first, c, TextTopLeft);
    }
}

void GUIRadioButton::fitToContents() {
    // Leaves room for the circles: with a line height of 16 the width is the widest text plus 28,
    // and draw starts the text 21 pixels in, so 7 remain on the right.
    setSize(static_cast<int>(widestText(items_, title_)) + 2 * lineHeight() - 4,
            rowHeight(1) * static_cast<int>(items_.size()) + titleOffset());
}

void GUIRadioButton::draw() {
    setGUILineWidth(1.0f);
    const Color4& c = ink(enabled_);
    fillRect(x, y, width, height, face(enabled_));
    drawRectOutline(x, y, width, height, c);
    drawColouredText(x + 3, y + 2, title_, c, TextTopLeft);
    const int row = rowHeight(1);
    const float radius = 0.3f * static_cast<float>(row);
    for (size_t i = 0; i < items_.size(); ++i) {
        const int top = y + static_cast<int>(i) * row + titleOffset();
        drawColouredText(x + lineHeight() - 1 + 6, top, items_[i].first, c, TextTopLeft);
        const int cx = x + row / 2 + 1;
        const int cy = top + row / 2;
        drawCircle(cx, cy, radius, c);
        // With 20 pixel rows the ring has radius 6 and the dot radius 4, which leaves a 2 pixel
        // gap between them.
        if (static_cast<int>(i) == selected_) fillCircle(cx, cy, radius - 2.0f, c);
    }
}

// --- Slider -----------------------------------------------------------------------------

void GUISlider::setLimits(float min, float max, float value) {
    // Both limits are stored before the value, because setValue clamps against them.
    min_ = min;
    max_ = max;
    setValue(value);
}

void GUISlider::setValue(float v) {
    // std::clamp requires an upper bound that is not below the lower one, so limits given the
    // wrong way round collapse to min_. The test on the next line then yields fraction 0 and also
    // avoids a division by zero when both limits are equal.
    value_ = std::clamp(v, min_, std::max(min_, max_));
    fraction_ = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

// Works the opposite way from setValue: the mouse gives the fraction, and the fraction gives the
// value.
void GUISlider::followMouse() {
    // Counting to width - 1 lets the last pixel inside the slider reach exactly 1. At width 101 an
    // offset of 50 gives 0.5, which is the value 5 between limits 0 and 10. A drag beyond either
    // end is held there by the clamp below.
    const float span = static_cast<float>(width - 1);
    float f = span > 0.0f ? static_cast<float>(GUIInput::mouseX() - x) / span : 0.0f;
    fraction_ = std::clamp(f, 0.0f, 1.0f);
    value_ = min_ + fraction_ * (max_ - min_);
}

void GUISlider::drawBackground() {
    setGUILineWidth(1.0f);
    const Color4& c = ink(enabled_);
    fillRect(x, y, width, height, face(enabled_));
    drawRectOutline(x, y, width, height, c);
    drawLine(x, y + height / 2, x + width, y + height / 2, Color4(0.0f, 0.0f, 0.0f, 0.2f));
}

void GUISlider::draw() {
    drawBackground();
    const Color4& c = ink(enabled_);
    drawColouredText(x + width / 2, y + height / 2 - 1, label_, c, TextCentred);
    const int mx = x + static_cast<int>(fraction_ * static_cast<float>(width));
    drawLine(mx, y, mx, y + height, c);
}

// --- Text field -------------------------------------------------------------------------

std::string& GUITextField::line0() {
    // Creates the first line on demand, so callers can edit lines_[0] in a field that has had no
    // text yet. The returned reference holds until the vector itself changes.
    if (lines_.empty()) lines_.emplace_back();
    return lines_[0];
}

void GUITextField::clampCursor() {
    const int length = static_cast<int>(line0().size());
    // The length itself is allowed, since the cursor sits between characters: three characters
    // have four positions, 0 to 3.
    cursor_ = std::clamp(cursor_, 0, length);
}

// Widens the field but does not narrow it, so deleting text leaves the width as it is.
void GUITextField::growToText() {
    width = std::max(width, static_cast<int>(textWidth(line0())) + 10);
}

void GUITextField::setText(const std::string& text) {
    lines_.clear();
    if (!wrap_) {
        lines_.push_back(text);
        growToText();
        clampCursor();
        return;
    }
    // Text that fits is kept exactly as given. Longer text is split at white space, so runs of
    // blanks and line breaks become a single blank.
    if (textWidth(text) < static_cast<float>(width)) {
        lines_.push_back(text);
        clampCursor();
        return;
    }
    std::istringstream words(text);
    std::string word;
    std::string current;
    while (words >> word) {
        // If every character were 8 pixels wide and the field 80, "alpha beta " would need 88, so
        // "alpha " is stored and "beta " starts the next line. The trailing blank counts towards
        // the width.
        if (textWidth(current + word + " ") > static_cast<float>(width)) {
            lines_.push_back(current);
            current = word + " ";
        } else {
            current += word + " ";
        }
    }
    if (!current.empty()) lines_.push_back(current);
    clampCursor();
}

void GUITextField::onLeftPress() {
    if (!editable_) return; // a read-only field never takes the keyboard
    editing_ = true;
    // A wrapped field takes the keyboard but leaves its cursor alone, because cursorAt measures
    // the first line only.
    if (wrap_) return;
    cursor_ = cursorAt(GUIInput::mouseX());
}

int GUITextField::cursorAt(int screenX) const {
    if (lines_.empty()) return 0;
    const std::string& text = lines_[0];
    // Boundaries lie where draw puts the cursor: the text starts 2 pixels inside. The
    // nearest one wins; of boundaries as near, the last one left of the mouse (several
    // share a place only for characters without width). Right of the text: its end.
    const float at = static_cast<float>(screenX - (x + 2));
    // Position 0 is the starting candidate. With boundaries at 0, 8 and 16 and the mouse at 12,
    // positions 1 and 2 are both 4 away; 16 is not left of the mouse, so position 1 stays.
    int best = 0;
    float bestDistance = std::abs(at);
    for (size_t i = 1; i <= text.size(); ++i) {
        const float boundary = textWidth(text.substr(0, i));
        const float distance = std::abs(boundary - at);
        if (distance < bestDistance || (distance == bestDistance && boundary <= at)) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

void GUITextField::activate() {
    editing_ = true;
    // Gives 2 for "abc", just before the c, and -1 for an empty text, which clampCursor raises to
    // 0.
    cursor_ = wrap_ ? 0 : static_cast<int>(line0().size()) - 1;
    clampCursor();
}

void GUITextField::onKey(int key) {
    if (editable_) {
        democore::Log::instance().write("textfield keypress = " + std::to_string(key));
        std::string& text = line0();
        clampCursor();
        // Taken after the clamp, so it is at most text.size() and valid for the insert below. It
        // keeps the position from before the key: at cursor 2 in "abc", Backspace erases index 1,
        // the b, while Delete erases index 2, the c, and leaves the cursor in place.
        const size_t at = static_cast<size_t>(cursor_);
        switch (key) {
        case vk::Back:
            if (!wrap_ && !text.empty() && cursor_ > 0) {
                for (size_t i = 0; i < text.size(); ++i)
                    democore::Log::instance().write("string[" + std::to_string(i) + "] = " + text[i]);
                text.erase(at - 1, 1);
                --cursor_;
            }
            break;
        case vk::Return:
        case vk::Escape:
            editing_ = false;
            break;
        case vk::Home:
            cursor_ = 0;
            break;
        case vk::End:
            if (!wrap_) cursor_ = static_cast<int>(text.size());
            break;
        case vk::PageUp:
        case vk::PageDown:
        case vk::Up:
        case vk::Down:
        case vk::Insert:
            break;
        case vk::Left:
            if (cursor_ > 0) --cursor_;
            break;
        case vk::Right:
            if (!wrap_ && cursor_ < static_cast<int>(text.size())) ++cursor_;
            break;
        case vk::Delete:
            if (!wrap_ && at < text.size()) text.erase(at, 1);
            break;
        default: {
            const char ch = typedCharacter(key, GUIInput::shift());
            // Stops keys without a character before the insert, which would otherwise put a null
            // character in the text and move the cursor.
            if (ch == 0) break;
            text.insert(at, 1, ch);
            ++cursor_;
            break;
        }
        }
    }
    growToText();
}

char GUITextField::typedCharacter(int key, bool shift) {
    // Letter key codes equal the upper-case ASCII codes, so Shift returns the key itself and its
    // absence shifts the code down to lower case. Digits, in the next test, ignore Shift.
    if (key >= 'A' && key <= 'Z') return static_cast<char>(shift ? key : key - 'A' + 'a');
    if ((key >= '0' && key <= '9') || key == vk::Space) return static_cast<char>(key);
    switch (key) {
    case vk::OemPeriod:
    case vk::Decimal:
        return '.';
    case vk::OemMinus:
        return shift ? '_' : '-';
    case vk::Subtract:
        return '-';
    default:
        return 0;
    }
}

bool GUITextField::cursorBright() {
    return democore::DemoSystem::instance().ticks() % 1000 <= 500;
}

void GUITextField::draw() {
    setGUILineWidth(1.0f);
    if (editable_) drawRectOutline(x, y, width, height, Color4(0.0f, 0.0f, 0.0f, 1.0f));
    const Color4& c = ink(enabled_);
    const int row = rowHeight(1);
    for (size_t i = 0; i < lines_.size(); ++i)
        drawColouredText(x + 2, y + height / 2 - 1 + static_cast<int>(i) * row, lines_[i], c, TextLeftMiddle);
    if (hasFocus() && !wrap_) {
        const std::string& text = line0();
        // Keeps the substr length within the text without changing cursor_. The 2 pixels added on
        // the next line match the indent that cursorAt subtracts, so a click and the drawn cursor
        // agree.
        const size_t n = std::min(static_cast<size_t>(std::max(cursor_, 0)), text.size());
        const float cx = static_cast<float>(x + 2) + textWidth(text.substr(0, n));
        drawLine(cx, y, cx, y + height, Color4(1.0f, 0.0f, 0.0f, cursorBright() ? 1.0f : 0.1f));
    }
}

} // namespace demogui
