/*
 * Routes a frame's mouse and key input from GUIInput to a window and its widgets, and creates the
 * widgets a window owns. A press records in leftDrag or rightDrag what was under the mouse, and
 * held and release hooks follow that record until the button is up. The pointer focused says which
 * widget gets typed keys; it is brought in line with the widgets' own hasFocus several times while
 * routing. The adders build a widget, place it relative to the window and hand it to adopt, after
 * which the window owns it.
 */
#include "gui/GUIComponent.h"

#include "base/Log.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIWidgets.h"

#include <sstream>

namespace demogui {

// Tests neither position nor capture, so the caller decides whether this component should get the
// hooks at all. The order matches the one in routeInput, and a change to one belongs in both.
void GUIComponent::deliverMouseHooks() {
    if (GUIInput::leftPressed()) onLeftPress();
    if (GUIInput::rightPressed()) onRightPress();
    if (GUIInput::leftReleased()) onLeftRelease();
    if (GUIInput::rightReleased()) onRightRelease();
    if (GUIInput::leftDown()) onLeftHeld();
    if (GUIInput::rightDown()) onRightHeld();
    if (GUIInput::wheelDelta() != 0.0f) onWheel();
}

// Defined here, where GUIWidget is a complete type, because destroying the vector of unique_ptr
// deletes the widgets.
GUIWindow::~GUIWindow() = default;

bool GUIWindow::isMouseInside() const {
    return contains(GUIInput::mouseX(), GUIInput::mouseY());
}

// Disabled widgets count too, so a click on one is not taken for a click on the window behind it.
bool GUIWindow::isMouseOverWidget() const {
    if (!isMouseInside()) return false;
    for (const auto& w : widgets)
        if (w->isMouseInside()) return true;
    return false;
}

bool GUIWindow::handleInput() {
    return routeInput(false);
}

bool GUIWindow::DragCapture::holds(const GUIComponent* c) const {
    if (c == nullptr) return false;
    for (const GUIWidget* w : widgets)
        if (w == c) return true;
    return false;
}

// The steps depend on their order: stale focus and captures go first, then presses are captured,
// then come button clicks, the key and the hooks, and last the finished captures are dropped. A
// widget that takes focus through this frame's press gets keys from the next frame on, since the
// key is handed out before the hooks run.
bool GUIWindow::routeInput(bool keysAnywhere) {
    // A widget that gave up the keyboard by itself (Enter, or its window's own code) no
    // longer holds it.
    if (focused != nullptr && !focused->hasFocus()) focused = nullptr;

    const bool inside = isMouseInside();
    const bool overWidget = isMouseOverWidget();
    const bool keyTyped = GUIInput::keyTyped() && (inside || keysAnywhere);
    bool keyHandled = false;

    // A capture lasts from its press to its release; one left over from a drag whose
    // release this window never saw is dropped.
    if (!GUIInput::leftDown() && !GUIInput::leftReleased()) leftDrag = DragCapture{};
    if (!GUIInput::rightDown() && !GUIInput::rightReleased()) rightDrag = DragCapture{};
    auto capture = [&](DragCapture& drag) {
        drag = DragCapture{};
        drag.active = true;
        if (!inside) return; // pressed elsewhere: nothing here follows this drag
        for (const auto& w : widgets)
            if (w->enabled() && w->isMouseInside()) drag.widgets.push_back(w.get());
        // A press on a disabled widget captures neither that widget nor the window, so the drag
        // goes nowhere.
        drag.window = !overWidget;
    };
    if (GUIInput::leftPressed()) {
        capture(leftDrag);
        // A press anywhere but on the widget that has the keyboard ends its editing.
        if (focused != nullptr && !(inside && focused->isMouseInside())) {
            focused->dropFocus();
            // dropFocus does nothing unless a widget overrides it, so the widget is asked again
            // before it loses the keys.
            if (!focused->hasFocus()) focused = nullptr;
        }
    }
    if (GUIInput::rightPressed()) capture(rightDrag);

    // A button fires on release over it, unless this window saw the press go elsewhere.
    if (inside && GUIInput::leftReleased()) {
        // The first button under the mouse ends the search even if it may not fire, so an
        // overlapped one behind it stays quiet. Press on one button, slide to another and release:
        // the capture does not hold the second, and neither fires.
        for (GUIWidget* button : buttons) {
            if (!button->isMouseInside()) continue;
            if (button->enabled() && (!leftDrag.active || leftDrag.holds(button))) onButton(button->name);
            break;
        }
    }
    if (focused != nullptr && keyTyped) {
        focused->onKey(GUIInput::key());
        if (!focused->hasFocus()) focused = nullptr;
        // Set even if the widget gave up focus on this very key, so that the key does not also
        // reach the window's onKey.
        keyHandled = true;
    }
    // The hooks in routing order: press, press, release, release, held, held, wheel. The
    // presses and the wheel go by the mouse's position, releases and held buttons to the
    // capture of their press.
    auto deliver = [&](GUIComponent* c, bool under, bool isWidget) {
        // Without a capture the mouse's position decides. With one, a widget must have been under
        // the press and still be enabled, as it may have been disabled during the drag; the cast
        // is valid because isWidget is passed as true for widgets alone.
        auto follows = [&](const DragCapture& drag) {
            if (!drag.active) return under;
            return isWidget ? drag.holds(c) && static_cast<GUIWidget*>(c)->enabled() : drag.window;
        };
        if (under && GUIInput::leftPressed()) c->onLeftPress();
        if (under && GUIInput::rightPressed()) c->onRightPress();
        if (GUIInput::leftReleased() && follows(leftDrag)) c->onLeftRelease();
        if (GUIInput::rightReleased() && follows(rightDrag)) c->onRightRelease();
        if (GUIInput::leftDown() && follows(leftDrag)) c->onLeftHeld();
        if (GUIInput::rightDown() && follows(rightDrag)) c->onRightHeld();
        if (under && GUIInput::wheelDelta() != 0.0f) c->onWheel();
    };
    // Hooks called from this loop must not add widgets to the window: growing the vector would
    // invalidate the loop's iterators.
    for (const auto& w : widgets) {
        const bool under = inside && w->enabled() && w->isMouseInside();
        deliver(w.get(), under, true);
        // Picks up a widget that took focus in its hook. Where several focused widgets overlap
        // under the mouse, the last one added wins.
        if (under && w->hasFocus()) focused = w.get();
    }
    // The window comes after its widgets, and gets presses and the wheel just where no widget lies
    // under the mouse.
    deliver(this, inside && !overWidget, false);
    if (!keyHandled && keyTyped) onKey(GUIInput::key());

    // Dropped after the hooks, which still needed the captures to find who gets the release.
    if (GUIInput::leftReleased()) leftDrag = DragCapture{};
    if (GUIInput::rightReleased()) rightDrag = DragCapture{};
    return focused != nullptr;
}

void GUIWindow::drawFrame() {
    setGUILineWidth(1.0f);
    const GUIColours& c = guiColours();
    fillRect(x, y, width, height, c.windowBackground);
    drawRectOutline(x, y, width, height, c.black);
}

// Widgets are drawn in the order they were added, so a later one covers an earlier one where they
// overlap.
void GUIWindow::drawWidgets() {
    for (const auto& w : widgets)
        w->draw();
}

// Returns the first match, so with duplicate names the later widgets cannot be found this way.
GUIWidget* GUIWindow::findWidget(const std::string& widgetName) const {
    for (const auto& w : widgets)
        if (w->name == widgetName) return w.get();
    return nullptr;
}

namespace {
// The parent is set here because setRect, called next by the adders, reads its position. Nothing
// owns the widget until adopt takes it.
template <class T> T* makeWidget(GUIWindow* parent, const std::string& name) {
    T* w = new T();
    w->parent = parent;
    w->name = name;
    return w;
}
} // namespace

GUIButton* GUIWindow::addButton(const std::string& name, int px, int py, const std::string& label, int w) {
    auto* b = makeWidget<GUIButton>(this, name);
    // The fraction of the text width is cut off before the margin is added: 42.6 gives 42 + 10 =
    // 52 pixels.
    if (w == -1) w = static_cast<int>(textWidth(label)) + 10;
    b->setRect(px, py, w, rowHeight(1));
    b->setLabel(label);
    return adopt(b, true);
}

GUITextField* GUIWindow::addTextField(const std::string& name, int px, int py, const std::string& text) {
    return addTextField(name, px, py, static_cast<int>(textWidth(text)) + 10, rowHeight(1), text);
}

GUITextField* GUIWindow::addTextField(const std::string& name, int px, int py, int w, int h,
                                      const std::string& text) {
    auto* f = makeWidget<GUITextField>(this, name);
    f->setRect(px, py, w, h);
    f->setText(text);
    return adopt(f);
}

GUICheckbox* GUIWindow::addCheckbox(const std::string& name, int px, int py, const std::string& label) {
    auto* c = makeWidget<GUICheckbox>(this, name);
    // The rectangle spans the label as well, so the mouse over the text counts as inside. A label
    // of 50 pixels and a row height of 16 give 50 + 16 + 6 = 72.
    c->setRect(px, py, static_cast<int>(textWidth(label)) + rowHeight(1) + 6, rowHeight(1));
    c->setLabel(label);
    return adopt(c);
}

GUIRadioButton* GUIWindow::addRadioButton(const std::string& name, int px, int py, const std::string& title,
                                          int w) {
    auto* r = makeWidget<GUIRadioButton>(this, name);
    r->setRect(px, py, w, rowHeight(0));
    r->setTitle(title);
    return adopt(r);
}

GUIRadioButton* GUIWindow::addRadioButton(const std::string& name, int px, int py, const std::string& title,
                                          int w, const std::vector<std::pair<std::string, int>>& options,
                                          int selected) {
    auto* r = makeWidget<GUIRadioButton>(this, name);
    // The height follows the number of options passed in, so it is fixed before setItems fills
    // them in.
    r->setRect(px, py, w, rowHeight(static_cast<int>(options.size())));
    r->setTitle(title);
    r->setItems(options, selected);
    return adopt(r);
}

GUIListBox* GUIWindow::addListBox(const std::string& name, int px, int py, const std::string& title, int w) {
    auto* l = makeWidget<GUIListBox>(this, name);
    l->setRect(px, py, w, rowHeight(0));
    l->setTitle(title);
    return adopt(l);
}

GUIListBox* GUIWindow::addListBox(const std::string& name, int px, int py, const std::string& title, int w,
                                  const std::vector<std::pair<std::string, int>>& options, int selected) {
    auto* l = makeWidget<GUIListBox>(this, name);
    l->setRect(px, py, w, rowHeight(static_cast<int>(options.size())));
    l->setTitle(title);
    l->setItems(options, selected);
    return adopt(l);
}

GUISlider* GUIWindow::addSlider(const std::string& name, int px, int py, int w, const std::string& label,
                                float min, float max, float value) {
    auto* s = makeWidget<GUISlider>(this, name);
    s->setRect(px, py, w, rowHeight(1));
    s->setLabel(label);
    s->setLimits(min, max, value);
    std::ostringstream line;
    // Logs px and py as passed, relative to the window; the height is read back from the widget
    // after setRect.
    line << "created slider at " << px << "," << py << " width = " << w << " height = " << s->height;
    democore::Log::instance().write(line.str());
    return adopt(s);
}

// For a window at 200, 100, offsets 10, 20 are stored as 210, 120. The parent's position is read
// at this moment, so the window has to be placed first, and passing a stored x back in would add
// the offset twice.
void GUIWidget::setRect(int px, int py, int w, int h) {
    const int ox = parent ? parent->x : 0;
    const int oy = parent ? parent->y : 0;
    GUIComponent::setRect(ox + px, oy + py, w, h);
}

bool GUIWidget::isMouseInside() const {
    return contains(GUIInput::mouseX(), GUIInput::mouseY());
}

void GUIWidget::drawBackground() {
    setGUILineWidth(1.0f);
    const GUIColours& c = guiColours();
    drawRectOutline(x, y, width, height, enabled_ ? c.ink : c.fadedInk);
}

} // namespace demogui
