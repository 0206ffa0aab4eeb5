/*
 * Turns saves under data/ into reloads of the matching resource while the demo runs. Starting
 * builds a FileWatcher and keeps it in a file-level pointer; that pointer being set is the only
 * record that watching is on. Each poll takes the saved paths from it, sorts them by folder and
 * file ending, and hands each one to the demo, the shader code or the texture manager. Starting
 * and polling both check developer mode.
 */
#include "run/ReloadOnSave.h"

#include "base/FileHelpers.h"
#include "base/Log.h"
#include "base/LogOnce.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "core/ShaderScene.h"
#include "platform/FileWatcher.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"

#include <chrono>
#include <memory>

namespace democore {

namespace {

const std::string kScriptPath = "data/script.txt";
const std::string kShaderDir = "data/shaders";
const std::string kGraphicsDir = "data/graphics";

std::unique_ptr<FileWatcher> watcher;

// The steady clock is unaffected by changes to the system time. Cut to 32 bits, the count wraps
// about every 49.7 days.
uint32_t nowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The size test keeps the subtraction from wrapping below zero. It is strict, so a file named just
// ".vs" does not match ".vs".
bool hasSuffix(const std::string& text, const std::string& suffix) {
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// The folder must match exactly: "data/shaders/plasma.FS" is a Shader, but
// "data/shaders/old/plasma.fs" is Ignored. Endings match in either case, script.txt only in lower
// case.
SavedFileKind classifySavedFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (isIgnoredFileName(name)) return SavedFileKind::Ignored;
    const std::string lower = toLowerAscii(name);
    if (folder == "data" && name == "script.txt") return SavedFileKind::Script;
    if (folder == kShaderDir && (hasSuffix(lower, ".vs") || hasSuffix(lower, ".fs")))
        return SavedFileKind::Shader;
    if (folder == kShaderDir && (hasSuffix(lower, ".frag") || hasSuffix(lower, ".glsl")))
        return SavedFileKind::SceneShader;
    if (folder == kGraphicsDir && (hasSuffix(lower, ".jpg") || hasSuffix(lower, ".png")))
        return SavedFileKind::Picture;
    return SavedFileKind::Ignored;
}

bool startReloadOnSave() {
    stopReloadOnSave();
    if (!DemoSystem::instance().isDeveloperMode()) return false;
    auto next = std::make_unique<FileWatcher>();
    // Spline files live in data/splines/, which is not watched: the editor's own saves
    // never come back as reloads.
    bool ok = next->watch("data");
    // The watch call stands before "&& ok" so that an earlier failure does not skip this folder.
    ok = next->watch(kShaderDir) && ok;
    ok = next->watch(kGraphicsDir) && ok;
    // If one folder failed but isWatching() holds, the watcher is kept and the result is still
    // false.
    if (!next->isWatching()) return false;
    watcher = std::move(next);
    logMessage("watching data/script.txt, data/shaders/ and data/graphics/ for saved files");
    return ok;
}

void stopReloadOnSave() {
    watcher.reset();
}

bool isReloadOnSaveActive() {
    return watcher != nullptr;
}

void pollReloadOnSave(DemoContext& context) {
    if (!watcher) return;
    if (!DemoSystem::instance().isDeveloperMode()) {
        // A reloaded script may have switched developer mode off.
        stopReloadOnSave();
        return;
    }
    // These flags last for one poll, so a script reload spares the shader files that come after it
    // in the same batch.
    bool scriptDone = false;
    bool shadersDone = false;
    for (const std::string& path : watcher->poll(nowMs())) {
        switch (classifySavedFile(path)) {
        case SavedFileKind::Script: {
            Demo* demo = dynamic_cast<Demo*>(&context);
            if (!demo || scriptDone) break;
            logMessage("file saved, reloading " + path);
            forgetLoggedOnce();
            demo->reloadScript();
            // The script reload built the shaders again too.
            scriptDone = shadersDone = true;
            break;
        }
        case SavedFileKind::Shader:
            logMessage("file saved, reloading " + path);
            forgetLoggedOnce();
            // Only the program this file belongs to; the others are unchanged.
            if (shadersDone) break;
            // Drops the folder and its slash, 13 characters: "data/shaders/plasma.fs" becomes
            // "plasma.fs".
            ShaderManager::instance().reloadShaderFile(path.substr(kShaderDir.size() + 1));
            break;
        case SavedFileKind::SceneShader:
            logMessage("file saved, reloading " + path);
            forgetLoggedOnce();
            // The shader scenes reading it build it again at their next draw.
            shaderSceneFileSaved(path.substr(kShaderDir.size() + 1));
            break;
        case SavedFileKind::Picture:
            logMessage("file saved, reloading " + path);
            forgetLoggedOnce();
            TextureManager::instance().reloadImage(path.substr(kGraphicsDir.size() + 1));
            break;
        case SavedFileKind::Ignored:
            break;
        }
    }
}

} // namespace democore
