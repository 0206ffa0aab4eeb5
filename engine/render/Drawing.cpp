/*
 * Draws quads over the whole viewport and copies textures into render targets with fixed-function
 * GL. The full-screen helpers share one pattern: switch to a projection of the unit square, draw,
 * then bring the perspective projection back. Line widths and point sizes go through two
 * process-wide scale factors that start out neutral.
 */
#include "render/Drawing.h"

#include "base/EngineServices.h"
#include "resources/FBOManager.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>

namespace democore {

namespace {

float gLineWidthScale = 1.0f;
float gPointSizeScale = 1.0f;

} // namespace

void drawUnitQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
}

void initDrawingScales() {
    gLineWidthScale = 1.4f;
    gPointSizeScale = 1.6f;
}

float lineWidthScale() {
    return gLineWidthScale;
}

float pointSizeScale() {
    return gPointSizeScale;
}

void resetDrawingScales() {
    gLineWidthScale = 1.0f;
    gPointSizeScale = 1.0f;
}

// Multiplies by the current scale: after initDrawingScales() a width of 2 reaches GL as 2.8.
void setLineWidth(float width) {
    glLineWidth(gLineWidthScale * width);
}

void setPointSize(float size) {
    glPointSize(gPointSizeScale * size);
}

void drawTextureFullscreen(const std::string& name) {
    EngineServices& system = engineServices();
    TextureManager::instance().bindTexture(name, GL_TEXTURE0);
    system.setOrtho(1, 1);
    drawUnitQuad();
    system.applyPerspective();
}

// A size of zero or less returns 0 before any GL call. On return no texture is bound on the active
// unit.
uint32_t makeSquareTexture(int size) {
    if (size <= 0) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter expects mipmaps; without this line the texture would be
    // incomplete, as it has only level 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

bool copySquareTexture(uint32_t from, uint32_t to, int size) {
    TextureManager& textures = TextureManager::instance();
    FBOManager* fbo = textures.fboManager();
    // Binding `from` to the framebuffer makes it the source that glCopyTexSubImage2D reads, while
    // `to` is the texture bound for writing.
    if (!fbo || !fbo->bindTextureFBO(size, from)) return false;
    glBindTexture(GL_TEXTURE_2D, to);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size, size);
    glBindTexture(GL_TEXTURE_2D, 0);
    textures.unbindFBO();
    return true;
}

void drawGLTextureFullscreen(uint32_t texture) {
    EngineServices& system = engineServices();
    // Enabling and binding act on the active unit, so unit 0 is selected first.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    system.setOrtho(1, 1);
    drawUnitQuad();
    system.applyPerspective();
}

void copyToTarget(const std::string& source, const std::string& destination) {
    TextureManager& textures = TextureManager::instance();
    textures.bindTextureFBO(destination);
    // Sampling the texture the bound framebuffer renders into is undefined in GL: a
    // target drawn into itself goes through a scratch picture of its size, copied back.
    const Image* image = source == destination ? textures.getImage(destination) : nullptr;
    const Texture* texture = image ? textures.getTexture(destination) : nullptr;
    FBOManager* fbo = textures.fboManager();
    // Stays 0 when source and destination differ, and the scratch steps below are then skipped.
    const uint32_t scratch = texture && fbo ? fbo->scratchTexture(image->width) : 0;
    if (scratch != 0) fbo->bindTextureFBO(image->width, scratch);
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    drawTextureFullscreen(source);
    if (scratch != 0) {
        // The scratch picture is still the bound framebuffer here, so this copies it back into the
        // target. The width serves for both sides, as render targets are square.
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, image->width, image->width);
    }
    textures.unbindFBO();
}

void drawColourFullscreen(const Color4& colour) {
    EngineServices& system = engineServices();
    glDisable(GL_DEPTH_TEST);
    // Keeps the fill out of the depth buffer. Depth writes are switched on again at the end,
    // whatever the caller had set.
    glDepthMask(GL_FALSE);
    system.setOrtho(1, 1);
    glLoadIdentity();
    TextureManager::instance().resetTextureUnits();
    colour.apply();
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glDepthMask(GL_TRUE);
    system.applyPerspective();
    glLoadIdentity();
}

} // namespace democore
