// The registry itself: the one instance, its records of images, settings and textures,
// and forgetting them. Decoding lives in TextureDecode.cpp, the start-up worker in
// TexturePrefetch.cpp, loading from disk in TextureLoading.cpp, the GL upload in
// TextureUpload.cpp, texture units in TextureBinding.cpp and render targets in
// RenderTargetBinding.cpp.
#include "resources/TextureManager.h"

#include "base/Log.h"
#include "resources/FBOManager.h"
#include "resources/ImagePrefetch.h"

namespace democore {

TextureManager& TextureManager::instance() {
    static TextureManager* manager = new TextureManager();
    return *manager;
}

TextureManager::TextureManager() {
    boundNames_.fill(kNoTexture);
}

TextureManager::~TextureManager() = default;

void TextureManager::init() {
    logMessage("starting up FBO manager");
    fbo_ = std::make_unique<FBOManager>();
    fbo_->init();
    boundNames_.fill(kNoTexture);
}

Image* TextureManager::getImage(const std::string& name) const {
    auto it = images_.find(name);
    return it == images_.end() ? nullptr : it->second.get();
}

void TextureManager::setImage(const std::string& name, std::unique_ptr<Image> image) {
    if (!image) return;
    markReplaced(name);
    images_[name] = std::move(image);
}

const Texture* TextureManager::getTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : &it->second;
}

void TextureManager::setTextureSettings(const std::string& name, const TextureSettings& settings) {
    settings_[name] = settings;
}

const TextureSettings* TextureManager::getTextureSettings(const std::string& name) const {
    auto it = settings_.find(name);
    return it == settings_.end() ? nullptr : &it->second;
}

void TextureManager::dumpUnusedImages() {
    logMessage("");
    logMessage("TextureManager::dumpUnusedImages()");
    logMessage("-------------------");
    for (const auto& [name, texture] : textures_)
        if (!texture.used) logMessage("  unused texture: " + name);
    logMessage("");
}

void TextureManager::clear() {
    cancelImagePrefetch();
    images_.clear();
    settings_.clear();
    textures_.clear();
    loadedTimes_.clear();
    uploadedEarly_.clear();
    boundNames_.fill(kNoTexture);
    fbo_.reset();
    uploaded_ = false;
}

} // namespace democore
