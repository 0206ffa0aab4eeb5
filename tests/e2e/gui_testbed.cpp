// The intro with one more developer window: a test window in the timeline view holding an
// editable text field and a button opening the text-input dialog, and the GUI shown from
// the start. The end-to-end tests type into the field and open the dialog through the real
// window system. On exit it prints the state the developer keys would have changed:
// "time T unmuted U sound S field TEXT".

#include "base/Log.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "gui/GUIDraw.h"
#include "gui/GUIManager.h"
#include "gui/GUIWidgets.h"
#include "IntroStartup.h"
#include "platform/SettingsDialog.h"
#include "platform/VideoCheck.h"
#include "run/FrameLoop.h"

#include <cstdio>
#include <memory>

using namespace democore;

namespace {

// Test window at (400, 100, 300, 60): the field "textfield_test" at (10, 20), 200 wide,
// and the button "button_dialog" at (220, 20), 70 wide, that opens the text-input dialog.
class TestWindow : public demogui::GUIWindow {
  public:
    void createWidgets() override {
        addTextField("textfield_test", 10, 20, 200, demogui::rowHeight(1), "")->setEditable(true);
        addButton("button_dialog", 220, 20, "dialog", 70);
    }
    void onButton(const std::string& name) override {
        if (name != "button_dialog") return;
        manager->openDialog(this, demogui::DialogTextInput, "dialog_test");
        Log::instance().write("test dialog opened");
    }
    void onDialogResult(const std::string&, const void* result) override {
        Log::instance().write("test dialog text = " + *static_cast<const std::string*>(result));
    }
    void draw() override {
        drawFrame();
        drawWidgets();
        // Says when the field takes the keyboard, so that a test types only from then on.
        const bool focused = focusedWidget() != nullptr;
        if (focused && !wasFocused) Log::instance().write("test field focused");
        wasFocused = focused;
    }

  private:
    bool wasFocused = false;
};

} // namespace

int main() {
    Log::instance();
    std::string error;
    if (!openVideo(error)) {
        std::fprintf(stderr, "gui_testbed: cannot open the display: %s\n", error.c_str());
        return 1;
    }
    DemoSystem& system = DemoSystem::instance();
    system.init();
    const std::string title = orviProduction().title;
    setProductionTitle(title);
    NativeSettingsSource dialog(title, "data");
    system.setSettingsSource(&dialog);

    auto demo = std::make_unique<Demo>(ProdTimelineDemo, "data/script.txt");
    if (!demo->isInitialized()) return 1;
    loadIntroResources(*demo);
    demogui::GUIManager& gui = demogui::GUIManager::instance();
    demogui::GUIWindow* window = gui.addWindow(std::make_unique<TestWindow>(), 400, 100, 300, 60, {1});
    system.toggleGUI();
    demo->initScenes();
    demo->start();
    const int exitCode = runFrameLoop(*demo);
    demo->stop();
    std::printf("time %d unmuted %d sound %d field %s\n", system.currentTime(), system.isUnmuted() ? 1 : 0,
                system.isSoundOn() ? 1 : 0,
                window->find<demogui::GUITextField>("textfield_test")->getText().c_str());
    demo.reset();
    return exitCode;
}
