// Drawing of the intro's moving layers: one quad per photo and shadow, the particles
// from one vertex array (a draw per run of particles with the same picture), and the
// scroller text as one batch of glyph quads.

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

void drawPhotos(const std::vector<Photo>& photos, float f) {
    if (photos.empty()) return;
    ParamStore& params = ParamStore::instance();
    const float shadowAlpha = params.getFloat("shadowalpha");
    const Vector3 shadowOffset = params.getVector3("shadowoffs");
    TextureManager& textures = TextureManager::instance();
    // The state every shadow and photo draws with; only texturing changes between them.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Photo& photo : photos) {
        const FadingItem::Look look = photo.lookAt(f);
        // The shadow fades with the square of the photo's opacity; while it is too faint
        // to move any pixel of an 8-bit picture (the first and last steps of a fade) its
        // quad is left out.
        const float shadow = shadowAlpha * look.alpha * look.alpha;
        if (shadow >= 0.5f / 255.0f) {
            glDisable(GL_TEXTURE_2D);
            glColor4f(0.0f, 0.0f, 0.0f, shadow);
            const Vector3 at = look.position + shadowOffset;
            glPushMatrix();
            glTranslatef(at.x, at.y, at.z);
            quadThrough(photo.corners, look.angle, false);
            glPopMatrix();
        }

        textures.bindTexture(photo.textureName, GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 1.0f, look.alpha);
        glPushMatrix();
        glTranslatef(look.position.x, look.position.y, look.position.z);
        quadThrough(photo.corners, look.angle, true);
        glPopMatrix();
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void drawParticles(const std::vector<Particle>& particles, float f) {
    if (particles.empty()) return;
    // Four corners per particle, already turned and placed in the world, with their
    // texture coordinates and the particle's opacity; kept from frame to frame.
    static std::vector<float> positions, texCoords, colours;
    positions.clear();
    texCoords.clear();
    colours.clear();
    static constexpr float kTexCoords[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    for (const Particle& particle : particles) {
        const FadingItem::Look look = particle.lookAt(f);
        const std::array<Vector3, 4> corners = pictureCorners(particle.size, 1.0f);
        for (int i = 0; i < 4; ++i) {
            const Vector3 c = rotateCorner(corners[i], look.angle);
            positions.insert(positions.end(),
                             {look.position.x + c.x, look.position.y + c.y, look.position.z + c.z});
            texCoords.insert(texCoords.end(), {kTexCoords[i][0], kTexCoords[i][1]});
            colours.insert(colours.end(), {1.0f, 1.0f, 1.0f, look.alpha});
        }
    }
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    glColorPointer(4, GL_FLOAT, 0, colours.data());
    TextureManager& textures = TextureManager::instance();
    // Drawing order decides what covers what, so only neighbours with the same picture
    // share a draw.
    for (size_t first = 0; first < particles.size();) {
        size_t end = first + 1;
        while (end < particles.size() && particles[end].textureName == particles[first].textureName)
            ++end;
        textures.bindTexture(particles[first].textureName, GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glDrawArrays(GL_QUADS, static_cast<GLint>(first * 4), static_cast<GLsizei>((end - first) * 4));
        first = end;
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // The colour array leaves the current colour undefined: give it the last particle's.
    glColor4f(1.0f, 1.0f, 1.0f, particles.back().lookAt(f).alpha);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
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
