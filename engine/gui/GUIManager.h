#pragma once
// The developer GUI's manager: builds every window and dialog once, groups the windows
// into three views (Ctrl+1, Ctrl+2, Ctrl+3), routes the frame's input and draws the
// current view with the mouse mark and the open dialog on top.
//
// The frame loop reaches it only through the core's DeveloperOverlay interface, which
// initGUI registers. View 1: timeline, general info, render statistics, help. View 2: the
// spline editor. View 3: general info, render
// statistics, help.
//
// A new window joins in build(): addWindow (std::make_unique<W> (), x, y, width, height,
// {views}) places it, hands it the manager and builds its widgets; the demo is at
// GUIManager::demo(). A window opens a dialog with
//     manager->openDialog(this, DialogTextInput, "dialog_name");
//     manager->textInputDialog()->setMessage("default text"); // optional
// and gets the answer in its onDialogResult (tag, result) override: result points to a
// std::string for DialogTextInput, to a bool for DialogConfirmation and DialogInfo. While
// the dialog is open it alone gets input and the GUI holds the keyboard.
//
// Routing of a window (GUIWindow::handleInput, mostly while the mouse is inside it): a
// left release over an enabled button calls onButton (name) unless the press went to
// something else; the key goes to the focused widget; every enabled widget under the
// mouse gets the press and wheel hooks and becomes focused when it then reports hasFocus;
// over no widget the window's own hooks run. Held and release hooks follow the press:
// they go to what was under it, wherever the mouse is. A press anywhere but on the
// focused widget ends its editing. A key no widget took goes to the window's onKey. Keys a
// window's own onKey receives also reach the developer keys (only a focused widget or a
// dialog takes the keyboard).

#include "base/DeveloperOverlay.h"
#include "gui/GUIComponent.h"
#include "resources/RenderStatistics.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace democore {
class Demo;
}

namespace demogui {

class TimelineWindow;
class GeneralInfoWindow;
class RenderStatisticsWindow;
class HelpWindow;
class SplineEditorWindow;
class GUIConfirmationDialog;
class GUIInfoDialog;
class GUITextInputDialog;

enum DialogType { DialogConfirmation = 1, DialogInfo = 2, DialogTextInput = 3 };

class GUIManager {
  public:
    // The first call builds the windows and dialogs at the screen size in GUIInput.
    static GUIManager& instance();

    // Routes the input of the last snapshot. True while the GUI holds the keyboard: a
    // dialog is open, a widget of the current view is focused, or a key the GUI took
    // (typed into a field or a dialog) is still held down, so that neither its press nor
    // its holding ever reaches the developer or production keys.
    bool handleInput();
    // updateGUIInput, less the digit of a Ctrl+1/2/3 view switch (the next routing
    // switches to that view); a frame whose keyboard the GUI held then forgets its pending
    // keys, and in the frame a window opened a dialog the snapshot's key is dropped (it
    // came with the click, not for the dialog).
    void takeInputSnapshot();
    // True while a text field of the current view or of the open dialog is being edited,
    // or while an Escape the GUI took is still held: Escape then ends the editing, not
    // the run.
    bool takesEscape() const;
    // A way out of the run in developer mode (Escape, the demo's end, a closed window) with
    // unsaved splines: the first one opens the question "save unsaved splines?" and returns
    // false (the run goes on); "yes" saves them and ends the run, "no" ends it, a second
    // Escape or close request ends it without saving. The demo's end, which stands every
    // frame, first waits for a dialog already open, then for the answer, and asks again
    // when a failed save left the splines unsaved. True otherwise.
    bool allowsExit(democore::ExitRequest request = democore::ExitRequest::Escape);
    bool exitRequested() const { return exitRequested_; }
    // The run is to end (the answer to the exit question).
    void requestExit();
    void draw();
    // True while the question "save unsaved splines?" is open.
    bool exitQuestionOpen() const;

    // Opens dialog `type` (DialogType) for `requester`; the requester's onDialogResult
    // (tag, result) is called in the frame the dialog finishes.
    void openDialog(GUIComponent* requester, int type, const std::string& tag);
    GUIDialog* activeDialog() const { return activeDialog_; }
    int dialogType() const { return dialogType_; }
    const void* dialogResult() const { return dialogResult_; }

    int currentView() const { return currentView_; }
    void setCurrentView(int view);
    // The windows of view 1, 2 or 3 in drawing and routing order (empty for others).
    const std::vector<GUIWindow*>& viewWindows(int view) const;

    // Places a window (setRect, setManager, createWidgets), keeps it and appends it to
    // the views listed (1-3). Used for the spline editor and by tests and tools.
    GUIWindow* addWindow(std::unique_ptr<GUIWindow> window, int x, int y, int width, int height,
                         const std::vector<int>& views);

    TimelineWindow* timelineWindow() const { return timelineWindow_; }
    GeneralInfoWindow* generalInfoWindow() const { return generalInfoWindow_; }
    RenderStatisticsWindow* renderStatisticsWindow() const { return renderStatisticsWindow_; }
    HelpWindow* helpWindow() const { return helpWindow_; }
    SplineEditorWindow* splineEditorWindow() const { return splineEditorWindow_; }
    GUIConfirmationDialog* confirmationDialog() const { return confirmationDialog_; }
    GUIInfoDialog* infoDialog() const { return infoDialog_; }
    GUITextInputDialog* textInputDialog() const { return textInputDialog_; }

    // The render counters of the production's draw in this frame, taken before the GUI
    // draws anything of its own.
    const democore::RenderStatistics& sceneStatistics() const { return sceneStatistics_; }

    static democore::Demo* demo();

    // Drops the built manager: the next instance() builds a fresh one (tests).
    static void resetForTests();
    // The demo handed to initGUI is gone (a test that made one ends): the windows built
    // from now on see none.
    static void forgetDemo();

  private:
    GUIManager();
    void build();
    void askAboutUnsavedSplines();
    void endWithoutSaving();
    void beginGUIDrawing();
    void endGUIDrawing();

    int currentView_ = 1;
    std::vector<GUIWindow*> views_[3];
    std::vector<std::unique_ptr<GUIWindow>> owned_;

    TimelineWindow* timelineWindow_ = nullptr;
    GeneralInfoWindow* generalInfoWindow_ = nullptr;
    RenderStatisticsWindow* renderStatisticsWindow_ = nullptr;
    HelpWindow* helpWindow_ = nullptr;
    SplineEditorWindow* splineEditorWindow_ = nullptr;
    bool exitAsked_ = false;
    bool exitRequested_ = false;
    GUIConfirmationDialog* confirmationDialog_ = nullptr;
    GUIInfoDialog* infoDialog_ = nullptr;
    GUITextInputDialog* textInputDialog_ = nullptr;

    GUIComponent* requester_ = nullptr;
    GUIDialog* activeDialog_ = nullptr;
    int dialogType_ = 0;
    const void* dialogResult_ = nullptr;
    std::string dialogTag_;

    std::set<int> takenKeys_;   // keys the GUI took that are still held down
    bool heldKeyboard_ = false; // handleInput of this frame held the keyboard
    bool dialogJustOpened_ = false; // a window opened a dialog in this frame's routing
    int snapshotView_ = 0;          // the view a Ctrl+digit of the last snapshot switches to
    democore::RenderStatistics sceneStatistics_;
};

// Prepares the GUI for a demo: reads the window's client size into GUIInput, remembers
// the demo, takes the font registered as "guifont" at scale 0.5 (without it the GUI draws
// no text), sets the colour scheme and registers the GUI as the frame loop's overlay.
// A null demo (a production without a timeline) gets no timeline drawn.
void initGUI(democore::Demo* demo);

} // namespace demogui
