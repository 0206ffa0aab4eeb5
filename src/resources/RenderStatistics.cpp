/*
 * Holds the shared render counters and takes a census of live GL objects. A signal only raises a
 * flag; takeGLObjectCountRequest later picks it up in ordinary code, where GL calls are possible.
 */
#include "resources/RenderStatistics.h"

#include <GL/glew.h>

#include <atomic>
#include <csignal>

namespace democore {

RenderStatistics& renderStatistics() {
    static RenderStatistics counters;
    return counters;
}

void resetRenderStatistics() { renderStatistics() = RenderStatistics{}; }

GLObjectCounts countGLObjects(uint32_t highestName) {
    GLObjectCounts counts;
    // GLEW leaves these pointers null when the driver lacks the functions, and calling them would
    // crash.
    const bool framebuffers = glIsFramebuffer != nullptr;
    const bool renderbuffers = glIsRenderbuffer != nullptr;
    // Each name is probed in turn, starting at 1 because 0 is never an object. Names above the
    // limit are missed, as are textures whose name was generated but never bound.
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

namespace {
std::atomic<bool> countRequested{false};
// A handler may interrupt code at any point, so the flag must work without a lock.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onCountSignal(int) { countRequested.store(true); }
} // namespace

void installGLObjectCountSignal() {
    struct sigaction action {};
    action.sa_handler = onCountSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
}

// Reading and clearing in one step means a request is taken once; several signals before a call
// count as one.
bool takeGLObjectCountRequest() { return countRequested.exchange(false); }

} // namespace democore
