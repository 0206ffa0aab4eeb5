// @NAME@-capture: renders the production, every frame, into an MP4 with its music.
// `@NAME@-capture --help` lists the options (size, frame rate, span, output).

#include "Production.h"

#include "run/RunCapture.h"

int main(int argc, char** argv) {
    return democore::runCapture(argc, argv, production());
}
