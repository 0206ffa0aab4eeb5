// orvi-capture: renders the intro of data/script.txt, every frame, into an MP4 with its
// music (the engine's capture entry; `orvi-capture --help` lists the options). Runs from
// the repository root like orvi and writes log.txt there.

#include "IntroStartup.h"

#include "run/RunCapture.h"

int main(int argc, char** argv) {
    return democore::runCapture(argc, argv, democore::orviProduction());
}
