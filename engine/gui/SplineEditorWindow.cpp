/*
 * Draws and edits spline curves on a canvas of time across and value down, and keeps several
 * splines open at once, each with its own undo history and file. In each frame handleInput pulls
 * the widgets' values into the window's state and the shown spline, the mouse and button handlers
 * change the points, and draw maps them back to pixels. doc_ and spline_ name the shown document
 * and its spline, and showDocument switches them together. An edit calls beginEdit before it
 * changes the spline, and whatever swaps the points drops the selected index and calls
 * setWidgetsFromSpline. Questions are answered later: a handler opens a dialog under a tag, and
 * onDialogResult goes on from that tag.
 */
#include "gui/SplineEditorWindow.h"

#include "base/FileHelpers.h"
#include "base/Log.h"
#include "base/NumberChars.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "gui/GUIDialogs.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIManager.h"
#include "gui/GUIWidgets.h"
#include "gui/TimeAxisLayers.h"
#include "math/SplineManager.h"
#include "platform/KeyCodes.h"
#include "render/Drawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <filesystem>
#include <iomanip>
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

// The spline opened when the widgets are made. listedSplineNames lists it even when it has no file
// yet.
const char* const editedSplineName = "testispline";
// Pixels. pickPoint and infoLine both measure with it, so the info line names the point a press
// would pick.
constexpr int64_t pickRadius = 30;
// Milliseconds between two time markers. draw labels them in seconds, so they read 0, 4, 8 and so
// on.
constexpr int64_t markerStep = 4000;
// Milliseconds per pixel: at 8, a stretch of 100 pixels covers 800 ms.
constexpr float defaultTimeZoom = 8.0f;
// How far the mouse moves, in pixels either way, with the button held before a press
// becomes a drag: a click with a trembling hand moves nothing.
constexpr int dragThreshold = 3;

// Coordinates stay far inside int64 (and a GL float) whatever time or value they map.
constexpr double coordinateLimit = 1.0e12;

// Merge keys of the edits that last over many frames (SplineHistory::record).
constexpr int mergeDrag = 1;
constexpr int mergeShift = 2;
constexpr int mergeSettings = 3;
constexpr int mergeName = 4;

// NaN is caught first because clamp would pass it through, and converting NaN or a value beyond
// int64 to an integer is undefined. The cast cuts towards zero, so both 0.9 and -0.9 give 0.
int64_t truncated(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -coordinateLimit, coordinateLimit));
}

// Times are int64 on the canvas but int32 in the spline. A time beyond the int32 range stops at
// its end instead of wrapping round to the other sign.
int32_t toTime(int64_t t) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(t, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The classic locale keeps digit grouping and decimal commas out, whatever locale the program runs
// in. Floats come out with the stream's six significant digits.
template <typename T> std::string str(const T& value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// A value to four places, as the info line shows it.
std::string fixed4(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(4) << value;
    return out.str();
}

// The whole token as one number (no sign prefix '+', no trailing text); false otherwise.
template <typename T> bool parseWhole(const std::string& token, T& value) {
    // The conversion stops at the first character that is no part of the number, so reaching the
    // end is checked too: "12x" converts 12 but leaves the x, and the answer is false.
    const char* first = token.data();
    const char* last = first + token.size();
    const auto [end, error] = democore::numberFromChars(first, last, value);
    return error == std::errc() && end == last;
}

// Floor division for the marker series (times left of 0 round down too).
int64_t floorToMultiple(int64_t v, int64_t step) {
    // Integer division cuts towards zero, so a negative value that is no exact multiple needs one
    // step more. With step 4000, -500 gives q = 0, lowered to -1, and the result is -4000; 5000
    // gives 4000.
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
    // A deque because emplace_back leaves the existing elements where they are. A vector would
    // move them as it grows and break the pointers held by the registry and the documents.
    static std::deque<Spline> splines;
    return splines;
}

} // namespace

SplineEditorWindow::SplineEditorWindow() = default;

SplineEditorWindow::~SplineEditorWindow() = default;

// --- Coordinate maps ------------------------------------------------------------------------

int64_t SplineEditorWindow::timeToX(int64_t time) const {
    // Screen x of a time: milliseconds divided by milliseconds per pixel, plus the scroll offset
    // in pixels. At zoom 8 and offset -50, time 800 lies at 100 - 50 = 50. The result counts from
    // the screen's left edge, not the window's.
    return truncated(static_cast<double>(time) / timeZoom_ + static_cast<double>(scrollOffset_));
}

int64_t SplineEditorWindow::xToTime(int64_t px) const {
    // The inverse of timeToX except for the fraction cut off there: at zoom 8 and offset 0, time
    // 803 maps to pixel 100, and pixel 100 maps back to 800.
    return truncated(static_cast<double>(px - scrollOffset_) * timeZoom_);
}

int64_t SplineEditorWindow::valueToY(float value) const {
    // Larger values lie further down. The span covers the window's whole height, so with
    // valueTop() at 0, span 1, y 100 and height 400, the value 0.25 lands at 200.
    return truncated((static_cast<double>(value) - valueTop()) / valueSpan_ * height + y);
}

float SplineEditorWindow::yToValue(int64_t py) const {
    // A window without height has no value scale, and the division below would have nothing to
    // divide by.
    if (height == 0) return 0.0f;
    return static_cast<float>(valueTop() + static_cast<double>(py - y) / height * valueSpan_);
}

bool SplineEditorWindow::contains(int px, int py) const {
    // The bottom edge is value 1 (at value scale 1): it belongs to the curve area.
    return px >= x && px < x + width && py >= y && py <= y + height;
}

// --- Widgets --------------------------------------------------------------------------------

void SplineEditorWindow::createWidgets() {
    // The names given here are the keys that find() and onButton use, so renaming a widget means
    // changing its lookups too. The spline is set up only after its setting widgets exist, because
    // its settings are read from them or written to them.
    const int R = rowHeight(1);
    const int W = width;
    const int H = height;

    // The numbers beside the names are passed to the spline as its type when one is selected, so
    // they have to agree with the SplineType values.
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

    // The spline the preview evaluates, as its file holds it. Without a file, one made
    // before the GUI existed hands over its points and settings, so the preview goes on
    // showing the same curve.
    spline_ = &editedSplines().emplace_back();
    // Looked up before addSpline below registers the new spline, so what is found is the earlier
    // holder of the name.
    const auto& registered = SplineManager::instance().splines();
    const auto previous = registered.find(editedSplineName);
    const bool tookOver = previous != registered.end() && previous->second != nullptr;
    if (tookOver) *spline_ = *previous->second;
    spline_->setName(editedSplineName);
    find<GUITextField>("textfield_splinename")->setText(spline_->getName());
    SplineManager::instance().addSpline(spline_);
    doc_ = &documents_.emplace_back(*spline_);
    const bool read = doc_->read(false) == Document::ReadResult::Read;
    // A spline that came from a file or was taken over rules the widgets. Otherwise the widgets'
    // start values rule the spline, and the shown values are set to match so that handleInput sees
    // no change.
    if (read || tookOver) {
        setWidgetsFromSpline();
    } else {
        // The widgets' own start values are the spline's: they change it only once moved.
        shownType_ = find<GUIRadioButton>("radiobutton_splinetype")->selectedValue();
        shownStiffness_ = find<GUISlider>("slider_stiffness")->getValue();
        shownTension_ = find<GUISlider>("slider_tension")->getValue();
        shownBias_ = find<GUISlider>("slider_bias")->getValue();
        spline_->setType(static_cast<uint32_t>(shownType_));
        spline_->setStiffness(shownStiffness_);
        spline_->setTension(shownTension_);
        spline_->setBias(shownBias_);
    }
    // Done once points and settings are in place, so this starting state counts as the saved one.
    doc_->markSaved();
    if (read)
        democore::logMessage("spline editor: " + spline_->getName() + " from " + doc_->file() + ", " +
                             str(spline_->pointCount()) + (spline_->pointCount() == 1 ? " point" : " points"));

    // These come after the spline and document are set, because refreshSplineList selects the
    // entry with the shown spline's name.
    addListBox("listbox_splines", W - 150, 13 * R + 10, "splines", 140, {}, 0);
    addButton("button_openspline", W - 150, 12 * R + 10, "open spline", 140);
    addButton("button_undo", 130, 13 * R + 10, "undo", 50);
    addButton("button_redo", 130, 14 * R + 10, "redo", 50);
    addCheckbox("checkbox_showwaveform", 10, 8 * R + 10, "show waveform")->setChecked(true);
    addButton("button_beatgrid", 10, 12 * R + 10, "grid: " + (chosenBeat().empty() ? "none" : chosenBeat()), 115);
    refreshSplineList();
}

void SplineEditorWindow::setWidgetsFromSpline() {
    // Copies the spline's settings and name into the widgets and records the settings as shown.
    // handleInput takes a difference between widget and shown value for a user's change, so
    // without this call after undo, reload or a switch of document the old widget values would be
    // written over the spline as a new edit.
    find<GUISlider>("slider_stiffness")->setValue(spline_->getStiffness());
    find<GUISlider>("slider_bias")->setValue(spline_->getBias());
    find<GUISlider>("slider_tension")->setValue(spline_->getTension());
    find<GUIRadioButton>("radiobutton_splinetype")->setSelected(static_cast<int>(spline_->getType()));
    shownType_ = static_cast<int>(spline_->getType());
    shownStiffness_ = spline_->getStiffness();
    shownTension_ = spline_->getTension();
    shownBias_ = spline_->getBias();
    if (GUITextField* name = find<GUITextField>("textfield_splinename")) name->setText(spline_->getName());
}

// --- Documents, history ---------------------------------------------------------------------

void SplineEditorWindow::beginEdit(int mergeKey) {
    // Must come before the change, while the spline still holds the state that undo should return
    // to. Edits that go on for many frames pass a merge key; handleInput ends the merge once the
    // left button is up.
    doc_->beginEdit(mergeKey);
}

bool SplineEditorWindow::undo() {
    if (!doc_->undo()) {
        showAction("nothing to undo");
        return false;
    }
    // The restored points may differ in number and order, so the old index could name another
    // point or none.
    selectedPoint_ = -1;
    setWidgetsFromSpline();
    showAction("undo: spline " + spline_->getName() + ", " + str(spline_->pointCount()) +
               (spline_->pointCount() == 1 ? " point" : " points"));
    return true;
}

bool SplineEditorWindow::redo() {
    if (!doc_->redo()) {
        showAction("nothing to redo");
        return false;
    }
    selectedPoint_ = -1;
    setWidgetsFromSpline();
    showAction("redo: spline " + spline_->getName() + ", " + str(spline_->pointCount()) +
               (spline_->pointCount() == 1 ? " point" : " points"));
    return true;
}

bool SplineEditorWindow::isUnsaved() const {
    // Before createWidgets there is no document, and then nothing counts as unsaved.
    return doc_ != nullptr && doc_->isUnsaved();
}

bool SplineEditorWindow::anyUnsaved() const {
    for (const Document& d : documents_)
        if (d.isUnsaved()) return true;
    return false;
}

bool SplineEditorWindow::saveAllUnsaved() {
    // saveSpline works on the shown document, so each unsaved one is shown in turn. One failure
    // does not stop the others from being saved. The document shown at the start comes back only
    // when all went well; otherwise the last one visited stays in view. With nothing unsaved the
    // answer is true.
    bool all = true;
    Document* shown = doc_;
    for (Document& d : documents_) {
        if (!d.isUnsaved()) continue;
        showDocument(d);
        if (d.diskState() == Document::DiskState::NotRead || d.diskState() == Document::DiskState::Changed) {
            // No question on the way out: such a file is only replaced when asked on its own.
            reportFailure("not saved: " + d.file() + " " +
                          (d.diskState() == Document::DiskState::Changed ? "changed on disk" : "was not read") +
                          "; save spline " + spline_->getName() + " on its own");
            all = false;
            continue;
        }
        if (!saveSpline()) all = false;
    }
    if (all) showDocument(*shown);
    return all;
}

void SplineEditorWindow::showDocument(Document& doc) {
    // doc_ and spline_ must change together: edits go to spline_ while history and saving go
    // through doc_. The press is dropped as well, so a button still held cannot go on dragging in
    // the newly shown spline.
    doc_ = &doc;
    spline_ = &doc.spline();
    selectedPoint_ = -1;
    pressed_ = dragging_ = false;
    setWidgetsFromSpline();
}

SplineEditorWindow::Document* SplineEditorWindow::findDocument(const std::string& name) {
    // Compares the spline's present name, so a document renamed in the name field is found under
    // its new name only. Null when none matches.
    for (Document& d : documents_)
        if (d.spline().getName() == name) return &d;
    return nullptr;
}

void SplineEditorWindow::followDisk() {
    // Goes through the hidden documents as well as the shown one. Only the shown one has a
    // selection, a drag and widgets that the newly read points could put out of step.
    for (Document& d : documents_) {
        if (!d.followDisk()) continue;
        if (&d == doc_) {
            selectedPoint_ = -1;
            pressed_ = dragging_ = false;
            setWidgetsFromSpline();
        }
        const int count = d.spline().pointCount();
        showAction("spline " + d.spline().getName() + " changed on disk: read " + d.file() + ", " + str(count) +
                   (count == 1 ? " point" : " points"));
    }
}

std::vector<std::string> SplineEditorWindow::listedSplineNames() {
    std::vector<std::string> names;
    std::error_code error;
    const std::string dir = democore::resolvePath(SplineManager::instance().directory());
    // With the error code given, a directory that cannot be opened yields an empty walk instead of
    // an exception, and the list then holds just the edited spline's name.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::filesystem::path& file = entry.path();
        if (file.extension() != ".txt") continue;
        const std::string name = file.stem().string();
        if (SplineManager::isUsableName(name)) names.push_back(name);
    }
    // The order in which a directory is walked is unspecified, hence the sort. The edited name
    // goes to the front only when it has no file; with one it keeps its alphabetical place.
    std::sort(names.begin(), names.end());
    if (std::find(names.begin(), names.end(), editedSplineName) == names.end())
        names.insert(names.begin(), editedSplineName);
    return names;
}

void SplineEditorWindow::refreshSplineList() {
    GUIListBox* list = find<GUIListBox>("listbox_splines");
    if (list == nullptr) return;
    // Files come first, then open documents without a file under their present name, such as a new
    // spline not yet saved, so that they can be chosen again.
    std::vector<std::string> names = listedSplineNames();
    for (const Document& d : documents_)
        if (std::find(names.begin(), names.end(), d.spline().getName()) == names.end())
            names.push_back(d.spline().getName());
    GUIItems items;
    int selected = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        items.emplace_back(names[i], static_cast<int>(i));
        if (names[i] == spline_->getName()) selected = static_cast<int>(i);
    }
    list->setItems(items, selected);
    // handleInput opens a spline when the list's selection differs from this index. Recording it
    // here keeps a rebuilt list from passing for a click.
    shownListIndex_ = list->selectedIndex();
}

bool SplineEditorWindow::openSpline(const std::string& name) {
    // Refused before anything is made or registered. Past this check there are three ways: the
    // name is already open, it is registered with the program, or it gets a new spline. The answer
    // is true even when no file could be read; the message then says "showing" instead of
    // "opened".
    if (!SplineManager::isUsableName(name)) {
        reportFailure("cannot open spline \"" + name + "\": it cannot be a file name");
        return false;
    }
    auto points = [](const Spline& s) { return str(s.pointCount()) + (s.pointCount() == 1 ? " point" : " points"); };
    if (Document* open = findDocument(name)) {
        // Without unsaved changes it shows what the file holds now.
        bool read = false;
        if (!open->isUnsaved() && open->diskState() != Document::DiskState::Same)
            read = open->read(true) == Document::ReadResult::Read;
        showDocument(*open);
        showAction(std::string(read ? "opened spline " : "showing spline ") + name + ", " + points(*spline_));
        return true;
    }
    SplineManager& splines = SplineManager::instance();
    Spline* target = nullptr;
    const auto found = splines.splines().find(name);
    // A registered spline renamed since is no longer the spline of that name.
    if (found != splines.splines().end() && found->second != nullptr && found->second->getName() == name) {
        target = found->second; // the production's own: edited where it is evaluated
    } else {
        target = &editedSplines().emplace_back();
        target->setRange(spline_->getMinValue(), spline_->getMaxValue());
        target->setName(name);
        splines.addSpline(target);
    }
    // The document refers to the target spline, so target has to outlive it; splines made here
    // live in editedSplines for that reason.
    Document& doc = documents_.emplace_back(*target);
    const bool read = doc.read(false) == Document::ReadResult::Read;
    showDocument(doc);
    showAction(std::string(read ? "opened spline " : "showing spline ") + name + ", " + points(*target));
    return true;
}

bool SplineEditorWindow::makeNewSpline(const std::string& name) {
    if (!SplineManager::isUsableName(name)) {
        reportFailure("cannot name a spline \"" + name + "\": it cannot be a file name");
        return false;
    }
    const auto& registered = SplineManager::instance().splines();
    const auto found = registered.find(name);
    // The registry is checked as well as the open documents, because a spline of the program may
    // carry the name without being open here. An entry whose spline has been renamed since does
    // not block the name.
    if (findDocument(name) != nullptr ||
        (found != registered.end() && found->second != nullptr && found->second->getName() == name)) {
        reportFailure("cannot make a new spline " + name + ": a spline of that name is open; open it instead");
        return false;
    }
    // A new spline of the shown one's kind and values, without points.
    Spline* fresh = &editedSplines().emplace_back();
    // These copies have to be made before showDocument below, which points spline_ at the new
    // spline. No file is written here; that waits for a save.
    fresh->setRange(spline_->getMinValue(), spline_->getMaxValue());
    fresh->setType(spline_->getType());
    fresh->setStiffness(spline_->getStiffness());
    fresh->setTension(spline_->getTension());
    fresh->setBias(spline_->getBias());
    fresh->setName(name);
    SplineManager::instance().addSpline(fresh);
    showDocument(documents_.emplace_back(*fresh));
    refreshSplineList();
    showAction("new spline " + name);
    return true;
}

// While this is true the window leaves keys alone, so Delete or Ctrl+Z typed into the name field
// edits the text and not the curve.
bool SplineEditorWindow::anyFieldEditing() const {
    for (const auto& w : widgets)
        if (w->isTextInput() && w->hasFocus()) return true;
    return false;
}

bool SplineEditorWindow::takesLiveKey() const {
    // Tells handleInput's caller that the window claims a key pressed in this frame. Delete is
    // claimed wherever the mouse is, A and S only with the mouse inside the window, and none of
    // them while a text field is being edited.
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
    // valueToY divides by the span, so it never drops below 1.
    valueSpan_ = std::max(find<GUISlider>("slider_valuezoom")->getValue(), 1.0f);
    // Letting go of the button ends the drag and its merge, so the next drag becomes an undo step
    // of its own.
    if (!GUIInput::leftDown()) {
        pressed_ = dragging_ = false;
        doc_->history().endMerge();
    }
    GUIListBox* list = find<GUIListBox>("listbox_splines");
    // The list is polled: a selection other than the recorded one means the user chose an entry.
    // The index is recorded first, so a spline that cannot be opened is tried once and not in
    // every frame.
    if (list->selectedIndex() != shownListIndex_) {
        shownListIndex_ = list->selectedIndex();
        if (shownListIndex_ >= 0 && shownListIndex_ < static_cast<int>(list->items().size()))
            openSpline(list->items()[static_cast<size_t>(shownListIndex_)].first);
    }
    editMode_ = find<GUIRadioButton>("radiobutton_editmode")->selectedValue();

    // Checked before the lines below use the index, since the points may have become fewer since
    // the last frame. -1 stands for no selection.
    if (!spline_->isValidIndex(selectedPoint_)) selectedPoint_ = -1;
    find<GUIButton>("button_deletecontrolpoint")->setEnabled(editMode_ == EditPoints && selectedPoint_ != -1);
    find<GUIButton>("button_setcontrolpoint")->setEnabled(editMode_ == EditPoints && selectedPoint_ != -1);
    followDisk();
    find<GUIButton>("button_undo")->setEnabled(doc_->history().canUndo());
    find<GUIButton>("button_redo")->setEnabled(doc_->history().canRedo());
    const bool hasPoints = spline_->pointCount() > 0;
    find<GUIButton>("button_savespline")->setEnabled(hasPoints);
    find<GUIButton>("button_savesplineas")->setEnabled(hasPoints);
    find<GUIButton>("button_deletespline")->setEnabled(hasPoints);

    // Set in every frame on the shown spline and outside the undo history. Adding and dragging
    // clamp to this range, and a typed value outside it is refused.
    if (find<GUICheckbox>("checkbox_clamptounity")->isChecked())
        spline_->setRange(0.0f, 1.0f);
    else
        spline_->setRange(-100.0f, 100.0f);

    GUITextField* nameField = find<GUITextField>("textfield_splinename");
    nameField->setEditable(true);
    // The field's text is the master here. Code that renames the spline has to set the field as
    // well, or this puts the old name back as an edit.
    if (nameField->getText() != spline_->getName()) {
        beginEdit(mergeName);
        spline_->setName(nameField->getText());
    }

    // Splitting and unsplitting exclude each other. Without a selection both buttons keep their
    // last state, and splitSelected and unsplitSelected check the index themselves.
    if (selectedPoint_ != -1) {
        const bool split = spline_->getPoint(selectedPoint_).split;
        find<GUIButton>("button_unsplitpoint")->setEnabled(split);
        find<GUIButton>("button_splitpoint")->setEnabled(!split);
    }
    if (editMode_ != EditPoints) selectedPoint_ = -1;

    const int type = find<GUIRadioButton>("radiobutton_splinetype")->selectedValue();
    const float stiffness = find<GUISlider>("slider_stiffness")->getValue();
    const float tension = find<GUISlider>("slider_tension")->getValue();
    const float bias = find<GUISlider>("slider_bias")->getValue();
    // Exact comparison of floats works because the shown values are plain copies, not results of a
    // calculation. All four settings are written together, as one edit.
    if (type != shownType_ || stiffness != shownStiffness_ || tension != shownTension_ || bias != shownBias_) {
        beginEdit(mergeSettings);
        shownType_ = type;
        shownStiffness_ = stiffness;
        shownTension_ = tension;
        shownBias_ = bias;
        spline_->setType(static_cast<uint32_t>(type));
        spline_->setStiffness(stiffness);
        spline_->setTension(tension);
        spline_->setBias(bias);
    }
    // Stiffness acts only on Cardinal splines, tension and bias only on Hermite ones, so the
    // sliders are usable just for those types.
    find<GUISlider>("slider_stiffness")->setEnabled(type == static_cast<int>(democore::SplineType::Cardinal));
    find<GUISlider>("slider_tension")->setEnabled(type == static_cast<int>(democore::SplineType::Hermite));
    find<GUISlider>("slider_bias")->setEnabled(type == static_cast<int>(democore::SplineType::Hermite));

    find<GUITextField>("splineinfotextfield")->setText(infoLine(GUIInput::mouseX(), GUIInput::mouseY()));

    // Delete, Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y are the GUI's key of this frame: once per
    // press, wherever the mouse is, and never while a text field is being edited (the
    // field had it then). Ctrl counts when held at the key's press or now.
    if (GUIInput::keyTyped() && !anyFieldEditing()) {
        const bool ctrl =
            GUIInput::ctrl() || democore::DemoSystem::instance().isKeyDown(democore::vk::Control);
        const int key = GUIInput::key();
        if (key == democore::vk::Delete) {
            deletePoint(true);
        } else if (ctrl && key == 'Z') {
            if (GUIInput::shift())
                redo();
            else
                undo();
        } else if (ctrl && key == 'Y') {
            redo();
        }
    }

    // True tells the caller that the input was used here, by the base window or through a key this
    // window claims.
    return routed || takesLiveKey();
}

// --- Mouse and keys -------------------------------------------------------------------------

void SplineEditorWindow::onLeftPress() {
    // Remembers where the press began, for onLeftHeld. Adding a point happens at once, on the
    // press; in edit mode the press only selects, and in timeline mode nothing changes until the
    // mouse moves.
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
        // Snapped to the beat grid when one is chosen, so the point may lie beside the mouse.
        const int32_t time = snapTime(t);
        const float value =
            std::clamp(yToValue(GUIInput::mouseY()), spline_->getMinValue(), spline_->getMaxValue());
        beginEdit();
        spline_->addPoint(time, value);
        showAction("added point time " + str(time) + " value " + str(value));
    } else if (editMode_ == EditPoints) {
        // A press on nothing drops the selection, so nothing follows the mouse.
        if (!pickPoint(GUIInput::mouseX(), GUIInput::mouseY())) {
            selectedPoint_ = -1;
            return;
        }
        // The point's time and value at the press are kept, and a drag is always reckoned from
        // them. Adding up small steps frame by frame would lose fractions and would stick to a
        // grid line the steps never leave.
        const ControlPoint point = spline_->getPoint(selectedPoint_);
        pressPicked_ = true;
        pressTime_ = point.time;
        pressValue_ = point.value;
    }
}

int SplineEditorWindow::indexAfterMove(int index, int32_t time) const {
    // The same stable order by time that the spline keeps; a split partner moves along.
    const int partner = spline_->validPartner(index);
    // Works out where the point will stand once its time changes, without changing anything, so it
    // must run before setPointTime. With times 0, 1000 and 2000, moving index 0 to 1500 gives the
    // order 1, 0, 2 and the answer 1. Moving it to 1000 is a tie, which the stable sort leaves in
    // the old order, so the answer is 0.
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
    // Moving 2 pixels both ways is still a click; 3 pixels either way starts the drag. From then
    // on dragging_ stays set, so the point can be brought back close to where it started.
    if (!dragging_ && std::abs(dx) < dragThreshold && std::abs(dy) < dragThreshold) return;
    dragging_ = true;
    if (editMode_ == EditPoints) {
        if (!pressPicked_ || !spline_->isValidIndex(selectedPoint_)) return;
        // The point moves by the mouse's way since the press, from where it was then.
        const double movedTime = static_cast<double>(pressTime_) + static_cast<double>(dx) * timeZoom_;
        // At zoom 8 a drag of 25 pixels adds 200 ms, so a point pressed at 1000 goes to 1200
        // before snapping. Dragging left past the start stops at time 0.
        const int32_t time = snapTime(std::max<int64_t>(truncated(movedTime), 0));
        // The share of the window's height times the visible span: 100 pixels down in a window 400
        // high with span 1 adds 0.25. The max guards against a height of 0.
        const float movedValue =
            pressValue_ + static_cast<float>(static_cast<double>(dy) / std::max(height, 1) * valueSpan_);
        const float value = std::clamp(movedValue, spline_->getMinValue(), spline_->getMaxValue());
        // The selection follows the dragged point past its neighbours.
        const int moved = indexAfterMove(selectedPoint_, time);
        beginEdit(mergeDrag);
        // Setting the time may reorder the points, so the value has to go to the new index. With
        // the old one it could land on a neighbour.
        spline_->setPointTime(selectedPoint_, time);
        selectedPoint_ = moved;
        spline_->setPointValue(selectedPoint_, value);
    } else if (editMode_ == EditTimeline) {
        // The whole spline moves 25 ms for each pixel, whatever the time scale. lastDragX_ starts
        // at the press, so the first step also carries the pixels that went into the threshold: 3
        // pixels give 75 ms. Holding the mouse still records no edit.
        if (GUIInput::mouseX() != lastDragX_) beginEdit(mergeShift);
        spline_->shiftTimes(static_cast<int32_t>(GUIInput::mouseX() - lastDragX_) * 25);
        lastDragX_ = GUIInput::mouseX();
    }
}

int32_t SplineEditorWindow::snapTime(int64_t t) const {
    // Holding Shift switches the grid off for the moment. A snapped time is kept at 0 or later,
    // since the grid line chosen may lie before the start.
    const democore::BeatGrid grid = chosenGrid();
    if (!grid.valid() || democore::DemoSystem::instance().isKeyDown(democore::vk::Shift)) return toTime(t);
    return toTime(std::max<int64_t>(grid.snap(t), 0));
}

void SplineEditorWindow::onRightHeld() {
    // Five pixels of scrolling for each pixel of mouse movement. The bounds match coordinateLimit,
    // so long panning cannot run the offset out of the range the maps can handle.
    scrollOffset_ += static_cast<int64_t>(GUIInput::mouseDX()) * 5;
    scrollOffset_ = std::clamp<int64_t>(scrollOffset_, -1000000000000, 1000000000000);
}

void SplineEditorWindow::setTimeZoom(float zoom) {
    GUISlider* slider = find<GUISlider>("slider_timezoom");
    slider->setValue(zoom);
    // Read back from the slider, so that timeZoom_ agrees with what the slider holds; handleInput
    // takes it from there in each frame.
    timeZoom_ = slider->getValue();
}

void SplineEditorWindow::zoomAround(float zoom, int anchorX) {
    // The time under the anchor is worked out with the old scale, before the slider changes, and
    // the offset is then chosen to put it back there. With offset 0 and zoom 8, pixel 100 is time
    // 800; at zoom 4 that time lies 200 pixels along, so the offset becomes -100. Rounding to the
    // nearest pixel keeps repeated zooming from drifting to one side.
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
    // A steps to the next edit mode and S toggles the control points. Only the widgets change
    // here; handleInput and draw read them.
    if (key == 'A') {
        find<GUIRadioButton>("radiobutton_editmode")->selectNext();
    } else if (key == 'S') {
        GUICheckbox* box = find<GUICheckbox>("checkbox_showcontrolpoints");
        box->setChecked(!box->isChecked());
    }
}

// --- Operations -----------------------------------------------------------------------------

bool SplineEditorWindow::pickPoint(int64_t px, int64_t py) {
    // Selects the nearest point strictly within the radius; of two equally near, the lower index
    // wins. A point 18 pixels across and 24 down is exactly 30 away (324 + 576 = 900) and is not
    // picked. On a miss the selection stays as it was, so the caller decides whether to drop it.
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
    // A copy, because the position is still needed after the point is gone.
    const ControlPoint removed = spline_->getPoint(selectedPoint_);
    beginEdit();
    spline_->removePoint(selectedPoint_);
    // Selects the point nearest to where the removed one lay, so pressing Delete repeatedly clears
    // a cluster. With nothing near, the old index stays if it is still valid and then names a
    // different point.
    const bool picked = reselect && pickPoint(timeToX(removed.time), valueToY(removed.value));
    if (!picked && !spline_->isValidIndex(selectedPoint_)) selectedPoint_ = -1;
}

void SplineEditorWindow::splitSelected() {
    // Returning before beginEdit keeps a request that changes nothing out of the undo history.
    if (!spline_->isValidIndex(selectedPoint_) || spline_->getPoint(selectedPoint_).split) return;
    beginEdit();
    spline_->splitPoint(selectedPoint_);
}

void SplineEditorWindow::unsplitSelected() {
    if (!spline_->isValidIndex(selectedPoint_) || !spline_->getPoint(selectedPoint_).split) return;
    beginEdit();
    spline_->unsplitPoint(selectedPoint_);
    // Fewer points may remain after joining, so an index past the end falls back to the last
    // point, or to -1 when none is left.
    if (!spline_->isValidIndex(selectedPoint_)) selectedPoint_ = spline_->pointCount() - 1;
}

// Both reset the time scale first, so the spline lands where the scale shown puts it.
void SplineEditorWindow::goToSplineStart() {
    find<GUISlider>("slider_timezoom")->setValue(defaultTimeZoom);
    timeZoom_ = defaultTimeZoom;
    // Puts the first point at the screen's left edge: a spline that starts at 1600 ms gets the
    // offset -200 at zoom 8, and 1600 / 8 - 200 is 0.
    scrollOffset_ = truncated(-static_cast<double>(spline_->firstTime()) / timeZoom_);
}

void SplineEditorWindow::goToSplineEnd() {
    find<GUISlider>("slider_timezoom")->setValue(defaultTimeZoom);
    timeZoom_ = defaultTimeZoom;
    // Puts the last point 5000 ms from the left edge, which is pixel 625 at zoom 8, so the stretch
    // leading up to it is in view.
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
    // The message goes to the log and the info line first, so it is still seen when there is no
    // manager to open a dialog.
    showError(message);
    if (manager == nullptr) return;
    manager->openDialog(this, DialogInfo, "dialog_error");
    if (GUIDialog* dialog = manager->activeDialog()) dialog->setMessage(message);
}

bool SplineEditorWindow::saveSpline(bool replace) {
    const std::string name = spline_->getName();
    if (!SplineManager::isUsableName(name)) {
        reportFailure("cannot save spline: \"" + name + "\" cannot be a file name");
        return false;
    }
    // Read before saving, because the question and the log line below describe how the file stood
    // before the attempt.
    const Document::DiskState state = doc_->diskState();
    switch (doc_->save(replace)) {
    // Nothing has been saved at this point, hence false. A "yes" to the question comes back
    // through onDialogResult, which calls this again with replace set.
    case Document::SaveResult::NeedsQuestion:
        ask("dialog_confirm_replace", name + ".txt " +
                                          (state == Document::DiskState::Changed ? "changed on disk" : "not read") +
                                          ": replace it?");
        democore::logMessage("spline " + name + ": " + doc_->file() +
                             (state == Document::DiskState::Changed ? " changed on disk since the editor read it"
                                                                    : " was not read by the editor"));
        return false;
    case Document::SaveResult::Failed:
        reportFailure("cannot save spline " + name + " to " + doc_->file());
        return false;
    case Document::SaveResult::Saved:
        break;
    }
    // The save may have created a file that the list does not show yet.
    refreshSplineList();
    showAction("saved spline " + name + " to " + doc_->file());
    return true;
}

bool SplineEditorWindow::reloadSpline() {
    const std::string name = spline_->getName();
    if (!SplineManager::isUsableName(name)) {
        reportFailure("cannot reload spline: \"" + name + "\" cannot be a file name");
        return false;
    }
    // The document reads the file whole before it replaces the edited points.
    if (doc_->read(true) != Document::ReadResult::Read) {
        reportFailure("cannot reload spline " + name + " from " + doc_->file());
        return false;
    }
    selectedPoint_ = -1;
    setWidgetsFromSpline();
    const int count = spline_->pointCount();
    showAction("reloaded spline " + name + " from " + doc_->file() + ", " + str(count) +
               (count == 1 ? " point" : " points"));
    return true;
}

void SplineEditorWindow::deleteAllPoints() {
    // One beginEdit covers the whole loop, so a single undo brings all the points back. An empty
    // spline records nothing.
    if (spline_->pointCount() > 0) beginEdit();
    while (spline_->pointCount() > 0)
        spline_->removePoint(0);
    selectedPoint_ = -1;
}

bool SplineEditorWindow::askFirst(const std::string& tag, const std::string& question) {
    // True means that a question is open and the caller must stop; the action follows from
    // onDialogResult. False means go ahead now, either because nothing would be lost or because
    // there is no manager to ask through.
    if (!isUnsaved() || manager == nullptr) return false;
    ask(tag, question);
    return true;
}

void SplineEditorWindow::ask(const std::string& tag, const std::string& question) {
    if (manager == nullptr) return;
    manager->openDialog(this, DialogConfirmation, tag);
    if (GUIDialog* dialog = manager->activeDialog()) dialog->setMessage(question);
    democore::logMessage("asking: " + question);
}

void SplineEditorWindow::startNewSpline() {
    // Only asks for the name. The spline is made by makeNewSpline once the dialog returns its
    // text.
    if (manager == nullptr) return;
    manager->openDialog(this, DialogTextInput, "dialog_newsplinename");
    if (GUIDialog* dialog = manager->activeDialog()) dialog->setMessage("splinename");
}

void SplineEditorWindow::deleteSpline() {
    // Only the points go. The spline stays open and registered, its file is not touched, and undo
    // brings the points back.
    deleteAllPoints();
    showAction("removed every point of spline " + spline_->getName());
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
    } else if (name == "button_beatgrid") {
        const std::string& beat = chooseNextBeat();
        find<GUIButton>("button_beatgrid")->setLabel("grid: " + (beat.empty() ? "none" : beat));
        showAction(beat.empty() ? "no beat grid" : "beat grid of " + beat);
    } else if (name == "button_undo") {
        undo();
    } else if (name == "button_redo") {
        redo();
    } else if (name == "button_loadspline") {
        // The actions that would lose unsaved changes run at once when nothing is unsaved.
        // Otherwise the tag given here leads onDialogResult to the same action after a "yes".
        if (!askFirst("dialog_confirm_reload", "discard changes, reload?")) reloadSpline();
    } else if (name == "button_deletespline") {
        if (!askFirst("dialog_confirm_delete", "unsaved: delete spline?")) deleteSpline();
    } else if (name == "button_newspline") {
        if (!askFirst("dialog_confirm_new", "unsaved: new spline?")) startNewSpline();
    } else if (manager != nullptr) {
        // The remaining buttons each open a text dialog. The tag has to match one that
        // onDialogResult knows, and the text is what the dialog shows.
        std::string tag;
        std::string text;
        if (name == "button_savesplineas") {
            tag = "dialog_savesplineas";
            text = spline_->getName();
        } else if (name == "button_movetoeffect") {
            tag = "dialog_link";
            text = "effect name";
        } else if (name == "button_teststuff") {
            tag = "dialog_teststuff";
            text = "replace this text";
        } else if (name == "button_openspline") {
            tag = "dialog_openspline";
            text = spline_->getName();
        } else if (name == "button_setcontrolpoint") {
            if (!spline_->isValidIndex(selectedPoint_)) return;
            const ControlPoint point = spline_->getPoint(selectedPoint_);
            tag = "dialog_setpoint";
            // The form that setSelectedPointFromText reads back: time and value with a space
            // between, as in "1500 0.25".
            text = str(point.time) + " " + str(point.value);
        } else {
            return;
        }
        manager->openDialog(this, DialogTextInput, tag);
        if (GUIDialog* dialog = manager->activeDialog()) dialog->setMessage(text);
    }
}

bool SplineEditorWindow::setSelectedPointFromText(const std::string& text) {
    if (!spline_->isValidIndex(selectedPoint_)) {
        reportFailure("cannot set point value: no point is selected");
        return false;
    }
    std::istringstream in(text);
    std::string timeWord;
    std::string valueWord;
    std::string extra;
    in >> timeWord >> valueWord >> extra;
    // The third word is read only to refuse it. "1500 0.25" passes, while "1500", "1500 0.25 x"
    // and "1.5 0.25" fail, the last because the time must be a whole number. The finite check
    // turns away values such as "inf" and "nan".
    int32_t time = 0;
    float value = 0.0f;
    if (valueWord.empty() || !extra.empty() || !parseWhole(timeWord, time) || !parseWhole(valueWord, value) ||
        !std::isfinite(value)) {
        reportFailure("cannot set point value: \"" + text + "\" is not \"time value\"");
        return false;
    }
    if (time < 0) {
        reportFailure("cannot set point value: time " + timeWord + " is negative");
        return false;
    }
    // A typed value outside the range is refused, where a dragged one is clamped. All the checks
    // come before beginEdit, so refused text leaves no undo step.
    if (value < spline_->getMinValue() || value > spline_->getMaxValue()) {
        reportFailure("cannot set point value: value " + valueWord + " is outside " +
                      str(spline_->getMinValue()) + " to " + str(spline_->getMaxValue()));
        return false;
    }
    beginEdit();
    // Taken before setPointTime, because indexAfterMove compares against the times as they stand
    // now.
    const int moved = indexAfterMove(selectedPoint_, time);
    spline_->setPointTime(selectedPoint_, time);
    selectedPoint_ = moved;
    spline_->setPointValue(selectedPoint_, value);
    showAction("set point " + str(selectedPoint_) + " to time " + str(time) + " value " + str(value));
    return true;
}

void SplineEditorWindow::onDialogResult(const std::string& tag, const void* result) {
    if (result == nullptr || manager == nullptr) return;
    // The dialog type decides what result points to: a bool for a confirmation, a string for a
    // text input. It has to be checked before either cast.
    if (manager->dialogType() == DialogConfirmation) {
        const bool yes = *static_cast<const bool*>(result);
        if (tag == "dialog_exit") {
            // "yes" ends the run once every spline is saved; a failed save shows its error
            // and the run goes on.
            if (!yes || saveAllUnsaved()) manager->requestExit();
            return;
        }
        if (!yes) return;
        if (tag == "dialog_confirm_reload")
            reloadSpline();
        else if (tag == "dialog_confirm_delete")
            deleteSpline();
        else if (tag == "dialog_confirm_new")
            startNewSpline();
        else if (tag == "dialog_confirm_replace")
            saveSpline(true);
        return;
    }
    if (manager->dialogType() != DialogTextInput) return;
    const GUITextInputDialog* dialog = manager->textInputDialog();
    if (dialog != nullptr && dialog->cancelled) return;
    // A copy, so the text stays usable while the branches below open further dialogs, for instance
    // to report a failure.
    const std::string text = *static_cast<const std::string*>(result);
    GUITextField* nameField = find<GUITextField>("textfield_splinename");

    if (tag == "dialog_newsplinename") {
        makeNewSpline(text);
    } else if (tag == "dialog_savesplineas") {
        if (!SplineManager::isUsableName(text)) {
            reportFailure("cannot save spline: \"" + text + "\" cannot be a file name");
            return;
        }
        // The field and the spline get the same name, so handleInput finds no difference and
        // records no second rename. Saving goes through saveSpline, which may still ask before it
        // replaces a file.
        if (text != spline_->getName()) beginEdit();
        nameField->setText(text);
        spline_->setName(nameField->getText());
        saveSpline();
    } else if (tag == "dialog_openspline") {
        openSpline(text);
        refreshSplineList();
    } else if (tag == "dialog_setpoint") {
        setSelectedPointFromText(text);
    } else if (tag == "dialog_link") {
        const democore::Demo* demo = GUIManager::demo();
        const democore::TimelineEntry* match = nullptr;
        if (demo != nullptr) {
            // Entries come in order of their start, so the earliest one with this scene name is
            // taken. One whose start is -1 counts as not found.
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
        beginEdit();
        // Moves the whole spline in time as one undo step, then scrolls so that its new start is
        // in view.
        spline_->moveStartTo(match->start);
        goToSplineStart();
        showAction("spline time set to effect " + text);
    }
}

std::string SplineEditorWindow::infoLine(int64_t mouseX, int64_t mouseY) const {
    const int64_t t = xToTime(mouseX);
    std::string line = "time " + str(t) + " ms value " + fixed4(spline_->evaluate(toTime(t)));
    // The point under the mouse (as a press would pick it) and the selected one, exactly.
    int under = -1;
    // The same distance rule as in pickPoint, repeated here because this method is const and must
    // leave the selection alone.
    int64_t best = 0;
    for (int i = 0; i < spline_->pointCount(); ++i) {
        const ControlPoint& p = spline_->points()[static_cast<size_t>(i)];
        const int64_t dx = std::abs(timeToX(p.time) - mouseX);
        const int64_t dy = std::abs(valueToY(p.value) - mouseY);
        if (dx >= pickRadius || dy >= pickRadius || dx * dx + dy * dy >= pickRadius * pickRadius) continue;
        if (under == -1 || dx * dx + dy * dy < best) {
            under = i;
            best = dx * dx + dy * dy;
        }
    }
    auto describe = [&](int i) {
        const ControlPoint& p = spline_->points()[static_cast<size_t>(i)];
        return str(i) + " = " + str(p.time) + " ms " + fixed4(p.value);
    };
    if (under != -1) line += "  under mouse: point " + describe(under);
    if (spline_->isValidIndex(selectedPoint_)) line += "  selected: point " + describe(selectedPoint_);
    return line;
}

// --- Drawing --------------------------------------------------------------------------------

int64_t SplineEditorWindow::firstMarkerTime() const {
    // The last marker at or before the left edge: when pixel 0 is time 5000 this gives 4000, and
    // for -500 it gives -4000. Starting there keeps the markers on multiples of the step while the
    // view scrolls.
    return floorToMultiple(xToTime(0), markerStep);
}

void SplineEditorWindow::draw() {
    // What is drawn later covers what came before, so the frame, waveform and grid come first,
    // then the curve with its points, the current time, and the widgets on top.
    drawFrame();
    const GUIColours& c = guiColours();
    const int R = rowHeight(1);
    const int sw = GUIInput::screenWidth();
    const float top = static_cast<float>(y);
    const float bottom = static_cast<float>(y + height);
    auto fx = [](int64_t v) { return static_cast<float>(v); };

    const TimeAxis axis{static_cast<double>(scrollOffset_), static_cast<double>(timeZoom_)};
    // The waveform lies in the lower part of the curve area, clear of the middle values.
    if (find<GUICheckbox>("checkbox_showwaveform")->isChecked())
        drawWaveform(axis, sw, top + (bottom - top) * 0.62f, bottom - 2.0f);
    drawBeatGrid(axis, sw, top, bottom);
    drawLoopSpan(axis, sw, top, bottom);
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
        // Only the part of the spline's time that is on screen gets sampled. A spline with a
        // single point has no stretch to draw, so the strip is skipped and just its point and time
        // line appear.
        const int64_t from = std::max<int64_t>(xToTime(0), spline_->firstTime());
        const int64_t to = std::min<int64_t>(spline_->lastTime(), xToTime(sw));
        if (from < to) {
            // One sample per pixel column, and one at every point's own time between two
            // columns, so a point and a jump lie on the curve at any zoom.
            democore::setLineWidth(2.0f);
            glColor4f(curveRed.r, curveRed.g, curveRed.b, curveRed.a);
            glBegin(GL_LINE_STRIP);
            sampleCurve(from, to, [&](int64_t px, int64_t py) { glVertex2f(fx(px), fx(py)); });
            glEnd();
            democore::setLineWidth(1.0f);
        }

        if (find<GUICheckbox>("checkbox_showcontrolpoints")->isChecked()) {
            const bool ruler = find<GUICheckbox>("checkbox_showruler")->isChecked();
            for (int i = 0; i < spline_->pointCount(); ++i) {
                const ControlPoint& point = spline_->points()[static_cast<size_t>(i)];
                const float px = fx(timeToX(point.time));
                const float py = fx(valueToY(point.value));
                // A split point is drawn as a ring, the others as a filled dot. A green line joins
                // a point to its split partner.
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
    if (isUnsaved()) {
        const GUITextField* name = find<GUITextField>("textfield_splinename");
        drawColouredText(fx(name->x + name->width + 6), fx(name->y + 2), "* unsaved", curveRed, TextTopLeft);
    }
}

void SplineEditorWindow::sampleCurve(int64_t from, int64_t to,
                                     const std::function<void(int64_t, int64_t)>& vertex) const {
    // Hands the curve to vertex as pixel positions from left to right, clear of any drawing calls.
    // An empty range gives nothing, and a single moment gives one vertex.
    if (from > to) return;
    const std::vector<ControlPoint>& points = spline_->points();
    // The binary search relies on the spline keeping its points ordered by time. next then moves
    // forward through them once, alongside the columns.
    auto next = std::lower_bound(points.begin(), points.end(), from,
                                 [](const ControlPoint& p, int64_t t) { return p.time < t; });
    int64_t lastX = timeToX(from);
    int64_t lastY = valueToY(spline_->evaluate(toTime(from)));
    vertex(lastX, lastY);
    auto emit = [&](int64_t t) {
        // A sample on the same pixel as the last one is dropped. The same column at another height
        // is kept, which is how a jump becomes a vertical stroke.
        const int64_t px = timeToX(t);
        const int64_t py = valueToY(spline_->evaluate(toTime(t)));
        if (px == lastX && py == lastY) return;
        vertex(px, py);
        lastX = px;
        lastY = py;
    };
    // Columns from the one after `from` to the one of `to`.
    for (int64_t column = timeToX(from) + 1;; ++column) {
        // At zoom 8 and offset 0, the range 0 to 20 is sampled at 8, 16 and 20, the last cut down
        // from 24. A point at time 10 is sent between 8 and 16. A point that falls exactly on a
        // column is met again at the next one, and emit drops the repeat.
        const int64_t t = std::min(xToTime(column), to);
        while (next != points.end() && next->time < t) {
            if (next->time > from) emit(next->time);
            ++next;
        }
        emit(t);
        // The min above makes t land exactly on the end, so the curve's last moment is sampled
        // before the loop stops.
        if (t >= to) break;
    }
}

} // namespace demogui
