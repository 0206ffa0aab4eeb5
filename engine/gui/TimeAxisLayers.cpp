/*
 * Draws the layers that lie behind or over a time axis: the song's waveform, the lines of a chosen
 * beat and the loop span. The drawing functions take the axis mapping and the rows to fill from
 * the caller, and turn times into screen x through it. The chosen beat and the waveform are kept
 * here once for the whole program, so every view that draws these layers shows the same ones. The
 * waveform is built on first use, the beat's grid anew on each call.
 */
#include "gui/TimeAxisLayers.h"

#include "core/DemoSystem.h"
#include "gui/GUIDraw.h"
#include "sync/SyncManager.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace demogui {

namespace {

// Empty means no beat is chosen. Only the name is kept; the beat is looked up again at each use.
std::string beatName;
const Color4 waveColour(0.25f, 0.35f, 0.55f, 0.35f);
const Color4 beatColour(0.0f, 0.0f, 0.6f, 0.15f);
const Color4 barColour(0.0f, 0.0f, 0.6f, 0.45f);
const Color4 loopShade(0.1f, 0.7f, 0.1f, 0.12f);
const Color4 loopEdge(0.0f, 0.5f, 0.0f, 0.9f);
constexpr double minGridSpacing = 8.0;

// Bounds far coordinates before the narrowing to float; a span reaching far past both screen edges
// still covers the screen.
float clampedX(double x) {
    return static_cast<float>(std::clamp(x, -1.0e6, 1.0e6));
}

} // namespace

const std::string& chosenBeat() {
    return beatName;
}

void setChosenBeat(const std::string& name) {
    beatName = name;
}

// Steps through the beats in list order, with "no beat" as one stop: for beats A and B the choice
// runs empty, A, B, empty. A name no longer in the list also leads to empty.
const std::string& chooseNextBeat() {
    const std::vector<democore::Beat*> beats = democore::SyncManager::instance().allBeats();
    std::string next;
    bool found = beatName.empty();
    for (const democore::Beat* beat : beats) {
        if (found) {
            next = beat->name();
            break;
        }
        if (beat->name() == beatName) found = true;
    }
    beatName = next;
    return beatName;
}

democore::BeatGrid chosenGrid() {
    if (beatName.empty()) return {};
    const democore::Beat* beat = democore::SyncManager::instance().getBeat(beatName);
    return beat == nullptr ? democore::BeatGrid() : democore::BeatGrid(beat->bpm());
}

democore::Waveform& songWaveform() {
    static democore::Waveform wave;
    static const democore::MusicStream* builtFrom = nullptr;
    static bool built = false;
    democore::MusicStream* music = democore::DemoSystem::instance().music();
    // Kept when the music is released (the end of a run): only new music replaces it.
    if (!built || (music != nullptr && builtFrom != music)) {
        wave.build(music);
        builtFrom = music;
        built = true;
    }
    return wave;
}

void drawWaveform(const TimeAxis& axis, int screenWidth, float top, float bottom) {
    democore::Waveform& wave = songWaveform();
    if (wave.empty() || axis.msPerPixel <= 0.0) return;
    // Columns start at whole multiples of the zoom, so a column's place depends on the
    // scroll only: the cached reduction serves every scroll position.
    const std::vector<democore::WaveColumn>& columns = wave.columns(axis.msPerPixel);
    const float middle = (top + bottom) / 2.0f;
    const float half = (bottom - top) / 2.0f;
    const double firstX = axis.toX(0.0);
    // Only columns on screen are visited: with firstX -100.5 and a width of 1280, from is 100 and
    // to at most 1382.
    const auto from = static_cast<int64_t>(std::max(0.0, std::floor(-firstX)));
    const auto to = std::min<int64_t>(static_cast<int64_t>(columns.size()),
                                      static_cast<int64_t>(std::ceil(screenWidth - firstX)) + 1);
    if (from >= to) return;
    glLineWidth(1.0f);
    glColor4f(waveColour.r, waveColour.g, waveColour.b, waveColour.a);
    glBegin(GL_LINES);
    for (int64_t c = from; c < to; ++c) {
        const democore::WaveColumn& column = columns[static_cast<size_t>(c)];
        const float x = static_cast<float>(firstX + static_cast<double>(c)) + 0.5f;
        glVertex2f(x, middle - std::clamp(column.max, -1.0f, 1.0f) * half);
        // The extra pixel keeps a silent column, where max equals min, from becoming a line of no
        // length.
        glVertex2f(x, middle - std::clamp(column.min, -1.0f, 1.0f) * half + 1.0f);
    }
    glEnd();
}

void drawBeatGrid(const TimeAxis& axis, int screenWidth, float top, float bottom) {
    const democore::BeatGrid grid = chosenGrid();
    if (!grid.valid()) return;
    const int64_t step = grid.lineStep(axis.msPerPixel, minGridSpacing);
    const auto leftTime = static_cast<int64_t>(std::floor(axis.toTime(0.0)));
    const auto rightTime = static_cast<int64_t>(std::ceil(axis.toTime(screenWidth)));
    int64_t k = grid.beatAtOrBefore(leftTime);
    // Rounds k down to a multiple of step, so scrolling never changes which beats get lines. The
    // second remainder is for negative k: with step 4, -3 becomes -4, not 0.
    k -= ((k % step) + step) % step;
    for (; grid.beatTime(k) <= rightTime; k += step) {
        const float x = clampedX(axis.toX(static_cast<double>(grid.beatTime(k))));
        drawLine(x, top, x, bottom, democore::BeatGrid::isBar(k) ? barColour : beatColour);
    }
}

const Color4& loopColour() {
    return loopEdge;
}

void drawLoopSpan(const TimeAxis& axis, int screenWidth, float top, float bottom, bool label) {
    const democore::LoopSpan& loop = democore::DemoSystem::instance().loop();
    (void)screenWidth;
    // The shade goes first so the edge lines stay on top; each edge is tested separately and shows
    // even when the other is unset.
    if (loop.active()) {
        const float a = clampedX(axis.toX(loop.start()));
        const float b = clampedX(axis.toX(loop.end()));
        fillRect(a, top, b - a, bottom - top, loopShade);
    }
    if (loop.hasStart()) {
        const float a = clampedX(axis.toX(loop.start()));
        drawLine(a, top, a, bottom, loopEdge);
        if (label) drawColouredText(a + 3, top + 2, "loop", loopEdge, TextTopLeft);
    }
    if (loop.hasEnd()) {
        const float b = clampedX(axis.toX(loop.end()));
        drawLine(b, top, b, bottom, loopEdge);
    }
}

} // namespace demogui
