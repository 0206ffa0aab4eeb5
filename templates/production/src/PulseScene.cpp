#include "PulseScene.h"

#include "core/DemoSystem.h"
#include "math/Spline.h"
#include "math/SplineManager.h"
#include "render/Drawing.h"
#include "render/PostProcess.h"
#include "render/SplinePreview.h"
#include "resources/ShaderManager.h"
#include "script/ParamStore.h"
#include "sync/SyncManager.h"

#include <GL/glew.h>

using namespace democore;

namespace {

// The spline the overlay's spline editor edits (and the spline preview's glow follows).
const char* const kGlowSpline = kPreviewSplineName;

} // namespace

void PulseScene::init() {
    steps_ = 0;
    // data/splines/testispline.txt, unless the spline preview or the editor holds the
    // spline already. The registry keeps the spline's address, so it lives as long as
    // the program.
    SplineManager& splines = SplineManager::instance();
    if (!splines.splines().count(kGlowSpline)) {
        static Spline glow;
        glow.setName(kGlowSpline);
        splines.loadSpline(kGlowSpline, glow);
        splines.addSpline(&glow);
    }
}

void PulseScene::update() {
    ++steps_;
}

std::unique_ptr<democore::SceneState> PulseScene::saveState() const {
    return std::make_unique<democore::CopiedSceneState<int>>(steps_);
}

void PulseScene::restoreState(const democore::SceneState& state) {
    steps_ = static_cast<const democore::CopiedSceneState<int>&>(state).value;
}

void PulseScene::draw() {
    Shader* shader = ShaderManager::instance().getShader("pulse");
    // Without its program (a shader that never compiled) the frame stays as cleared.
    if (shader == nullptr) return;

    // Tuning values of the script's "namespace pulse" block.
    ParamStore& params = ParamStore::instance();
    params.useNamespace("pulse");
    const Color3 base = params.getColor3("base");
    const Color3 flash = params.getColor3("flash");
    const float rings = params.getFloat("rings");

    // Synchronisation: the beat's phase is 1 on the beat and falls to 0 before the next.
    SyncManager& sync = SyncManager::instance();
    const Beat* beat = sync.getBeat("main");
    const float phase = beat ? beat->phase() : 0.0f;
    const Event* fade = sync.getEvent("fadein");
    const float fadeIn = fade ? fade->progress() : 1.0f;
    const TriggerList* hits = sync.getTriggerList("hits");
    const float hit = hits ? hits->power() : 0.0f;
    const float glow = SplineManager::instance().value(kGlowSpline);

    // Drawn into the engine's first scene target, then glowed back onto the screen: the
    // engine's post-processing programs and render targets come with it.
    PostProcess& post = PostProcess::instance();
    post.beginScene(0, true);
    shader->bind();
    // Seconds at the frame's time: between the time before the last step and after it.
    const float seconds = between(static_cast<float>(steps_ - 1), static_cast<float>(steps_)) * 0.01f;
    shader->setUniform1f("time", steps_ > 0 ? seconds : 0.0f);
    shader->setUniform1f("beat", phase);
    shader->setUniform1f("fadein", fadeIn);
    shader->setUniform1f("hit", hit);
    shader->setUniform1f("glow", glow);
    shader->setUniform1f("rings", rings);
    shader->setUniform3f("base", base.r, base.g, base.b);
    shader->setUniform3f("flash", flash.r, flash.g, flash.b);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    DemoSystem::instance().setOrtho(1, 1);
    drawUnitQuad();
    ShaderManager::instance().unbindShader();
    post.endScene();
    // Bright parts bloom, a little more on each beat.
    post.glow(0, 4, 0.1f, 0.1f, 0.35f + 0.4f * phase, 6.0f, true);
    glEnable(GL_DEPTH_TEST);
    DemoSystem::instance().applyPerspective();
}
