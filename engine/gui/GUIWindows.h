#pragma once
// The developer GUI's read-only windows: the timeline, general info, help and render
// statistics. None of them has widgets; draw is their only behaviour.

#include "gui/GUIComponent.h"
#include "gui/LabelLayout.h"
#include "math/Color4.h"

#include <cstdint>
#include <string>
#include <vector>

namespace democore {
class Demo;
}

namespace demogui {

// One text of the timeline where the layout put it: its lines from the box's top left, each
// a line height and 2 pixels below the one before.
struct TimelineLabel {
    std::vector<std::string> lines;
    LabelBox box;
    democore::Color4 colour;
};

// A time line centred on the current demo time, 100 ms per pixel: the demo's timeline
// entries, the script's events and trigger lists, the demo end and the jump time. Their
// labels are laid out in rows of their bands (entries, then the demo end, jump time and the
// entries' end times, then events, then trigger lists) so that none covers another or the
// waveform along the bottom.
class TimelineWindow : public GUIWindow {
  public:
    void draw() override;
    // The frame's labels with `now` at the centre of a screen `screenWidth` wide, in the GUI
    // font: no two boxes intersect and none enters waveformBand.
    std::vector<TimelineLabel> labels(int64_t now, int screenWidth) const;
    // Where the song's waveform is drawn: the bottom band, below the trigger lists' row.
    LabelBox waveformBand(int screenWidth) const;
    void createWidgets() override {}
    void setDemo(democore::Demo* d) { demo = d; }
    // In developer mode a left press sets the loop's start at the time under the mouse, a
    // right press its end.
    void onLeftPress() override;
    void onRightPress() override;
    // The time under screen x with `now` at the centre (the inverse of timeToX).
    static int64_t xToTime(int64_t x, int64_t now, int screenWidth);

    // Screen x of time t with `now` at the screen's horizontal centre. 64-bit arithmetic:
    // script times may be any 32-bit value.
    static int64_t timeToX(int64_t t, int64_t now, int screenWidth);

  private:
    democore::Demo* demo = nullptr;
};

// fps, time, demo end, jump time and the current view's name.
class GeneralInfoWindow : public GUIWindow {
  public:
    void draw() override;
    void createWidgets() override {}
    std::vector<std::string> lines() const;
};

// The developer key list. Sizes itself to its lines (170 pixels wide) at every draw.
class HelpWindow : public GUIWindow {
  public:
    void draw() override;
    void createWidgets() override {}
    static const std::vector<std::string>& lines();
    static constexpr int textMargin = 4; // left of the text, and at least right of it
};

// The render counters of the frame's scene (taken before the GUI drew anything).
class RenderStatisticsWindow : public GUIWindow {
  public:
    void draw() override;
    void createWidgets() override {}
    std::vector<std::string> lines() const;
};

// The name the general info window shows for a view: "timeline view", "spline editor
// view", "parameter view".
std::string viewName(int view);

} // namespace demogui
