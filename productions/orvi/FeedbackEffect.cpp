/*
 * Runs a picture through a shader that feeds on its own last result, steered by a feed texture.
 * Drawing between beginCapture and endCapture lands in the target picture, process replaces that
 * picture with the shader's output, and drawResult shows it. With caustics on, updateFeed renders
 * a cross-fade of two numbered pictures into the feed target, so it has to run before process for
 * the shader to see the current blend. With caustics off the feed is a still picture.
 */
#include "FeedbackEffect.h"

#include "core/DemoSystem.h"
#include "math/Random.h"
#include "render/Drawing.h"
#include "resources/FBOManager.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>

#include <cstdio>

namespace democore {

namespace {

constexpr const char* kFlowTest = "flowtest.png";
constexpr const char* kFeedTarget = "feedbackflow";
constexpr const char* kNoise[3] = {"kohina1.png", "kohina2.png", "kohina3.png"};

} // namespace

// Pads the number to three digits: frame 7 gives "cau_007.jpg".
std::string FeedbackEffect::causticsName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "cau_%03d.jpg", frame);
    return name;
}

void FeedbackEffect::beginCapture() {
    TextureManager::instance().bindTextureFBO(targetName);
}

void FeedbackEffect::endCapture() {
    TextureManager::instance().unbindFBO();
}

void FeedbackEffect::process(float t, uint32_t* spare) {
    TextureManager& textures = TextureManager::instance();
    // Source and destination are the same picture, so the result must be drawn elsewhere before it
    // can take that name.
    textures.bindTexture(targetName, GL_TEXTURE0);
    textures.bindTexture(targetName, GL_TEXTURE1);
    textures.bindTexture(feedTextureName, GL_TEXTURE2);
    textures.bindTexture(kNoise[randomInt(3)], GL_TEXTURE3);

    if (Shader* shader = ShaderManager::instance().getShader("feedback")) {
        shader->bind();
        shader->setUniform1i("sourcetexture", 0);
        shader->setUniform1i("destinationtexture", 1);
        shader->setUniform1i("feedtexture", 2);
        shader->setUniform1i("randomtexture", 3);
        shader->setUniform1f("effecttime", timeScale * t);
        shader->setUniform1f("effectspeed", effectSpeed);
        shader->setUniform1f("feedpower", feedPower);
        shader->setUniform1f("noisepower", noisePower);
        shader->setUniform1f("vorticity", vorticity);
    }
    glDisable(GL_DEPTH_TEST);
    const Image* image = textures.getImage(targetName);
    FBOManager* fbo = textures.fboManager();
    // The bind comes last in the condition, so the spare is made the render target only once the
    // other checks hold.
    if (spare != nullptr && *spare != 0 && image != nullptr && fbo != nullptr &&
        fbo->bindTextureFBO(image->width, *spare)) {
        // As copyToTarget draws into its scratch picture, into the spare.
        glDisable(GL_BLEND);
        glColor3f(1.0f, 1.0f, 1.0f);
        drawTextureFullscreen(targetName);
        textures.unbindFBO();
        // The target's name now stands for the freshly drawn picture, with no copy back.
        textures.exchangeTexture(targetName, *spare);
    } else {
        copyToTarget(targetName, targetName);
    }
    glEnable(GL_DEPTH_TEST);
    if (ShaderManager::instance().current()) ShaderManager::instance().unbindShader();
    textures.resetTextureUnits();
}

void FeedbackEffect::drawResult() {
    drawTextureFullscreen(targetName);
}

void FeedbackEffect::setCaustics(bool on) {
    // Acts only on a change of state, so repeating the same value does not restart the pictures.
    if (active && !on) {
        active = false;
        currentFrameName = nextFrameName = feedTextureName = kFlowTest;
    } else if (!active && on) {
        active = true;
        feedTextureName = kFeedTarget;
        currentFrameName = causticsName(1);
        nextFrameName = causticsName(2);
        feedBlend = 0.0f;
    }
}

void FeedbackEffect::advanceFeed() {
    if (!active) return;
    feedPhase += 0.01f;
    // Each picture lasts 0.5 of phase, about 50 calls. The excess carries over: 0.51 becomes 0.01,
    // a blend of 0.02.
    while (feedPhase > 0.5f) {
        feedFrame += 1;
        if (feedFrame > kCausticsFrames) feedFrame = 1;
        currentFrameName = causticsName(feedFrame);
        // The last picture fades into the first, closing the loop.
        nextFrameName = causticsName(feedFrame == kCausticsFrames ? 1 : feedFrame + 1);
        feedPhase -= 0.5f;
    }
    feedBlend = feedPhase * 2.0f;
}

void FeedbackEffect::updateFeed() {
    if (!active) return;
    advanceFeed();
    DemoSystem& system = DemoSystem::instance();
    TextureManager& textures = TextureManager::instance();
    textures.bindTextureFBO(kFeedTarget);
    textures.bindTexture(currentFrameName, GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // The zero factor overwrites the old contents, so the target needs no clear.
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    system.setOrtho(1, 1);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f - feedBlend);
    drawUnitQuad();
    // Adds the second picture to the first: at feedBlend 0.4 the weights are 0.6 and 0.4, which
    // sum to one.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    textures.bindTexture(nextFrameName, GL_TEXTURE0);
    glColor4f(1.0f, 1.0f, 1.0f, feedBlend);
    drawUnitQuad();
    textures.unbindFBO();
    system.applyPerspective();
}

} // namespace democore
