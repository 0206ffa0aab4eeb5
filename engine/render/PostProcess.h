#pragma once
// Full-screen effects over a finished frame: the frame is drawn into a large render
// target, shrunk through smaller ones, run through shader passes and composed back into
// the window. Every chain works on the render targets the script declares:
//
//   postprocess_2048, _2048_2, _2048_3, _2048_4   scene targets 0 to 3
//   postprocess_1024, postprocess_512              reductions
//   postprocess_256, postprocess_256_2             blur chain (ping-pong)
//   postprocess_128, postprocess_128_2             glow chain (ping-pong)
//   postprocess_64                                 soft glow
//
// and the programs postprocess_blurx, _blury, _blurcombine, _glowcombine, _exp and
// _invert of data/shaders/. A missing program or target is logged once and its pass is
// skipped; a chain that cannot compose its result shows the plain scene instead.

#include <set>
#include <string>

namespace democore {

class Shader;

// The engine's render targets, read from data/rendertargets.txt (the engine's own data
// tree holds one; a production may place its own): one target a line, "NAME WIDTH HEIGHT",
// ';' starting a comment. A target the script has declared already keeps its size; every
// other one is registered as a blank image of its size, to be uploaded with the textures.
// Malformed lines are logged with their number and skipped. Returns the targets added.
int declareEngineRenderTargets(const std::string& path = "data/rendertargets.txt");

class PostProcess {
  public:
    static PostProcess& instance();

    // "postprocess_2048" for 0, "postprocess_2048_2" .. "_4" for 1 to 3, else empty.
    static std::string sceneTargetName(int index);

    // Renders into the scene target (cleared when asked) until endScene.
    void beginScene(int index, bool clear);
    void endScene();
    void clearTarget(int index);
    // Scene target to 1024, 512 and 256.
    void downsample(int index);

    // The scene blurred at 256 x 256 and mixed with the sharp scene by combineAlpha.
    void blur(int index, int iterations, float xScale, float yScale, float blurAlpha, float combineAlpha);
    // The bright parts of the scene (raised to expFactor), blurred at 128 x 128 and added
    // to the scene with the strength blurAlpha; without combine only the glow is drawn.
    void glow(int index, int iterations, float xScale, float yScale, float blurAlpha, float expFactor,
              bool combine);
    // The scene, then a 64 x 64 copy of it magnified over it, tinted, blended with
    // (source alpha, blendFactor).
    void softGlow(int index, float r, float g, float b, float a, unsigned int blendFactor);
    // The scene mixed with its inverse by blendFactor.
    void invert(int index, float blendFactor);

    // Forgets which missing names were already logged (tests, and after a reload).
    void resetReports() { reported_.clear(); }

  private:
    PostProcess() = default;
    // The program, or null; a missing name is logged on its first request only.
    Shader* program(const std::string& name);
    // Whether the name is a texture with a framebuffer object of its size; a missing
    // one is logged (with the render targets' own line) on its first request only.
    bool usableTarget(const std::string& name);
    // Copies source into destination (through the bound program); false when either is
    // unusable, and then nothing is drawn.
    bool copy(const std::string& source, const std::string& destination);
    // Back to fixed-function drawing when a program is current.
    void unbindProgram();
    void drawScenePlainly(const std::string& scene);
    // The passes' common opening: no depth, no blending, white. False when the scene has
    // no usable target (the scene then went straight into the window and stays there).
    bool beginPass(const std::string& scene);
    // Blurs target across and down through spare, iterations times, the blur widening
    // from 0 towards xScale and yScale. The programs are looked up (and a missing one
    // reported) even for no iterations.
    void blurPasses(int iterations, float xScale, float yScale, float blurAlpha, const std::string& target,
                    const std::string& spare);
    // The passes' common close: fixed function, depth writes, texture units and blending reset.
    void endPass();

    std::set<std::string> reported_;
};

} // namespace democore
