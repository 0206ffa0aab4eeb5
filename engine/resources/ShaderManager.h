#pragma once
// The registry of GLSL programs built from data/shaders/: every NAME.vs is paired with
// the .fs file at the same position of the sorted listing and registered as "name".
// Programs are looked up by name on every draw, so a reload (clearShaders, then
// loadShaders) leaves no stale pointers behind in the effects.

#include "resources/Shader.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace democore {

class ShaderManager {
  public:
    static ShaderManager& instance();

    // Lists, pairs, compiles and registers every program of data/shaders/.
    void loadShaders();
    // The program of that name, or null (logged).
    Shader* getShader(const std::string& name);
    // Back to fixed-function drawing.
    void unbindShader();
    // Builds every program of data/shaders/ again while the demo runs. A program that
    // does not compile or link keeps its last good build drawing (its errors logged);
    // the rest are replaced. Returns how many programs failed.
    int reloadShaders();
    // Deletes every program and empties the registry.
    void clearShaders();
    // Logs the programs that were never bound.
    void dumpUnusedShaders();

    // The whole file as text, or nothing (logged) when it cannot be opened.
    static std::optional<std::string> readShaderSource(const std::string& path);

    Shader* current() const { return current_; }
    const std::map<std::string, std::unique_ptr<Shader>>& shaders() const { return shaders_; }

  private:
    friend class Shader;
    ShaderManager() = default;

    Shader* current_ = nullptr;
    std::map<std::string, std::unique_ptr<Shader>> shaders_;
};

} // namespace democore
