#pragma once
// A demo without a window: the start-up dialog is answered "cancel" by a preset, the
// clock runs on manual ticks and the log is captured.

#include "base/TickSource.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "platform/StartupSettings.h"
#include "script/ParamStore.h"
#include "sync/SyncManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A key going down or up, as the window's event handler gets it from SDL.
inline democore::WindowEvent keyEvent(democore::WindowEvent::Type type, int key) {
    democore::WindowEvent e;
    e.type = type;
    e.key = key;
    return e;
}

// Records what the demo asks of it into a shared journal.
class RecordingScene : public democore::Scene {
  public:
    RecordingScene(std::string name, std::vector<std::string>* journal)
        : name_(std::move(name)), journal_(journal) {}
    void init() override {
        journal_->push_back("init " + name_);
        updates = 0;
    }
    void reset() override { journal_->push_back("reset " + name_); }
    void update() override { ++updates; }
    void draw() override { journal_->push_back("draw " + name_); }
    int updates = 0;

  private:
    std::string name_;
    std::vector<std::string>* journal_;
};

class DemoFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        democore::DemoSystem::instance().resetForTests();
        democore::DemoSystem::instance().setTickSource(&ticks);
        democore::DemoSystem::instance().setSettingsSource(&preset);
        democore::ParamStore::instance().resetForTests();
        democore::SyncManager::instance().clear();
    }
    void TearDown() override {
        demo.reset();
        democore::DemoSystem::instance().setSettingsSource(nullptr);
        democore::DemoSystem::instance().setTickSource(nullptr);
    }
    // Builds the demo from a script text (written to a scratch file).
    democore::Demo& makeDemo(const std::string& script = "") {
        const std::string path = scratchDir("demo") + "/script.txt";
        writeFile(path, script);
        demo = std::make_unique<democore::Demo>(democore::ProdTimelineDemo, path);
        return *demo;
    }
    RecordingScene* addScene(const std::string& name) {
        auto* scene = new RecordingScene(name, &journal);
        demo->addScene(name, scene);
        return scene;
    }
    // Starts the demo at clock 0 and moves the clock to `t` ms.
    void startAt(int32_t t) {
        demo->start();
        ticks.advance(static_cast<uint32_t>(t));
        democore::DemoSystem::instance().updateClock();
    }
    void advance(int32_t ms) {
        ticks.advance(static_cast<uint32_t>(ms));
        democore::DemoSystem::instance().updateClock();
    }
    // A key pressed or released in the (never opened) window.
    static void press(int key) {
        democore::DemoSystem::instance().window().windowProc(
            keyEvent(democore::WindowEvent::Type::KeyDown, key));
    }
    static void release(int key) {
        democore::DemoSystem::instance().window().windowProc(
            keyEvent(democore::WindowEvent::Type::KeyUp, key));
    }
    // A mouse message at (x, y) in the (never opened) window.
    static void sendMouse(democore::WindowEvent::Type type, int x = 0, int y = 0) {
        democore::WindowEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        democore::DemoSystem::instance().window().windowProc(e);
    }

    democore::ManualTicks ticks{1000};
    democore::PresetSettingsSource preset{democore::StartupSettings{}};
    std::unique_ptr<democore::Demo> demo;
    std::vector<std::string> journal;
    LogCapture log;
};

} // namespace testsupport
