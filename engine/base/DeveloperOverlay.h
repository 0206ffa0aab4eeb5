#pragma once
// The seam between the frame loop and the developer overlay. The core knows the overlay
// only through this interface; the overlay registers itself at start-up (the GUI toolkit's
// initGUI does), so the core and its tests build and run without it.

namespace democore {

// The ways out of a run that the overlay may hold back in developer mode.
enum class ExitRequest {
    Escape,  // Escape went down
    DemoEnd, // the clock is at or past the end time (asked every frame while it is)
    Close,   // the window is to close: Alt+F4 or the window manager's close button
};

class DeveloperOverlay {
  public:
    virtual ~DeveloperOverlay() = default;

    // Routes the input of the last snapshot. Called by DemoSystem::handleKeys once per
    // frame, only in developer mode, while the overlay is visible and the production is a
    // timeline demo. True while the overlay holds the keyboard: the developer keys and the
    // production's own keys are then skipped for the frame. An overlay that held the
    // keyboard forgets the frame's pending keys (DemoSystem::dropPendingKeyEdges) once its
    // snapshot has read them, so they never act later as developer keys.
    virtual bool handleInput() = 0;

    // Takes this frame's input snapshot: once per frame, after the production's update and
    // before the screen is cleared, whether the overlay is visible or not.
    virtual void takeInputSnapshot() = 0;

    // Draws the overlay over the frame (only while visible, and for a timeline demo).
    virtual void draw() = 0;

    // True while the overlay wants Escape for itself (text being edited): the run then
    // does not end on it. Asked only while the overlay is routed.
    virtual bool takesEscape() const { return false; }

    // Asked in developer mode, for a timeline demo, whenever the run would end through
    // `request`. False keeps it running: the overlay has asked about unsaved work, and its
    // answer (or a second Escape or close request) ends the run.
    virtual bool allowsExit(ExitRequest /*request*/) { return true; }
    // True once the overlay's answer to that question ends the run.
    virtual bool exitRequested() const { return false; }
};

// The registered overlay, null when none. Not owned.
DeveloperOverlay* developerOverlay();
void setDeveloperOverlay(DeveloperOverlay* overlay);

} // namespace democore
