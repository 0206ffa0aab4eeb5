#pragma once
// A scene the script makes: a `shaderscene NAME` block's fragment shader drawn over the
// whole frame, after the passes that draw into the script's render targets (each pass
// reads the targets of the passes before it; the frame's shader reads them all). The
// automatic inputs (core/ShaderInputs.h) are bound where the shaders declare them. A
// frame shader that reads `previous` is drawn into a frame of the scene's own, which the
// next frame reads back (feedback), and copied into the frame being drawn. A shader that
// does not build keeps its last good program drawing; its file and line go to the log and
// to shaderSceneErrors(), which the developer overlay shows.

#include "base/Scene.h"
#include "script/ShaderSceneBlock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace democore {

class Demo;

class ShaderScene final : public Scene {
  public:
    explicit ShaderScene(std::string name);
    ~ShaderScene() override;

    // Takes the script's definition of its name and builds its shaders again (the last
    // good programs stay where a build fails). The tracks it lists become known, the
    // splines it lists are read from data/splines/ when nobody registered them yet.
    void init() override;
    // Forgets the kept frame: the next `previous` is black.
    void reset() override;
    void update() override {}
    void draw() override;

    const std::string& name() const { return name_; }
    // Whether every shader of the scene has a program.
    bool isDrawable() const;

  private:
    struct Stage;
    void buildStages();
    void rebuildSaved();
    void drawStage(Stage& stage, int width, int height, uint32_t previous);

    std::string name_;
    ShaderSceneDefinition definition_;
    std::vector<std::unique_ptr<Stage>> stages_; // the passes, then the frame's shader
    uint32_t seenSaves_ = 0;
    uint32_t framebuffer_ = 0;
    uint32_t frames_[2] = {0, 0};
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int current_ = 0;
    bool haveFrame_ = false;
};

// Makes a ShaderScene for every shaderscene block of the script the demo does not have a
// scene of yet (the timeline demo calls it when its scenes start). A block named like a
// scene of the production's own is not used (logged once).
void addShaderScenes(Demo& demo);

// A file of data/shaders/ was saved: the shader scenes reading it build it again when they
// next draw.
void shaderSceneFileSaved(const std::string& fileName);

// The messages of the shader scenes' failed builds ("data/shaders/x.frag:12: error: ..."),
// up to three lines per file; empty when every shader built.
std::vector<std::string> shaderSceneErrors();

} // namespace democore
