#include "resources/RenderStatistics.h"

namespace democore {

RenderStatistics& renderStatistics() {
    static RenderStatistics counters;
    return counters;
}

void resetRenderStatistics() { renderStatistics() = RenderStatistics{}; }

} // namespace democore
