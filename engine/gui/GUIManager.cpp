#include "gui/GUIManager.h"

#include "base/Log.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "gui/GUIDialogs.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIWindows.h"
#include "gui/SplineEditorWindow.h"
#include "platform/KeyCodes.h"
#include "resources/Font.h"
#include "resources/FontManager.h"

#include <GL/glew.h>

namespace demogui {

namespace {

democore::Demo* guiDemo = nullptr;
const char* const exitQuestionTag = "dialog_exit";
std::unique_ptr<GUIManager> manager;

// The snapshot as the GUI reads it. The digit of a Ctrl+digit view switch is a command,
// never a typed key: a field still editing in the view switched to must not get it.
// Returns the view such a digit switches to (Ctrl held at its press or now), else 0.
int takeGUISnapshot() {
    updateGUIInput();
    GUIInputState& in = GUIInput::state();
    if (in.keyTyped && in.key >= '1' && in.key <= '3' &&
        (in.ctrl || democore::DemoSystem::instance().isKeyDown(democore::vk::Control))) {
        const int view = in.key - '0';
        in.keyTyped = false;
        in.key = 0;
        return view;
    }
    return 0;
}

// The frame loop's view of the GUI. The manager (every window and the spline editor) is
// built the first time the GUI is shown or routed, never by the snapshot alone: a run
// that never shows the GUI builds none of it.
class GUIOverlay : public democore::DeveloperOverlay {
  public:
    bool handleInput() override { return GUIManager::instance().handleInput(); }
    void takeInputSnapshot() override {
        if (manager)
            manager->takeInputSnapshot();
        else
            takeGUISnapshot();
    }
    void draw() override { GUIManager::instance().draw(); }
    bool takesEscape() const override { return manager != nullptr && manager->takesEscape(); }
    bool allowsExit(democore::ExitRequest request) override {
        return manager == nullptr || manager->allowsExit(request);
    }
    bool exitRequested() const override { return manager != nullptr && manager->exitRequested(); }
};
GUIOverlay overlay;

const std::vector<GUIWindow*> noWindows;

} // namespace

GUIManager& GUIManager::instance() {
    if (!manager) {
        manager.reset(new GUIManager());
        manager->build();
    }
    return *manager;
}

void GUIManager::resetForTests() {
    manager.reset();
}

democore::Demo* GUIManager::demo() {
    return guiDemo;
}

void GUIManager::forgetDemo() {
    guiDemo = nullptr;
}

GUIManager::GUIManager() = default;

GUIWindow* GUIManager::addWindow(std::unique_ptr<GUIWindow> window, int x, int y, int width, int height,
                                 const std::vector<int>& views) {
    GUIWindow* w = window.get();
    owned_.push_back(std::move(window));
    w->setRect(x, y, width, height);
    w->setManager(this);
    w->createWidgets();
    for (int v : views)
        if (v >= 1 && v <= 3) views_[v - 1].push_back(w);
    return w;
}

void GUIManager::build() {
    const int W = GUIInput::screenWidth();
    const int H = GUIInput::screenHeight();
    const int dx = (W - 200) / 2;
    const int dy = (H - 100) / 2;
    confirmationDialog_ = static_cast<GUIConfirmationDialog*>(
        addWindow(std::make_unique<GUIConfirmationDialog>(), dx, dy, 200, 100, {}));
    infoDialog_ =
        static_cast<GUIInfoDialog*>(addWindow(std::make_unique<GUIInfoDialog>(), dx, dy, 200, 100, {}));
    textInputDialog_ = static_cast<GUITextInputDialog*>(
        addWindow(std::make_unique<GUITextInputDialog>(), dx, dy, 200, 100, {}));

    auto timeline = std::make_unique<TimelineWindow>();
    timeline->setDemo(guiDemo);
    timelineWindow_ = static_cast<TimelineWindow*>(addWindow(std::move(timeline), 0, 300, W, 250, {1}));
    splineEditorWindow_ =
        static_cast<SplineEditorWindow*>(addWindow(std::make_unique<SplineEditorWindow>(), 0, 100, W, 550, {2}));
    generalInfoWindow_ = static_cast<GeneralInfoWindow*>(
        addWindow(std::make_unique<GeneralInfoWindow>(), 20, 35, 140, 72, {1, 3}));
    renderStatisticsWindow_ = static_cast<RenderStatisticsWindow*>(
        addWindow(std::make_unique<RenderStatisticsWindow>(), 20, 120, 150, 70, {1, 3}));
    helpWindow_ =
        static_cast<HelpWindow*>(addWindow(std::make_unique<HelpWindow>(), W - 200, 35, 150, 72, {1, 3}));
}

void GUIManager::setCurrentView(int view) {
    if (view >= 1 && view <= 3) currentView_ = view;
}

const std::vector<GUIWindow*>& GUIManager::viewWindows(int view) const {
    return view >= 1 && view <= 3 ? views_[view - 1] : noWindows;
}

void GUIManager::openDialog(GUIComponent* requester, int type, const std::string& tag) {
    GUIDialog* dialog = nullptr;
    switch (type) {
    case DialogConfirmation:
        dialog = confirmationDialog_;
        break;
    case DialogInfo:
        dialog = infoDialog_;
        break;
    case DialogTextInput:
        dialog = textInputDialog_;
        break;
    default:
        return;
    }
    dialogType_ = type;
    dialog->open();
    activeDialog_ = dialog;
    requester_ = requester;
    dialogTag_ = tag;
}

bool GUIManager::handleInput() {
    democore::DemoSystem& system = democore::DemoSystem::instance();
    bool holding = false;
    bool keyToHolder = false; // the frame's key goes to a dialog or a focused widget

    if (activeDialog_ != nullptr) {
        GUIDialog* dialog = activeDialog_;
        keyToHolder = GUIInput::keyTyped();
        // A second Escape while the exit question is open ends the run without saving
        // (the Escape that opened it is still among the taken keys while it is held).
        if (dialogTag_ == exitQuestionTag && GUIInput::keyTyped() && GUIInput::key() == democore::vk::Escape &&
            takenKeys_.count(democore::vk::Escape) == 0)
            endWithoutSaving();
        // Inside the dialog its own routing delivers the mouse hooks and, wherever the
        // mouse is, the key: each reaches one place once.
        if (!dialog->isMouseInside()) dialog->deliverMouseHooks();
        if (dialog->handleInput()) {
            dialogResult_ = dialog->result();
            activeDialog_ = nullptr;
            if (requester_ != nullptr) requester_->onDialogResult(dialogTag_, dialogResult_);
        }
        holding = true;
    } else {
        // Ctrl+1/2/3 held now, or pressed (however briefly) in the snapshot's frame.
        if (system.isKeyDown(democore::vk::Control)) {
            for (int key = '1'; key <= '3'; ++key)
                if (system.isKeyDown(key)) currentView_ = key - '0';
        }
        if (snapshotView_ != 0) currentView_ = snapshotView_;
        const std::vector<GUIWindow*>& windows = views_[currentView_ - 1];
        for (GUIWindow* w : windows) {
            const GUIWidget* f = w->focusedWidget();
            if (f != nullptr && f->hasFocus()) keyToHolder = GUIInput::keyTyped();
        }
        for (GUIWindow* w : windows)
            if (w->handleInput()) holding = true;
        if (activeDialog_ != nullptr) {
            // A button opened a dialog: from this frame on the dialog holds the keyboard.
            // The routed key was the window's; a key that came with this frame's message
            // is neither a developer key now nor typed into the dialog later.
            holding = true;
            keyToHolder = GUIInput::keyTyped();
            dialogJustOpened_ = true;
        }
    }

    if (keyToHolder) takenKeys_.insert(GUIInput::key());
    for (auto it = takenKeys_.begin(); it != takenKeys_.end();)
        it = system.isKeyDown(*it) ? std::next(it) : takenKeys_.erase(it);
    heldKeyboard_ = holding || !takenKeys_.empty();
    return heldKeyboard_;
}

bool GUIManager::allowsExit(democore::ExitRequest request) {
    using democore::ExitRequest;
    if (exitRequested_) return true;
    const bool unsaved = splineEditorWindow_ != nullptr && splineEditorWindow_->anyUnsaved();
    if (request == ExitRequest::DemoEnd) {
        // The end stands every frame: it waits while any dialog is open (a name being typed,
        // the question itself, the error of a failed save) and asks whenever none is and
        // splines are unsaved.
        if (!unsaved) return true;
        if (activeDialog_ == nullptr) askAboutUnsavedSplines();
        return false;
    }
    if (!exitAsked_) {
        if (!unsaved) return true;
        askAboutUnsavedSplines();
        return false;
    }
    // A second Escape or close request ends the run whatever the answer would have been.
    if (exitQuestionOpen()) endWithoutSaving();
    return true;
}

void GUIManager::askAboutUnsavedSplines() {
    // The question shows over whatever view is current, and the Escape that opened it (or
    // one held as it opens) is the GUI's while it is held.
    exitAsked_ = true;
    democore::DemoSystem& system = democore::DemoSystem::instance();
    if (!system.isGUIVisible()) system.toggleGUI();
    openDialog(splineEditorWindow_, DialogConfirmation, exitQuestionTag);
    activeDialog_->setMessage("save unsaved splines?");
    if (system.isKeyDown(democore::vk::Escape)) takenKeys_.insert(democore::vk::Escape);
    dialogJustOpened_ = true; // this frame's Escape is not the second one
    democore::logMessage("asking: save unsaved splines?");
}

void GUIManager::endWithoutSaving() {
    if (exitRequested_) return;
    democore::logMessage("ending without saving");
    exitRequested_ = true;
}

bool GUIManager::exitQuestionOpen() const {
    return activeDialog_ != nullptr && activeDialog_ == confirmationDialog_ && dialogTag_ == exitQuestionTag;
}

void GUIManager::requestExit() {
    exitRequested_ = true;
}

bool GUIManager::takesEscape() const {
    if (takenKeys_.count(democore::vk::Escape) != 0) return true;
    auto editing = [](const GUIWindow* w) {
        const GUIWidget* f = w->focusedWidget();
        return f != nullptr && f->isTextInput() && f->hasFocus();
    };
    if (activeDialog_ != nullptr) return editing(activeDialog_);
    for (const GUIWindow* w : views_[currentView_ - 1])
        if (editing(w)) return true;
    return false;
}

void GUIManager::takeInputSnapshot() {
    snapshotView_ = takeGUISnapshot();
    if (dialogJustOpened_) {
        dialogJustOpened_ = false;
        GUIInputState& in = GUIInput::state();
        if (in.keyTyped) {
            takenKeys_.insert(in.key);
            in.keyTyped = false;
            in.key = 0;
        }
    }
    if (heldKeyboard_) {
        // The snapshot has the frame's key; nothing else may act on it later.
        democore::DemoSystem::instance().dropPendingKeyEdges();
        heldKeyboard_ = false;
    }
}

void GUIManager::beginGUIDrawing() {
    democore::GLWindow& window = democore::DemoSystem::instance().window();
    GUIInputState& in = GUIInput::state();
    in.screenWidth = window.width();
    in.screenHeight = window.height();
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, in.screenWidth, in.screenHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    guiColours().resetWindowColours();
}

void GUIManager::endGUIDrawing() {
    glPopAttrib();
    democore::DemoSystem::instance().applyPerspective();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDepthMask(GL_TRUE);
}

void GUIManager::draw() {
    sceneStatistics_ = democore::renderStatistics();
    beginGUIDrawing();
    for (GUIWindow* w : views_[currentView_ - 1])
        w->draw();
    fillRect(GUIInput::mouseX() - 2, GUIInput::mouseY() - 2, 4, 4, guiColours().mouseMark);
    if (activeDialog_ != nullptr) activeDialog_->draw();
    endGUIDrawing();
}

void initGUI(democore::Demo* demo) {
    democore::GLWindow& window = democore::DemoSystem::instance().window();
    GUIInputState& in = GUIInput::state();
    in.screenWidth = window.width();
    in.screenHeight = window.height();
    guiDemo = demo;
    democore::Font* font = democore::FontManager::instance().getFont("guifont");
    if (font != nullptr) font->setScale(0.5f);
    setGUIFont(font);
    guiColours().setWidgetColours();
    guiColours().resetWindowColours();
    democore::setDeveloperOverlay(&overlay);
}

} // namespace demogui
