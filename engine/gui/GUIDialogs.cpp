/*
 * Implements three modal dialogs that share one cycle: createWidgets builds the controls, open
 * clears the flags and shows the default text, and handleInput is polled until it returns true.
 * During routing a click reaches onButton, which sets done; result() then points at a member of
 * the dialog. The widget names link these steps, since onButton and find compare the same strings
 * that createWidgets passes in.
 */
#include "gui/GUIDialogs.h"

#include "gui/GUIDraw.h"
#include "gui/GUIWidgets.h"

namespace demogui {

namespace {
constexpr int dialogWidth = 200;
constexpr int dialogHeight = 100;

// With a row height of 15 this is 100 - 45 / 2 = 78 in whole numbers, so the buttons end at 93, 7
// pixels above the dialog's bottom edge.
int buttonRowY() {
    return dialogHeight - rowHeight(1) * 3 / 2;
}
} // namespace

// --- Confirmation -----------------------------------------------------------------------

void GUIConfirmationDialog::createWidgets() {
    // Gives 80: the left button covers 10 to 90 and the right one 110 to 190, leaving equal
    // margins of 10.
    const int w = dialogWidth / 2 - 20;
    addButton("button_yes", 10, buttonRowY(), "yes", w);
    addButton("button_no", dialogWidth - w - 10, buttonRowY(), "no", w);
    addTextField("textfield_text", 10, 10, "empty");
}

// Leaves answer at its previous value, so it is meaningful only once done is true.
void GUIConfirmationDialog::open() {
    done = false;
    setMessage("are you sure?");
}

void GUIConfirmationDialog::setMessage(const std::string& s) {
    message = s;
    // The message is kept even when the field does not exist yet.
    if (auto* f = find<GUITextField>("textfield_text")) f->setText(s);
}

void GUIConfirmationDialog::onButton(const std::string& name) {
    if (name == "button_yes") {
        answer = true;
        done = true;
    } else if (name == "button_no") {
        answer = false;
        done = true;
    }
}

// Drops the routing's own result, which tells whether a widget has the keyboard, and reports
// whether the dialog is finished instead.
bool GUIConfirmationDialog::handleInput() {
    GUIDialog::handleInput();
    return done;
}

void GUIConfirmationDialog::draw() {
    drawFrame();
    drawWidgets();
}

// --- Info -------------------------------------------------------------------------------

void GUIInfoDialog::createWidgets() {
    addButton("button_ok", 10, buttonRowY(), "ok", dialogWidth - 20);
    // The field is 60 high from the top edge, so at a row height of 15 it ends above the button at
    // 78 and does not overlap it.
    GUITextField* f = addTextField("textfield_text", 10, 0, dialogWidth - 20, dialogHeight - 40, "empty");
    f->setWrap(true);
}

void GUIInfoDialog::open() {
    done = false;
    setMessage("this is info text?");
}

void GUIInfoDialog::setMessage(const std::string& s) {
    message = s;
    if (auto* f = find<GUITextField>("textfield_text")) f->setText(s);
}

void GUIInfoDialog::onButton(const std::string& name) {
    if (name == "button_ok") done = true;
}

bool GUIInfoDialog::handleInput() {
    GUIDialog::handleInput();
    return done;
}

void GUIInfoDialog::draw() {
    drawFrame();
    drawWidgets();
}

// --- Text input -------------------------------------------------------------------------

void GUITextInputDialog::createWidgets() {
    const int w = dialogWidth / 2 - 20;
    addButton("button_ok", 10, buttonRowY(), "ok", w);
    addButton("button_cancel", dialogWidth - w - 10, buttonRowY(), "cancel", w);
    GUITextField* f =
        addTextField("textfield_text", 10, rowHeight(1), dialogWidth - 20, rowHeight(1), "empty");
    f->setEditable(true);
}

GUITextField* GUITextInputDialog::field() const {
    return find<GUITextField>("textfield_text");
}

void GUITextInputDialog::open() {
    done = false;
    cancelled = false;
    setMessage("replace this text");
    if (GUITextField* f = field()) {
        // Activation comes with setFocused because routeInput forgets a focused widget whose
        // hasFocus() is false.
        f->activate();
        setFocused(f);
    }
}

void GUITextInputDialog::setMessage(const std::string& s) {
    text = s;
    if (GUITextField* f = field()) f->setText(s);
}

void GUITextInputDialog::onButton(const std::string& name) {
    if (name == "button_ok") {
        done = true;
    } else if (name == "button_cancel") {
        // Sets done as well, so whoever reads the result must check cancelled before using the
        // text.
        cancelled = true;
        done = true;
    }
}

// routeInput calls this only when no focused widget took the key, so the field does not get it
// twice.
void GUITextInputDialog::onKey(int key) {
    if (GUITextField* f = field()) f->onKey(key);
}

bool GUITextInputDialog::handleInput() {
    GUIDialog::handleInput();
    // Copied after routing, so a key typed in the same frame as the closing click is already part
    // of the result.
    if (GUITextField* f = field()) text = f->getText();
    return done;
}

void GUITextInputDialog::draw() {
    drawFrame();
    drawWidgets();
}

} // namespace demogui
