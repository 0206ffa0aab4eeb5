/*
 * Moves whole spline states between an undo and a redo stack. Undo and redo each save the current
 * state on the opposite stack before applying the stored one, so a step can be taken back and
 * forth.
 */
#include "math/SplineHistory.h"

namespace democore {

SplineState SplineState::of(const Spline& spline) {
    SplineState s;
    s.name = spline.getName();
    s.type = spline.getType();
    s.stiffness = spline.getStiffness();
    s.tension = spline.getTension();
    s.bias = spline.getBias();
    s.points = spline.points();
    return s;
}

void SplineState::applyTo(Spline& spline) const {
    const float minValue = spline.getMinValue();
    const float maxValue = spline.getMaxValue();
    Spline restored;
    restored.setRange(minValue, maxValue);
    restored.setName(name);
    restored.setType(type);
    restored.setStiffness(stiffness);
    restored.setTension(tension);
    restored.setBias(bias);
    // Points go in as stored: they were ordered and linked when they were recorded.
    restored.restorePoints(points);
    spline = restored;
}

void SplineHistory::record(const SplineState& before, int mergeKey) {
    if (mergeKey != 0 && mergeKey == openMerge_ && !undo_.empty()) return;
    openMerge_ = mergeKey;
    undo_.push_back(before);
    // Drops the oldest steps first; with a depth of 0 even the new one goes.
    while (undo_.size() > depth_)
        undo_.pop_front();
    redo_.clear();
}

bool SplineHistory::undo(Spline& spline) {
    if (undo_.empty()) return false;
    redo_.push_back(SplineState::of(spline));
    undo_.back().applyTo(spline);
    undo_.pop_back();
    // Closes the open merge, so a later record with the same key becomes a step of its own.
    openMerge_ = 0;
    return true;
}

bool SplineHistory::redo(Spline& spline) {
    if (redo_.empty()) return false;
    // Needs no trimming to the depth: it only refills a place that undo emptied.
    undo_.push_back(SplineState::of(spline));
    redo_.back().applyTo(spline);
    redo_.pop_back();
    openMerge_ = 0;
    return true;
}

void SplineHistory::clear() {
    undo_.clear();
    redo_.clear();
    openMerge_ = 0;
}

} // namespace democore
