#pragma once
// The capture entry: renders a timeline production, every frame, into an MP4 with its
// music through the ffmpeg program. A production's capture program is a main calling
// runCapture with the description its program gives runProduction; it runs from the
// same folder and writes log.txt there.

#include "run/RunProduction.h"

namespace democore {

// Reads the options (`PROGRAM --help` lists them; PROGRAM is the production's program
// name + "-capture") and captures. Exit code 0, 1 on a failure (one line on stderr says
// why, and nothing is left under the output's name), 2 on bad options.
int runCapture(int argc, char** argv, const Production& production);

} // namespace democore
