#include "Flow.h"

#include "core/DemoSystem.h"
#include "resources/Light.h"
#include "resources/MeshManager.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdint>

namespace democore {

void Flow::init() {
    steps = 0;
    pendingPasses.clear();
    effect = FeedbackEffect();
    effect.setCaustics(true);
    MeshManager& meshes = MeshManager::instance();
    mesh = meshes.getMesh(kMeshName);
    // Without the script's material the mesh keeps the default white one.
    const Material* scripted =
        meshes.materials().count(kMaterialName) ? meshes.getMaterial(kMaterialName) : nullptr;
    material = scripted ? *scripted : Material();
}

void Flow::update() {
    ++steps;
    effect.advanceFeed();
    if ((steps - 1) % kStepsPerPass != 0) return;
    // A frame runs the newest kMaxPassesPerDraw passes only: an older one is dropped here.
    if (pendingPasses.size() >= kMaxPassesPerDraw) pendingPasses.erase(pendingPasses.begin());
    pendingPasses.push_back(Pass{steps, effect.currentFrameName, effect.nextFrameName, effect.feedBlend});
}

int Flow::noiseOfStep(int step) {
    uint32_t h = static_cast<uint32_t>(step) * 2654435761u;
    h ^= h >> 16;
    return static_cast<int>(h % 3u);
}

void Flow::drawMesh(float seconds) {
    if (!mesh) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_DEPTH_BUFFER_BIT);

    Light light;
    light.position[0] = 0.4f;
    light.position[1] = 0.7f;
    light.position[2] = 1.0f;
    light.position[3] = 0.0f; // directional, from the upper right of the viewer
    light.ambient[0] = light.ambient[1] = light.ambient[2] = 0.15f;
    light.specular[0] = light.specular[1] = light.specular[2] = 0.8f;
    light.apply(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    gluLookAt(0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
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
    for (const Pass& pass : pendingPasses) {
        const float seconds = static_cast<float>(pass.step) * 0.01f;
        effect.drawFeed(pass.feedCurrent, pass.feedNext, pass.feedBlend);
        effect.beginCapture();
        drawMesh(seconds);
        effect.endCapture();
        effect.process(seconds, noiseOfStep(pass.step));
    }
    pendingPasses.clear();

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    effect.drawResult();
    textures.resetTextureUnits();
    glEnable(GL_DEPTH_TEST);
    DemoSystem::instance().applyPerspective();
}

} // namespace democore
