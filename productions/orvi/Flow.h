#pragma once
// A lit, rotating mesh with a material, drawn into the feedback effect's target on
// every 10 ms step so its trails flow over a caustics feed. Placed on the timeline as
// "flow".
//
// The picture is the scene's stepped state: each step draws the mesh at the step's
// angle into the target and runs the feedback over it once, after keeping the target's
// previous picture (unless the demo says no frame will draw it: Scene::keepBefore). A frame
// shows the previous picture cross-faded into the current one by the step fraction, and
// the state copies hold both pictures.

#include "base/Scene.h"
#include "FeedbackEffect.h"
#include "resources/Material.h"

#include <cstdint>
#include <string>

namespace democore {

class Mesh;

class Flow : public Scene {
  public:
    static constexpr const char* kMeshName = "heart.obj";
    static constexpr const char* kMaterialName = "flow";

    Flow() = default;
    ~Flow() override;
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    void init() override;
    void reset() override {}
    void update() override;
    void draw() override;
    std::unique_ptr<SceneState> saveState() const override;
    void restoreState(const SceneState& state) override;

    // The mesh turned by `seconds` under its light, into whatever framebuffer is bound
    // (the effect's target while stepping).
    void drawMesh(float seconds);

    FeedbackEffect effect;
    Mesh* mesh = nullptr;
    Material material;
    int steps = 0;

  private:
    // The effect target's GL name and width (0 when it has none), and the picture it
    // held before the last step.
    uint32_t targetTexture() const;
    int targetSize() const;
    uint32_t previous_ = 0;
    int previousSize_ = 0;
    // The texture the feedback pass draws into, then the target's (FeedbackEffect::process).
    uint32_t spare_ = 0;
    int spareSize_ = 0;
    bool hasPrevious_ = false;
};

} // namespace democore
