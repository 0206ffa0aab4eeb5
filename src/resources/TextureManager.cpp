/*
 * Keeps pictures and texture settings in two separate maps by name, so either may be registered
 * first; lookups hand out pointers that the registry still owns.
 */
#include "resources/TextureManager.h"

namespace democore {

TextureManager& TextureManager::instance() {
    // Never deleted, so it outlives static objects that might use it at exit.
    static TextureManager* manager = new TextureManager();
    return *manager;
}

Image* TextureManager::getImage(const std::string& name) const {
    auto it = images_.find(name);
    return it == images_.end() ? nullptr : it->second.get();
}

void TextureManager::setImage(const std::string& name, std::unique_ptr<Image> image) {
    // A null image is ignored: an earlier picture stays.
    if (!image) return;
    images_[name] = std::move(image);
}

void TextureManager::setTextureSettings(const std::string& name, const TextureSettings& settings) {
    settings_[name] = settings;
}

const TextureSettings* TextureManager::getTextureSettings(const std::string& name) const {
    auto it = settings_.find(name);
    return it == settings_.end() ? nullptr : &it->second;
}

void TextureManager::clear() {
    images_.clear();
    settings_.clear();
}

} // namespace democore
