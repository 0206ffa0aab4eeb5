#pragma once
// A lit, rotating mesh with a material, drawn into the feedback effect's target every
// frame so its trails flow over a caustics feed. Placed on the timeline as "flow".

#include "base/Scene.h"
#include "FeedbackEffect.h"
#include "resources/Material.h"

#include <string>

namespace democore {

class Mesh;

class Flow : public Scene {
  public:
    static constexpr const char* kMeshName = "heart.obj";
    static constexpr const char* kMaterialName = "flow";

    void init() override;
    void reset() override {}
    void update() override;
    void draw() override;

    // The mesh turned by the scene's angle under its light, into whatever framebuffer
    // is bound (the effect's target while drawing).
    void drawMesh();

    FeedbackEffect effect;
    Mesh* mesh = nullptr;
    Material material;
    int steps = 0;
};

} // namespace democore
