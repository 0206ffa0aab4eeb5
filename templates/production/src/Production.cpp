/*
 * Fills in the production's description; scenes are given as factories, so none is built here.
 */
#include "Production.h"

#include "PulseScene.h"

#include <memory>

democore::Production production() {
    democore::Production p;
    p.title = "@NAME@";
    p.program = "@NAME@";
    p.dataFolder = "data";
    // The names the script's timeline places.
    p.scenes = {
        {"pulse", [] { return std::make_unique<PulseScene>(); }},
    };
    return p;
}
