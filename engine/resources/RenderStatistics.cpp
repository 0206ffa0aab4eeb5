#include "resources/RenderStatistics.h"

#include "platform/ProcessStatistics.h"

#include <GL/glew.h>

#include <algorithm>
#include <atomic>

namespace democore {

RenderStatistics& renderStatistics() {
    static RenderStatistics counters;
    return counters;
}

void resetRenderStatistics() { renderStatistics() = RenderStatistics{}; }

namespace {

// One more than the highest name GL has handed out of any kind, found by asking for a
// fresh one of each and freeing it at once.
GLuint nameBound(bool framebuffers, bool renderbuffers) {
    GLuint highest = 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    highest = std::max(highest, name);
    glDeleteTextures(1, &name);
    glGenBuffers(1, &name);
    highest = std::max(highest, name);
    glDeleteBuffers(1, &name);
    // Programs and shaders share their names.
    name = glCreateProgram();
    highest = std::max(highest, name);
    glDeleteProgram(name);
    if (framebuffers) {
        glGenFramebuffers(1, &name);
        highest = std::max(highest, name);
        glDeleteFramebuffers(1, &name);
    }
    if (renderbuffers) {
        glGenRenderbuffers(1, &name);
        highest = std::max(highest, name);
        glDeleteRenderbuffers(1, &name);
    }
    return highest;
}

} // namespace

GLObjectCounts countGLObjects() {
    GLObjectCounts counts;
    const bool framebuffers = glIsFramebuffer != nullptr && glGenFramebuffers != nullptr;
    const bool renderbuffers = glIsRenderbuffer != nullptr && glGenRenderbuffers != nullptr;
    // A margin above the fresh names, for a driver that hands names out from more than one pool.
    const GLuint highestName = nameBound(framebuffers, renderbuffers) + 1024;
    for (GLuint name = 1; name <= highestName; ++name) {
        counts.textures += glIsTexture(name) ? 1 : 0;
        counts.programs += glIsProgram(name) ? 1 : 0;
        counts.shaders += glIsShader(name) ? 1 : 0;
        counts.buffers += glIsBuffer(name) ? 1 : 0;
        if (framebuffers) counts.framebuffers += glIsFramebuffer(name) ? 1 : 0;
        if (renderbuffers) counts.renderbuffers += glIsRenderbuffer(name) ? 1 : 0;
    }
    return counts;
}

std::string glObjectCountsLine(const GLObjectCounts& counts) {
    return "GL objects: textures " + std::to_string(counts.textures) + ", programs " +
           std::to_string(counts.programs) + ", shaders " + std::to_string(counts.shaders) + ", buffers " +
           std::to_string(counts.buffers) + ", framebuffers " + std::to_string(counts.framebuffers) +
           ", renderbuffers " + std::to_string(counts.renderbuffers);
}

std::string heapInUseLine() {
    return "heap in use: " + std::to_string(heapInUseBytes() / 1024) + " kB";
}

namespace {
std::atomic<bool> countRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onCountSignal(int) { countRequested.store(true); }
} // namespace

void installGLObjectCountSignal() {
    onCountRequest(onCountSignal);
}

bool takeGLObjectCountRequest() { return countRequested.exchange(false); }

} // namespace democore
