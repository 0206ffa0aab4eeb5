/*
 * Applies full-screen effects to a scene that was drawn into a square off-screen texture, and
 * registers extra render targets from a text file. Drawing goes between beginScene() and
 * endScene(); an effect then reads that texture and draws its result into the window. Glow, blur
 * and soft glow first shrink the scene through a chain of smaller targets, which they share, so
 * each pass overwrites what the last one left there. When a target or program is missing an effect
 * does less, and each missing name is reported once.
 */
#include "render/PostProcess.h"

#include "base/EngineServices.h"
#include "base/FileHelpers.h"
#include "base/Log.h"
#include "render/Drawing.h"
#include "resources/FBOManager.h"
#include "resources/Image.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace democore {

// Reads one target per line and returns how many blank images were added. A missing or unreadable
// file gives 0, and a malformed line is logged and skipped without stopping the rest.
int declareEngineRenderTargets(const std::string& path) {
    std::vector<std::string> lines;
    const std::string real = resolvePath(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(real, error)) return 0;
    if (!readLines(real, lines, false)) return 0;
    TextureManager& textures = TextureManager::instance();
    int added = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // A semicolon starts a comment: "glow 256 256 ; small" leaves three words, and a line with
        // nothing before the semicolon is passed over silently.
        const size_t comment = line.find(';');
        if (comment != std::string::npos) line.erase(comment);
        std::vector<std::string> words;
        splitWords(line, words);
        if (words.empty()) continue;
        int width = 0;
        int height = 0;
        size_t used = 0;
        bool ok = words.size() == 3;
        try {
            // stoi stops at the first character that is not a digit, so the count of characters
            // used is compared with the word's length: "256x" uses 3 of 4 and is refused. The
            // check for three words comes first and keeps words[1] and words[2] from being read
            // when they do not exist.
            ok = ok && (width = std::stoi(words[1], &used), used == words[1].size()) &&
                 (height = std::stoi(words[2], &used), used == words[2].size());
        } catch (const std::exception&) {
            // stoi throws when there is no number at all or when it does not fit an int; both end
            // in the same log line as other bad input.
            ok = false;
        }
        if (!ok || width < 1 || height < 1 || width > kMaxBlankImageSide || height > kMaxBlankImageSide) {
            logMessage(path + " line " + std::to_string(i + 1) + ": not \"NAME WIDTH HEIGHT\", skipped");
            continue;
        }
        // An image that already has this name is kept and not counted, so of two lines with the
        // same name the first wins.
        if (textures.getImage(words[0]) != nullptr) continue;
        if (auto blank = createBlankImage(width, height)) {
            textures.setImage(words[0], std::move(blank));
            ++added;
        }
    }
    return added;
}


namespace {

// Steps of the reduction chain, in the order in which the copies visit them. The two names ending
// in _2 are the second buffers that blurPasses() alternates with.
const std::string kTarget1024 = "postprocess_1024";
const std::string kTarget512 = "postprocess_512";
const std::string kTarget256 = "postprocess_256";
const std::string kTarget256b = "postprocess_256_2";
const std::string kTarget128 = "postprocess_128";
const std::string kTarget128b = "postprocess_128_2";
const std::string kTarget64 = "postprocess_64";

// The glow quad: positions and unit-0 texture coordinates over the unit square.
void drawCompositeQuad() {
    glBegin(GL_QUADS);
    glMultiTexCoord2fARB(GL_TEXTURE0, 0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glMultiTexCoord2fARB(GL_TEXTURE0, 1.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glMultiTexCoord2fARB(GL_TEXTURE0, 1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glMultiTexCoord2fARB(GL_TEXTURE0, 0.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
}

// The scene fills only the window-sized corner of its square target: shading the whole
// 2048 x 2048 square would cost five times the window's pixels on a software renderer.
// Passes reading the scene scale unit 0's texture coordinates to that corner through the
// texture matrix (the programs' vertex stage applies it to gl_TexCoord[0]; gl_TexCoord[1]
// keeps the unscaled coordinates for the second texture).
struct SceneArea {
    int width = 0;
    int height = 0;
    float s = 1.0f;
    float t = 1.0f;
};

// Gives the used corner in pixels and as a fraction of the texture. A 1280 x 720 window on a 2048
// square gives s = 0.625 and t = 0.3515625. Without a valid image the size is 0 and the scales
// stay at 1.
SceneArea sceneArea(const std::string& scene) {
    SceneArea area;
    const Image* image = TextureManager::instance().getImage(scene);
    if (image == nullptr || image->width <= 0 || image->height <= 0) return area;
    EngineServices& engine = engineServices();
    // A window larger than the texture is cut to the texture's size, which makes the scale exactly
    // 1.
    area.width = std::clamp(engine.windowWidth(), 1, image->width);
    area.height = std::clamp(engine.windowHeight(), 1, image->height);
    area.s = static_cast<float>(area.width) / static_cast<float>(image->width);
    area.t = static_cast<float>(area.height) / static_cast<float>(image->height);
    return area;
}

// Unit 0's texture coordinates scaled to the scene's corner while it lives.
class SceneCoordinates {
  public:
    explicit SceneCoordinates(const std::string& scene) { load(sceneArea(scene)); }
    // Goes back to the identity, not to the matrix that was there before, so these objects must
    // not be nested.
    ~SceneCoordinates() { load(SceneArea{}); }
    SceneCoordinates(const SceneCoordinates&) = delete;
    SceneCoordinates& operator=(const SceneCoordinates&) = delete;

  private:
    static void load(const SceneArea& area) {
        // Each texture unit has its own matrix, and the caller may have another unit active, as
        // drawCombined() does after binding two textures. The active unit is therefore saved and
        // put back; the matrix mode always ends as GL_MODELVIEW.
        GLint active = GL_TEXTURE0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glActiveTexture(GL_TEXTURE0);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(area.s, area.t, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glActiveTexture(static_cast<GLenum>(active));
    }
};

void setBlurUniforms(Shader& shader, float scale, float alpha) {
    shader.setUniform1f("blurscale", scale);
    shader.setUniform1f("bluralpha", alpha);
    shader.setUniform1i("tex", 0);
}

// Additive blending over the frame in the unit square's projection; endAdditive() brings
// the scene's projection back.
void beginAdditive() {
    glEnable(GL_BLEND);
    // Both factors are one, so the drawn colour is added in full to what the window already holds.
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    engineServices().setOrtho(1, 1);
}

// Restores only the projection. Blending stays on until endPass() switches it off.
void endAdditive() {
    engineServices().applyPerspective();
}

// A combining program reads the scene on unit 0 and the blurred target on unit 1.
void bindCombiner(Shader& combiner) {
    combiner.bind();
    combiner.setUniform1i("tex0", 0);
    combiner.setUniform1i("tex1", 1);
}

void drawCombined(const std::string& scene, const std::string& target) {
    TextureManager& textures = TextureManager::instance();
    textures.bindTexture(scene, GL_TEXTURE0);
    textures.bindTexture(target, GL_TEXTURE1);
    // Has to live until the quad is drawn, as its destructor resets the scaling.
    const SceneCoordinates coordinates(scene);
    drawCompositeQuad();
}

} // namespace

PostProcess& PostProcess::instance() {
    static PostProcess postProcess;
    return postProcess;
}

std::string PostProcess::sceneTargetName(int index) {
    switch (index) {
    case 0:
        return "postprocess_2048";
    case 1:
        return "postprocess_2048_2";
    case 2:
        return "postprocess_2048_3";
    case 3:
        return "postprocess_2048_4";
    default:
        return "";
    }
}

// Searches the map directly, so a shader that exists costs no message; getShader() is called only
// to have a missing one reported. Callers must be ready for null.
Shader* PostProcess::program(const std::string& name) {
    ShaderManager& shaders = ShaderManager::instance();
    const auto found = shaders.shaders().find(name);
    if (found != shaders.shaders().end()) return found->second.get();
    // The frame loop asks every frame: say it once ("Cannot find shader NAME!").
    if (reported_.insert("shader " + name).second) shaders.getShader(name);
    return nullptr;
}

// A target can be used when it has an image and a texture and is square, with a side for which a
// framebuffer object exists.
bool PostProcess::usableTarget(const std::string& name) {
    TextureManager& textures = TextureManager::instance();
    const Image* image = textures.getImage(name);
    const bool usable = image != nullptr && textures.getTexture(name) != nullptr && textures.fboManager() &&
                        image->width == image->height && FBOManager::hasSize(image->width);
    // The prefix keeps a target and a shader of the same name apart in reported_, so that one does
    // not silence the other.
    if (!usable && reported_.insert("target " + name).second) {
        // The render targets' own line says what is wrong; binding fails and binds nothing.
        textures.bindTextureFBO(name);
    }
    return usable;
}

// Draws with whatever program is current, which is how the blur and exponent programs get applied:
// bind one, then copy. A plain copy needs unbindProgram() first. When either target is unusable
// nothing is drawn and the result is false.
bool PostProcess::copy(const std::string& source, const std::string& destination) {
    if (!usableTarget(source) || !usableTarget(destination)) return false;
    copyToTarget(source, destination);
    return true;
}

void PostProcess::unbindProgram() {
    ShaderManager& shaders = ShaderManager::instance();
    if (shaders.current() != nullptr) shaders.unbindShader();
}

// The fallback for passes that cannot combine: the scene alone, unblended and in full white, so
// that the frame is not lost.
void PostProcess::drawScenePlainly(const std::string& scene) {
    unbindProgram();
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const SceneCoordinates coordinates(scene);
    drawTextureFullscreen(scene);
}

// On true, depth testing and depth writes are off, and the caller has to switch the writes on
// again, through endPass() or by itself. On false the writes are already back on, but depth
// testing stays off.
bool PostProcess::beginPass(const std::string& scene) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    if (usableTarget(scene)) return true;
    glDepthMask(GL_TRUE);
    return false;
}

// Each round filters target into spare along x, then spare back into target along y, so the result
// ends up in target. With no iterations the loop is skipped and target stays as it was.
void PostProcess::blurPasses(int iterations, float xScale, float yScale, float blurAlpha,
                             const std::string& target, const std::string& spare) {
    Shader* blurX = program("postprocess_blurx");
    Shader* blurY = program("postprocess_blury");
    for (int i = 0; i < iterations; ++i) {
        // The blur widens from round to round, starting at zero: with 4 iterations and an xScale
        // of 2 the scales are 0, 0.5, 1 and 1.5.
        const float t = static_cast<float>(i) / static_cast<float>(iterations);
        if (blurX != nullptr) {
            // Bound before its uniforms are set and before copy(), which draws with the current
            // program.
            blurX->bind();
            setBlurUniforms(*blurX, t * xScale, blurAlpha);
            copy(target, spare);
        }
        if (blurY != nullptr) {
            blurY->bind();
            setBlurUniforms(*blurY, t * yScale, blurAlpha);
            copy(spare, target);
        }
    }
}

// Leaves no program, default texture units, depth writes on and blending off. Depth testing is not
// switched back on.
void PostProcess::endPass() {
    unbindProgram();
    glDepthMask(GL_TRUE);
    TextureManager::instance().resetTextureUnits();
    glDisable(GL_BLEND);
}

void PostProcess::beginScene(int index, bool clear) {
    const std::string scene = sceneTargetName(index);
    // Without the target the scene is drawn straight into the window.
    if (!usableTarget(scene)) return;
    TextureManager::instance().bindTextureFBO(scene);
    const SceneArea area = sceneArea(scene);
    // Limits drawing to the corner that sceneArea() describes; later passes read back the same
    // corner, so both sides have to use the same function.
    glViewport(0, 0, area.width, area.height);
    // glClear does not heed the viewport, so the whole square is cleared and not just the corner.
    if (clear) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void PostProcess::endScene() {
    TextureManager::instance().unbindFBO();
}

void PostProcess::clearTarget(int index) {
    beginScene(index, true);
    endScene();
}

// Shrinks the scene in three steps and leaves the result in kTarget256. Failures are not reported,
// so callers check the targets they go on to use.
void PostProcess::downsample(int index) {
    const std::string scene = sceneTargetName(index);
    {
        // Only the first copy reads the scene's corner, which it stretches over the whole smaller
        // target. The block ends the scaling before the next copies, which must read their sources
        // in full.
        const SceneCoordinates coordinates(scene);
        copy(scene, kTarget1024);
    }
    copy(kTarget1024, kTarget512);
    copy(kTarget512, kTarget256);
}

// Shrinks the scene, blurs the smallest copy and adds it to the window. With combine the scene is
// drawn together with the glow; without it only the glow is added over what the window already
// shows.
void PostProcess::glow(int index, int iterations, float xScale, float yScale, float blurAlpha,
                       float expFactor, bool combine) {
    const std::string scene = sceneTargetName(index);
    TextureManager::instance().resetTextureUnits();
    // Without the scene target the scene went straight into the window: leave it there.
    if (!beginPass(scene)) return;
    // The reductions are plain copies, whatever program the scene left current.
    unbindProgram();
    downsample(index);

    // A factor of practically zero skips the exponent program. When bound, it acts on the one copy
    // below, from kTarget256 to kTarget128.
    Shader* exp = expFactor > 0.00001f ? program("postprocess_exp") : nullptr;
    if (exp != nullptr) {
        exp->bind();
        exp->setUniform1f("expfactor", expFactor);
        exp->setUniform1i("tex0", 0);
    } else {
        unbindProgram();
    }
    const bool chain = copy(kTarget256, kTarget128);
    // A failed copy sets the rounds to 0, so stale contents of kTarget128 are not blurred.
    blurPasses(chain ? iterations : 0, xScale, yScale, blurAlpha, kTarget128, kTarget128b);

    Shader* combiner = combine ? program("postprocess_glowcombine") : nullptr;
    if (!chain || (combine && combiner == nullptr)) {
        // No glow to add: the frame still shows the scene.
        if (combine) drawScenePlainly(scene);
    } else {
        beginAdditive();
        if (combine) {
            bindCombiner(*combiner);
            drawCombined(scene, kTarget128);
        } else {
            // The program bound last stays current.
            TextureManager::instance().bindTexture(kTarget128, GL_TEXTURE0);
            drawCompositeQuad();
        }
        endAdditive();
    }
    endPass();
}

// Works like glow() with combining always on, but blurs one step earlier in the chain, at
// kTarget256, and has no exponent step.
void PostProcess::blur(int index, int iterations, float xScale, float yScale, float blurAlpha,
                       float combineAlpha) {
    const std::string scene = sceneTargetName(index);
    if (!beginPass(scene)) return;
    // The reductions are plain copies, whatever program an earlier pass left current.
    unbindProgram();
    downsample(index);
    // downsample() returns nothing, so the two targets that the blur needs are checked here.
    const bool chain = usableTarget(kTarget256) && usableTarget(kTarget256b);
    blurPasses(chain ? iterations : 0, xScale, yScale, blurAlpha, kTarget256, kTarget256b);

    Shader* combiner = program("postprocess_blurcombine");
    if (!chain || combiner == nullptr) {
        drawScenePlainly(scene);
    } else {
        beginAdditive();
        bindCombiner(*combiner);
        // The blur programs have a uniform of the same name; here it carries combineAlpha instead
        // of blurAlpha.
        combiner->setUniform1f("bluralpha", combineAlpha);
        drawCombined(scene, kTarget256);
        endAdditive();
    }
    endPass();
}

// Gets by without any program: the scene is drawn as it is, then the smallest reduction is
// stretched over it, tinted by r, g, b and a.
void PostProcess::softGlow(int index, float r, float g, float b, float a, unsigned int blendFactor) {
    const std::string scene = sceneTargetName(index);
    if (!beginPass(scene)) return;
    unbindProgram();
    bool chain = false;
    {
        // The copy and the draw both read the scene's corner, so they share the scaling; the
        // copies after the block must not see it. copy() ends by rendering into the window again,
        // so the draw lands there.
        const SceneCoordinates coordinates(scene);
        chain = copy(scene, kTarget512);
        drawTextureFullscreen(scene);
    }
    // Stops at the first copy that fails, and the frame then shows the scene without the glow.
    chain =
        chain && copy(kTarget512, kTarget256) && copy(kTarget256, kTarget128) && copy(kTarget128, kTarget64);
    if (chain) {
        // blendFactor is the GL factor for what is already in the window: GL_ONE adds the glow on
        // top, GL_ONE_MINUS_SRC_ALPHA mixes the two by alpha.
        glBlendFunc(GL_SRC_ALPHA, blendFactor);
        glEnable(GL_BLEND);
        glColor4f(r, g, b, a);
        drawTextureFullscreen(kTarget64);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void PostProcess::invert(int index, float blendFactor) {
    const std::string scene = sceneTargetName(index);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // The result belongs in the window, so any target that is still bound is released before
    // drawing.
    TextureManager::instance().unbindFBO();
    if (!usableTarget(scene)) {
        glDepthMask(GL_TRUE);
        return;
    }
    Shader* inverter = program("postprocess_invert");
    if (inverter != nullptr) {
        inverter->bind();
        inverter->setUniform1f("blendfactor", blendFactor);
        inverter->setUniform1i("tex", 0);
    } else {
        // Without the program the scene is still shown, just not inverted.
        unbindProgram();
    }
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    {
        const SceneCoordinates coordinates(scene);
        drawTextureFullscreen(scene);
    }
    glDepthMask(GL_TRUE);
    unbindProgram();
}

} // namespace democore
