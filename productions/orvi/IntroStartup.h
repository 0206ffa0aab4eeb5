#pragma once
// The intro's resource start-up, shared by the program and its benchmark: everything
// between the demo's construction (script, dialog, window, music) and initScenes.

namespace democore {

class Demo;

// Starts the render targets, decodes every picture, loads the meshes, registers the
// three fonts, sets the random generator going from the clock, prepares the developer
// GUI, registers the intro scene as "orvi" and the feedback scene as "flow", uploads the
// textures and compiles the shaders; with the spline preview on, loads "testispline" and
// hands the preview to the frame loop.
void loadIntroResources(Demo& demo);

} // namespace democore
