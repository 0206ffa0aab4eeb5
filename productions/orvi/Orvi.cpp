#include "Orvi.h"

#include "core/DemoSystem.h"
#include "math/Color4.h"
#include "math/MathConstants.h"
#include "math/Random.h"
#include "ScrollerText.h"
#include "platform/GLMatrix.h"
#include "render/Drawing.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"
#include "script/ParamStore.h"
#include "sync/SyncManager.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace democore {

namespace {

constexpr const char* kNamespace = "Orvi";

std::array<std::string, kPhotoCount> initialPhotoNames() {
    std::array<std::string, kPhotoCount> names;
    for (int i = 0; i < kPhotoCount; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%03d.jpg", i + 1);
        names[i] = buf;
    }
    return names;
}

// |r| % 61 for a full-width draw read as a signed number; taken in 64 bits so the
// most negative value has a magnitude too.
int photoSwapIndex() {
    const int64_t r = randomInt(static_cast<int32_t>(0xFFFFFFFFu));
    return static_cast<int>(std::llabs(r) % kPhotoCount);
}

bool eventStarted(const char* name) {
    const Event* e = SyncManager::instance().getEvent(name);
    return e != nullptr && e->hasStarted();
}

// Removes the items whose step says they are done; the others keep their order.
template <class Item> void tickAll(std::vector<Item>& items) {
    items.erase(std::remove_if(items.begin(), items.end(), [](Item& item) { return !item.tick(); }),
                items.end());
}

} // namespace

std::array<std::string, kPhotoCount>& photoNames() {
    static std::array<std::string, kPhotoCount> names = initialPhotoNames();
    return names;
}

void resetIntroStateForTests() {
    photoNames() = initialPhotoNames();
}

TitlePlacement titlePlacement(float x) {
    TitlePlacement t;
    t.visible = x > 0.0001f;
    t.alpha = std::sin(x * kPi);
    t.z = -3.0f - (1.0f - x);
    return t;
}

void Orvi::init() {
    ParamStore::instance().useNamespace(kNamespace);
    photoTimer = 0.0f;
    scrollPosition = previousScrollPosition = Vector3();
    bandFade = previousBandFade = 0.0f;
    photoIndex = 0;
    photos.clear();
    particleTimer = 0.0f;
    particles.clear();
    // A frame may be drawn before the first step (the entry's first frame, or paused):
    // the camera must already look at the scroll point.
    followScrollPosition();

    // The order comes from the generator alone (the demo seeds the scene's own by its
    // name): every run, reload and capture shows the photographs in the same order.
    auto& names = photoNames();
    names = initialPhotoNames();
    for (int n = 0; n < 100; ++n) {
        const int i = photoSwapIndex();
        const int j = photoSwapIndex();
        std::swap(names[i], names[j]);
    }
}

void Orvi::followScrollPosition() {
    cameraEye = scrollPosition + Vector3(0.0f, 0.0f, 10.0f);
    cameraTarget = scrollPosition + Vector3(0.0f, 0.0f, 0.0f);
    cameraUp = Vector3(0.0f, 1.0f, 0.0f);
}

std::string Orvi::nextPhotoName() {
    const std::string name = photoNames()[photoIndex];
    photoIndex = (photoIndex + 1) % kPhotoCount;
    return name;
}

void Orvi::followShownScrollPosition() {
    const Vector3 shown = shownScrollPosition();
    cameraEye = shown + Vector3(0.0f, 0.0f, 10.0f);
    cameraTarget = shown;
    cameraUp = Vector3(0.0f, 1.0f, 0.0f);
}

std::unique_ptr<SceneState> Orvi::saveState() const {
    return std::make_unique<CopiedSceneState<Stepped>>(Stepped{scrollPosition, previousScrollPosition,
                                                               photoTimer, particleTimer, bandFade,
                                                               previousBandFade, photoIndex, photos, particles});
}

void Orvi::restoreState(const SceneState& state) {
    const Stepped& s = static_cast<const CopiedSceneState<Stepped>&>(state).value;
    scrollPosition = s.scrollPosition;
    previousScrollPosition = s.previousScrollPosition;
    photoTimer = s.photoTimer;
    particleTimer = s.particleTimer;
    bandFade = s.bandFade;
    previousBandFade = s.previousBandFade;
    photoIndex = s.photoIndex;
    photos = s.photos;
    particles = s.particles;
    followScrollPosition();
}

void Orvi::update() {
    ParamStore& params = ParamStore::instance();
    params.useNamespace(kNamespace);
    previousScrollPosition = scrollPosition;
    previousBandFade = bandFade;
    bandFade = advanceBandFade(bandFade);
    // Items that this step does not move stand still between the last two steps.
    for (Photo& photo : photos)
        photo.settle();
    for (Particle& particle : particles)
        particle.settle();
    scrollPosition.y += params.getFloat("scrollspeed");
    followScrollPosition();
    if (eventStarted("photostart")) updatePhotos();
    if (eventStarted("particlestart")) updateParticles();
}

void Orvi::updatePhotos() {
    tickAll(photos);
    photoTimer += 0.01f;
    const float interval = ParamStore::instance().getFloat("photoaddinterval");
    drainSpawnTimer(photoTimer, interval,
                    [this] { photos.push_back(Photo::spawn(scrollPosition, nextPhotoName())); });
}

void Orvi::updateParticles() {
    tickAll(particles);
    particleTimer += 0.01f;
    float interval = ParamStore::instance().getFloat("particleaddinterval");
    if (eventActive("particlerain")) interval *= 0.5f;
    // At the cap a spawn is lost, not postponed: the timer drains either way.
    drainSpawnTimer(particleTimer, interval, [this] {
        if (particles.size() < kMaxParticles) particles.push_back(Particle::spawn(scrollPosition));
    });
}

void Orvi::applyCamera() const {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    multiplyLookAt(cameraEye.x, cameraEye.y, cameraEye.z, cameraTarget.x, cameraTarget.y, cameraTarget.z, cameraUp.x,
                   cameraUp.y, cameraUp.z);
}

void Orvi::draw() {
    ParamStore::instance().useNamespace(kNamespace);
    // Everything that moves per step is drawn between its last two steps, at the
    // frame's time.
    followShownScrollPosition();
    applyCamera();
    drawPlasma();
    drawTitle();
    applyCamera();
    drawPhotos(photos, stepFraction);
    drawParticles(particles, stepFraction);
    drawScroller();

    const float f = eventProgress("fadeout");
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, f);
    // Until the fade begins the quad is fully transparent: it would change no pixel and
    // cost a blend over the whole screen (a fifth of a frame on a software renderer).
    if (f > 0.0f) drawColourFullscreen(Color4(0.0f, 0.0f, 0.0f, f));
}

void Orvi::drawPlasma() {
    Shader* shader = ShaderManager::instance().getShader("plasma");
    // Without its program the background is left as the frame was cleared.
    if (shader == nullptr) return;
    shader->bind();
    shader->setUniform1f("effecttime", progress);
    shader->setUniform1f("fadein", eventProgress("backgroundfadeinstart"));
    DemoSystem::instance().setOrtho(1, 1);
    drawUnitQuad();
    ShaderManager::instance().unbindShader();
    DemoSystem::instance().applyPerspective();
}

void Orvi::drawTitle() {
    const TitlePlacement t = titlePlacement(eventProgress("title"));
    // Near the ends of its event the title is too faint to move any pixel of an 8-bit
    // picture (its opacity rounds to 0). After the event it stays at sin(pi) and would
    // otherwise blend over half the screen, unseen, every frame to the end.
    if (!t.visible || t.alpha < 0.5f / 255.0f) return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, t.z);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, t.alpha);
    TextureManager::instance().bindTexture("title.png", GL_TEXTURE0);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-0.8f, -0.6f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(0.8f, -0.6f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(0.8f, 0.6f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-0.8f, 0.6f, 0.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void Orvi::drawScroller() {
    const Vector3 p = shownScrollPosition();
    const float fade = between(previousBandFade, bandFade);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    // The band is plain colour whatever the layers before it left bound.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, fade * 0.7f);
    glBegin(GL_QUADS);
    glVertex3f(p.x - 20.0f, p.y + 2.0f, p.z);
    glVertex3f(p.x + 20.0f, p.y + 2.0f, p.z);
    glVertex3f(p.x + 20.0f, p.y + 3.0f, p.z);
    glVertex3f(p.x - 20.0f, p.y + 3.0f, p.z);
    glEnd();
    glDepthMask(GL_TRUE);

    const float alpha = fade;
    const float x = 4.0f - ParamStore::instance().getFloat("scrollerspeed") * progress;
    static const std::string text = orviScrollerText(); // one copy, not one per frame
    drawText3D(p + Vector3(x, 3.0f, 0.0f), text, 1.0f, alpha);
}

} // namespace democore
