// The poem view's drawing: the words as textured quads in the demo's perspective, seen
// through the view's camera, and the scroll bar over them.

#include "core/DemoSystem.h"
#include "platform/GLMatrix.h"
#include "Poem.h"
#include "resources/FontManager.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>

namespace poemdisk {

namespace {
// The scroll bar: a faint white track and a brighter thumb at the right edge.
constexpr float kBarLeft = 0.94f;
constexpr float kBarRight = 0.95f;
constexpr float kTrackBottom = 0.1f;
constexpr float kTrackTop = 0.9f;
constexpr float kThumbTravel = 0.65f;
constexpr float kThumbHeight = 0.15f;
constexpr float kTrackOpacity = 0.2f;
constexpr float kThumbOpacity = 0.6f;

void quad(float x0, float y0, float x1, float y1) {
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
}
} // namespace

void PoemView::draw(float stepFraction, float alpha) const {
    democore::DemoSystem& system = democore::DemoSystem::instance();
    const democore::Font* font = democore::FontManager::instance().getFont("debugfont");

    system.applyPerspective();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const democore::Vector3 eye = eyeAt(stepFraction);
    const democore::Vector3 centre = centreAt(stepFraction);
    democore::multiplyLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up_.x, up_.y, up_.z);

    if (font) {
        democore::TextureManager& textures = democore::TextureManager::instance();
        textures.bindTexture(font->textureName(), GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBegin(GL_QUADS);
        for (const GlyphQuad& q : layout(*font, alpha)) {
            glColor4f(q.r, q.g, q.b, q.a);
            glTexCoord2f(q.u0, q.v0);
            glVertex3f(q.x0, q.y0, q.z);
            glTexCoord2f(q.u1, q.v0);
            glVertex3f(q.x1, q.y0, q.z);
            glTexCoord2f(q.u1, q.v1);
            glVertex3f(q.x1, q.y1, q.z);
            glTexCoord2f(q.u0, q.v1);
            glVertex3f(q.x0, q.y1, q.z);
        }
        glEnd();
    }

    // The scroll bar in screen units (0..1 both ways, y upwards).
    glPushMatrix();
    system.setOrtho(1, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 1.0f, alpha * kTrackOpacity);
    quad(kBarLeft, kTrackBottom, kBarRight, kTrackTop);
    const float thumb = (1.0f - scrollFraction_) * kThumbTravel + kTrackBottom;
    glColor4f(1.0f, 1.0f, 1.0f, alpha * kThumbOpacity);
    quad(kBarLeft, thumb, kBarRight, thumb + kThumbHeight);
    glEnd();
    glDisable(GL_BLEND);
    system.applyPerspective();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace poemdisk
