// Drawing of the intro's moving layers: one quad per photo, shadow and particle, and
// the scroller text as one batch of glyph quads.

#include "IntroLayers.h"

#include "resources/FontManager.h"
#include "resources/TextureManager.h"
#include "script/ParamStore.h"

#include <GL/glew.h>

namespace democore {

namespace {

// Corners turned by the item's angle, as one quad around the current origin.
void quadThrough(const std::array<Vector3, 4>& corners, float angle, bool textured) {
    static constexpr float kTexCoords[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        const Vector3 c = rotateCorner(corners[i], angle);
        if (textured) glTexCoord2f(kTexCoords[i][0], kTexCoords[i][1]);
        glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
}

void drawSprite(const std::string& textureName, const Vector3& position,
                const std::array<Vector3, 4>& corners, float angle, float alpha) {
    TextureManager::instance().bindTexture(textureName, GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    quadThrough(corners, angle, true);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

} // namespace

void Photo::drawShadow() const {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ParamStore& params = ParamStore::instance();
    // The shadow fades with the square of the photo's opacity.
    glColor4f(0.0f, 0.0f, 0.0f, params.getFloat("shadowalpha") * alpha * alpha);
    const Vector3 at = position + params.getVector3("shadowoffs");
    glPushMatrix();
    glTranslatef(at.x, at.y, at.z);
    quadThrough(corners, angle, false);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void Photo::draw() const {
    drawSprite(textureName, position, corners, angle, alpha);
}

void Particle::draw() const {
    drawSprite(textureName, position, pictureCorners(size, 1.0f), angle, alpha);
}

void drawText3D(const Vector3& origin, const std::string& text, float factor, float alpha) {
    const Font* font = FontManager::instance().getFont("testfont");
    if (font == nullptr) return;
    // Reused from frame to frame: the visible stretch of the line is laid out anew each draw.
    static std::vector<GlyphQuad> quads;
    layoutText3D(*font, origin, text, factor, quads);

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    TextureManager& textures = TextureManager::instance();
    textures.resetTextureUnits();
    textures.bindTexture(font->textureName(), GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glBegin(GL_QUADS);
    for (const GlyphQuad& q : quads) {
        glTexCoord2f(q.u0, q.v0);
        glVertex3f(q.left, q.top, 0.0f);
        glTexCoord2f(q.u1, q.v0);
        glVertex3f(q.right, q.top, 0.0f);
        glTexCoord2f(q.u1, q.v1);
        glVertex3f(q.right, q.bottom, 0.0f);
        glTexCoord2f(q.u0, q.v1);
        glVertex3f(q.left, q.bottom, 0.0f);
    }
    glEnd();
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
}

} // namespace democore
