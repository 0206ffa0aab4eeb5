#pragma once
// Per-frame render counters, reset once per frame after the demo update and before the
// frame is drawn; the developer overlay shows the counts of the frame just drawn.

#include <cstdint>
#include <string>

namespace democore {

struct RenderStatistics {
    int32_t meshesDrawn = 0;
    int32_t meshesCulled = 0;
    int32_t shadersBound = 0;
    int32_t texturesBound = 0;
    int32_t materialsBound = 0;
};

// The process-wide counters.
RenderStatistics& renderStatistics();
void resetRenderStatistics();

// The GL objects alive in the current context, found by asking GL about every name up to
// a bound, so that objects made outside the managers are counted too. Names are handed
// out upwards from 1 and (in Mesa) not used again, so the bound is found by making a fresh
// name of each kind and freeing it again. Costs some milliseconds, more as names climb:
// for diagnostics, not for every frame.
struct GLObjectCounts {
    int32_t textures = 0;
    int32_t programs = 0;
    int32_t shaders = 0;
    int32_t buffers = 0;
    int32_t framebuffers = 0;
    int32_t renderbuffers = 0;
};
GLObjectCounts countGLObjects();
// "GL objects: textures T, programs P, shaders S, buffers B, framebuffers F, renderbuffers R"
std::string glObjectCountsLine(const GLObjectCounts& counts);

// "heap in use: N kB": what malloc has handed out and not had back (not the memory it
// keeps for reuse), to tell a growing heap from memory the GL driver maps itself. Gives
// malloc's free pages back to the system first.
std::string heapInUseLine();

// SIGUSR1 asks the frame loop to log the GL object counts once (a soak run reads them
// from the log of a running program).
void installGLObjectCountSignal();
// True once after each SIGUSR1.
bool takeGLObjectCountRequest();

} // namespace democore
