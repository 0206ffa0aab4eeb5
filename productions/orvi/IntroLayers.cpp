/*
 * Works out how the intro's moving items are born, move and fade, and where the scroller's glyphs
 * go. A spawn fills an item from named random ranges; each tick then keeps the item's state as the
 * previous one before changing it, and lookAt() blends the two for frames that fall between steps.
 * Timeline events are read when a particle spawns, so an event that starts or ends later does not
 * alter particles already in flight. Text becomes glyph quads in world units, limited to the
 * stretch near x = 0.
 */
#include "IntroLayers.h"

#include "math/MathConstants.h"
#include "math/Random.h"
#include "resources/Font.h"
#include "resources/TextureManager.h"
#include "script/ParamStore.h"
#include "sync/SyncManager.h"

#include <algorithm>
#include <cmath>

namespace democore {

namespace {

float drawFrom(const char* rangeName) {
    return ParamStore::instance().getRange(rangeName).randomValue();
}

float randomAngle() {
    return randomUnit() * kTwoPi;
}

// One full-width draw read as a signed 32-bit number.
int32_t signedDraw() {
    return randomInt(static_cast<int32_t>(0xFFFFFFFFu));
}

// k = r % 2 with the sign of r: 0 half the time, 1 and -1 a quarter each.
const char* baconPick() {
    // In C++ the remainder takes the sign of the dividend: draws of 6, 3 and -3 give 0, 1 and -1,
    // hence bacon.png, bacon2.png and hearts1.png.
    switch (signedDraw() % 2) {
    case 0:
        return "bacon.png";
    case 1:
        return "bacon2.png";
    default:
        return "hearts1.png";
    }
}

const char* heartPick() {
    // Only positive odd draws equal 1, so hearts2.png comes up a quarter of the time.
    return signedDraw() % 2 == 1 ? "hearts2.png" : "hearts1.png";
}

} // namespace

void FadingItem::settle() {
    previousPosition = position;
    previousAngle = angle;
    previousAlpha = alpha;
}

FadingItem::Look FadingItem::lookAt(float f) const {
    // The angle is never wrapped to one turn, so plain linear blending cannot spin the item the
    // long way round.
    return {previousPosition + (position - previousPosition) * f, previousAngle + (angle - previousAngle) * f,
            previousAlpha + (alpha - previousAlpha) * f};
}

// Movement and spin go on in every state, but only one fade branch runs per call, so a change of
// state takes effect on the next step. fadeSpeed must be above 0 or the item never leaves
// FadingIn. `age` counts only the time fully shown: a lifetime of 0 still gives one such step.
bool FadingItem::tick() {
    settle();
    position += velocity;
    angle += spin;
    if (state == FadingIn) {
        alpha += fadeSpeed;
        if (alpha > 1.0f) {
            alpha = 1.0f;
            state = Shown;
        }
    } else if (state == Shown) {
        age += 0.01f;
        if (lifetime < age) state = FadingOut;
    } else if (state == FadingOut) {
        alpha -= fadeSpeed;
        if (alpha <= 0.0f) return false;
    }
    return true;
}

std::array<Vector3, 4> pictureCorners(float size, float aspect) {
    const float h = size * aspect;
    // Counter-clockwise from the bottom left; the quads' texture coordinates rely on this order.
    // Size 2 and aspect 0.75 give x of ±2 and y of ±1.5.
    return {Vector3(-size, -h, 0.0f), Vector3(size, -h, 0.0f), Vector3(size, h, 0.0f),
            Vector3(-size, h, 0.0f)};
}

float imageAspect(const std::string& name) {
    const Image* image = TextureManager::instance().getImage(name);
    // An unknown picture has no size to keep; it is drawn square.
    if (image == nullptr || image->width <= 0 || image->height <= 0) return 1.0f;
    return static_cast<float>(image->height) / static_cast<float>(image->width);
}

Vector3 rotateCorner(const Vector3& c, float angle) {
    const float s = std::sin(angle);
    const float co = std::cos(angle);
    // A positive angle turns clockwise with y up: (1, 0) at a quarter turn becomes (0, -1).
    return {c.x * co + c.y * s, -c.x * s + c.y * co, c.z};
}

Photo Photo::spawn(const Vector3& origin, const std::string& name) {
    Photo p;
    p.textureName = name;
    p.lifetime = drawFrom("photolifetime");
    const float r = drawFrom("photoposition");
    const float a = randomAngle();
    // Only the upper half of the circle: photos rise into view, never below the scroll point.
    const Vector3 offset(r * std::sin(a), std::fabs(r * std::cos(a)), 0.0f);
    const float b = randomAngle();
    const float s = drawFrom("photospeed");
    p.velocity = Vector3(s * std::sin(b), s * std::cos(b), 0.0f);
    p.position = origin + offset;
    p.angle = drawFrom("photoangle");
    p.spin = drawFrom("photospin");
    p.size = drawFrom("photosize");
    p.corners = pictureCorners(p.size, imageAspect(name));
    p.fadeSpeed = drawFrom("photofadespeed");
    // Without this the first frames would slide the photo in from the default previous position.
    p.settle();
    return p;
}

Particle Particle::spawn(const Vector3& origin) {
    Particle p;
    p.lifetime = drawFrom("particlelifetime");
    const float r = drawFrom("particleposition");
    const float a = randomAngle();
    p.position = origin + Vector3(r * std::sin(a), r * std::cos(a), 0.0f);
    const float b = randomAngle();
    const float s = drawFrom("particlespeed");
    p.velocity = Vector3(s * std::sin(b), s * std::cos(b), 0.0f);
    if (eventActive("superparticlestart")) p.velocity.z = randomRange(0.01f, 0.06f);
    if (eventActive("particlerain")) {
        // Rain falls straight down from 3 units higher, spread wider in x. The z speed set above
        // is left alone, so both events can act on one particle.
        p.velocity.x = 0.0f;
        p.velocity.y = -std::fabs(p.velocity.y);
        p.position.y += 3.0f;
        p.position.x *= 1.5f;
    }
    p.angle = drawFrom("particleangle");
    p.spin = drawFrom("particlespin");
    p.size = drawFrom("particlesize");
    // Particles share the photos' fade range.
    p.fadeSpeed = drawFrom("photofadespeed");
    p.textureName = chooseRainTexture();
    p.settle();
    return p;
}

std::string chooseRainTexture() {
    // Tested first, so it wins while both events run.
    if (eventRunning("onlybacon")) return randomChance(0.7f) ? baconPick() : heartPick();
    if (eventRunning("baconrain")) return baconPick();
    return heartPick();
}

bool eventActive(const char* name) {
    const Event* e = SyncManager::instance().getEvent(name);
    return e != nullptr && e->hasStarted() && !e->hasEnded();
}

bool eventRunning(const char* name) {
    const Event* e = SyncManager::instance().getEvent(name);
    if (e == nullptr) return false;
    const float p = e->progress();
    return p > 0.001f && p < 1.0f;
}

float eventProgress(const char* name) {
    const Event* e = SyncManager::instance().getEvent(name);
    return e == nullptr ? 0.0f : e->progress();
}

float advanceBandFade(float fade) {
    return std::min(fade + kBandFadeStep, 1.0f);
}

void layoutText3D(const Font& font, const Vector3& origin, const std::string& text, float factor,
                  std::vector<GlyphQuad>& out) {
    out.clear();
    const float s = font.getScale() * 0.005f * factor;
    float penX = origin.x;
    const float penY = origin.y;
    for (size_t i = 0; i < text.size();) {
        // Moves i past the character read, so skipping one without a glyph still ends the loop.
        const Glyph* g = font.glyphFor(nextCodePoint(text, i));
        if (g == nullptr) continue;
        size_t next = i;
        // Peeks through a copy of i, so the following character is not consumed. With s = 0.005,
        // an xadvance of 40 and a kerning of -2 move the pen by 0.19.
        const int k = next < text.size() ? g->kerning(nextCodePoint(text, next)) : 0;
        // Only the stretch near the view produces vertices; the rest of the line just advances.
        if (penX > -30.0f && penX < 30.0f) {
            const float left = penX + s * static_cast<float>(g->xoffset);
            const float right = penX + s * (static_cast<float>(g->xoffset) + static_cast<float>(g->width));
            const float top = penY - s * static_cast<float>(g->yoffset);
            const float bottom = penY - s * (static_cast<float>(g->yoffset) + static_cast<float>(g->height));
            out.push_back({g->u0, g->v0, g->u1, g->v1, left, right, top, bottom});
        }
        // Summed as floats: a font file's numbers may come close to the int limits.
        penX += s * (static_cast<float>(g->xadvance) + static_cast<float>(k));
    }
}

} // namespace democore
