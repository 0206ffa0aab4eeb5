/*
 * Describes the poem disk to the engine and loads its graphics. The engine calls the record's two
 * callbacks, one to build the context and one to load resources. Loading runs in a fixed order:
 * fonts are registered, their page names gathered, the pictures decoded, and everything uploaded
 * in one go at the end.
 */
#include "PoetryDiskStartup.h"

#include "PoetryDisk.h"

#include "core/DemoSystem.h"
#include "resources/FontManager.h"
#include "resources/TextureManager.h"

#include <memory>
#include <set>
#include <string>

namespace poemdisk {

democore::Production poetryDiskProduction() {
    democore::Production p;
    p.title = "Sollemar";
    p.program = "poemdisk";
    p.script = "poetry.txt";
    p.reloadOnSave = false;
    p.listUnusedShaders = false;
    p.createContext = [](const democore::Production& production) {
        return std::make_unique<PoetryDisk>(democore::ProdPoetryDisk, production.scriptPath());
    };
    p.loadResources = [](democore::DemoContext&) { loadPoetryDiskResources(); };
    return p;
}

void loadPoetryDiskResources() {
    democore::FontManager& fonts = democore::FontManager::instance();
    fonts.clearFonts();
    fonts.addFont("debugfont", "data/fonts/testi.fnt", "testi_0.png");
    fonts.addFont("guifont", "data/fonts/testi.fnt", "testi_0.png");

    democore::TextureManager& textures = democore::TextureManager::instance();
    // Both fonts use testi_0.png, so the set holds one entry and the picture is decoded once.
    std::set<std::string> pages;
    for (const auto& [name, font] : fonts.fonts())
        pages.insert(font->textureName());
    democore::DemoSystem& system = democore::DemoSystem::instance();
    system.addLoadingTotal(2 * static_cast<int32_t>(pages.size()));
    for (const std::string& page : pages) {
        auto image = democore::TextureManager::loadPNG(std::string(democore::kGraphicsDirectory) + page);
        // A page that fails to decode is skipped, yet the loading bar still advances.
        if (image) textures.setImage(page, std::move(image));
        system.advanceLoading(1);
        system.drawLoadingBar();
    }
    textures.uploadTextures();
}

} // namespace poemdisk
