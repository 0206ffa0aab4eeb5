#pragma once
// Developer mode: a file saved under data/ reloads while the demo runs. The script
// reloads as F1 does, the shader programs are built again (a broken one keeps its last
// good build drawing), a picture gets its texture again. The frame loop polls once per
// frame; nothing is watched outside developer mode.

#include <string>

namespace democore {

class DemoContext;

// SceneShader: a shader scene's file (data/shaders/*.frag or *.glsl).
enum class SavedFileKind { Ignored, Script, Shader, Picture, SceneShader };

// What a saved path ("data/script.txt", "data/shaders/plasma.fs",
// "data/graphics/photo_01.jpg") asks to reload. Anything else, hidden files and editor
// backups included, is ignored.
SavedFileKind classifySavedFile(const std::string& path);

// Starts watching data/, data/shaders/ and data/graphics/ when developer mode is on.
// True when watching.
bool startReloadOnSave();
void stopReloadOnSave();
bool isReloadOnSaveActive();

// Reloads what was saved and has settled since the previous call; one log line names
// each file. Does nothing unless started.
void pollReloadOnSave(DemoContext& context);

} // namespace democore
