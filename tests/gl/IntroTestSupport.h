#pragma once
// What a GL test of the intro leaves behind, undone: shaders, fonts, pictures, script
// parameters, events and the intro's own state, so the next test starts from nothing.

#include "Orvi.h"
#include "resources/FontManager.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"
#include "script/ParamStore.h"
#include "sync/SyncManager.h"

namespace testsupport {

inline void clearIntroWorld() {
    democore::ShaderManager::instance().clearShaders();
    democore::FontManager::instance().clearFonts();
    democore::TextureManager::instance().clear();
    democore::ParamStore::instance().resetForTests();
    democore::SyncManager::instance().clear();
    democore::resetIntroStateForTests();
}

} // namespace testsupport
