#pragma once
// The GL tests of the intro: a run of the production opened as the program opens one, the
// script with the flow scene in the intro's place, and what a test leaves behind undone.

#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "IntroStartup.h"
#include "Orvi.h"
#include "platform/StartupSettings.h"
#include "resources/FontManager.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"
#include "script/ParamStore.h"
#include "sync/SyncManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace testsupport {

// What a GL test of the intro leaves behind, undone: shaders, fonts, pictures, script
// parameters, events and the intro's own state, so the next test starts from nothing.

inline void clearIntroWorld() {
    democore::ShaderManager::instance().clearShaders();
    democore::FontManager::instance().clearFonts();
    democore::TextureManager::instance().clear();
    democore::ParamStore::instance().resetForTests();
    democore::SyncManager::instance().clear();
    democore::resetIntroStateForTests();
}

// The repository's script with the flow scene on the timeline in the intro's place,
// written to `path` (the working folder's data/ is the repository's).
inline void writeFlowScript(const std::string& path) {
    std::ifstream in("data/script.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    const std::string intro = "\torvi 0 90000 1\n";
    const size_t at = script.find(intro);
    ASSERT_NE(at, std::string::npos) << "the script places no intro";
    script.replace(at, intro.size(), "\tflow 0 90000 1\n");
    writeFile(path, script);
}

// A run of the production from `script` in a window of width x height, its dialog
// answered by a preset, the clock on `ticks` alone (the music released), the intro's
// resources loaded, the scenes initialised and the demo started, as the program does.
// `settings` keeps the preset for as long as the run lasts.
inline void openIntroRun(const std::string& script, int width, int height, democore::TickSource& ticks,
                         std::unique_ptr<democore::PresetSettingsSource>& settings,
                         std::unique_ptr<democore::Demo>& demo) {
    democore::DemoSystem& system = democore::DemoSystem::instance();
    system.resetForTests();
    system.setTickSource(&ticks);
    democore::StartupSettings preset;
    preset.modes = {democore::DisplayMode{width, height, 32, 0}};
    preset.confirmed = true;
    settings = std::make_unique<democore::PresetSettingsSource>(preset);
    system.setSettingsSource(settings.get());
    democore::resetIntroStateForTests();
    demo = std::make_unique<democore::Demo>(democore::ProdTimelineDemo, script);
    ASSERT_TRUE(demo->isInitialized());
    ASSERT_EQ(system.window().width(), width);
    ASSERT_EQ(system.window().height(), height);
    system.releaseMusic();
    democore::loadIntroResources(*demo);
    demo->initScenes();
    demo->start();
}

} // namespace testsupport
