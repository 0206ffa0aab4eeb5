/*
 * Draws full-view quads in immediate mode and scales line and point sizes through two shared
 * factors. The textured helpers build on one another: copying binds a target and then draws the
 * source over it with the unit quad.
 */
#include "render/Drawing.h"

#include "core/DemoSystem.h"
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

void setLineWidth(float width) {
    // After initDrawingScales a width of 2 becomes 2.8; before it, or after a reset, it stays 2.
    glLineWidth(gLineWidthScale * width);
}

void setPointSize(float size) {
    glPointSize(gPointSizeScale * size);
}

void drawTextureFullscreen(const std::string& name) {
    DemoSystem& system = DemoSystem::instance();
    TextureManager::instance().bindTexture(name, GL_TEXTURE0);
    // The 1 by 1 projection matches the corners of the unit quad.
    system.setOrtho(1, 1);
    drawUnitQuad();
    system.applyPerspective();
}

void copyToTarget(const std::string& source, const std::string& destination) {
    TextureManager& textures = TextureManager::instance();
    textures.bindTextureFBO(destination);
    // Blending off and a white colour keep the copy from being mixed with the target or tinted.
    // Both settings remain in force after the call. Source and destination must differ, since
    // OpenGL leaves sampling the texture being drawn into undefined.
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    drawTextureFullscreen(source);
    textures.unbindFBO();
}

void drawColourFullscreen(const Color4& colour) {
    DemoSystem& system = DemoSystem::instance();
    glDisable(GL_DEPTH_TEST);
    // Depth writes are switched back on below, but this function does not itself re-enable the
    // depth test.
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
