#pragma once
// The intro's description and its resource start-up, shared by the programs, the
// benchmarks and the tests: everything between the demo's construction (script, dialog,
// window, music) and initScenes.

#include "run/RunProduction.h"

namespace democore {

class Demo;

// The intro as the engine runs it: "Orvi Velunor" from data/script.txt, with the three
// fonts and the scenes "orvi" and "flow".
Production orviProduction();

// Starts the render targets, decodes every picture, loads the meshes, registers the
// three fonts, sets the random generator going from the clock, prepares the developer
// GUI, registers the intro scene as "orvi" and the feedback scene as "flow", uploads the
// textures and compiles the shaders; with the spline preview on, loads "testispline" and
// hands the preview to the frame loop.
void loadIntroResources(Demo& demo);

} // namespace democore
