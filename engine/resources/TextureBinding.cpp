// The registry's texture units: binding textures to them for drawing and resetting them.
#include "resources/TextureManager.h"

#include "base/Log.h"
#include "resources/RenderStatistics.h"

#include <GL/glew.h>

namespace democore {

void TextureManager::bindTexture(const std::string& name, uint32_t unit) {
    const int64_t index = static_cast<int64_t>(unit) - static_cast<int64_t>(GL_TEXTURE0);
    if (index < 0 || index >= kTextureUnits) {
        logMessage("trying to bind texture " + name + " to an invalid texture unit << " +
                   std::to_string(index) + "!");
        return;
    }
    auto it = textures_.find(name);
    if (it == textures_.end()) {
        logMessage("trying to bind texture " + name + " that does not exist!");
        return;
    }
    Texture& texture = it->second;
    glActiveTexture(unit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    // resetTextureUnits leaves linear filtering and repeat on whatever was bound; give
    // the texture back the parameters it was created with (GL skips unchanged values).
    // Rendering fills level 0 only, so a mipmapped render target samples that level:
    // its smaller levels still hold the blank picture it was created with.
    const GLint filter = texture.settings.filter ? GL_LINEAR : GL_NEAREST;
    GLint minFilter = filter;
    if (texture.mipmapped) minFilter = texture.renderedInto ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.mipmapped ? GL_LINEAR : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    texture.used = true;
    boundNames_[static_cast<size_t>(index)] = name;
    renderStatistics().texturesBound += 1;
}

void TextureManager::resetTextureUnits() {
    for (int i = kTextureUnits - 1; i >= 0; --i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glDisable(GL_TEXTURE_2D);
    }
}

const std::string& TextureManager::boundName(int index) const {
    static const std::string none = kNoTexture;
    return index >= 0 && index < kTextureUnits ? boundNames_[static_cast<size_t>(index)] : none;
}

} // namespace democore
