/*
 * Turns a script's shader scene definition into a list of stages and draws them through OpenGL.
 * init copies the definition, registers its tracks and splines and builds one stage per pass plus
 * one for the frame's shader; draw then runs them in that order, the passes into their target
 * textures and the last stage into the framebuffer the caller had bound. A saved file only raises
 * counters, which draw compares to decide what to build again. The counters, the build messages
 * and the loaded splines are shared by all scenes through the maps below, while the framebuffer
 * and the two feedback textures belong to one scene.
 */
#include "core/ShaderScene.h"

#include "base/FileHelpers.h"
#include "base/Log.h"
#include "base/LogOnce.h"
#include "core/Demo.h"
#include "core/ShaderInputs.h"
#include "math/Spline.h"
#include "math/SplineManager.h"
#include "resources/FragmentProgram.h"
#include "resources/Image.h"
#include "resources/RenderStatistics.h"
#include "resources/TextureManager.h"
#include "sync/SyncTracks.h"

#include <GL/glew.h>

#include <algorithm>
#include <map>

namespace democore {

namespace {

// Saves seen by reload on save, per file name, and in all.
std::map<std::string, uint32_t, std::less<>>& savedFiles() {
    static std::map<std::string, uint32_t, std::less<>> files;
    return files;
}
// Lets a scene see with one comparison that something was saved, before it looks at single files.
uint32_t saveCount = 0;

// The failed builds' messages by file.
std::map<std::string, std::vector<std::string>>& errorsByFile() {
    static std::map<std::string, std::vector<std::string>> errors;
    return errors;
}

// Splines the blocks read, alive as long as the program (the registry keeps their address).
std::map<std::string, std::unique_ptr<Spline>>& blockSplines() {
    static std::map<std::string, std::unique_ptr<Spline>> splines;
    return splines;
}

// Uses find rather than the index operator, so asking about a file that was never saved gives 0
// and adds no entry.
uint32_t savesOf(const std::string& file) {
    const auto it = savedFiles().find(file);
    return it == savedFiles().end() ? 0 : it->second;
}

// Two triangles covering clip space from -1 to 1. The corners come from client memory, so buffer 0
// has to be bound: with another buffer bound, GL would take the pointer as an offset into it.
void drawQuad() {
    static const float corners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(FragmentProgram::kPositionAttribute);
    glVertexAttribPointer(FragmentProgram::kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(FragmentProgram::kPositionAttribute);
}

bool readsPrevious(const FragmentProgram& program) {
    for (const ActiveUniform& u : program.uniforms())
        if (u.name == "previous") return true;
    return false;
}

} // namespace

struct ShaderScene::Stage {
    std::string file;   // inside data/shaders/
    std::string target; // empty for the frame's shader
    std::vector<std::string> reads;
    FragmentProgram program;
    ShaderInputs inputs;
    // The file's save count when this stage was last built; a different count now means a newer
    // save.
    uint32_t builtSaves = 0;
    bool previous = false; // the program reads `previous`
    std::string path() const { return kShaderSceneDirectory + file; }
    void build() {
        // Recorded whether or not the build succeeds, so a broken file is tried once per save and
        // not again on each draw.
        builtSaves = savesOf(file);
        if (program.buildFile(path()))
            errorsByFile().erase(path());
        else
            errorsByFile()[path()] = program.errors();
        previous = readsPrevious(program);
        // A newly linked program may give its uniforms other locations, so the inputs must not go
        // on with what they took from the earlier one.
        inputs.invalidate();
    }
};

ShaderScene::ShaderScene(std::string name) : name_(std::move(name)) {}

ShaderScene::~ShaderScene() {
    for (const auto& stage : stages_)
        errorsByFile().erase(stage->path());
    // glIsFramebuffer is a pointer that GLEW fills in, hence the null test before the call.
    // glIsTexture belongs to core GL 1.1 and needs none.
    if (framebuffer_ != 0 && glIsFramebuffer != nullptr && glIsFramebuffer(framebuffer_))
        glDeleteFramebuffers(1, &framebuffer_);
    if (frames_[0] != 0 && glIsTexture(frames_[0])) glDeleteTextures(2, frames_);
}

// A scene without stages is not drawable, which covers the time before init.
bool ShaderScene::isDrawable() const {
    if (stages_.empty()) return false;
    for (const auto& stage : stages_)
        if (!stage->program.isBuilt()) return false;
    return true;
}

void ShaderScene::init() {
    const ShaderSceneDefinition* definition = ShaderSceneDefinitions::instance().find(name_);
    definition_ = definition ? *definition : ShaderSceneDefinition{};
    for (const std::string& track : definition_.tracks)
        SyncTracks::instance().track(track);
    SplineManager& splines = SplineManager::instance();
    for (const std::string& name : definition_.splines) {
        // A spline that is already registered wins, including one that an earlier init loaded
        // here, so running init again does not load it twice.
        if (splines.splines().count(name)) continue;
        auto& spline = blockSplines()[name];
        spline = std::make_unique<Spline>();
        spline->setName(name);
        splines.loadSpline(name, *spline);
        splines.addSpline(spline.get());
    }
    buildStages();
}

// Just the flag changes; the textures stay allocated, and draw clears the one to be read when it
// finds the flag unset.
void ShaderScene::reset() {
    haveFrame_ = false;
}

// Stages are matched to the definition by position. With textures {noise}, passes a to T1 and b to
// T2, and a frame shader c, a reads noise, b reads noise and T1, and c reads noise, T1 and T2.
void ShaderScene::buildStages() {
    std::vector<std::pair<std::string, std::string>> wanted; // file, target
    for (const ShaderPass& pass : definition_.passes)
        wanted.emplace_back(pass.file, pass.target);
    if (!definition_.shader.empty()) wanted.emplace_back(definition_.shader, std::string());
    // A stage keeps its object (and so its last good program) where its place is kept.
    for (const auto& stage : stages_)
        errorsByFile().erase(stage->path());
    // Shrinking destroys the surplus stages and growing adds null pointers, which the loop fills.
    // The messages are erased before this because path() follows the stage's file, and the old
    // names are lost once the loop assigns new ones.
    stages_.resize(wanted.size());
    std::vector<std::string> reads = definition_.textures;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (!stages_[i]) stages_[i] = std::make_unique<Stage>();
        Stage& stage = *stages_[i];
        stage.file = wanted[i].first;
        stage.target = wanted[i].second;
        stage.reads = reads;
        // Added after the stage took its copy of the list, so a pass is not offered its own
        // target, which GL does not allow to be sampled while it is drawn into.
        if (!stage.target.empty()) reads.push_back(stage.target);
        stage.build();
    }
    seenSaves_ = saveCount;
}

// If seenSaves_ is 4 and saveCount 5, some file was saved, perhaps one of another scene. The
// counts per file then pick the stages to build, and seenSaves_ becomes 5 even if none matched.
void ShaderScene::rebuildSaved() {
    if (seenSaves_ == saveCount) return;
    seenSaves_ = saveCount;
    for (const auto& stage : stages_)
        if (savesOf(stage->file) != stage->builtSaves) stage->build();
}

// The caller must have bound the framebuffer and set the viewport; width and height are only
// passed on to the inputs here. A previous of 0 stands for no kept frame.
void ShaderScene::drawStage(Stage& stage, int width, int height, uint32_t previous) {
    glUseProgram(stage.program.program());
    ++renderStatistics().shadersBound;
    ShaderInputSources sources;
    sources.progress = progress;
    sources.paramNamespace = definition_.paramNamespace;
    sources.textures = &stage.reads;
    sources.offersPrevious = stage.target.empty();
    sources.previousTexture = previous;
    sources.width = width;
    sources.height = height;
    sources.label = "shader scene " + name_ + " (" + stage.path() + ")";
    stage.inputs.bind(stage.program, sources);
    drawQuad();
}

void ShaderScene::draw() {
    if (stages_.empty()) return;
    rebuildSaved();
    // The caller may be drawing into a framebuffer other than 0, so the binding is asked for and
    // put back at the end.
    GLint outer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &outer);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Read after rebuildSaved, since a new build can change whether the last shader reads
    // `previous`. A lone stage without it draws straight into the caller's framebuffer.
    const bool needFramebuffer = stages_.size() > 1 || stages_.back()->previous;
    if (needFramebuffer && framebuffer_ == 0) glGenFramebuffers(1, &framebuffer_);

    TextureManager& textures = TextureManager::instance();
    // Written as i + 1 < size to leave out the last stage, which is drawn separately below.
    for (size_t i = 0; i + 1 < stages_.size(); ++i) {
        Stage& stage = *stages_[i];
        const Texture* texture = textures.getTexture(stage.target);
        const Image* image = textures.getImage(stage.target);
        // A skipped pass leaves its target as it was, and the later stages still run. The log line
        // is kept to built programs because a failed build has its own messages.
        if (!stage.program.isBuilt() || texture == nullptr || texture->glName == Texture::kNoName || image == nullptr) {
            if (stage.program.isBuilt())
                logOnce("shader scene " + name_ + ": render target " + stage.target + " has no texture; its pass is skipped");
            continue;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->glName, 0);
        glViewport(0, 0, image->width, image->height);
        drawStage(stage, image->width, image->height, 0);
    }

    Stage& last = *stages_.back();
    const int width = viewport[2];
    const int height = viewport[3];
    if (last.program.isBuilt()) {
        if (!last.previous) {
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outer));
            glViewport(viewport[0], viewport[1], width, height);
            drawStage(last, width, height, 0);
        } else {
            // A new size gives the same two textures new storage. Their contents are then
            // undefined, so haveFrame_ is dropped and the next read starts from a cleared texture.
            if (frames_[0] == 0 || frameWidth_ != width || frameHeight_ != height) {
                if (frames_[0] == 0) glGenTextures(2, frames_);
                for (GLuint frame : frames_) {
                    glBindTexture(GL_TEXTURE_2D, frame);
                    // The textures have no mipmaps, and GL's default minifying filter would leave
                    // them incomplete.
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                }
                glBindTexture(GL_TEXTURE_2D, 0);
                frameWidth_ = width;
                frameHeight_ = height;
                haveFrame_ = false;
            }
            // The two textures swap roles because one cannot be read and drawn into at once. With
            // current_ 0 the frame goes into frames_[0] and reads frames_[1]; current_ then
            // becomes 1, and the next frame reads frames_[0].
            const GLuint into = frames_[current_];
            const GLuint from = frames_[1 - current_];
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from, 0);
            if (!haveFrame_) {
                // The first frame reads black.
                glViewport(0, 0, width, height);
                glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, into, 0);
            glViewport(0, 0, width, height);
            drawStage(last, width, height, from);
            // The kept frame into the frame being drawn.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(outer));
            // Both rectangles have the same size, so nothing is scaled. A viewport of 100, 50,
            // 640, 360 receives the frame between 100, 50 and 740, 410.
            glBlitFramebuffer(0, 0, width, height, viewport[0], viewport[1], viewport[0] + width,
                              viewport[1] + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            current_ = 1 - current_;
            haveFrame_ = true;
        }
    }
    // Binding GL_FRAMEBUFFER sets the read and draw bindings together, which also ends the split
    // made for the blit.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glUseProgram(0);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (blend) glEnable(GL_BLEND);
}

// Can be called repeatedly: a name that already has a ShaderScene is passed over without a
// message.
void addShaderScenes(Demo& demo) {
    for (const ShaderSceneDefinition& definition : ShaderSceneDefinitions::instance().all()) {
        const auto& scenes = demo.scenes();
        const auto it = scenes.find(definition.name);
        if (it == scenes.end()) {
            demo.addScene(definition.name, new ShaderScene(definition.name));
        } else if (dynamic_cast<ShaderScene*>(it->second.get()) == nullptr) {
            logOnce("shaderscene " + definition.name + ": the production has a scene of that name, the block is not used");
        }
    }
}

// Does no GL work. A name that no stage uses merely gets a counter of its own.
void shaderSceneFileSaved(const std::string& fileName) {
    ++savedFiles()[toLowerAscii(fileName)];
    ++saveCount;
}

// Files come in path order, as the map sorts them; one with five messages contributes its first
// three.
std::vector<std::string> shaderSceneErrors() {
    std::vector<std::string> lines;
    for (const auto& [file, errors] : errorsByFile())
        for (size_t i = 0; i < errors.size() && i < 3; ++i)
            lines.push_back(errors[i]);
    return lines;
}

} // namespace democore
