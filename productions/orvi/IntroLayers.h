#pragma once
// The moving layers of the intro: photographs, the particle rain and the scroller.
// Spawning, stepping, texture choice, corner rotation and the scroller's glyph layout
// need no GL context; only the draw functions (IntroLayersDraw.cpp) do.

#include "math/Vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace democore {

class Font;

// Life cycle shared by photos and particles: fade in, shown for `lifetime` seconds,
// fade out, then removed. All speeds are per 10 ms step.
struct FadingItem {
    enum State : int { FadingIn = 0, Shown = 1, FadingOut = 2 };

    int state = FadingIn;
    float age = 0.0f;      // seconds spent shown
    float lifetime = 0.0f; // seconds to stay shown
    float alpha = 0.0f;
    float fadeSpeed = 0.0f;
    float angle = 0.0f; // about the view axis, radians
    float spin = 0.0f;
    Vector3 position;
    Vector3 velocity;
    // Before the last step: what a frame between that step and the next one moves from.
    Vector3 previousPosition;
    float previousAngle = 0.0f;
    float previousAlpha = 0.0f;

    // One 10 ms step; false once the fade-out is over and the item must go. Keeps the
    // state before it as the previous one.
    bool tick();
    // The previous state becomes the current one (a new item, or one not stepped).
    void settle();

    // Where and how the item is drawn at a step fraction f: previous + (current -
    // previous) * f.
    struct Look {
        Vector3 position;
        float angle;
        float alpha;
    };
    Look lookAt(float f) const;
};

struct Photo : FadingItem {
    std::string textureName;
    float size = 0.0f;                // half-width
    std::array<Vector3, 4> corners{}; // unrotated, in drawing order

    // A new photo around `origin`, drawn from the current namespace's photo ranges.
    static Photo spawn(const Vector3& origin, const std::string& name);

    void drawShadow() const; // GL
    void draw() const;       // GL
};

struct Particle : FadingItem {
    std::string textureName;
    float size = 0.0f; // half-width of the square sprite

    // A new particle around `origin`, drawn from the current namespace's particle ranges.
    static Particle spawn(const Vector3& origin);

    void draw() const; // GL
};

// The photos in order, each after its shadow, and the particles in order (GL). Both
// draw as the items' own draw functions would, one after the other.
// Each item as it looks at step fraction f (FadingItem::lookAt).
void drawPhotos(const std::vector<Photo>& photos, float f);
void drawParticles(const std::vector<Particle>& particles, float f);

// Live particles never exceed this; spawns beyond it are dropped.
inline constexpr size_t kMaxParticles = 500;

// The four unrotated corners of a picture of half-width `size` whose height is
// `aspect` times its width.
std::array<Vector3, 4> pictureCorners(float size, float aspect);
// Height / width of a registered image; 1 (square) when the image is unknown or empty.
float imageAspect(const std::string& name);
// A corner turned by `angle` about the view axis: (x cos a + y sin a, -x sin a + y cos a, z).
Vector3 rotateCorner(const Vector3& c, float angle);

// Picture of a new particle: hearts normally, bacon while "baconrain" runs, mostly
// bacon while "onlybacon" runs.
std::string chooseRainTexture();

// An event that has started and not ended; a missing event never runs.
bool eventActive(const char* name);
// An event whose progress lies strictly between 0.001 and 1; a missing event never runs.
bool eventRunning(const char* name);
// Progress of an event, 0 when it is missing.
float eventProgress(const char* name);

// Spends `timer` in whole `interval`s, calling `spawn` once for each and keeping the
// remainder. An interval of 0 or below spawns nothing and empties the timer; a step
// is never allowed more than kMaxSpawnsPerStep spawns (the backlog beyond that is
// dropped, since an interval that small cannot be honoured anyway).
inline constexpr int kMaxSpawnsPerStep = 1000;
template <class SpawnFn> int drainSpawnTimer(float& timer, float interval, SpawnFn&& spawn) {
    if (!(interval > 0.0f)) {
        timer = 0.0f;
        return 0;
    }
    int count = 0;
    while (interval < timer) {
        if (count == kMaxSpawnsPerStep) {
            timer = 0.0f;
            break;
        }
        spawn();
        timer -= interval;
        ++count;
    }
    return count;
}

// Opacity of the scroller's band and text: grows by kBandFadeStep per 10 ms step up to
// 1 (over its first 3.33 s).
inline constexpr float kBandFadeStep = 0.003f;
// fade + kBandFadeStep, limited to 1.
float advanceBandFade(float fade);

// One glyph of world-space text: texture rectangle and the quad's left, right, top and
// bottom edges (world y grows upwards, so bottom < top).
struct GlyphQuad {
    float u0, v0, u1, v1;
    float left, right, top, bottom;
};
// Lays `text` (UTF-8, read as nextCodePoint does) out from `origin` (pen on the top
// line, z ignored) with `font`, at scale × 0.005 × `factor` world units per font pixel.
// Characters without a glyph are skipped; glyphs whose pen x is not strictly between
// -30 and 30 advance the pen but produce no quad.
void layoutText3D(const Font& font, const Vector3& origin, const std::string& text, float factor,
                  std::vector<GlyphQuad>& out);
// Draws `text` in "testfont" glyphs additively with opacity `alpha` (GL).
void drawText3D(const Vector3& origin, const std::string& text, float factor, float alpha);

} // namespace democore
