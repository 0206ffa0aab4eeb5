/*
 * Builds a picture that feeds on itself and shows it smoothly between steps. A step copies the
 * target into previous_, draws the turning mesh over what the target already holds, then runs the
 * feedback pass on the result; drawing a frame only blends the two pictures. The pass can swap the
 * target's texture with spare_, so the target's GL name is looked up through TextureManager rather
 * than kept between steps. Each picture grows out of the one before, so saving and restoring copy
 * pixels as well as the step count.
 */
#include "Flow.h"

#include "core/DemoSystem.h"
#include "math/Random.h"
#include "platform/GLMatrix.h"
#include "render/Drawing.h"
#include "resources/Light.h"
#include "resources/MeshManager.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>

namespace democore {

namespace {

// Both pictures of the flow and the bookkeeping of its steps.
class FlowState final : public SceneState {
  public:
    ~FlowState() override {
        if (target != 0) glDeleteTextures(1, &target);
        if (previous != 0) glDeleteTextures(1, &previous);
    }
    int steps = 0;
    FeedbackEffect effect;
    bool hasPrevious = false;
    int size = 0;
    GLuint target = 0;
    GLuint previous = 0;
};

} // namespace

Flow::~Flow() {
    if (previous_ != 0) glDeleteTextures(1, &previous_);
    if (spare_ != 0) glDeleteTextures(1, &spare_);
}

uint32_t Flow::targetTexture() const {
    const Texture* texture = TextureManager::instance().getTexture(effect.targetName);
    return texture && texture->glName != Texture::kNoName ? texture->glName : 0;
}

int Flow::targetSize() const {
    const Image* image = TextureManager::instance().getImage(effect.targetName);
    return image ? image->width : 0;
}

void Flow::init() {
    steps = 0;
    hasPrevious_ = false;
    // A fresh effect also resets targetName, so this comes before the target is looked up for
    // clearing. previous_ and spare_ are kept; update() replaces them only when the size differs.
    effect = FeedbackEffect();
    effect.setCaustics(true);
    MeshManager& meshes = MeshManager::instance();
    mesh = meshes.getMesh(kMeshName);
    // Without the script's material the mesh keeps the default white one.
    const Material* scripted =
        meshes.materials().count(kMaterialName) ? meshes.getMaterial(kMaterialName) : nullptr;
    material = scripted ? *scripted : Material();
    // The picture starts blank, as the render target is made: a new init in the middle
    // of a run (a reload) starts from the same picture as the run did.
    if (targetTexture() != 0) {
        TextureManager& textures = TextureManager::instance();
        textures.bindTextureFBO(effect.targetName);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        textures.unbindFBO();
    }
}

void Flow::update() {
    // The picture before this step, for the frames drawn until the next one.
    const uint32_t target = targetTexture();
    const int size = targetSize();
    if (target != 0 && size > 0 && keepBefore) {
        if (previous_ == 0 || previousSize_ != size) {
            if (previous_ != 0) glDeleteTextures(1, &previous_);
            previous_ = makeSquareTexture(size);
            previousSize_ = size;
        }
        // Must happen before the mesh is drawn, while the target still holds the last step's
        // picture. If the copy fails, draw() shows the current picture alone.
        hasPrevious_ = previous_ != 0 && copySquareTexture(target, previous_, size);
    } else if (!keepBefore) {
        // No frame draws the picture before this step: a later step keeps its own.
        hasPrevious_ = false;
    }
    if (size > 0 && (spare_ == 0 || spareSize_ != size)) {
        if (spare_ != 0) glDeleteTextures(1, &spare_);
        spare_ = makeSquareTexture(size);
        spareSize_ = size;
    }
    ++steps;
    // Derived from the step count, not a running sum, so a restored count gives the same angle
    // again: step 250 is 2.5 s, which drawMesh() turns into 100 degrees.
    const float seconds = static_cast<float>(steps) * 0.01f;
    effect.updateFeed();
    effect.beginCapture();
    drawMesh(seconds);
    effect.endCapture();
    // After this call spare_ may name the texture that was the target, so the local `target` must
    // not be used past here. Without a spare the pass works through its scratch copy.
    effect.process(seconds, spare_ != 0 ? &spare_ : nullptr);
    TextureManager::instance().resetTextureUnits();
    glEnable(GL_DEPTH_TEST);
    DemoSystem::instance().applyPerspective();
}

std::unique_ptr<SceneState> Flow::saveState() const {
    auto state = std::make_unique<FlowState>();
    state->steps = steps;
    state->effect = effect;
    state->hasPrevious = hasPrevious_;
    const uint32_t target = targetTexture();
    const int size = targetSize();
    if (target != 0 && size > 0) {
        state->size = size;
        state->target = makeSquareTexture(size);
        copySquareTexture(target, state->target, size);
        if (hasPrevious_ && previous_ != 0 && previousSize_ == size) {
            state->previous = makeSquareTexture(size);
            copySquareTexture(previous_, state->previous, size);
        }
    }
    return state;
}

void Flow::restoreState(const SceneState& saved) {
    const auto& state = static_cast<const FlowState&>(saved);
    steps = state.steps;
    // Assigned before the lookups below, because they find the target by the effect's targetName.
    effect = state.effect;
    hasPrevious_ = state.hasPrevious && state.previous != 0;
    const uint32_t target = targetTexture();
    if (target != 0 && state.target != 0 && targetSize() == state.size) {
        copySquareTexture(state.target, target, state.size);
        if (hasPrevious_) {
            if (previous_ == 0 || previousSize_ != state.size) {
                if (previous_ != 0) glDeleteTextures(1, &previous_);
                previous_ = makeSquareTexture(state.size);
                previousSize_ = state.size;
            }
            copySquareTexture(state.previous, previous_, state.size);
        }
    }
}

void Flow::drawMesh(float seconds) {
    if (!mesh) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    multiplyPerspective(45.0, 1.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Only depth is cleared: the colour left by earlier steps is what the feedback smears into
    // trails.
    glClear(GL_DEPTH_BUFFER_BIT);

    Light light;
    light.position[0] = 0.4f;
    light.position[1] = 0.7f;
    light.position[2] = 1.0f;
    light.position[3] = 0.0f; // directional, from the upper right of the viewer
    light.ambient[0] = light.ambient[1] = light.ambient[2] = 0.15f;
    light.specular[0] = light.specular[1] = light.specular[2] = 0.8f;
    // Applied while the modelview matrix is the identity: GL transforms a light's position by the
    // matrix current when it is set, so after the rotations the light would turn with the mesh.
    light.apply(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    multiplyLookAt(0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    // GL applies the later rotation to the vertices first: the mesh is tilted 15 degrees about x,
    // then spun about the upright y axis, one turn in 9 s.
    glRotatef(seconds * 40.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(15.0f, 1.0f, 0.0f, 0.0f);
    material.apply(true, true, true, true, true);
    mesh->draw(0);

    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
}

void Flow::draw() {
    TextureManager& textures = TextureManager::instance();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The picture at the frame's time: the one before the last step, cross-faded into
    // the one after it.
    if (hasPrevious_ && stepFraction < 1.0f) {
        // The older picture goes down unblended and the newer one over it: at stepFraction 0.25 an
        // opaque target contributes a quarter and leaves three quarters of the old.
        drawGLTextureFullscreen(previous_);
        if (stepFraction > 0.0f) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4f(1.0f, 1.0f, 1.0f, stepFraction);
            effect.drawResult();
            glDisable(GL_BLEND);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
    } else {
        effect.drawResult();
    }
    textures.resetTextureUnits();
    glEnable(GL_DEPTH_TEST);
    DemoSystem::instance().applyPerspective();
}

} // namespace democore
