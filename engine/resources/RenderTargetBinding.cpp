// The registry's render targets: drawing into textures through the framebuffer objects,
// and render targets made again at another size.
#include "resources/TextureManager.h"

#include "base/Log.h"
#include "resources/FBOManager.h"

#include <GL/glew.h>

#include <utility>

namespace democore {

// Works only for a square image whose side FBOManager has a framebuffer for: a 512 x 256 image is
// refused whatever sizes exist. A failed check logs and returns before any framebuffer call, so
// drawing goes on into the target that was bound before.
void TextureManager::bindTextureFBO(const std::string& name) {
    const Image* image = getImage(name);
    if (!image) {
        logMessage("TextureManager::bindTextureFBO - can't find image " + name);
        return;
    }
    auto texture = textures_.find(name);
    if (texture == textures_.end()) {
        logMessage("TextureManager::bindTextureFBO - can't find texture " + name);
        return;
    }
    if (!fbo_ || image->width != image->height || !FBOManager::hasSize(image->width)) {
        logMessage("Trying to bind texture " + name + " to a FBO but there is no suitable FBO available!");
        return;
    }
    // Set only once the framebuffer took the texture. From then on bindTexture samples a mipmapped
    // texture with plain linear filtering, as rendering fills level 0 alone.
    if (fbo_->bindTextureFBO(image->width, texture->second.glName)) texture->second.renderedInto = true;
}

// Swaps names without copying texels: afterwards the registry holds the caller's texture and
// glName holds the registry's old one, now the caller's to keep or free. On false neither side has
// changed.
bool TextureManager::exchangeTexture(const std::string& name, uint32_t& glName) {
    auto texture = textures_.find(name);
    if (texture == textures_.end() || texture->second.glName == Texture::kNoName || glName == 0) return false;
    std::swap(texture->second.glName, glName);
    return true;
}

void TextureManager::resizeRenderTarget(const std::string& name, int32_t width, int32_t height) {
    Image* image = getImage(name);
    if (!image) return;
    // Made before anything is touched, so a failure here leaves the old image and texture in
    // place.
    std::unique_ptr<Image> blank = createBlankImage(width, height);
    if (!blank) return;
    *image = std::move(*blank);
    markReplaced(name);
    if (!uploaded_) return; // uploaded with the others, at the new size
    auto texture = textures_.find(name);
    bool retain = false;
    if (texture != textures_.end() && texture->second.glName != Texture::kNoName) {
        Texture& made = texture->second;
        const TextureSettings settings = made.settings;
        const bool used = made.used;
        // The texture bound to the active unit stays bound: only this one is replaced.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        const GLuint old = made.glName;
        // Deleting a bound texture makes GL fall back to texture 0, so the earlier binding has to
        // be put back below. With 7 bound and 7 replaced by 9, 9 ends up bound; with 3 bound, 3
        // returns.
        glDeleteTextures(1, &old);
        createTexture(*image, settings, made);
        made.used = used;
        glBindTexture(GL_TEXTURE_2D,
                      static_cast<GLuint>(bound) == old ? made.glName : static_cast<GLuint>(bound));
        retain = settings.retain;
    } else {
        const auto settings = settings_.find(name);
        retain = settings != settings_.end() && settings->second.retain;
    }
    if (!retain) image->releasePixels();
}

void TextureManager::bindDepthTextureFBO() {
    if (fbo_) fbo_->bindDepthTextureFBO1024();
}

void TextureManager::unbindFBO() {
    if (fbo_) fbo_->unbindFBO();
}

} // namespace democore
