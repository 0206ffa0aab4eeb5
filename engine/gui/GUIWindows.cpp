/*
 * Draws a time axis that keeps the current demo time at the middle of the screen, and text panels
 * whose lines are gathered again at each draw. The axis rests on one pair of maps: timeToX places
 * entries, events and triggers, and xToTime turns a mouse press back into a loop boundary. Times
 * and counters are read from the demo system, the sync manager and the GUI manager at the moment
 * of drawing. A panel draws its frame first, then its content, then its widgets, so later parts
 * lie over earlier ones.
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

namespace demogui {

namespace {

// Screen coordinates of far-off times are clamped well outside any screen, so the GL
// vertex stays a sane float.
float screenCoord(int64_t v) {
    return static_cast<float>(std::clamp<int64_t>(v, -1000000, 1000000));
}

} // namespace

// A number outside 1 to 3 gives an empty string, which the general info window then shows as a
// blank last line.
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

// With a 1920 pixel screen and now = 5000, x = 1000 gives 5000 + (1000 - 960) * 100 = 9000, and
// timeToX(9000) gives 1000 again. One pixel covers 100 ms, so a time such as 9050 comes back from
// the round trip as 9000.
int64_t TimelineWindow::xToTime(int64_t x, int64_t now, int screenWidth) {
    return now + (x - screenWidth / 2) * 100;
}

void TimelineWindow::onLeftPress() {
    democore::DemoSystem& system = democore::DemoSystem::instance();
    const int64_t t = xToTime(GUIInput::mouseX(), system.currentTime(), GUIInput::screenWidth());
    // Left of time 0 the axis goes on into negative times: at now = 0 the left edge of a 1920
    // pixel screen is -96000. Such a press sets 0. The upper bound keeps the narrowing to 32 bits
    // from changing the value.
    system.setLoopStart(static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX)));
}

void TimelineWindow::onRightPress() {
    democore::DemoSystem& system = democore::DemoSystem::instance();
    const int64_t t = xToTime(GUIInput::mouseX(), system.currentTime(), GUIInput::screenWidth());
    system.setLoopEnd(static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX)));
}

// The lanes have fixed offsets from the top: entries 30 to 80, events 120 to 170, trigger lists
// 170 to 220, and the waveform from 222 down to the bottom edge. Moving or enlarging one lane
// means checking its neighbours.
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

    // The same mapping as timeToX, given as the x of time 0 and the milliseconds per pixel. With a
    // 1920 pixel screen and now = 5000, time 0 lies at 960 - 50 = 910. The two must agree, or the
    // waveform, grid and loop span drift from the boxes drawn below.
    const TimeAxis axis{static_cast<double>(sw / 2) - static_cast<double>(now) / 100.0, 100.0};
    // The waveform in the bottom band, below the trigger lists' row.
    drawWaveform(axis, sw, top + 222, bottom - 1);
    drawBeatGrid(axis, sw, top, bottom);
    drawLoopSpan(axis, sw, top, bottom);

    // The now line and the time.
    drawLine(sw / 2, top + 15, sw / 2, bottom, red);
    drawColouredText(sw / 2, top + 15, std::to_string(now), c.black, TextCentreBottom);

    const float endX = screenCoord(toX(system.getDemoEndDisplay()));
    drawLine(endX, top, endX, bottom, red);
    drawColouredText(endX, bottom - 30, "demo end", c.black, TextTopLeft);
    const float jumpX = screenCoord(toX(system.getJumpTime()));
    drawLine(jumpX, top, jumpX, bottom, blue);
    drawColouredText(jumpX, bottom - 30, "jump time", c.black, TextTopLeft);

    // Tests the overlap of [x1, x2] with the screen on the 64-bit values, before screenCoord
    // clamps them. A box that starts left of the screen and ends right of it still counts as
    // visible.
    auto onScreen = [&](int64_t x1, int64_t x2) { return x1 <= sw && x2 >= 0; };

    // The demo pointer starts as null; until setDemo supplies one, the entry lane stays empty and
    // the rest is drawn as usual.
    if (demo != nullptr) {
        const float a = top + 30;
        const float b = 50;
        for (const democore::TimelineEntry* entry : demo->entriesByStart()) {
            const int64_t x1 = toX(entry->start);
            const int64_t x2 = toX(entry->end);
            if (!onScreen(x1, x2)) continue;
            const float fx1 = screenCoord(x1);
            const float fx2 = screenCoord(x2);
            drawRectOutline(fx1, a, fx2 - fx1, b, c.black);
            drawColouredText(fx1 + 15, a + 10, "effect: " + entry->sceneName, c.black, TextTopLeft);
            std::ostringstream span;
            span << "[" << entry->start << ", " << entry->end << "]";
            drawColouredText(fx1 + 15, a + 12 + lineHeight(), span.str(), c.black, TextTopLeft);
            drawColouredText(fx2, a + b + 10, std::to_string(entry->end), c.black, TextCentreTop);
        }
    }

    democore::SyncManager& sync = democore::SyncManager::instance();
    {
        const float a = top + 120;
        const float b = 50;
        for (const democore::Event* event : sync.allEvents()) {
            const int64_t x1 = toX(event->time());
            // Widened before the addition, because a start near the 32-bit limit plus a length
            // would overflow an int.
            const int64_t x2 = toX(int64_t(event->time()) + event->length());
            if (!onScreen(x1, x2)) continue;
            const float fx1 = screenCoord(x1);
            const float fx2 = screenCoord(x2);
            drawRectOutline(fx1, a, fx2 - fx1, b, c.black);
            drawLine(fx1, a + b, fx2, a, c.halfBlack);
            drawColouredText(fx1 + 15, a + 10, "event: " + event->name(), c.black, TextTopLeft);
        }
    }
    {
        const float a = top + 170;
        const float b = 50;
        for (const democore::TriggerList* list : sync.allTriggerLists()) {
            // A start value later than ordinary trigger times, so the first trigger replaces it. A
            // list without triggers keeps it, which puts x1 far right of the screen at ordinary
            // demo times, and the list is skipped.
            int64_t first = 999999999;
            int64_t last = 0;
            int64_t lastLength = 0;
            for (const democore::Trigger& t : list->triggers()) {
                first = std::min<int64_t>(first, t.time);
                if (t.time > 0 && t.time > last) {
                    last = t.time;
                    lastLength = t.length;
                }
            }
            const int64_t x1 = toX(first);
            const int64_t x2 = toX(last + lastLength);
            if (!onScreen(x1, x2)) continue;
            const float fx1 = screenCoord(x1);
            const float fx2 = screenCoord(x2);
            drawRectOutline(fx1, a, fx2 - fx1, b, c.black);
            // A trigger gets a vertical line at its start and at its end, with a rising diagonal
            // between them, so triggers that follow closely can still be told apart inside the
            // shared box.
            for (const democore::Trigger& t : list->triggers()) {
                const float tx1 = screenCoord(toX(t.time));
                const float tx2 = screenCoord(toX(int64_t(t.time) + t.length));
                drawLine(tx1, a + b, tx1, a, c.halfBlack);
                drawLine(tx2, a + b, tx2, a, c.halfBlack);
                drawLine(tx1, a + b, tx2, a, c.halfBlack);
            }
            drawColouredText(fx1 + 15, a + 10, "triggers: " + list->name(), c.black, TextTopLeft);
        }
    }
    drawWidgets();
}

// --- General info -----------------------------------------------------------------------

std::vector<std::string> GeneralInfoWindow::lines() const {
    democore::DemoSystem& system = democore::DemoSystem::instance();
    std::ostringstream fps;
    fps << "fps = " << system.fps();
    // Without a manager the window reports view 1, the timeline view.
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
    // Built on the first call and shared afterwards, so the returned reference stays valid and
    // draw can fetch it at each frame without building the strings again.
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
    // One pixel more than the plain line height; the window height below uses the same step, so
    // text and frame grow together when a line is added.
    const int step = lineHeight() + 1;
    // At least 170 wide, and wide enough for its longest line with the same margin on
    // both sides; sized before the frame is drawn, so no frame shows text past the edge.
    float widest = 0.0f;
    for (const std::string& line : text)
        widest = std::max(widest, textWidth(line));
    // Rounded up so that a fractional text width does not eat into the right margin: 180.2 becomes
    // 181, plus two margins of 4 gives 189, which exceeds the minimum of 170.
    const int fitted = static_cast<int>(std::ceil(widest)) + 2 * textMargin;
    setSize(std::max(170, fitted), static_cast<int>(text.size()) * step + 6);
    drawFrame();
    for (size_t i = 0; i < text.size(); ++i)
        drawText(x + textMargin, y + 2 + static_cast<int>(i) * step, text[i], TextTopLeft);
    drawWidgets();
}

// --- Render statistics ------------------------------------------------------------------

std::vector<std::string> RenderStatisticsWindow::lines() const {
    // Without a manager the counters come from a value-initialised RenderStatistics instead of a
    // scene.
    const democore::RenderStatistics s = manager ? manager->sceneStatistics() : democore::RenderStatistics{};
    return {"meshes drawn = " + std::to_string(s.meshesDrawn),
            "meshes culled = " + std::to_string(s.meshesCulled),
            "shaders bound = " + std::to_string(s.shadersBound),
            "textures bound = " + std::to_string(s.texturesBound),
            "materials bound = " + std::to_string(s.materialsBound)};
}

void RenderStatisticsWindow::draw() {
    drawFrame();
    const std::vector<std::string> text = lines();
    for (size_t i = 0; i < text.size(); ++i)
        drawText(x + 4, y + 2 + static_cast<int>(i) * lineHeight(), text[i], TextTopLeft);
    drawWidgets();
}

} // namespace demogui
