/*
 * Turns a script's shader scene blocks into definitions: the reader gathers one from the block's
 * key lines, then hands it to a single shared list that is searched by name. Emptying that list
 * also raises its generation number, which tells holders of resolved names to resolve them again.
 * Mistakes are reported through the loader and reading goes on, so one bad line does not cost the
 * rest of the block. The name cleaning for uniforms keeps no state.
 */
#include "script/ShaderSceneBlock.h"

#include "base/FileHelpers.h"
#include "resources/TextureManager.h"
#include "script/ScriptLoader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace democore {

ShaderSceneDefinitions& ShaderSceneDefinitions::instance() {
    static ShaderSceneDefinitions definitions;
    return definitions;
}

void ShaderSceneDefinitions::beginLoad() {
    definitions_.clear();
    ++generation_;
}

// Replaces in place, so a redefined scene keeps its position in all(). Adding can move the stored
// definitions, so a pointer from find() must not be kept across add() or beginLoad().
void ShaderSceneDefinitions::add(ShaderSceneDefinition definition) {
    for (ShaderSceneDefinition& existing : definitions_) {
        if (existing.name == definition.name) {
            existing = std::move(definition);
            return;
        }
    }
    definitions_.push_back(std::move(definition));
}

const ShaderSceneDefinition* ShaderSceneDefinitions::find(std::string_view name) const {
    for (const ShaderSceneDefinition& definition : definitions_)
        if (definition.name == name) return &definition;
    return nullptr;
}

void ShaderSceneDefinitions::resetForTests() {
    definitions_.clear();
    ++generation_;
}

std::string glslIdentifier(std::string_view scriptName) {
    std::string out;
    out.reserve(scriptName.size());
    for (char c : scriptName) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        const char next = kept ? c : '_';
        // Compares with the output, so a kept '_' and a replaced byte merge too: "a.-_b" gives
        // "a_b". Different names can share one identifier, as "a.b" and "a-b" do.
        if (next == '_' && !out.empty() && out.back() == '_') continue;
        out.push_back(next);
    }
    return out;
}

std::string uniformName(std::string_view prefix, std::string_view scriptName) {
    std::string joined(prefix);
    // Joined before cleaning, so the separator merges with a leading mark: "beat" and ".x" give
    // "beat_x".
    joined += '_';
    joined += scriptName;
    return glslIdentifier(joined);
}

namespace {

// The file is looked for by its real name, as the shader is read later.
bool shaderFileExists(const std::string& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(resolvePath(std::string(kShaderSceneDirectory) + file), error);
}

void addNames(std::vector<std::string>& list, const ScriptLoader::Tokens& tokens) {
    // Words 0 and 1 are the key and "=". Repeated lines add up: "texture = a b" and then "texture
    // = b c" leave a, b, c.
    for (size_t i = 2; i < tokens.size(); ++i)
        if (std::find(list.begin(), list.end(), tokens[i]) == list.end()) list.push_back(tokens[i]);
}

} // namespace

bool readShaderSceneBlock(ScriptLoader& loader, const std::string& name) {
    ShaderSceneDefinition definition;
    definition.name = name;
    definition.paramNamespace = name;
    const auto checkFile = [&](const std::string& file) {
        // Only reports; the callers store the file name all the same.
        if (!shaderFileExists(file)) loader.reportError("cannot find shader file " + std::string(kShaderSceneDirectory) + file);
    };
    const bool complete = loader.readKeyedBlock("shaderscene must start with {", [&](const ScriptLoader::Tokens& tokens) {
        const std::string& key = tokens[0];
        if (key != "shader" && key != "pass" && key != "texture" && key != "namespace" && key != "track" &&
            key != "spline") {
            loader.reportError("unknown symbol \"" + key + "\"");
            return;
        }
        if (!loader.requireTokens(tokens, key == "pass" ? 4 : 3)) return;
        if (key == "shader") {
            definition.shader = tokens[2];
            checkFile(tokens[2]);
        } else if (key == "pass") {
            // FILE TARGET: the target must be a render target of the script above.
            const std::string& target = tokens[3];
            if (TextureManager::instance().getImage(target) == nullptr) {
                loader.reportError("pass target \"" + target + "\" is no render target of the script");
                return;
            }
            checkFile(tokens[2]);
            definition.passes.push_back(ShaderPass{tokens[2], target});
        } else if (key == "namespace") {
            definition.paramNamespace = tokens[2];
        } else if (key == "texture") {
            addNames(definition.textures, tokens);
        } else if (key == "track") {
            addNames(definition.tracks, tokens);
        } else {
            addNames(definition.splines, tokens);
        }
    });
    // The result tells only how the block ended: a block that broke off after its shader line is
    // still registered, yet returns false.
    if (definition.shader.empty()) {
        loader.reportError("shaderscene " + name + " names no shader, it is not made");
        return complete;
    }
    ShaderSceneDefinitions::instance().add(std::move(definition));
    return complete;
}

} // namespace democore
