#pragma once

namespace democore {

// One scene of a production. The demo feeds it fixed 10 ms update steps while one of
// its timeline entries is active and draws it once per frame.
class Scene {
  public:
    virtual ~Scene() = default;
    virtual void init() = 0;   // (re)build state; called by Demo::initScenes
    virtual void reset() = 0;  // before a forced re-initialisation
    virtual void update() = 0; // one 10 ms step
    virtual void draw() = 0;

    // Position inside the current timeline entry, 0 to just below 1.
    float progress = 0.0f;
};

} // namespace democore
