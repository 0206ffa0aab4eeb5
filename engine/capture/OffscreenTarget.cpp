/*
 * Draws into a framebuffer that may be multisampled and reads the picture back through a second,
 * single-sampled one. create builds both, bind directs drawing to the first, read copies from
 * first to second and then into memory, and release deletes them. An id of 0 means no object, and
 * a failed create ends in that state. The GL context has to be current for as long as objects
 * exist, including when the destructor deletes them.
 */
#include "capture/OffscreenTarget.h"

#include <GL/glew.h>

namespace democore {

OffscreenTarget::~OffscreenTarget() {
    release();
}

bool OffscreenTarget::create(int width, int height, int samples, std::string& error) {
    release();
    // GLEW leaves these pointers null when the driver lacks the functions, and calling one would
    // crash.
    if (glGenFramebuffers == nullptr || glRenderbufferStorageMultisample == nullptr ||
        glBlitFramebuffer == nullptr) {
        error = "the OpenGL driver has no framebuffer objects with multisampling and blits";
        return false;
    }
    GLint maxSize = 0;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (width > maxSize || height > maxSize) {
        error = "the OpenGL driver draws at most " + std::to_string(maxSize) + " pixels wide and high";
        return false;
    }
    if (samples > maxSamples) {
        error = "the OpenGL driver offers at most " + std::to_string(maxSamples) + " samples per pixel";
        return false;
    }
    width_ = width;
    height_ = height;
    // 1 is stored as 0, so both mean a plain target without multisampling.
    samples_ = samples > 1 ? samples : 0;

    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // Depth takes the same sample count as colour; attachments with different counts would leave
    // the framebuffer incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &drawFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    // glReadPixels cannot read a multisampled framebuffer, so the samples are first resolved into
    // this one. It has no depth because only colour is copied.
    glGenRenderbuffers(1, &resolveColour_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &resolveFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour_);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Leaves framebuffer 0 bound, so a caller has to call bind before drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error = "the off-screen framebuffer of " + std::to_string(width) + "x" + std::to_string(height) +
                " with " + std::to_string(samples_) + " samples is not complete";
        release();
        return false;
    }
    return true;
}

void OffscreenTarget::bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    glViewport(0, 0, width_, height_);
}

void OffscreenTarget::read(std::vector<uint8_t>& pixels) {
    pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
    // Resolving samples requires source and destination rectangles of equal size.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
    // Rows follow each other without padding whatever alignment was set before, filling the vector
    // exactly: 1920 x 1080 x 4 = 8294400 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
}

void OffscreenTarget::release() {
    if (drawFramebuffer_) glDeleteFramebuffers(1, &drawFramebuffer_);
    if (resolveFramebuffer_) glDeleteFramebuffers(1, &resolveFramebuffer_);
    for (GLuint* buffer : {&colour_, &depth_, &resolveColour_})
        if (*buffer) glDeleteRenderbuffers(1, buffer);
    // Zeroed ids make a second call do nothing, as when the destructor follows an explicit
    // release.
    drawFramebuffer_ = resolveFramebuffer_ = colour_ = depth_ = resolveColour_ = 0;
}

} // namespace democore
