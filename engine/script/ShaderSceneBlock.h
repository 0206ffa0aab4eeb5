#pragma once
// The script's `shaderscene NAME` blocks: a scene made of one fragment shader over the
// whole frame, optionally after passes that draw into the script's render targets.
// The loader fills the definitions afresh on every load; the timeline demo makes a
// scene of each when its scenes start. Also the rule that turns a script name (which
// may hold '.', '-' or ':') into the name of the uniform a shader declares for it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace democore {

class ScriptLoader;

// One pass into a render target: data/shaders/FILE drawn over the whole target.
struct ShaderPass {
    std::string file;
    std::string target;
    bool operator==(const ShaderPass&) const = default;
};

struct ShaderSceneDefinition {
    std::string name;
    std::vector<ShaderPass> passes; // in drawing order, before the frame's shader
    std::string shader;             // the file drawn over the frame (data/shaders/FILE)
    std::vector<std::string> textures; // pictures and render targets the shaders read
    std::string paramNamespace;        // the namespace whose floats and colours it reads
    std::vector<std::string> tracks;   // sync tracks made known (and bound) for it
    std::vector<std::string> splines;  // data/splines/NAME.txt read and bound
    bool operator==(const ShaderSceneDefinition&) const = default;
};

// Where the shader files of shader scenes live.
inline constexpr const char* kShaderSceneDirectory = "data/shaders/";

class ShaderSceneDefinitions {
  public:
    static ShaderSceneDefinitions& instance();

    // A script load begins: the definitions are emptied and the generation moves on.
    void beginLoad();
    // A second definition of a name replaces the first.
    void add(ShaderSceneDefinition definition);
    // Null when the script has no scene of that name.
    const ShaderSceneDefinition* find(std::string_view name) const;
    const std::vector<ShaderSceneDefinition>& all() const { return definitions_; }
    // Moves on at every script load: what was resolved against the script's names
    // (beats, triggers, events, parameters) is to be resolved again.
    uint32_t generation() const { return generation_; }

    // Empty, as at start (tests).
    void resetForTests();

  private:
    ShaderSceneDefinitions() = default;
    std::vector<ShaderSceneDefinition> definitions_;
    uint32_t generation_ = 0;
};

// Reads the block after its header (the name already lowered). True when it ended with
// "}". The definition is registered when it names a shader.
bool readShaderSceneBlock(ScriptLoader& loader, const std::string& name);

// The GLSL identifier of a script name: letters, digits and '_' stay, every other byte
// ('.', '-', ':', ...) becomes '_', and runs of '_' shrink to one.
std::string glslIdentifier(std::string_view scriptName);
// The uniform of a script name under a kind's prefix: uniformName("beat", "main") is
// "beat_main", uniformName("track", "tunnel:speed") "track_tunnel_speed".
std::string uniformName(std::string_view prefix, std::string_view scriptName);

} // namespace democore
