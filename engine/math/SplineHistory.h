#pragma once
// Undo and redo of spline edits. Each step keeps the whole edited state of the spline
// (name, kind, its three values, the points) from before the edit: splines are small, and
// a whole copy restores every operation exactly, whatever it touched.
//
// An edit records the state before it with `record`. Edits that go on over many frames
// (a drag, a slider held) pass the same non-zero merge key on every frame: while the key
// stays the same they stay one step, until `endMerge` (the button let go) or another key.

#include "math/Spline.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace democore {

// What undo restores, and what "unsaved" compares: not the value range (a view setting).
struct SplineState {
    std::string name;
    uint32_t type = 0;
    float stiffness = 0.0f;
    float tension = 0.0f;
    float bias = 0.0f;
    std::vector<ControlPoint> points;

    bool operator==(const SplineState&) const = default;
    // The same kind, values and points, whatever the names.
    bool sameContent(const SplineState& other) const {
        return type == other.type && stiffness == other.stiffness && tension == other.tension &&
               bias == other.bias && points == other.points;
    }

    static SplineState of(const Spline& spline);
    // Sets the spline to this state; its value range stays as it is.
    void applyTo(Spline& spline) const;
};

class SplineHistory {
  public:
    static constexpr size_t kDefaultDepth = 200;
    explicit SplineHistory(size_t depth = kDefaultDepth) : depth_(depth) {}

    // Before an edit: keeps `before` as the step undo returns to and forgets the redo
    // steps. With a merge key equal to the open one nothing is kept (the edit goes on).
    void record(const SplineState& before, int mergeKey = 0);
    void record(const Spline& before, int mergeKey = 0) { record(SplineState::of(before), mergeKey); }
    // The multi-frame edit is over: the next record is a step of its own.
    void endMerge() { openMerge_ = 0; }

    // Set `spline` one step back (or forward); false, nothing changed, when there is none.
    bool undo(Spline& spline);
    bool redo(Spline& spline);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    size_t undoSteps() const { return undo_.size(); }
    size_t redoSteps() const { return redo_.size(); }
    void clear();

  private:
    size_t depth_;
    int openMerge_ = 0;
    std::deque<SplineState> undo_;
    std::deque<SplineState> redo_;
};

} // namespace democore
