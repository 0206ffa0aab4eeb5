#pragma once
// Per-frame render counters, reset once per frame after the demo update and before the
// frame is drawn; the developer overlay shows the counts of the frame just drawn.

#include <cstdint>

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

} // namespace democore
