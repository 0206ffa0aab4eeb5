#include "gui/GUIComponent.h"

#include "core/Log.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIWidgets.h"

#include <sstream>

namespace demogui {

void GUIComponent::deliverMouseHooks() {
    if (GUIInput::leftPressed()) onLeftPress();
    if (GUIInput::rightPressed()) onRightPress();
    if (GUIInput::leftReleased()) onLeftRelease();
    if (GUIInput::rightReleased()) onRightRelease();
    if (GUIInput::leftDown()) onLeftHeld();
    if (GUIInput::rightDown()) onRightHeld();
    if (GUIInput::wheelDelta() != 0.0f) onWheel();
}

GUIWindow::~GUIWindow() = default;

bool GUIWindow::isMouseInside() const {
    return contains(GUIInput::mouseX(), GUIInput::mouseY());
}

bool GUIWindow::isMouseOverWidget() const {
    if (!isMouseInside()) return false;
    for (const auto& w : widgets)
        if (w->isMouseInside()) return true;
    return false;
}

bool GUIWindow::handleInput() {
    return routeInput(false);
}

bool GUIWindow::routeInput(bool keysAnywhere) {
    // A widget that gave up the keyboard by itself (Enter, or its window's own code) no
    // longer holds it.
    if (focused != nullptr && !focused->hasFocus()) focused = nullptr;

    const bool inside = isMouseInside();
    const bool keyTyped = GUIInput::keyTyped() && (inside || keysAnywhere);
    bool keyHandled = false;

    // A button fires on release over it, wherever the press began.
    if (inside && GUIInput::leftReleased()) {
        for (GUIWidget* button : buttons) {
            if (!button->isMouseInside()) continue;
            if (button->enabled()) onButton(button->name);
            break;
        }
    }
    if (focused != nullptr && keyTyped) {
        focused->onKey(GUIInput::key());
        if (!focused->hasFocus()) focused = nullptr;
        keyHandled = true;
    }
    if (inside) {
        for (const auto& w : widgets) {
            if (!w->enabled() || !w->isMouseInside()) continue;
            w->deliverMouseHooks();
            if (w->hasFocus()) focused = w.get();
        }
        if (!isMouseOverWidget()) deliverMouseHooks();
    }
    if (!keyHandled && keyTyped) onKey(GUIInput::key());
    return focused != nullptr;
}

void GUIWindow::drawFrame() {
    setGUILineWidth(1.0f);
    const GUIColours& c = guiColours();
    fillRect(x, y, width, height, c.windowBackground);
    drawRectOutline(x, y, width, height, c.black);
}

void GUIWindow::drawWidgets() {
    for (const auto& w : widgets)
        w->draw();
}

GUIWidget* GUIWindow::findWidget(const std::string& widgetName) const {
    for (const auto& w : widgets)
        if (w->name == widgetName) return w.get();
    return nullptr;
}

namespace {
template <class T> T* makeWidget(GUIWindow* parent, const std::string& name) {
    T* w = new T();
    w->parent = parent;
    w->name = name;
    return w;
}
} // namespace

GUIButton* GUIWindow::addButton(const std::string& name, int px, int py, const std::string& label, int w) {
    auto* b = makeWidget<GUIButton>(this, name);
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
    line << "created slider at " << px << "," << py << " width = " << w << " height = " << s->height;
    democore::Log::instance().write(line.str());
    return adopt(s);
}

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
