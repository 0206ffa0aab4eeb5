#include "IntroStartup.h"

#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "gui/GUIManager.h"
#include "math/Random.h"
#include "Flow.h"
#include "Orvi.h"
#include "render/SplinePreview.h"
#include "resources/FontManager.h"
#include "resources/MeshManager.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"

namespace democore {

void loadIntroResources(Demo& demo) {
    TextureManager& textures = TextureManager::instance();
    textures.init();
    textures.loadImages();
    MeshManager::instance().loadMeshes();
    FontManager& fonts = FontManager::instance();
    fonts.clearFonts();
    fonts.addFont("debugfont", "data/fonts/testi.fnt", "testi_0.png");
    fonts.addFont("guifont", "data/fonts/testi.fnt", "testi_0.png");
    fonts.addFont("testfont", "data/fonts/scroller.fnt", "scroller_0.png");
    seedRandom(DemoSystem::instance().ticks());
    demogui::initGUI(&demo);
    demo.addScene("orvi", new Orvi());
    demo.addScene("flow", new Flow());
    textures.uploadTextures();
    ShaderManager::instance().loadShaders();
    if (DemoSystem::instance().isSplinePreview()) installSplinePreview();
}

} // namespace democore
