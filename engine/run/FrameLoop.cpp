#include "run/FrameLoop.h"

#include "base/DeveloperOverlay.h"
#include "base/Log.h"
#include "core/DemoSystem.h"
#include "core/ShaderScene.h"
#include "math/Color3.h"
#include "resources/FontManager.h"
#include "resources/RenderStatistics.h"
#include "run/ReloadOnSave.h"
#include "run/SyncEditorLink.h"
#include "sync/SyncManager.h"

#include <GL/glew.h>

#include <algorithm>
#include <sstream>

namespace democore {

namespace {
std::string title;
const char* const kPausedByDepartedSyncEditor = " (paused: the sync editor left)";
std::vector<std::string> debugLineList;
SplinePreviewDraw splinePreviewDraw;
const Color3 frameClearColour(0.0f, 0.0f, 0.0f);
} // namespace

const std::string& productionTitle() {
    return title;
}

void setProductionTitle(const std::string& text) {
    title = text;
}

void addDebugLine(const std::string& text) {
    if (!text.empty() && std::find(debugLineList.begin(), debugLineList.end(), text) != debugLineList.end())
        return;
    debugLineList.push_back(text);
}

void setSplinePreviewDraw(SplinePreviewDraw draw) {
    splinePreviewDraw = std::move(draw);
}

const std::vector<std::string>& debugLines() {
    return debugLineList;
}

std::string frameCaption() {
    DemoSystem& system = DemoSystem::instance();
    if (!system.isDeveloperMode()) return title;
    std::ostringstream caption;
    caption << "time = " << system.currentTime() << " fps = " << system.fps();
    if (pausedBySyncEditorThatLeft()) caption << kPausedByDepartedSyncEditor;
    return caption.str();
}

namespace {

void drawLines(const std::vector<std::string>& lines, const Color3& colour) {
    const Font* font = FontManager::instance().getFont("debugfont");
    if (font == nullptr) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(colour.r, colour.g, colour.b, 1.0f);
    float y = 20.0f;
    for (const std::string& line : lines) {
        font->drawText(5.0f, y, line, 1.0f);
        y += font->getHeight();
    }
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void drawDebugLines() {
    drawLines(debugLineList, Color3(1.0f, 1.0f, 1.0f));
}

// In developer mode the overlay of a timeline demo may hold a close request back.
bool overlayHoldsClose(DemoContext& context) {
    DeveloperOverlay* overlay = developerOverlay();
    return overlay != nullptr && DemoSystem::instance().isDeveloperMode() &&
           context.prodType == ProdTimelineDemo && !overlay->allowsExit(ExitRequest::Close);
}

} // namespace

void runFrame(DemoContext& context, FrameResult& result) {
    DemoSystem& system = DemoSystem::instance();
    system.updateClock();
    holdSyncEditorEnd(context);
    SyncManager::instance().updateBeats();
    result.running = context.isRunning();

    WindowEvent event;
    if (system.window().peekMessage(event)) {
        if (event.type == WindowEvent::Type::Quit) {
            // A closed window (Alt+F4, the close button) ends the run unless the overlay of a
            // timeline demo asks about unsaved work first.
            if (!overlayHoldsClose(context)) {
                result.running = false;
                result.exitCode = event.code;
            }
        } else {
            system.window().windowProc(event);
        }
    }
    if (takeGLObjectCountRequest()) {
        logMessage(glObjectCountsLine(countGLObjects()));
        logMessage(heapInUseLine());
    }
    debugLineList.clear();
    system.handleKeys(context);
    pollReloadOnSave(context);
    pollSyncEditor(context);
    context.update();
    // A shader scene's shader that did not build names its file and line on the screen
    // (developer mode) until it builds.
    std::vector<std::string> shaderErrors;
    if (system.isDeveloperMode()) shaderErrors = shaderSceneErrors();
    for (const std::string& line : shaderErrors)
        addDebugLine(line);
    resetRenderStatistics();
    DeveloperOverlay* overlay = developerOverlay();
    if (overlay != nullptr) overlay->takeInputSnapshot();

    glClearColor(frameClearColour.r, frameClearColour.g, frameClearColour.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (system.isSplinePreview() && splinePreviewDraw)
        splinePreviewDraw(context);
    else
        context.draw();
    // The developer overlay is drawn over the scene when visible (routed and drawn only for
    // a timeline demo); the debug lines show while it is hidden.
    if (overlay != nullptr && system.isGUIVisible() && context.prodType == ProdTimelineDemo) overlay->draw();
    if (!system.isGUIVisible() && !debugLineList.empty()) drawDebugLines();
    if (system.isGUIVisible() && !shaderErrors.empty()) drawLines(shaderErrors, Color3(1.0f, 0.45f, 0.45f));
    // A press belongs to the frame whose message brought it: a held key, with no further
    // message in the queue, does not press again on the next frames.
    system.window().clearKeyEdges();
    system.swapBuffers();
    // The caption names the time of the picture on the screen: set after the swap, on the
    // same display connection, so whoever reads it finds that picture shown. Set before
    // the update it would name a time a long catch-up is still stepping to over the last
    // frame's picture, and before the swap a time whose picture is still being drawn.
    system.setWindowTitle(frameCaption());
}

int runFrameLoop(DemoContext& context) {
    FrameResult result;
    installGLObjectCountSignal();
    do {
        runFrame(context, result);
    } while (result.running);
    return result.exitCode;
}

} // namespace democore
