/*
 * Carries a production from process start to exit code. Data folders and the display come first,
 * then DemoSystem and its settings source, then the context, whose construction already needs all
 * of these. A timeline demo is filled by loadProductionResources, while a production with its own
 * createContext loads through its own callback; both then meet again at initScenes and the frame
 * loop. The steps work largely through singletons, so what one step needs from another is carried
 * by their order and not by arguments.
 */
#include "run/RunProduction.h"

#include "base/FileHelpers.h"
#include "base/Log.h"
#include "base/LogOnce.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "gui/GUIManager.h"
#include "math/Random.h"
#include "platform/DataFolder.h"
#include "platform/GLDriverPreload.h"
#include "platform/GlibcFloor.h"
#include "platform/SettingsDialog.h"
#include "platform/VideoCheck.h"
#include "render/PostProcess.h"
#include "render/SplinePreview.h"
#include "resources/FontManager.h"
#include "resources/MeshManager.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"
#include "run/FrameLoop.h"
#include "run/ReloadOnSave.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace democore {

// Both names draw from the same description and page; two entries let either be looked up on its
// own.
std::vector<ProductionFont> engineFonts() {
    return {
        {"debugfont", "data/fonts/testi.fnt", "testi_0.png"},
        {"guifont", "data/fonts/testi.fnt", "testi_0.png"},
    };
}

std::string Production::scriptPath() const {
    return dataFolder + "/" + script;
}

void useEngineData(const Production& production) {
    const char* fromEnvironment = std::getenv("ORVI_ENGINE_DATA");
    // A variable set to nothing counts as unset, so production.engineData applies then.
    std::string folder = fromEnvironment && *fromEnvironment ? fromEnvironment : production.engineData;
    std::error_code error;
    // With the error_code overload a path that cannot be examined yields false instead of
    // throwing, and the engine folder set earlier stays.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return;
    // An absolute path keeps its meaning if the working directory changes later.
    setEngineDataFolder(std::filesystem::absolute(folder, error).lexically_normal().string());
}

void loadProductionResources(Demo& demo, const Production& production) {
    TextureManager& textures = TextureManager::instance();
    textures.init();
    textures.loadImages();
    MeshManager::instance().loadMeshes();
    FontManager& fonts = FontManager::instance();
    fonts.clearFonts();
    for (const ProductionFont& font : production.fonts)
        fonts.addFont(font.name, font.description, font.page);
    // Seeded before the scenes are created, so a scene constructor that draws random numbers
    // already uses this run's seed.
    seedRandom(DemoSystem::instance().ticks());
    demogui::initGUI(&demo);
    // release() hands each scene over as a raw pointer, so the demo takes it from here. An empty
    // create function would throw std::bad_function_call.
    for (const ProductionScene& scene : production.scenes)
        demo.addScene(scene.name, scene.create().release());
    // The post-processing targets the script left undeclared, at the engine's sizes.
    declareEngineRenderTargets();
    textures.uploadTextures();
    ShaderManager::instance().loadShaders();
    if (DemoSystem::instance().isSplinePreview()) {
        installSplinePreview();
        setSplinePreviewDraw(drawSplinePreview);
    }
}

int runProduction(const Production& production) {
    keepGlibcFloor();
    Log::instance();
    useEngineData(production);
    // A release runs from wherever it was unpacked: its data/ lies beside the program.
    useDataBesideProgram();

    std::string error;
    if (!openVideo(error)) {
        std::fprintf(stderr, "%s: cannot open the display: %s\n", production.program.c_str(), error.c_str());
        return 1;
    }

    setProductionTitle(production.title);
    DemoSystem& system = DemoSystem::instance();
    system.init();
    // Set before the context is built, because the script read there may hold a developermode key
    // that has to win.
    if (production.partyRelease) system.setDeveloperMode(false);
    // DemoSystem receives the address of this local, so it is declared before the context and
    // outlives it.
    NativeSettingsSource dialog(production.title, production.dataFolder);
    system.setSettingsSource(&dialog);

    // Reads the script, shows the dialog, opens the window and loads the music.
    std::unique_ptr<DemoContext> context;
    Demo* demo = nullptr; // the timeline demo, unless the production brings its own context
    if (production.createContext) {
        context = production.createContext(production);
    } else {
        auto timeline = std::make_unique<Demo>(ProdTimelineDemo, production.scriptPath());
        // The context takes over ownership on the next line; this plain pointer stays usable until
        // context.reset().
        demo = timeline.get();
        context = std::move(timeline);
    }
    // Stays 0 when the context is neither initialised nor reports a failed start-up, so such a run
    // ends without an error.
    int exitCode = 0;
    if (context->isInitialized()) {
        if (demo) {
            loadProductionResources(*demo, production);
            if (production.afterLoading) production.afterLoading(*demo);
        } else if (production.loadResources) {
            production.loadResources(*context);
        }
        context->initScenes();
        // Started after the scenes are initialised and stopped before the context is, so reloading
        // covers just the time the demo runs.
        if (production.reloadOnSave) startReloadOnSave();
        context->start();
        exitCode = runFrameLoop(*context);
        if (production.reloadOnSave) stopReloadOnSave();
        context->stop();
        logRepeatSummary();
        TextureManager::instance().dumpUnusedImages();
        if (production.listUnusedShaders) ShaderManager::instance().dumpUnusedShaders();
    } else if (context->startupFailed()) {
        exitCode = 1;
    }
    // The context's teardown stops and releases the music and closes the window.
    context.reset();
    // The dialog may have started loading the GL driver for a window that never came.
    finishGLDriverPreload();
    return exitCode;
}

} // namespace democore
