#include "Flow.h"

#include "core/DemoSystem.h"
#include "platform/GLMatrix.h"
#include "resources/Light.h"
#include "resources/MeshManager.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>

namespace democore {

void Flow::init() {
    steps = 0;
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
}

void Flow::drawMesh() {
    if (!mesh) return;
    const float seconds = static_cast<float>(steps) * 0.01f;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    multiplyPerspective(45.0, 1.0, 0.1, 100.0);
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

    multiplyLookAt(0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glRotatef(seconds * 40.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(15.0f, 1.0f, 0.0f, 0.0f);
    material.apply(true, true, true, true, true);
    mesh->draw(0);

    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
}

void Flow::draw() {
    const float seconds = static_cast<float>(steps) * 0.01f;
    TextureManager& textures = TextureManager::instance();
    effect.updateFeed();
    effect.beginCapture();
    drawMesh();
    effect.endCapture();
    effect.process(seconds);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    effect.drawResult();
    textures.resetTextureUnits();
    glEnable(GL_DEPTH_TEST);
    DemoSystem::instance().applyPerspective();
}

} // namespace democore
