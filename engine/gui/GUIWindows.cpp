/*
 * Paints the developer GUI's read-only windows from state that is read afresh at every draw. The
 * timeline converts between times and pixels with timeToX and xToTime, paints its bands, and then
 * draws the texts that labels has laid out; its mouse presses use the same conversion to set the
 * loop. labels repeats the on-screen tests of draw and has to be given the same time and screen
 * width, or texts and boxes would drift apart. The other windows build their text in lines and
 * draw it row by row inside the frame.
 */
#include "gui/GUIWindows.h"

#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIManager.h"
#include "gui/TimeAxisLayers.h"
#include "sync/SyncManager.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace demogui {

namespace {

// Screen coordinates of far-off times are clamped well outside any screen, so the GL
// vertex stays a sane float.
float screenCoord(int64_t v) {
    // The clamp happens in 64-bit integers before the conversion, so a far-off time keeps its side
    // of the screen: x = -5000000 becomes -1000000 and still lies to the left.
    return static_cast<float>(std::clamp<int64_t>(v, -1000000, 1000000));
}

} // namespace

// Numbers other than 1 to 3 give an empty name, which the general info window draws as a blank
// last row.
std::string viewName(int view) {
    switch (view) {
    case 1:
        return "timeline view";
    case 2:
        return "spline editor view";
    case 3:
        return "parameter view";
    default:
        return "";
    }
}

// --- Timeline ---------------------------------------------------------------------------

int64_t TimelineWindow::timeToX(int64_t t, int64_t now, int screenWidth) {
    // Division truncates toward zero, so the axis is symmetric around the centre.
    return screenWidth / 2 - (t - now) / -100;
}

// Halves the width with the same integer division as timeToX, so a pixel converted to a time and
// back is unchanged. On a screen 1000 wide with now = 5000, x = 520 gives 5000 + 20 * 100 = 7000,
// and timeToX(7000) gives 520 again. The other direction loses the part below 100 ms: 7050 also
// lands on 520.
int64_t TimelineWindow::xToTime(int64_t x, int64_t now, int screenWidth) {
    return now + (x - screenWidth / 2) * 100;
}

void TimelineWindow::onLeftPress() {
    democore::DemoSystem& system = democore::DemoSystem::instance();
    const int64_t t = xToTime(GUIInput::mouseX(), system.currentTime(), GUIInput::screenWidth());
    // Clamped while still 64 bits wide, as the cast to int32_t could change a larger value. A
    // press left of time 0 gives 0: with now = 1000, a press 100 pixels left of the centre means
    // -9000.
    system.setLoopStart(static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX)));
}

void TimelineWindow::onRightPress() {
    democore::DemoSystem& system = democore::DemoSystem::instance();
    const int64_t t = xToTime(GUIInput::mouseX(), system.currentTime(), GUIInput::screenWidth());
    system.setLoopEnd(static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX)));
}

namespace {

// The timeline's bands, from the window's top: the entries' boxes, the row of their end
// times with the demo end and jump time, the events' boxes, the trigger lists' boxes and
// the waveform.
constexpr float entriesTop = 30.0f;
// Shared by entries, events and trigger lists. The bands are spaced around it: entries fill 30 to
// 80, events 120 to 170 and trigger lists 170 to 220, just above the waveform at 222. A taller box
// needs the offsets below moved as well.
constexpr float boxHeight = 50.0f;
// This row and the next lie in the gap between the entries' boxes and the events' boxes. End times
// ask for this one first, the demo end and jump time for the other, and each falls back to its
// neighbour.
constexpr float endsRow = 90.0f;
constexpr float markersRow = 104.0f;
constexpr float eventsTop = 120.0f;
constexpr float triggersTop = 170.0f;
constexpr float waveformTop = 222.0f;
constexpr float labelIndent = 15.0f; // a box's label starts this far right of its left edge

// Rows `count` single lines apart from `first`.
std::vector<float> rowsFrom(float first, int count) {
    // With a line height of 14 the step is 15, so three rows from 130 lie at 130, 145 and 160.
    std::vector<float> rows;
    const float step = static_cast<float>(lineHeight() + 1);
    for (int i = 0; i < count; ++i)
        rows.push_back(first + static_cast<float>(i) * step);
    return rows;
}

// The first and last times a trigger list spans: from its earliest trigger to the end of its
// latest one after time 0.
std::pair<int64_t, int64_t> triggerSpan(const democore::TriggerList& list) {
    // Starts above ordinary trigger times so that the first trigger replaces it. An empty list
    // returns (999999999, 0), whose start lies far to the right of the screen at ordinary demo
    // times, so the on-screen tests of the callers skip it.
    int64_t first = 999999999;
    int64_t last = 0;
    int64_t lastLength = 0;
    for (const democore::Trigger& t : list.triggers()) {
        first = std::min<int64_t>(first, t.time);
        // The strict comparison keeps the length of the first trigger when several share the
        // latest time. For triggers at 100 with length 50 and at 300 with length 20 the span is
        // (100, 320).
        if (t.time > 0 && t.time > last) {
            last = t.time;
            lastLength = t.length;
        }
    }
    return {first, last + lastLength};
}

} // namespace

LabelBox TimelineWindow::waveformBand(int screenWidth) const {
    const float top = static_cast<float>(y) + waveformTop;
    // The height stops one pixel short of the window's bottom: a window 300 high leaves 299 - 222
    // = 77 for the waveform.
    return {0.0f, top, static_cast<float>(screenWidth), static_cast<float>(y + height - 1) - top};
}

std::vector<TimelineLabel> TimelineWindow::labels(int64_t now, int sw) const {
    const GUIColours& c = guiColours();
    democore::DemoSystem& system = democore::DemoSystem::instance();
    const float top = static_cast<float>(y);
    const float lh = static_cast<float>(lineHeight());
    auto toX = [&](int64_t t) { return screenCoord(timeToX(t, now, sw)); };
    // Tests for overlap, not for a visible end, so a box that starts left of the screen and ends
    // right of it still counts. It works on the unclamped 64-bit positions.
    auto onScreen = [&](int64_t x1, int64_t x2) { return x1 <= sw && x2 >= 0; };

    LabelLayout layout;
    // Reserved before the first label is placed, because the layout can only avoid what it already
    // knows about.
    layout.keepOut(waveformBand(sw));
    std::vector<TimelineLabel> placed;
    // One label of `lines`, its left edge asked at x, on the first free row of `rows`.
    auto add = [&](std::vector<std::string> lines, float x, const std::vector<float>& rows,
                   const Color4& colour) {
        float width = 0.0f;
        for (const std::string& line : lines)
            width = std::max(width, textWidth(line));
        // Lines are lh + 2 apart with no gap after the last: two lines at lh = 14 take 30 pixels.
        // draw steps by the same lh + 2; if the two differed, texts would leave the boxes that
        // were kept free for them.
        const float height = static_cast<float>(lines.size()) * (lh + 2.0f) - 2.0f;
        // Width and height are measured above, before the lines are moved into the label.
        placed.push_back({std::move(lines), layout.place(x, width, height, rows), colour});
    };
    // A band's labels left to right, so each row fills from the left.
    struct Wanted {
        std::vector<std::string> lines;
        float x;
    };
    auto addBand = [&](std::vector<Wanted> band, const std::vector<float>& rows) {
        // The stable sort keeps labels that ask for the same x in the order they were collected,
        // so they do not swap rows from frame to frame.
        std::stable_sort(band.begin(), band.end(),
                         [](const Wanted& a, const Wanted& b) { return a.x < b.x; });
        for (Wanted& w : band)
            add(std::move(w.lines), w.x, rows, c.black);
    };

    // The time over the now line, then the demo end and the jump time beside their lines.
    const std::string nowText = std::to_string(now);
    // Centred on the now line and ending where it begins: the row starts at top + 15 - lh and is
    // lh high, while draw starts the line at top + 15.
    add({nowText}, static_cast<float>(sw / 2) - textWidth(nowText) / 2.0f, {top + 15.0f - lh}, c.black);
    addBand({{{"demo end"}, toX(system.getDemoEndDisplay())}, {{"jump time"}, toX(system.getJumpTime())}},
            {top + markersRow, top + endsRow});
    const democore::LoopSpan& loop = system.loop();
    // Starts 3 pixels right of the loop's start, with a second row below in case the first is
    // taken. A loop without a start gets no label.
    if (loop.hasStart())
        add({"loop"}, toX(loop.start()) + 3.0f, {top + 2.0f, top + 2.0f + lh + 3.0f}, loopColour());

    // Without a demo only the entries are left out; events and trigger lists come from the
    // SyncManager and are still labelled.
    if (demo != nullptr) {
        std::vector<Wanted> names;
        std::vector<Wanted> ends;
        for (const democore::TimelineEntry* entry : demo->entriesByStart()) {
            const int64_t x1 = timeToX(entry->start, now, sw);
            const int64_t x2 = timeToX(entry->end, now, sw);
            if (!onScreen(x1, x2)) continue;
            std::ostringstream span;
            span << "[" << entry->start << ", " << entry->end << "]";
            names.push_back({{"effect: " + entry->sceneName, span.str()}, screenCoord(x1) + labelIndent});
            const std::string end = std::to_string(entry->end);
            // Centred under the right edge of the entry's box, whereas the name above is indented
            // from the left edge.
            ends.push_back({{end}, screenCoord(x2) - textWidth(end) / 2.0f});
        }
        addBand(std::move(names), {top + entriesTop + 10.0f, top + entriesTop + 10.0f + lh + 5.0f});
        addBand(std::move(ends), {top + endsRow, top + markersRow});
    }

    democore::SyncManager& sync = democore::SyncManager::instance();
    std::vector<Wanted> events;
    for (const democore::Event* event : sync.allEvents()) {
        const int64_t x1 = timeToX(event->time(), now, sw);
        // Widened before the addition, since a late time plus a length could overflow 32 bits.
        const int64_t x2 = timeToX(int64_t(event->time()) + event->length(), now, sw);
        if (onScreen(x1, x2)) events.push_back({{"event: " + event->name()}, screenCoord(x1) + labelIndent});
    }
    addBand(std::move(events), rowsFrom(top + eventsTop + 10.0f, 3));
    std::vector<Wanted> lists;
    for (const democore::TriggerList* list : sync.allTriggerLists()) {
        const auto [first, last] = triggerSpan(*list);
        const int64_t x1 = timeToX(first, now, sw);
        if (onScreen(x1, timeToX(last, now, sw)))
            lists.push_back({{"triggers: " + list->name()}, screenCoord(x1) + labelIndent});
    }
    addBand(std::move(lists), rowsFrom(top + triggersTop + 10.0f, 3));
    return placed;
}

void TimelineWindow::draw() {
    drawFrame();
    setGUILineWidth(1.0f);
    const GUIColours& c = guiColours();
    const Color4 red(1.0f, 0.0f, 0.0f, 1.0f);
    const Color4 blue(0.0f, 0.0f, 1.0f, 1.0f);
    democore::DemoSystem& system = democore::DemoSystem::instance();
    const int sw = GUIInput::screenWidth();
    const int64_t now = system.currentTime();
    const float top = static_cast<float>(y);
    const float bottom = static_cast<float>(y + height);
    auto toX = [&](int64_t t) { return timeToX(t, now, sw); };

    // The first number is the screen x of time 0. With sw = 1000 and now = 5000 it is 500 - 50 =
    // 450, and time 7000 lies 70 pixels further at 520, as timeToX says. Doubles keep the
    // fractions of a pixel that timeToX cuts off.
    const TimeAxis axis{static_cast<double>(sw / 2) - static_cast<double>(now) / 100.0, 100.0};
    const LabelBox wave = waveformBand(sw);
    // The waveform, beat grid and loop span come first, so the lines, boxes and labels drawn later
    // lie on top of them.
    drawWaveform(axis, sw, wave.y, wave.bottom());
    drawBeatGrid(axis, sw, top, bottom);
    drawLoopSpan(axis, sw, top, bottom, false);

    // The now line, the demo end and the jump time.
    drawLine(sw / 2, top + 15, sw / 2, bottom, red);
    const float endX = screenCoord(toX(system.getDemoEndDisplay()));
    drawLine(endX, top, endX, bottom, red);
    const float jumpX = screenCoord(toX(system.getJumpTime()));
    drawLine(jumpX, top, jumpX, bottom, blue);

    auto onScreen = [&](int64_t x1, int64_t x2) { return x1 <= sw && x2 >= 0; };

    if (demo != nullptr) {
        const float a = top + entriesTop;
        for (const democore::TimelineEntry* entry : demo->entriesByStart()) {
            const int64_t x1 = toX(entry->start);
            const int64_t x2 = toX(entry->end);
            // Tested before screenCoord, whose clamp would otherwise pile boxes from far-off times
            // up at its limits.
            if (!onScreen(x1, x2)) continue;
            const float fx1 = screenCoord(x1);
            const float fx2 = screenCoord(x2);
            drawRectOutline(fx1, a, fx2 - fx1, boxHeight, c.black);
        }
    }

    democore::SyncManager& sync = democore::SyncManager::instance();
    {
        const float a = top + eventsTop;
        for (const democore::Event* event : sync.allEvents()) {
            const int64_t x1 = toX(event->time());
            const int64_t x2 = toX(int64_t(event->time()) + event->length());
            if (!onScreen(x1, x2)) continue;
            const float fx1 = screenCoord(x1);
            const float fx2 = screenCoord(x2);
            drawRectOutline(fx1, a, fx2 - fx1, boxHeight, c.black);
            // Rises from the bottom left corner at the event's start to the top right corner at
            // its end, showing progress through the event.
            drawLine(fx1, a + boxHeight, fx2, a, c.halfBlack);
        }
    }
    {
        const float a = top + triggersTop;
        for (const democore::TriggerList* list : sync.allTriggerLists()) {
            const auto [first, last] = triggerSpan(*list);
            const int64_t x1 = toX(first);
            const int64_t x2 = toX(last);
            if (!onScreen(x1, x2)) continue;
            const float fx1 = screenCoord(x1);
            const float fx2 = screenCoord(x2);
            drawRectOutline(fx1, a, fx2 - fx1, boxHeight, c.black);
            // Each trigger gets an upright line at its start and its end, joined by a rising
            // diagonal. A trigger of length 0 collapses to a single upright line. Triggers off the
            // screen are not skipped here, which is why their positions pass through screenCoord.
            for (const democore::Trigger& t : list->triggers()) {
                const float tx1 = screenCoord(toX(t.time));
                const float tx2 = screenCoord(toX(int64_t(t.time) + t.length));
                drawLine(tx1, a + boxHeight, tx1, a, c.halfBlack);
                drawLine(tx2, a + boxHeight, tx2, a, c.halfBlack);
                drawLine(tx1, a + boxHeight, tx2, a, c.halfBlack);
            }
        }
    }

    const float step = static_cast<float>(lineHeight()) + 2.0f;
    // Texts are drawn after all the boxes, so no outline or diagonal crosses them.
    for (const TimelineLabel& label : labels(now, sw))
        for (size_t i = 0; i < label.lines.size(); ++i)
            drawColouredText(label.box.x, label.box.y + static_cast<float>(i) * step, label.lines[i],
                             label.colour, TextTopLeft);
    drawWidgets();
}

// --- General info -----------------------------------------------------------------------

std::vector<std::string> GeneralInfoWindow::lines() const {
    democore::DemoSystem& system = democore::DemoSystem::instance();
    std::ostringstream fps;
    fps << "fps = " << system.fps();
    // Without a manager the window reports view 1, the timeline.
    const int view = manager ? manager->currentView() : 1;
    return {fps.str(), "time = " + std::to_string(system.currentTime()),
            "demo end = " + std::to_string(system.getDemoEndDisplay()),
            "jump time = " + std::to_string(system.getJumpTime()), viewName(view)};
}

void GeneralInfoWindow::draw() {
    drawFrame();
    const std::vector<std::string> text = lines();
    for (size_t i = 0; i < text.size(); ++i)
        drawText(x + 4, y + 2 + static_cast<int>(i) * lineHeight(), text[i], TextTopLeft);
    drawWidgets();
}

// --- Help -------------------------------------------------------------------------------

const std::vector<std::string>& HelpWindow::lines() {
    // Built on the first call and kept until the program ends, so the returned reference can be
    // held. The empty strings are spacer rows and count towards the window's height.
    static const std::vector<std::string> help = {
        "F1 - reload script",
        "F2 - reinit everything",
        "F3 - reload resources",
        "",
        "J - go to jump time",
        "S - toggle sound",
        "",
        "Tab - toggle GUI",
        "arrow keys - control time",
        "ctrl + number - switch view",
    };
    return help;
}

void HelpWindow::draw() {
    const std::vector<std::string>& text = lines();
    const int step = lineHeight() + 1;
    // At least 170 wide, and wide enough for its longest line with the same margin on
    // both sides; sized before the frame is drawn, so no frame shows text past the edge.
    float widest = 0.0f;
    for (const std::string& line : text)
        widest = std::max(widest, textWidth(line));
    // Rounded up so that a fractional width is not cut: a widest line of 180.2 pixels gives 181 +
    // 8 = 189. Below a text width of 162 the minimum of 170 applies instead.
    const int fitted = static_cast<int>(std::ceil(widest)) + 2 * textMargin;
    // Ten lines at a step of 15 give a height of 156. The text starts 2 pixels down, which leaves
    // 4 below the last row.
    setSize(std::max(170, fitted), static_cast<int>(text.size()) * step + 6);
    drawFrame();
    for (size_t i = 0; i < text.size(); ++i)
        drawText(x + textMargin, y + 2 + static_cast<int>(i) * step, text[i], TextTopLeft);
    drawWidgets();
}

// --- Render statistics ------------------------------------------------------------------

std::vector<std::string> RenderStatisticsWindow::lines() const {
    // Fetched once, so the five rows describe the same set of counters. Without a manager a
    // default-constructed set is shown.
    const democore::RenderStatistics s = manager ? manager->sceneStatistics() : democore::RenderStatistics{};
    return {"meshes drawn = " + std::to_string(s.meshesDrawn),
            "meshes culled = " + std::to_string(s.meshesCulled),
            "shaders bound = " + std::to_string(s.shadersBound),
            "textures bound = " + std::to_string(s.texturesBound),
            "materials bound = " + std::to_string(s.materialsBound)};
}

void RenderStatisticsWindow::draw() {
    drawFrame();
    // The rows start 2 pixels down and are one line height apart. Unlike the help window, this one
    // does not size itself, so added rows need a taller window.
    const std::vector<std::string> text = lines();
    for (size_t i = 0; i < text.size(); ++i)
        drawText(x + 4, y + 2 + static_cast<int>(i) * lineHeight(), text[i], TextTopLeft);
    drawWidgets();
}

} // namespace demogui
