#pragma once
// The spline preview: the frame is drawn into scene target 0 and glowed with the value
// of the spline "testispline" at the demo time, so a demo maker sees a spline at work
// while shaping it.

namespace democore {

class DemoContext;

inline constexpr const char* kPreviewSplineName = "testispline";

// Registers "testispline" from data/splines/testispline.txt (empty when the file is
// missing) unless a spline of that name is registered already. The run hands
// drawSplinePreview to the frame loop.
void installSplinePreview();

// One frame's scenes through the glow: 6 iterations, blur scales 0.1, the spline's
// value as strength, exponent 9.5, combined with the scene.
void drawSplinePreview(DemoContext& context);

} // namespace democore
