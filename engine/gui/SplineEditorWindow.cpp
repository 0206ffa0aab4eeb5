#include "gui/SplineEditorWindow.h"

#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "core/Log.h"
#include "gui/GUIDialogs.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIManager.h"
#include "gui/GUIWidgets.h"
#include "math/SplineManager.h"
#include "platform/KeyCodes.h"
#include "render/Drawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <locale>
#include <numeric>
#include <sstream>
#include <vector>

namespace demogui {

using democore::ControlPoint;
using democore::Spline;
using democore::SplineManager;

namespace {

const char* const editedSplineName = "testispline";
constexpr int64_t pickRadius = 30;
constexpr int64_t markerStep = 4000;
constexpr float defaultTimeZoom = 8.0f;
// How far the mouse moves, in pixels either way, with the button held before a press
// becomes a drag: a click with a trembling hand moves nothing.
constexpr int dragThreshold = 3;

// Coordinates stay far inside int64 (and a GL float) whatever time or value they map.
constexpr double coordinateLimit = 1.0e12;

int64_t truncated(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -coordinateLimit, coordinateLimit));
}

int32_t toTime(int64_t t) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(t, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

template <typename T> std::string str(const T& value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Floor division for the marker series (times left of 0 round down too).
int64_t floorToMultiple(int64_t v, int64_t step) {
    int64_t q = v / step;
    if (v % step != 0 && v < 0) --q;
    return q * step;
}

const Color4 curveRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color4 currentTimeBlue(0.0f, 0.0f, 1.0f, 1.0f);
const Color4 partnerGreen(0.0f, 1.0f, 0.0f, 1.0f);

// The edited splines live as long as the program: the registry and the preview hold
// pointers to them. Made after the registry, so at exit they go before it.
std::deque<Spline>& editedSplines() {
    SplineManager::instance();
    static std::deque<Spline> splines;
    return splines;
}

} // namespace

SplineEditorWindow::SplineEditorWindow() = default;

SplineEditorWindow::~SplineEditorWindow() = default;

// --- Coordinate maps ------------------------------------------------------------------------

int64_t SplineEditorWindow::timeToX(int64_t time) const {
    return truncated(static_cast<double>(time) / timeZoom_ + static_cast<double>(scrollOffset_));
}

int64_t SplineEditorWindow::xToTime(int64_t px) const {
    return truncated(static_cast<double>(px - scrollOffset_) * timeZoom_);
}

int64_t SplineEditorWindow::valueToY(float value) const {
    return truncated((static_cast<double>(value) - valueTop()) / valueSpan_ * height + y);
}

float SplineEditorWindow::yToValue(int64_t py) const {
    if (height == 0) return 0.0f;
    return static_cast<float>(valueTop() + static_cast<double>(py - y) / height * valueSpan_);
}

bool SplineEditorWindow::contains(int px, int py) const {
    // The bottom edge is value 1 (at value scale 1): it belongs to the curve area.
    return px >= x && px < x + width && py >= y && py <= y + height;
}

// --- Widgets --------------------------------------------------------------------------------

void SplineEditorWindow::createWidgets() {
    const int R = rowHeight(1);
    const int W = width;
    const int H = height;

    addRadioButton("radiobutton_splinetype", W - 150, 10, "spline type", 140,
                   {{"Piecewise", 0}, {"Linear", 1}, {"Cosine", 2}, {"Cubic", 3}, {"Cardinal", 4}, {"Hermite", 5}},
                   0)
        ->setSelected(1);
    addSlider("slider_stiffness", W - 150, 8 * R + 10, 140, "stiffness", -1.0f, 2.0f, 0.5f);
    addSlider("slider_tension", W - 150, 10 * R + 10, 140, "tension", -1.0f, 1.0f, 0.0f);
    addSlider("slider_bias", W - 150, 11 * R + 10, 140, "bias", -3.0f, 3.0f, 0.0f);
    addRadioButton("radiobutton_editmode", 10, 10, "edit mode", 100,
                   {{"add points", AddPoints}, {"edit points", EditPoints}, {"edit timeline", EditTimeline}}, 0);
    addCheckbox("checkbox_showcontrolpoints", 10, 5 * R + 10, "show points")->setChecked(true);
    addCheckbox("checkbox_showruler", 10, 6 * R + 10, "show ruler")->setChecked(true);
    addCheckbox("checkbox_showtimemarkers", 10, 7 * R + 10, "show time markers")->setChecked(true);
    addCheckbox("checkbox_clamptounity", 10, 9 * R + 10, "clamp to unity")->setChecked(true);
    addSlider("slider_valuezoom", 10, 10 * R + 10, 140, "value scale", 1.0f, 100.0f, 0.0f);
    addSlider("slider_timezoom", 10, 11 * R + 10, 140, "time scale", 1.0f, 100.0f, defaultTimeZoom);
    addButton("button_deletecontrolpoint", 10, 13 * R + 10, "delete point", 115);
    addButton("button_setcontrolpoint", 10, 14 * R + 10, "set point value", 115);
    addButton("button_splitpoint", 10, 15 * R + 10, "split point", 115);
    addButton("button_unsplitpoint", 10, 16 * R + 10, "unsplit point", 115);
    addButton("button_gotosplinestart", 10, 18 * R + 10, "go to spline start", 115);
    addButton("button_gotosplineend", 10, 19 * R + 10, "go to spline end", 115);
    addButton("button_movetoeffect", 10, 20 * R + 10, "move to effect", 115);
    addButton("button_teststuff", 10, 21 * R + 10, "teststuff", 115);
    addButton("button_newspline", 10, 23 * R + 10, "new spline", 115);
    addButton("button_savespline", 10, 24 * R + 10, "save spline", 115);
    addButton("button_savesplineas", 10, 25 * R + 10, "save spline as", 115);
    addButton("button_loadspline", 10, 26 * R + 10, "reload spline", 115);
    addButton("button_deletespline", 10, 27 * R + 10, "delete spline", 115);
    addTextField("textfield_splinename", W / 2, 20, "")->setEditable(true);
    addTextField("splineinfotextfield", 10, H - 40, "");
    addTextField("actioninfotextfield", 10, H - 40 + R, "");
    addTextField("debugtextfield", 10, H + 10, "");
    GUIItems letters;
    for (int i = 0; i < 15; ++i)
        letters.emplace_back(std::string(1, static_cast<char>('A' + i)) + " test", i);
    addListBox("listbox_test", 300, 50, "", 100, letters, 0);

    // The spline the preview evaluates. One made before the GUI existed hands over its
    // points and settings, so the preview goes on showing the same curve.
    spline_ = &editedSplines().emplace_back();
    const auto& registered = SplineManager::instance().splines();
    const auto previous = registered.find(editedSplineName);
    if (previous != registered.end() && previous->second != nullptr) *spline_ = *previous->second;
    spline_->setName(editedSplineName);
    find<GUITextField>("textfield_splinename")->setText(spline_->getName());
    SplineManager::instance().addSpline(spline_);
    if (previous != registered.end()) setWidgetsFromSpline();
}

void SplineEditorWindow::setWidgetsFromSpline() {
    find<GUISlider>("slider_stiffness")->setValue(spline_->getStiffness());
    find<GUISlider>("slider_bias")->setValue(spline_->getBias());
    find<GUISlider>("slider_tension")->setValue(spline_->getTension());
    find<GUIRadioButton>("radiobutton_splinetype")->setSelected(static_cast<int>(spline_->getType()));
}

bool SplineEditorWindow::anyFieldEditing() const {
    for (const auto& w : widgets)
        if (w->isTextInput() && w->hasFocus()) return true;
    return false;
}

bool SplineEditorWindow::takesLiveKey() const {
    if (anyFieldEditing()) return false;
    const democore::DemoSystem& system = democore::DemoSystem::instance();
    if (system.wasKeyPressed(democore::vk::Delete)) return true;
    if (!system.wasKeyPressed('A') && !system.wasKeyPressed('S')) return false;
    // The routing gives the window the key while the mouse is inside it; the snapshot that
    // brings the key has the mouse where it is now.
    democore::GLWindow& window = democore::DemoSystem::instance().window();
    return contains(static_cast<int>(window.mouseX()), static_cast<int>(window.mouseY()));
}

// --- Every frame ----------------------------------------------------------------------------

bool SplineEditorWindow::handleInput() {
    const bool routed = GUIWindow::handleInput();

    timeZoom_ = find<GUISlider>("slider_timezoom")->getValue();
    valueSpan_ = std::max(find<GUISlider>("slider_valuezoom")->getValue(), 1.0f);
    if (!GUIInput::leftDown()) pressed_ = dragging_ = false;
    editMode_ = find<GUIRadioButton>("radiobutton_editmode")->selectedValue();

    if (!spline_->isValidIndex(selectedPoint_)) selectedPoint_ = -1;
    find<GUIButton>("button_deletecontrolpoint")->setEnabled(editMode_ == EditPoints && selectedPoint_ != -1);
    find<GUIButton>("button_setcontrolpoint")->setEnabled(false);
    const bool hasPoints = spline_->pointCount() > 0;
    find<GUIButton>("button_savespline")->setEnabled(hasPoints);
    find<GUIButton>("button_savesplineas")->setEnabled(hasPoints);
    find<GUIButton>("button_deletespline")->setEnabled(hasPoints);

    if (find<GUICheckbox>("checkbox_clamptounity")->isChecked())
        spline_->setRange(0.0f, 1.0f);
    else
        spline_->setRange(-100.0f, 100.0f);

    GUITextField* nameField = find<GUITextField>("textfield_splinename");
    nameField->setEditable(true);
    spline_->setName(nameField->getText());

    if (selectedPoint_ != -1) {
        const bool split = spline_->getPoint(selectedPoint_).split;
        find<GUIButton>("button_unsplitpoint")->setEnabled(split);
        find<GUIButton>("button_splitpoint")->setEnabled(!split);
    }
    if (editMode_ != EditPoints) selectedPoint_ = -1;

    const int type = find<GUIRadioButton>("radiobutton_splinetype")->selectedValue();
    spline_->setType(static_cast<uint32_t>(type));
    spline_->setStiffness(find<GUISlider>("slider_stiffness")->getValue());
    spline_->setBias(find<GUISlider>("slider_bias")->getValue());
    spline_->setTension(find<GUISlider>("slider_tension")->getValue());
    find<GUISlider>("slider_stiffness")->setEnabled(type == static_cast<int>(democore::SplineType::Cardinal));
    find<GUISlider>("slider_tension")->setEnabled(type == static_cast<int>(democore::SplineType::Hermite));
    find<GUISlider>("slider_bias")->setEnabled(type == static_cast<int>(democore::SplineType::Hermite));

    const int64_t t = xToTime(GUIInput::mouseX());
    find<GUITextField>("splineinfotextfield")
        ->setText("time : " + str(t) + " value = " + str(spline_->evaluate(toTime(t))) +
                  " scrollingoffset = " + str(scrollOffset_));

    // Delete is the GUI's key of this frame: once per press, and never while a text field
    // is being edited (the field had it then).
    if (GUIInput::keyTyped() && GUIInput::key() == democore::vk::Delete && !anyFieldEditing())
        deletePoint(true);

    return routed || takesLiveKey();
}

// --- Mouse and keys -------------------------------------------------------------------------

void SplineEditorWindow::onLeftPress() {
    pressed_ = true;
    dragging_ = false;
    pressX_ = lastDragX_ = GUIInput::mouseX();
    pressY_ = GUIInput::mouseY();
    pressPicked_ = false;
    if (editMode_ == AddPoints) {
        const int64_t t = xToTime(GUIInput::mouseX());
        if (t < 0) {
            showError("cannot place points with negative time");
            return;
        }
        const int32_t time = toTime(t);
        const float value =
            std::clamp(yToValue(GUIInput::mouseY()), spline_->getMinValue(), spline_->getMaxValue());
        spline_->addPoint(time, value);
        showAction("added point time " + str(time) + " value " + str(value));
    } else if (editMode_ == EditPoints) {
        // A press on nothing drops the selection, so nothing follows the mouse.
        if (!pickPoint(GUIInput::mouseX(), GUIInput::mouseY())) {
            selectedPoint_ = -1;
            return;
        }
        const ControlPoint point = spline_->getPoint(selectedPoint_);
        pressPicked_ = true;
        pressTime_ = point.time;
        pressValue_ = point.value;
    }
}

int SplineEditorWindow::indexAfterMove(int index, int32_t time) const {
    // The same stable order by time that the spline keeps; a split partner moves along.
    const int partner = spline_->validPartner(index);
    std::vector<int> order(static_cast<size_t>(spline_->pointCount()));
    std::iota(order.begin(), order.end(), 0);
    auto timeOf = [&](int i) { return i == index || i == partner ? time : spline_->points()[i].time; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return timeOf(a) < timeOf(b); });
    return static_cast<int>(std::find(order.begin(), order.end(), index) - order.begin());
}

void SplineEditorWindow::onLeftHeld() {
    if (!pressed_) return; // the press went elsewhere
    const int dx = GUIInput::mouseX() - pressX_;
    const int dy = GUIInput::mouseY() - pressY_;
    if (!dragging_ && std::abs(dx) < dragThreshold && std::abs(dy) < dragThreshold) return;
    dragging_ = true;
    if (editMode_ == EditPoints) {
        if (!pressPicked_ || !spline_->isValidIndex(selectedPoint_)) return;
        // The point moves by the mouse's way since the press, from where it was then.
        const double movedTime = static_cast<double>(pressTime_) + static_cast<double>(dx) * timeZoom_;
        const int32_t time = toTime(std::max<int64_t>(truncated(movedTime), 0));
        const float movedValue =
            pressValue_ + static_cast<float>(static_cast<double>(dy) / std::max(height, 1) * valueSpan_);
        const float value = std::clamp(movedValue, spline_->getMinValue(), spline_->getMaxValue());
        // The selection follows the dragged point past its neighbours.
        const int moved = indexAfterMove(selectedPoint_, time);
        spline_->setPointTime(selectedPoint_, time);
        selectedPoint_ = moved;
        spline_->setPointValue(selectedPoint_, value);
    } else if (editMode_ == EditTimeline) {
        spline_->shiftTimes(static_cast<int32_t>(GUIInput::mouseX() - lastDragX_) * 25);
        lastDragX_ = GUIInput::mouseX();
    }
}

void SplineEditorWindow::onRightHeld() {
    scrollOffset_ += static_cast<int64_t>(GUIInput::mouseDX()) * 5;
    scrollOffset_ = std::clamp<int64_t>(scrollOffset_, -1000000000000, 1000000000000);
}

void SplineEditorWindow::zoomAround(float zoom, int anchorX) {
    const double anchorTime = static_cast<double>(anchorX - scrollOffset_) * timeZoom_;
    GUISlider* slider = find<GUISlider>("slider_timezoom");
    slider->setValue(zoom);
    timeZoom_ = slider->getValue();
    scrollOffset_ = truncated(std::round(anchorX - anchorTime / timeZoom_));
}

void SplineEditorWindow::onWheel() {
    // The time under the mouse stays under it.
    zoomAround(find<GUISlider>("slider_timezoom")->getValue() + GUIInput::wheelDelta() * 1.5f, GUIInput::mouseX());
    find<GUITextField>("debugtextfield")->setText("starttime = " + str(GUIInput::wheelDelta()));
}

void SplineEditorWindow::onKey(int key) {
    if (key == 'A') {
        find<GUIRadioButton>("radiobutton_editmode")->selectNext();
    } else if (key == 'S') {
        GUICheckbox* box = find<GUICheckbox>("checkbox_showcontrolpoints");
        box->setChecked(!box->isChecked());
    }
}

// --- Operations -----------------------------------------------------------------------------

bool SplineEditorWindow::pickPoint(int64_t px, int64_t py) {
    int best = -1;
    int64_t bestDistance = 0;
    for (int i = 0; i < spline_->pointCount(); ++i) {
        const ControlPoint& point = spline_->points()[static_cast<size_t>(i)];
        const int64_t dx = std::abs(timeToX(point.time) - px);
        const int64_t dy = std::abs(valueToY(point.value) - py);
        // Far points are out before squaring: the squares stay small.
        if (dx >= pickRadius || dy >= pickRadius) continue;
        const int64_t d = dx * dx + dy * dy;
        if (d >= pickRadius * pickRadius) continue;
        if (best == -1 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (best == -1) return false;
    selectedPoint_ = best;
    return true;
}

void SplineEditorWindow::deletePoint(bool reselect) {
    if (!spline_->isValidIndex(selectedPoint_)) {
        selectedPoint_ = -1;
        return;
    }
    const ControlPoint removed = spline_->getPoint(selectedPoint_);
    spline_->removePoint(selectedPoint_);
    const bool picked = reselect && pickPoint(timeToX(removed.time), valueToY(removed.value));
    if (!picked && !spline_->isValidIndex(selectedPoint_)) selectedPoint_ = -1;
}

void SplineEditorWindow::splitSelected() {
    if (!spline_->isValidIndex(selectedPoint_) || spline_->getPoint(selectedPoint_).split) return;
    spline_->splitPoint(selectedPoint_);
}

void SplineEditorWindow::unsplitSelected() {
    if (!spline_->isValidIndex(selectedPoint_) || !spline_->getPoint(selectedPoint_).split) return;
    spline_->unsplitPoint(selectedPoint_);
    if (!spline_->isValidIndex(selectedPoint_)) selectedPoint_ = spline_->pointCount() - 1;
}

// Both reset the time scale first, so the spline lands where the scale shown puts it.
void SplineEditorWindow::goToSplineStart() {
    find<GUISlider>("slider_timezoom")->setValue(defaultTimeZoom);
    timeZoom_ = defaultTimeZoom;
    scrollOffset_ = truncated(-static_cast<double>(spline_->firstTime()) / timeZoom_);
}

void SplineEditorWindow::goToSplineEnd() {
    find<GUISlider>("slider_timezoom")->setValue(defaultTimeZoom);
    timeZoom_ = defaultTimeZoom;
    scrollOffset_ = truncated((5000.0 - spline_->lastTime()) / timeZoom_);
}

void SplineEditorWindow::showAction(const std::string& message) {
    democore::logMessage(message);
    find<GUITextField>("actioninfotextfield")->setText(message);
}

void SplineEditorWindow::showError(const std::string& message) {
    democore::logMessage("GUI error: " + message);
    find<GUITextField>("actioninfotextfield")->setText(message);
}

void SplineEditorWindow::reportFailure(const std::string& message) {
    showError(message);
    if (manager == nullptr) return;
    manager->openDialog(this, DialogInfo, "dialog_error");
    if (GUIDialog* dialog = manager->activeDialog()) dialog->setMessage(message);
}

bool SplineEditorWindow::saveSpline() {
    const std::string name = spline_->getName();
    if (!SplineManager::isUsableName(name)) {
        reportFailure("cannot save spline: \"" + name + "\" cannot be a file name");
        return false;
    }
    SplineManager& splines = SplineManager::instance();
    if (!splines.saveSpline(*spline_)) {
        reportFailure("cannot save spline " + name + " to " + splines.path(name));
        return false;
    }
    showAction("saved spline " + name + " to " + splines.path(name));
    return true;
}

bool SplineEditorWindow::reloadSpline() {
    const std::string name = spline_->getName();
    SplineManager& splines = SplineManager::instance();
    if (!SplineManager::isUsableName(name)) {
        reportFailure("cannot reload spline: \"" + name + "\" cannot be a file name");
        return false;
    }
    // Read into a fresh spline: the file's points replace the edited ones only once the
    // file has been read.
    Spline loaded;
    loaded.setRange(spline_->getMinValue(), spline_->getMaxValue());
    if (!splines.loadSpline(name, loaded)) {
        reportFailure("cannot reload spline " + name + " from " + splines.path(name));
        return false;
    }
    loaded.setName(name);
    *spline_ = loaded;
    selectedPoint_ = -1;
    setWidgetsFromSpline();
    const int count = spline_->pointCount();
    showAction("reloaded spline " + name + " from " + splines.path(name) + ", " + str(count) +
               (count == 1 ? " point" : " points"));
    return true;
}

void SplineEditorWindow::deleteAllPoints() {
    while (spline_->pointCount() > 0)
        spline_->removePoint(0);
    selectedPoint_ = -1;
}

void SplineEditorWindow::onButton(const std::string& name) {
    if (name == "button_deletecontrolpoint") {
        deletePoint(true);
    } else if (name == "button_gotosplinestart") {
        goToSplineStart();
    } else if (name == "button_gotosplineend") {
        goToSplineEnd();
    } else if (name == "button_splitpoint") {
        splitSelected();
    } else if (name == "button_unsplitpoint") {
        unsplitSelected();
    } else if (name == "button_savespline") {
        saveSpline();
    } else if (name == "button_loadspline") {
        reloadSpline();
    } else if (name == "button_deletespline") {
        deleteAllPoints();
        showAction("removed every point of spline " + spline_->getName());
    } else if (manager != nullptr) {
        std::string tag;
        std::string text;
        if (name == "button_newspline") {
            tag = "dialog_newsplinename";
            text = "splinename";
        } else if (name == "button_savesplineas") {
            tag = "dialog_savesplineas";
            text = spline_->getName();
        } else if (name == "button_movetoeffect") {
            tag = "dialog_link";
            text = "effect name";
        } else if (name == "button_teststuff") {
            tag = "dialog_teststuff";
            text = "replace this text";
        } else {
            return;
        }
        manager->openDialog(this, DialogTextInput, tag);
        if (GUIDialog* dialog = manager->activeDialog()) dialog->setMessage(text);
    }
}

void SplineEditorWindow::onDialogResult(const std::string& tag, const void* result) {
    if (result == nullptr || manager == nullptr || manager->dialogType() != DialogTextInput) return;
    const GUITextInputDialog* dialog = manager->textInputDialog();
    if (dialog != nullptr && dialog->cancelled) return;
    const std::string text = *static_cast<const std::string*>(result);
    GUITextField* nameField = find<GUITextField>("textfield_splinename");

    if (tag == "dialog_newsplinename") {
        if (!SplineManager::isUsableName(text)) {
            reportFailure("cannot name a spline \"" + text + "\": it cannot be a file name");
            return;
        }
        deleteAllPoints();
        nameField->setText(text);
        spline_->setName(nameField->getText());
        showAction("new spline " + text);
    } else if (tag == "dialog_savesplineas") {
        if (!SplineManager::isUsableName(text)) {
            reportFailure("cannot save spline: \"" + text + "\" cannot be a file name");
            return;
        }
        nameField->setText(text);
        spline_->setName(nameField->getText());
        saveSpline();
    } else if (tag == "dialog_link") {
        const democore::Demo* demo = GUIManager::demo();
        const democore::TimelineEntry* match = nullptr;
        if (demo != nullptr) {
            for (const democore::TimelineEntry* entry : demo->entriesByStart()) {
                if (entry->sceneName == text) {
                    match = entry;
                    break;
                }
            }
        }
        if (match == nullptr || match->start == -1) {
            showError("could not find effect " + text);
            return;
        }
        spline_->moveStartTo(match->start);
        goToSplineStart();
        showAction("spline time set to effect " + text);
    }
}

// --- Drawing --------------------------------------------------------------------------------

int64_t SplineEditorWindow::firstMarkerTime() const {
    return floorToMultiple(xToTime(0), markerStep);
}

void SplineEditorWindow::draw() {
    drawFrame();
    const GUIColours& c = guiColours();
    const int R = rowHeight(1);
    const int sw = GUIInput::screenWidth();
    const float top = static_cast<float>(y);
    const float bottom = static_cast<float>(y + height);
    auto fx = [](int64_t v) { return static_cast<float>(v); };

    if (find<GUICheckbox>("checkbox_showtimemarkers")->isChecked()) {
        const int64_t end = xToTime(sw);
        for (int64_t m = firstMarkerTime(); m < end; m += markerStep) {
            const float mx = fx(timeToX(m));
            drawLine(mx, top, mx, bottom, c.quarterBlack);
            drawColouredText(mx, bottom - R - 1, str(m / 1000), c.black, TextCentreTop);
        }
    }
    // A wider value range shows where 0 and 1 lie.
    if (valueSpan_ > 1.0f) {
        for (const float v : {0.0f, 1.0f}) {
            const float vy = fx(valueToY(v));
            drawLine(fx(x), vy, fx(x + width), vy, c.quarterBlack);
        }
    }

    if (spline_->pointCount() > 0) {
        const int64_t from = std::max<int64_t>(xToTime(0), spline_->firstTime());
        const int64_t to = std::min<int64_t>(spline_->lastTime(), xToTime(sw));
        if (from < to) {
            // One sample per millisecond; consecutive samples on the same pixel add nothing.
            democore::setLineWidth(2.0f);
            glColor4f(curveRed.r, curveRed.g, curveRed.b, curveRed.a);
            glBegin(GL_LINE_STRIP);
            int64_t lastX = timeToX(from);
            int64_t lastY = valueToY(spline_->evaluate(toTime(from)));
            glVertex2f(fx(lastX), fx(lastY));
            for (int64_t t = from + 1; t < to; ++t) {
                const int64_t px = timeToX(t);
                const int64_t py = valueToY(spline_->evaluate(toTime(t)));
                if (px == lastX && py == lastY) continue;
                glVertex2f(fx(px), fx(py));
                lastX = px;
                lastY = py;
            }
            glEnd();
            democore::setLineWidth(1.0f);
        }

        if (find<GUICheckbox>("checkbox_showcontrolpoints")->isChecked()) {
            const bool ruler = find<GUICheckbox>("checkbox_showruler")->isChecked();
            for (int i = 0; i < spline_->pointCount(); ++i) {
                const ControlPoint& point = spline_->points()[static_cast<size_t>(i)];
                const float px = fx(timeToX(point.time));
                const float py = fx(valueToY(point.value));
                if (point.split)
                    drawCircle(px, py, 3.0f, c.black);
                else
                    fillCircle(px, py, 3.0f, c.black);
                drawColouredText(px + 4, py + 4, str(i), c.black, TextTopLeft);
                if (i == selectedPoint_) {
                    drawCircle(px, py, 10.0f, c.black);
                    if (ruler) {
                        drawLine(0.0f, py, fx(sw), py, c.black);
                        drawColouredText(px + 10, py - R, str(point.value), c.black, TextTopLeft);
                    }
                }
                const int partner = spline_->validPartner(i);
                if (partner >= 0) {
                    const ControlPoint& other = spline_->points()[static_cast<size_t>(partner)];
                    drawLine(px, py, fx(timeToX(other.time)), fx(valueToY(other.value)), partnerGreen);
                }
            }
        }

        const float startX = fx(timeToX(spline_->firstTime()));
        drawLine(startX, top, startX, bottom, c.black);
        if (spline_->pointCount() == 1) {
            drawColouredText(startX, bottom - 50, "time " + str(spline_->firstTime()), c.black, TextTopLeft);
        } else {
            drawColouredText(startX, bottom - 50, "start " + str(spline_->firstTime()), c.black, TextTopLeft);
            const float endX = fx(timeToX(spline_->lastTime()));
            drawLine(endX, top, endX, bottom, c.black);
            drawColouredText(endX, bottom - 50, "end " + str(spline_->lastTime()), c.black, TextTopLeft);
        }
    }

    const float nowX = fx(timeToX(democore::DemoSystem::instance().currentTime()));
    drawLine(nowX, top, nowX, bottom, currentTimeBlue);

    drawWidgets();
}

} // namespace demogui
