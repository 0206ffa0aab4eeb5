/*
 * Turns the sorted listings of data/shaders/ into linked programs, keyed by the vertex file's name
 * without its extension, and swaps them while the demo runs. shaders_ owns the programs and
 * current_ is a bare pointer into it, so each path that destroys a program clears current_ if it
 * points there, and calls release before the object goes. builtFiles_ keeps the listings of the
 * last build; reloadShaderFile compares against them to decide whether one pair can be rebuilt
 * alone or everything must be. Building needs a GL context with the shader-object entry points
 * loaded.
 */
#include "resources/ShaderManager.h"

#include "base/FileHelpers.h"
#include "base/Log.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace democore {

namespace {
// Keeps its trailing slash because patterns and file names are appended directly.
const std::string kShaderDir = "data/shaders/";
}

ShaderManager& ShaderManager::instance() {
    static ShaderManager manager;
    return manager;
}

std::optional<std::string> ShaderManager::readShaderSource(const std::string& path) {
    const std::string real = resolvePath(path);
    // Given to is_directory so that a path that cannot be examined yields false instead of
    // throwing; the open then fails and is logged.
    std::error_code error;
    std::ifstream file;
    // A directory would open as an empty stream: refuse it like a missing file.
    if (!std::filesystem::is_directory(real, error)) file.open(real, std::ios::binary);
    if (!file.is_open()) {
        logMessage("Cannot open shader source file " + path);
        return std::nullopt;
    }
    // An empty file gives an empty string, not nullopt, so it still goes on to the compiler.
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Does not empty the registry first: a name that is listed again is replaced, and the others stay
// until clearShaders.
void ShaderManager::loadShaders() {
    // Without the shader-object entry points (GLEW failed, or no context at all) every
    // build would call through a null pointer.
    if (glCreateShaderObjectARB == nullptr || glUseProgramObjectARB == nullptr) {
        logMessage("shader objects are not available, no shaders loaded");
        return;
    }
    std::vector<std::string> vertexFiles;
    std::vector<std::string> fragmentFiles;
    listDirectory(kShaderDir + "*.vs", vertexFiles, true);
    listDirectory(kShaderDir + "*.fs", fragmentFiles, true);

    // Pairing goes by position, so one missing file would shift every later pair: with a.vs, b.vs,
    // c.vs against a.fs, c.fs, b.vs would get c.fs. Nothing is built then, and the registry stays
    // as it was.
    if (vertexFiles.size() != fragmentFiles.size()) {
        logMessage("Error! Vertex and fragment shader counts do not match!");
        logMessage("    " + std::to_string(vertexFiles.size()) + " vertex and " +
                   std::to_string(fragmentFiles.size()) + " fragment shaders");
        for (const std::string& file : vertexFiles)
            std::printf("   vertex shader filename: %s\n", file.c_str());
        for (const std::string& file : fragmentFiles)
            std::printf("   fragment shader filename: %s\n", file.c_str());
        std::fflush(stdout);
        return;
    }

    logMessage("");
    logMessage("loadShaders()");
    logMessage("-------------");
    builtFiles_ = {vertexFiles, fragmentFiles};
    for (size_t i = 0; i < vertexFiles.size(); ++i) {
        // Listed names match "*.vs*" (editor backups are not listed), so there are always
        // three characters to take off.
        const std::string name = vertexFiles[i].substr(0, vertexFiles[i].size() - 3);
        logMessage("shader #" + std::to_string(i) + ": " + name);
        const auto vertexSource = readShaderSource(kShaderDir + vertexFiles[i]);
        const auto fragmentSource = readShaderSource(kShaderDir + fragmentFiles[i]);
        // An unreadable file skips just this pair and adds no entry, so getShader returns null for
        // a new name. A program that is read but fails to build is registered all the same.
        if (!vertexSource || !fragmentSource) {
            logMessage("can't load " + name + ", not compiled, will not work, sky will fall etc");
            continue;
        }
        auto shader = std::make_unique<Shader>();
        shader->build(name, vertexSource->c_str(), fragmentSource->c_str());

        // Two files differing only in case give one name: the later replaces the earlier.
        auto& slot = shaders_[name];
        if (slot) {
            // Cleared before the old object is destroyed, or a later unbindShader would write
            // through a dangling pointer.
            if (current_ == slot.get()) current_ = nullptr;
            slot->release();
        }
        slot = std::move(shader);
    }
    logMessage("");
}

// On a mismatch the vectors still hold the listings, from which the callers work out how many
// programs to report as failed: 5 vertex and 4 fragment files count as 5.
bool ShaderManager::listPairs(std::vector<std::string>& vertexFiles, std::vector<std::string>& fragmentFiles) {
    listDirectory(kShaderDir + "*.vs", vertexFiles, true);
    listDirectory(kShaderDir + "*.fs", fragmentFiles, true);
    if (vertexFiles.size() != fragmentFiles.size()) {
        logMessage("Error! Vertex and fragment shader counts do not match, shaders not reloaded");
        return false;
    }
    return true;
}

// Builds the new program beside the old one and replaces the old only on success. With no old
// program to keep, a failed build is registered anyway and still returns false, while an
// unreadable source leaves no entry at all.
bool ShaderManager::rebuildPair(const std::string& vertexFile, const std::string& fragmentFile) {
    const std::string name = vertexFile.substr(0, vertexFile.size() - 3);
    const auto vertexSource = readShaderSource(kShaderDir + vertexFile);
    const auto fragmentSource = readShaderSource(kShaderDir + fragmentFile);
    // Looking up a new name this way creates an empty slot, which has to be filled or erased
    // before returning: dumpUnusedShaders and clearShaders dereference every entry.
    auto& slot = shaders_[name];
    std::unique_ptr<Shader> shader;
    if (vertexSource && fragmentSource) {
        shader = std::make_unique<Shader>();
        shader->build(name, vertexSource->c_str(), fragmentSource->c_str());
    }
    bool ok = true;
    if (!shader || !shader->isBuilt()) {
        ok = false;
        if (slot) {
            // Frees the GL objects of the failed attempt, which the Shader's destruction would
            // leave behind.
            if (shader) shader->release();
            logMessage("shader " + name + " did not build, the last good program stays");
            return false;
        }
        logMessage("shader " + name + " did not build");
        if (!shader) {
            shaders_.erase(name);
            return false;
        }
    }
    if (slot) {
        if (current_ == slot.get()) current_ = nullptr;
        // Carries the flag over so that a program bound before the reload is not listed as unused
        // afterwards.
        shader->used_ = slot->used_;
        slot->release();
    }
    slot = std::move(shader);
    return ok;
}

int ShaderManager::reloadShaders() {
    // Returns 0 because nothing was tried, so 0 does not prove that programs were rebuilt.
    if (glCreateShaderObjectARB == nullptr || glUseProgramObjectARB == nullptr) return 0;
    std::vector<std::string> vertexFiles;
    std::vector<std::string> fragmentFiles;
    if (!listPairs(vertexFiles, fragmentFiles))
        return static_cast<int>(std::max(vertexFiles.size(), fragmentFiles.size()));
    int failed = 0;
    for (size_t i = 0; i < vertexFiles.size(); ++i)
        if (!rebuildPair(vertexFiles[i], fragmentFiles[i])) ++failed;
    // Recorded even when some programs failed, because it describes how the files were paired, not
    // which builds succeeded.
    builtFiles_ = {vertexFiles, fragmentFiles};
    return failed;
}

// Rebuilds the one pair that holds the file, whether it is the vertex or the fragment half, and
// returns the number of failures. That is 0 or 1 for a single pair, but can be more when the
// listings changed and everything is rebuilt.
int ShaderManager::reloadShaderFile(const std::string& fileName) {
    if (glCreateShaderObjectARB == nullptr || glUseProgramObjectARB == nullptr) return 0;
    std::vector<std::string> vertexFiles;
    std::vector<std::string> fragmentFiles;
    if (!listPairs(vertexFiles, fragmentFiles))
        return static_cast<int>(std::max(vertexFiles.size(), fragmentFiles.size()));
    // Files are paired by their place in the listings: a file added, removed or renamed
    // since the last build may pair others differently, so then every program is built.
    if (std::make_pair(vertexFiles, fragmentFiles) != builtFiles_) return reloadShaders();
    const std::string lower = toLowerAscii(fileName);
    for (size_t i = 0; i < vertexFiles.size(); ++i)
        if (toLowerAscii(vertexFiles[i]) == lower || toLowerAscii(fragmentFiles[i]) == lower)
            return rebuildPair(vertexFiles[i], fragmentFiles[i]) ? 0 : 1;
    // A name that belongs to no pair rebuilds nothing and is not a failure.
    return 0;
}

// The registry keeps ownership. The pointer dies when that name is successfully rebuilt or the
// registry is cleared, so look it up again instead of storing it.
Shader* ShaderManager::getShader(const std::string& name) {
    const auto it = shaders_.find(name);
    if (it == shaders_.end()) {
        logMessage("Cannot find shader " + name + "!");
        return nullptr;
    }
    return it->second.get();
}

void ShaderManager::unbindShader() {
    if (current_) {
        current_->bound_ = false;
        current_ = nullptr;
    } else {
        logMessage("trying to unbind a shader when none are bound!");
    }
    // Sent even when current_ was null, which is the case after the current program was replaced
    // by a reload.
    glUseProgramObjectARB(0);
}

void ShaderManager::clearShaders() {
    // Must run before the map is cleared, while the GL names are still known.
    for (auto& entry : shaders_)
        entry.second->release();
    shaders_.clear();
    builtFiles_ = {};
    // The current shader is gone with the rest; keeping its address would leave the
    // next unbind writing into freed memory.
    current_ = nullptr;
}

void ShaderManager::dumpUnusedShaders() {
    logMessage("");
    logMessage("ShaderManager::dumpUnusedShaders()");
    logMessage("-------------------");
    for (const auto& entry : shaders_)
        if (!entry.second->isUsed()) logMessage("  unused shader: " + entry.first);
    logMessage("");
}

} // namespace democore
