#pragma once
// The automatic inputs of a shader: every uniform a program declares under one of the
// engine's names (time, progress, resolution, mouse, beat_NAME, beatcount_NAME,
// trigger_NAME, event_NAME, track_NAME, param_NAME, spline_NAME, spectrum,
// spectrum_sum, previous, tex_NAME; docs/data-only.md has the table) is set from the
// demo clock, the script's sync records, the sync tracks, the parameters, the music and
// the named textures. Names the program does not declare cost nothing; names it declares
// that the script lacks are logged once until the next reload. The program's active
// uniforms are matched once per link (and again after a script load or when a sync track
// appears); a frame then sets only the matched ones.

#include "base/Scene.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace democore {

class FragmentProgram;
class Shader;
struct ActiveUniform;

// Where one draw's inputs come from.
struct ShaderInputSources {
    float progress = 0.0f;             // `progress`: the timeline entry's position
    std::string_view paramNamespace;   // the namespace of `param_NAME`
    const std::vector<std::string>* textures = nullptr; // the names `tex_NAME` may take
    bool offersPrevious = false;       // the draw keeps its frames: `previous` is bound
    uint32_t previousTexture = 0;      // `previous`: the scene's last frame (0: none yet)
    int width = 0;                     // `resolution`; the viewport's when 0
    int height = 0;
    std::string_view label;            // names the shader in messages
};

class ShaderInputs {
  public:
    ShaderInputs() = default;
    ShaderInputs(const ShaderInputs&) = delete;
    ShaderInputs& operator=(const ShaderInputs&) = delete;

    // Sets the inputs on `program`, which must be bound (glUseProgram). Texture inputs take
    // units from 0 up; unit 0 is active afterwards.
    void bind(const FragmentProgram& program, const ShaderInputSources& sources);
    // The same for a C++ scene's program of data/shaders/ (binds it first): the one call a
    // scene makes, with its own progress and namespace.
    void bind(Shader& shader, const ShaderInputSources& sources);
    void bind(Shader& shader, const Scene& scene, std::string_view paramNamespace);

    // After a bind: whether the program reads `previous`, `spectrum` or `spectrum_sum`.
    bool wantsPrevious() const { return wantsPrevious_; }
    // How many uniforms the last bind set.
    size_t boundCount() const { return bindings_.size(); }
    // The program's uniforms matched again at the next bind.
    void invalidate() { program_ = 0; }

  private:
    enum class Kind {
        Time, Progress, Resolution, Mouse, BeatPhase, BeatCount, Trigger, Event, Track,
        ParamFloat, ParamColor3, ParamColor4, Spline, Spectrum, SpectrumSum, Previous, Texture
    };
    struct Binding {
        Kind kind;
        int location;
        uint32_t type;      // the uniform's GL type
        const void* source; // the beat, list, event, track or namespace
        std::string name;   // parameter, spline or texture name
        int unit = 0;
    };

    void bindProgram(uint32_t program, const std::vector<ActiveUniform>& uniforms, uint32_t serial,
                     const ShaderInputSources& sources);
    void resolve(uint32_t program, const std::vector<ActiveUniform>& uniforms, const ShaderInputSources& sources);

    uint32_t program_ = 0;
    uint32_t serial_ = 0;
    uint32_t generation_ = 0;
    size_t trackCount_ = 0;
    std::string namespace_;
    std::vector<std::string> textures_;
    std::vector<Binding> bindings_;
    std::vector<ActiveUniform> shaderUniforms_; // a Shader's, listed at its link
    bool wantsPrevious_ = false;
};

} // namespace democore
