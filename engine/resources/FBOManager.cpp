/*
 * Owns the framebuffer objects that let textures be drawn into. One init creates the framebuffers,
 * the depth storage and the 1024 depth pair, and then sets the flag without which the bind calls
 * and the scratch textures do nothing. After that a size picks a slot, the caller's texture is
 * attached to that slot's framebuffer, and unbindFBO returns drawing to the screen. The
 * framebuffers are shared by all textures of a size, so each bind replaces the attachment of the
 * one before.
 */
#include "resources/FBOManager.h"

#include "base/EngineServices.h"
#include "base/Log.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>

namespace democore {

namespace {

// A GL string as text, at most 511 characters.
std::string glText(GLenum name) {
    // glGetString gives null on failure, for instance without a current context; that becomes an
    // empty text.
    const GLubyte* text = glGetString(name);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%s", text ? reinterpret_cast<const char*>(text) : "");
    return buffer;
}

// The slot of a size, shared by the framebuffer, depth renderbuffer and scratch texture arrays:
// 256 gives 3, while 300 gives -1. Sizes match exactly and are never rounded.
int sizeIndex(int size) {
    for (int i = 0; i < FBOManager::kSizes; ++i)
        if (FBOManager::kSizeOrder[static_cast<size_t>(i)] == size) return i;
    return -1;
}

// Does not return, so init may go on after its checks without a failure path of its own.
[[noreturn]] void unsupportedExit() {
    logMessage(
        "GL_FRAMEBUFFER_UNSUPPORTED_EXT!\nYour graphics card does not support framebuffer objects.\nYou "
        "either need to upgrade drivers or buy a better one\n");
    std::exit(0);
}

} // namespace

std::string FBOManager::statusMessage(uint32_t status, const std::string& label) {
    switch (status) {
    case GL_FRAMEBUFFER_COMPLETE_EXT:
        return "";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
        return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT - " + label;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
        return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT - " + label;
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        return "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT - " + label;
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        return "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT - " + label;
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
        return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT - " + label;
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
        return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT - " + label;
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
        return "GL_FRAMEBUFFER_UNSUPPORTED_EXT - " + label;
    default:
        return "Something really fucked in FBO initialization - " + label;
    }
}

// Asks about whichever framebuffer is bound at the moment of the call, so the label has to tell
// which step was running, as in "GL_FRAMEBUFFER_UNSUPPORTED_EXT - bindTextureFBO256". It only
// logs; the caller carries on either way.
void FBOManager::checkFBOStatus(const std::string& label) {
    const std::string message = statusMessage(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), label);
    if (!message.empty()) logMessage(message);
}

bool FBOManager::hasSize(int size) {
    return sizeIndex(size) >= 0;
}

// Needs a current GL context and GLEW's entry points already loaded. It leaves the default
// framebuffer, texture 0 and renderbuffer 0 bound.
void FBOManager::init() {
    logMessage("Your graphics card vendor is: " + glText(GL_VENDOR));
    logMessage("                    renderer: " + glText(GL_RENDERER));
    logMessage("                     version: " + glText(GL_VERSION));

    // Without the extension's entry points nothing below can run.
    if (!GLEW_EXT_framebuffer_object || !glGenFramebuffersEXT) unsupportedExit();

    // The framebuffers stay without attachments here; bindTextureFBO gives them a colour texture
    // and their depth renderbuffer at each use.
    glGenFramebuffersEXT(kSizes, framebuffers_.data());
    glGenRenderbuffersEXT(kSizes, depthRenderbuffers_.data());
    glGenFramebuffersEXT(1, &depthFramebuffer_);

    // The depth framebuffer gets a colour texture too: with depth alone, its default draw buffer
    // would name an empty attachment and the framebuffer would count as incomplete.
    glGenTextures(1, &depthColourTexture_);
    glBindTexture(GL_TEXTURE_2D, depthColourTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is ever allocated, and GL's default minifying filter expects mipmaps, so
    // without this line the texture could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1024, 1024, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    checkFBOStatus("init depth color buffer");

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, depthFramebuffer_);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                              depthColourTexture_, 0);
    checkFBOStatus("init depth FBO - attach color");

    // The first depth format that completes the depth framebuffer stays attached.
    depthTexture_ = 0;
    // Each format is tried by building a real texture and asking the driver, since support shows
    // only in the completeness of the whole framebuffer. 24 bits come first, then 32, then 16.
    for (GLenum format : {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT16}) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), 1024, 1024, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, texture, 0);
        if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT) {
            depthTexture_ = texture;
            break;
        }
        // A rejected texture is detached and deleted before the next try, so at most one survives
        // the loop. If none fits, depthTexture_ stays 0 and init goes on after logging it.
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, 0, 0);
        glDeleteTextures(1, &texture);
    }
    if (depthTexture_ == 0)
        logMessage("Cannot find suitable depth texture format! Shit will probably now hit the fan...");
    checkFBOStatus("init depth FBO - attach depth");

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    for (int i = 0; i < kSizes; ++i) {
        const int size = kSizeOrder[static_cast<size_t>(i)];
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthRenderbuffers_[static_cast<size_t>(i)]);
        // Storage must have the same dimensions as the colour texture it will be paired with,
        // because this extension calls a framebuffer with mixed sizes incomplete.
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, size, size);
    }
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);

    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
        if (status == GL_FRAMEBUFFER_UNSUPPORTED_EXT) unsupportedExit();
        logMessage("something strange happened\n");
        std::exit(0);
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // Set last, so that the bind calls and scratchTexture refuse to work until every object they
    // index exists.
    initialized_ = true;
}

// The texture should measure size by size, like the slot's depth renderbuffer. On false nothing
// has been bound and the viewport is unchanged, so later drawing would still go to the previous
// framebuffer.
bool FBOManager::bindTextureFBO(int size, uint32_t texture) {
    const int index = sizeIndex(size);
    if (index < 0 || !initialized_) return false;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffers_[static_cast<size_t>(index)]);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 depthRenderbuffers_[static_cast<size_t>(index)]);
    checkFBOStatus("bindTextureFBO" + std::to_string(size));
    // The viewport is global GL state and does not follow the framebuffer, so it is set at each
    // bind and again in unbindFBO.
    glViewport(0, 0, size, size);
    return true;
}

uint32_t FBOManager::scratchTexture(int size) {
    const int index = sizeIndex(size);
    if (index < 0 || !initialized_) return 0;
    // A reference into the slot array: glGenTextures below writes the new name straight into it,
    // and later calls for that size return the same texture.
    uint32_t& name = scratchTextures_[static_cast<size_t>(index)];
    if (name == 0) {
        GLint previous = 0;
        // The caller may be in the middle of drawing with a bound texture, so the active unit's
        // binding is saved and put back after the creation.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // No pixels are supplied, so the contents are undefined until something is drawn or copied
        // into the texture.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    return name;
}

// Attaches both 1024 textures again at each call. Before init it returns silently, leaving the
// current framebuffer bound.
void FBOManager::bindDepthTextureFBO1024() {
    if (!initialized_) return;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, depthFramebuffer_);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture_, 0);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                              depthColourTexture_, 0);
    checkFBOStatus("bindDepthTextureFBO1024");
    glViewport(0, 0, 1024, 1024);
}

// Goes to the screen framebuffer, not to the one bound before, so binds do not nest. The viewport
// is taken from the engine's window at each call and so follows a changed size.
void FBOManager::unbindFBO() {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, screenFramebuffer_);
    EngineServices& engine = engineServices();
    glViewport(0, 0, engine.windowWidth(), engine.windowHeight());
}

} // namespace democore
