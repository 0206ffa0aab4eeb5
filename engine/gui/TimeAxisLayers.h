#pragma once
// What the spline editor and the timeline window draw under their time axis: the song's
// waveform, the chosen beat's grid and the loop span. Both map time to screen x linearly;
// they hand over the map as the screen x of time 0 and the milliseconds per pixel.

#include "gui/GUIDraw.h"
#include "sync/BeatGrid.h"
#include "sync/Waveform.h"

#include <cstdint>
#include <string>

namespace demogui {

// A linear time axis: x = originX + t / msPerPixel.
struct TimeAxis {
    double originX = 0.0;
    double msPerPixel = 1.0;
    double toX(double t) const { return originX + t / msPerPixel; }
    double toTime(double x) const { return (x - originX) * msPerPixel; }
};

// The beat whose grid is drawn and snapped to ("" for none), shared by both windows.
const std::string& chosenBeat();
void setChosenBeat(const std::string& name);
// The next beat of the script after the chosen one, then none again; returns the name.
const std::string& chooseNextBeat();
// The chosen beat's grid; invalid when none is chosen or it is gone.
democore::BeatGrid chosenGrid();

// The decoded music's waveform, made on first use (empty without music).
democore::Waveform& songWaveform();

// Fills screen columns 0 .. screenWidth - 1 between top and bottom: one vertical line per
// column from its min to its max, centred on the middle.
void drawWaveform(const TimeAxis& axis, int screenWidth, float top, float bottom);
// Beat lines (bars stronger) at least 8 pixels apart, thinned by whole bars when zoomed out.
void drawBeatGrid(const TimeAxis& axis, int screenWidth, float top, float bottom);
// The loop span of developer mode, shaded, with its ends marked (a lone end too) and, with
// `label`, "loop" beside its start. A window that lays out its own labels draws that one
// itself, in loopColour.
void drawLoopSpan(const TimeAxis& axis, int screenWidth, float top, float bottom, bool label = true);
const Color4& loopColour();

} // namespace demogui
