#pragma once

#include <memory>

namespace democore {

// A copy of what a scene's steps have changed, made by Scene::saveState and given
// back to Scene::restoreState.
class SceneState {
  public:
    virtual ~SceneState() = default;
};

// A scene state that is one copyable value.
template <class T> class CopiedSceneState final : public SceneState {
  public:
    explicit CopiedSceneState(const T& v) : value(v) {}
    T value;
};

// One scene of a production. The demo feeds it fixed 10 ms update steps over its
// timeline entries and draws it once per frame while one of them is active.
//
// Step k of an entry runs at the entry's start + 10 (k - 1) ms and moves the scene to
// 10 ms later: at demo time t the scene has had every step that runs at or before t,
// whether t was reached by playing, seeking, reloading or capturing. Everything a step
// reads must therefore come from the step itself: events and triggers are read at the
// step's time while it runs, random draws come from the scene's own generator (seeded
// by the scene's name at every init) and nothing may change while drawing.
class Scene {
  public:
    virtual ~Scene() = default;
    virtual void init() = 0;   // (re)build state; called by Demo::initScenes
    virtual void reset() = 0;  // before a forced re-initialisation
    virtual void update() = 0; // one 10 ms step
    virtual void draw() = 0;

    // The stepped state, for seeking: a copy of everything update() changes (null when
    // the scene cannot copy itself), and its restoration. The demo keeps copies made
    // while playing and, to show another time, restores the nearest one at or before it
    // and steps on from there. A scene without copies is initialised again and stepped
    // from the start of its timeline instead.
    virtual std::unique_ptr<SceneState> saveState() const { return nullptr; }
    virtual void restoreState(const SceneState& state) { (void)state; }
    // Steps between two kept copies: catching up costs at most this many steps.
    virtual int snapshotInterval() const { return 100; }

    // Position inside the current timeline entry, 0 to just below 1.
    float progress = 0.0f;
    // How far the frame's time is past the time the last step ran, in steps (0 to just
    // below 1). That step moved the scene one step ahead, so the state drawn at the
    // frame's time is previous + (current - previous) * stepFraction, where previous is
    // the state before the last step.
    float stepFraction = 0.0f;

    // Set by the demo before each step: false when another step follows before the next
    // frame is drawn and no copy of the state is made after this one. What a step keeps
    // only to be drawn between the last two steps (the state before it) need not be
    // kept then: nothing will draw it. True outside the demo's catch-ups.
    bool keepBefore = true;

    // previous + (current - previous) * stepFraction, for anything with + - and * float.
    template <class T> T between(const T& previous, const T& current) const {
        return previous + (current - previous) * stepFraction;
    }
};

} // namespace democore
