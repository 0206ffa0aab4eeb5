#pragma once
// A lit, rotating mesh with a material, drawn into the feedback effect's target on its
// steps so its trails flow over a caustics feed. Placed on the timeline as "flow".

#include "base/Scene.h"
#include "FeedbackEffect.h"
#include "resources/Material.h"

#include <cstddef>
#include <string>
#include <vector>

namespace democore {

class Mesh;

class Flow : public Scene {
  public:
    static constexpr const char* kMeshName = "heart.obj";
    static constexpr const char* kMaterialName = "flow";
    // The picture moves on the scene's steps, never on the frames: every step advances
    // the caustics feed, and steps 1, 1 + kStepsPerPass, ... each leave one feedback pass
    // (the mesh at that step's angle drawn into the target, then the program over it, with
    // the feed of that step). Drawing runs the passes left since the last frame, so a frame
    // drawn again without a step (paused) shows the very same picture, and the picture at
    // a time is the same at any frame rate. A frame runs at most kMaxPassesPerDraw of
    // them, the newest: a machine that falls behind skips passes instead of falling
    // further behind.
    static constexpr int kStepsPerPass = 2;
    static constexpr size_t kMaxPassesPerDraw = 4;

    // One pass waiting for the next frame.
    struct Pass {
        int step = 0;
        std::string feedCurrent;
        std::string feedNext;
        float feedBlend = 0.0f;
    };

    void init() override;
    void reset() override {}
    void update() override;
    void draw() override;

    // The mesh turned as it is `seconds` into the scene under its light, into whatever
    // framebuffer is bound (the effect's target while drawing).
    void drawMesh(float seconds);
    // The noise picture of the pass left by a step: a fixed scramble of the step's number
    // (the demo's random generator is not touched).
    static int noiseOfStep(int step);

    FeedbackEffect effect;
    Mesh* mesh = nullptr;
    Material material;
    int steps = 0;
    std::vector<Pass> pendingPasses; // oldest first
};

} // namespace democore
