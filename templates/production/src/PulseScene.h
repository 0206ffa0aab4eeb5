#pragma once
// A full-screen shader driven by the script: it flashes on every beat of "main", its
// colours come from the "pulse" namespace, the "fadein" event brings it up from black,
// the "hits" triggers add a kick and the spline "testispline" (the one the overlay's
// spline editor edits) sets its brightness over time.

#include "base/Scene.h"

class PulseScene : public democore::Scene {
  public:
    void init() override;
    void reset() override {}
    void update() override;
    void draw() override;
    // The stepped state is one number: copying it lets the demo seek without stepping
    // from the start.
    std::unique_ptr<democore::SceneState> saveState() const override;
    void restoreState(const democore::SceneState& state) override;

  private:
    int steps_ = 0; // 10 ms steps since init
};
