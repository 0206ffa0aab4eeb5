// The registry's GL upload: textures made of registered images, early while the
// pictures load and all together by uploadTextures.
#include "resources/TextureManager.h"

#include "base/EngineServices.h"
#include "base/Log.h"
#include "resources/MipmapChain.h"

#include <GL/glew.h>

#include <algorithm>

namespace democore {

namespace {

// Square sizes that become a single-level texture when no mipmaps are asked for.
bool singleLevelSize(const Image& image) {
    if (image.width != image.height) return false;
    switch (image.width) {
    case 32:
    case 64:
    case 128:
    case 256:
    case 512:
    case 1024:
        return true;
    default:
        return false;
    }
}

// A picture of zeros (a render target not drawn into yet) whose sides are powers of two
// no larger than the mipmap chain ever keeps as they are.
bool blankPowerOfTwo(const Image& image) {
    const auto powerOfTwo = [](int32_t side) { return side > 0 && side <= 8192 && (side & (side - 1)) == 0; };
    if (!powerOfTwo(image.width) || !powerOfTwo(image.height) || !image.hasPixels()) return false;
    return std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t byte) { return byte == 0; });
}

// The largest side the driver takes.
int largestTextureSide() {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return largest;
}

// Whether the driver takes the image at its full size (the mipmap chain shrinks a larger one).
bool fitsTextureSize(const Image& image) {
    const int largest = largestTextureSide();
    return image.width <= largest && image.height <= largest;
}

} // namespace

void TextureManager::createTexture(const Image& image, const TextureSettings& settings, Texture& texture) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows go to GL unchanged and tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const bool mipmapped = settings.mipmap || !singleLevelSize(image);
    if (!mipmapped) {
        const GLint filter = settings.filter ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.hasPixels() ? image.pixels.data() : nullptr);
    } else if (blankPowerOfTwo(image) && fitsTextureSize(image)) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // The chain of a blank picture whose sides are powers of two: every level black and
        // clear, each side halved down to 1, uploaded from the zeros at hand. Filtering
        // zeros level by level costs a tenth of a second for a 2048 render target.
        for (int level = 0, w = image.width, h = image.height;; ++level) {
            glTexImage2D(GL_TEXTURE_2D, level, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
            if (w == 1 && h == 1) break;
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // Level 0 at the nearest power-of-two size the driver takes, then each level half
        // the one before (resources/MipmapChain.h).
        const std::vector<MipLevel> chain =
            buildMipmapChain(image.pixels.data(), image.width, image.height, largestTextureSide());
        for (size_t level = 0; level < chain.size(); ++level)
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 4, chain[level].width, chain[level].height, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, chain[level].pixels.data());
    }
    texture.settings = settings;
    texture.glName = name;
    texture.mipmapped = mipmapped;
    texture.renderedInto = false;
    texture.used = false;
}

void TextureManager::markReplaced(const std::string& name) {
    auto early = uploadedEarly_.find(name);
    if (early != uploadedEarly_.end()) early->second = nullptr;
}

void TextureManager::uploadEarly(const std::string& name, const Image& image) {
    // Only before the first uploadTextures: that is the call that makes the textures.
    if (uploaded_) return;
    auto settings = settings_.find(name);
    const TextureSettings chosen = settings == settings_.end() ? TextureSettings{} : settings->second;
    const uint64_t size = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) * 4u;
    if (!chosen.upload || image.width <= 0 || image.height <= 0 || image.pixels.size() != size) return;
    Texture& texture = textures_[name];
    if (texture.glName != Texture::kNoName) glDeleteTextures(1, &texture.glName);
    createTexture(image, chosen, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    uploadedEarly_[name] = &image;
}

void TextureManager::uploadTextures() {
    logMessage("uploading textures to OpenGL");
    setTextureSettings(kNoTexture, TextureSettings{});
    glEnable(GL_TEXTURE_2D);
    EngineServices& system = engineServices();
    int count = 0;
    uint64_t bytes = 0;
    for (auto& [name, image] : images_) {
        auto settings = settings_.find(name);
        if (settings == settings_.end()) settings = settings_.emplace(name, TextureSettings{}).first;
        // An incomplete render-target definition leaves a 0 x 0 image; a second upload
        // finds released pixels. Neither can become a texture.
        const bool uploadable = image->width > 0 && image->height > 0 && image->hasPixels();
        const uint64_t size = static_cast<uint64_t>(image->width) * static_cast<uint64_t>(image->height) * 4u;
        if (settings->second.upload && uploadable && image->pixels.size() != size) {
            // GL would read width x height x 4 bytes whatever the array holds.
            logMessage("TextureManager::uploadTextures - image " + name + " holds " +
                       std::to_string(image->pixels.size()) + " bytes instead of " + std::to_string(size) +
                       ", not uploaded");
        } else if (settings->second.upload && uploadable) {
            Texture& texture = textures_[name];
            const auto early = uploadedEarly_.find(name);
            if (early != uploadedEarly_.end() && early->second == image.get() &&
                texture.glName != Texture::kNoName && texture.settings == settings->second) {
                // Made from these pixels with these settings while the pictures loaded.
                ++count;
                bytes += size;
                if (!settings->second.retain) image->releasePixels();
                system.advanceLoading(1);
                system.drawLoadingBar();
                continue;
            }
            // A retained image uploaded again replaces its texture object.
            if (texture.glName != Texture::kNoName) glDeleteTextures(1, &texture.glName);
            createTexture(*image, settings->second, texture);
            uploadedEarly_.erase(name);
            ++count;
            bytes += size;
        }
        if (uploadedEarly_.count(name) != 0) {
            // Made while the pictures loaded, and not to be a texture now (the setting
            // says not to upload, or the image that replaced the picture cannot be one).
            auto texture = textures_.find(name);
            if (texture != textures_.end()) {
                if (texture->second.glName != Texture::kNoName) glDeleteTextures(1, &texture->second.glName);
                textures_.erase(texture);
            }
        }
        if (!settings->second.retain) image->releasePixels();
        system.advanceLoading(1);
        system.drawLoadingBar();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    uploadedEarly_.clear();
    uploaded_ = true;
    logMessage("uploaded " + std::to_string(count) +
               " textures, total video memory usage: " + std::to_string(bytes / 1000) + "k");
}

} // namespace democore
