/*
 * Registers one spline with the spline manager, and on each frame feeds that spline's current
 * value to the glow of a scene drawn off screen.
 */
#include "render/SplinePreview.h"

#include "base/DemoContext.h"
#include "math/Spline.h"
#include "math/SplineManager.h"
#include "render/PostProcess.h"

namespace democore {

void installSplinePreview() {
    SplineManager& splines = SplineManager::instance();
    if (splines.splines().count(kPreviewSplineName) == 0) {
        // Lives as long as the program; the spline editor takes the same spline over.
        static Spline previewSpline;
        splines.loadSpline(kPreviewSplineName, previewSpline);
        previewSpline.setName(kPreviewSplineName);
        splines.addSpline(&previewSpline);
    }
}

void drawSplinePreview(DemoContext& context) {
    PostProcess& post = PostProcess::instance();
    post.beginScene(0, true);
    context.draw();
    // The scene must be closed before the glow, which reads scene target 0 as its source and
    // composes into the window.
    post.endScene();
    const float strength = SplineManager::instance().value(kPreviewSplineName);
    post.glow(0, 6, 0.1f, 0.1f, strength, 9.5f, true);
}

} // namespace democore
