#pragma once
// The spline editor: view 2 of the developer GUI. Draws one spline as a curve over demo
// time and edits it with the mouse: add points, pick and drag them, split them, shift
// the whole spline, scroll and zoom the time axis. It edits the spline "testispline",
// which the frame loop evaluates every frame while the spline preview is on, so the
// glow follows the curve as it is edited.
//
// Screen mapping: time 0 lies at screen x scrollOffset, timeZoom milliseconds per pixel.
// The "value scale" slider sets how many units of value the window's height shows,
// centred on 0.5: at 1, value 0 lies on the window's top edge and 1 on its bottom edge
// (both edges belong to the curve area, so both ends can be clicked).
//
// Every edit of a spline can be undone (Ctrl+Z) and redone (Ctrl+Shift+Z, Ctrl+Y); a drag or
// a slider held is one step. Each spline opened (the list of the spline directory, or
// "testispline") is a SplineDocument: its own history, the state last saved or read (the
// unsaved mark beside the name) and its file's state. The editor starts on "testispline"
// as its file holds it (else the spline the preview made, else empty); a file that changes
// on disk under a spline without unsaved changes is read again, and a save over a file the
// editor did not read, or one changed since, asks first.
//
// Points are picked by a press and follow the mouse only once it has moved a few pixels
// with the button held, by its movement since the press: a click never moves a point.

#include "gui/GUIComponent.h"
#include "math/Spline.h"
#include "math/SplineDocument.h"
#include "math/SplineHistory.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace demogui {

class SplineEditorWindow : public GUIWindow {
  public:
    // The edit modes, the values of "radiobutton_editmode".
    enum EditMode { AddPoints = 1, EditPoints = 2, EditTimeline = 3 };

    SplineEditorWindow();
    ~SplineEditorWindow() override;

    void createWidgets() override;
    bool handleInput() override;
    void draw() override;
    bool contains(int px, int py) const override;
    void onLeftPress() override;
    void onLeftHeld() override;
    void onRightHeld() override;
    void onWheel() override;
    void onKey(int key) override;
    void onButton(const std::string& name) override;
    void onDialogResult(const std::string& tag, const void* result) override;

    // Coordinate maps, truncated toward zero; x is a screen x, y one inside the window's
    // rows. Far times and values give far (but finite) coordinates.
    int64_t timeToX(int64_t time) const;
    int64_t xToTime(int64_t x) const;
    int64_t valueToY(float value) const;
    float yToValue(int64_t py) const;

    // The value range the window shows from its top edge to its bottom edge.
    float valueTop() const { return 0.5f - valueSpan_ / 2.0f; }
    float valueSpan() const { return valueSpan_; }

    // Selects the nearest point closer than 30 pixels to (x, y) (the lower index among
    // equals); false, with the selection unchanged, when there is none.
    bool pickPoint(int64_t x, int64_t y);
    // Removes the selected point (with its split partner); with `reselect` the nearest
    // remaining point within 30 pixels of where it was becomes selected.
    void deletePoint(bool reselect);
    void splitSelected();
    void unsplitSelected();
    void goToSplineStart();
    void goToSplineEnd();
    // Logs the message and shows it on the action line.
    void showAction(const std::string& message);
    // Logs "GUI error: " and the message; shows the bare message on the action line.
    void showError(const std::string& message);

    // Saves under the spline's current name through its document; a name that cannot be
    // a file name, or a failed write, is reported in the info dialog. A file the editor did
    // not read, or one changed on disk since, is replaced only after the yes/no question
    // (false until then), or at once with `replace`.
    bool saveSpline(bool replace = false);
    // Reads the file of the spline's current name in place of its points; the spline is
    // unchanged when the file cannot be read.
    bool reloadSpline();
    void deleteAllPoints();

    // Marker times (multiples of 4000 ms) from the first one at or before the left
    // screen edge; the series ends before `xToTime` (screen width).
    int64_t firstMarkerTime() const;

    // Undo and redo of the spline shown; false when there is no step.
    bool undo();
    bool redo();
    // The spline shown has points, kind or values other than when last saved or read (a
    // new name alone loses nothing).
    bool isUnsaved() const;
    // Any spline opened in the editor is unsaved.
    bool anyUnsaved() const;
    // Saves every unsaved spline; false when one could not be saved.
    bool saveAllUnsaved();
    // Shows the spline of that name: one already open (read again from its file when it
    // has no unsaved change), else the registry's, else a new one; a file of that name is
    // read into the last two (empty when there is none). False for a name that cannot be
    // a file name.
    bool openSpline(const std::string& name);
    // The names the spline list shows: "testispline" and the files of the spline directory;
    // the list adds the splines open in the editor.
    static std::vector<std::string> listedSplineNames();
    void refreshSplineList();
    // Applies "TIME VALUE" typed for the selected point, exactly; false (error dialog,
    // nothing changed) for anything else.
    bool setSelectedPointFromText(const std::string& text);
    // A time placed or dragged to: on the chosen beat's grid unless Shift is held.
    int32_t snapTime(int64_t t) const;
    // The curve's vertices from time `from` to `to` in screen coordinates: one per pixel
    // column and one at each point's time, consecutive equal vertices once.
    void sampleCurve(int64_t from, int64_t to, const std::function<void(int64_t, int64_t)>& vertex) const;
    // The info line's text for the mouse at screen x `mouseX`, y `mouseY`.
    std::string infoLine(int64_t mouseX, int64_t mouseY) const;
    democore::SplineHistory& history() { return doc_->history(); }
    democore::SplineDocument& document() { return *doc_; }

    democore::Spline* spline() const { return spline_; }
    int selectedPoint() const { return selectedPoint_; }
    void setSelectedPoint(int index) { selectedPoint_ = index; }
    int64_t scrollOffset() const { return scrollOffset_; }
    void setScrollOffset(int64_t offset) { scrollOffset_ = offset; }
    // Sets the time scale (ms per pixel, as the slider allows) with its slider.
    void setTimeZoom(float zoom);
    float timeZoom() const { return timeZoom_; }
    int editMode() const { return editMode_; }

  private:
    using Document = democore::SplineDocument;
    // Before an edit of the shown spline (see SplineHistory::record).
    void beginEdit(int mergeKey = 0);
    void showDocument(Document& doc);
    Document* findDocument(const std::string& name);
    // Reads again every file changed on disk under a spline without unsaved changes.
    void followDisk();
    // "new spline": a new spline of that name, shown; false (error dialog) when the name
    // cannot be a file name or a spline of that name is open or registered.
    bool makeNewSpline(const std::string& name);
    // Opens the yes/no question for a button's action when the spline is unsaved; false
    // when there was nothing to ask (the action goes ahead at once).
    bool askFirst(const std::string& tag, const std::string& question);
    void ask(const std::string& tag, const std::string& question);
    void startNewSpline();
    void deleteSpline();

    // The index `index` has after its time is set to `time` (the points' stable order).
    int indexAfterMove(int index, int32_t time) const;
    // A key this window acts on is down in the GL window this frame (before the GUI's
    // snapshot has it): taken, so it never acts as a developer key as well.
    bool takesLiveKey() const;
    bool anyFieldEditing() const;
    void reportFailure(const std::string& message);
    void setWidgetsFromSpline();

    // Sets the time scale; the time under screen x `anchorX` stays where it is.
    void zoomAround(float zoom, int anchorX);

    int selectedPoint_ = -1;
    int64_t scrollOffset_ = 0;
    float timeZoom_ = 8.0f;
    float valueSpan_ = 1.0f;

    // The left press in the curve area being followed: where it was, whether the mouse has
    // moved far enough since to drag, and the picked point's time and value at the press.
    bool pressed_ = false;
    bool dragging_ = false;
    int pressX_ = 0;
    int pressY_ = 0;
    int lastDragX_ = 0;
    bool pressPicked_ = false;
    int32_t pressTime_ = 0;
    float pressValue_ = 0.0f;
    int editMode_ = AddPoints;
    democore::Spline* spline_ = nullptr; // kept for the life of the program
    std::deque<Document> documents_;
    Document* doc_ = nullptr;
    // The kind and values the widgets were last set to: a widget that differs was changed
    // by the user, and only then is the spline changed (and an undo step kept).
    int shownType_ = -1;
    float shownStiffness_ = 0.0f;
    float shownTension_ = 0.0f;
    float shownBias_ = 0.0f;
    int shownListIndex_ = -1;
};

} // namespace demogui
