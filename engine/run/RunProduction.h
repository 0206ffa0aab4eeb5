#pragma once
// The one call a production's main makes. runProduction holds the start-up order of the
// engine's services, the start-up dialog, reload on save, the frame loop and the
// shutdown; a production names its title, its data folder, its scenes and its
// resources. The program runs from the folder holding the data folder and writes
// log.txt there.

#include "base/DemoContext.h"
#include "base/Scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The engine's installed data tree, compiled into every production that links the
// installed engine (its CMake package defines it); empty in the engine's own build, whose
// productions run from a data/ that holds everything.
#ifndef ORVI_ENGINE_DATA_DIR
#define ORVI_ENGINE_DATA_DIR ""
#endif

// A party copy (orvi-package builds one with ORVI_PARTY_RELEASE defined) starts with
// developer mode off; a script's democonfig decides after that.
#ifdef ORVI_PARTY_RELEASE
#define ORVI_PARTY_RELEASE_AT_START true
#else
#define ORVI_PARTY_RELEASE_AT_START false
#endif

namespace democore {

class Demo;

// A font of the production: a BMFont description and the page picture it draws from
// (a file of the data folder's graphics/).
struct ProductionFont {
    std::string name;        // "debugfont"
    std::string description; // "data/fonts/testi.fnt"
    std::string page;        // "testi_0.png"
};

// A scene type, registered under the name the script's timeline places.
struct ProductionScene {
    std::string name;
    std::function<std::unique_ptr<Scene>()> create;
};

// The fonts the engine draws with itself: "debugfont" for the debug lines and "guifont"
// for the developer overlay.
std::vector<ProductionFont> engineFonts();

struct Production {
    // The start-up dialog's caption and, outside developer mode, the window's.
    std::string title;
    // Names the program in the few messages that go to the terminal.
    std::string program;
    // The data tree: graphics/, shaders/, meshes/, fonts/, splines/, audio/, dialog/.
    std::string dataFolder = "data";
    // The script, inside the data folder.
    std::string script = "script.txt";
    // The engine's own data tree, read behind the data folder (see setEngineDataFolder);
    // the environment's ORVI_ENGINE_DATA, when set, takes its place.
    std::string engineData = ORVI_ENGINE_DATA_DIR;
    // Starts with developer mode off, as a party copy does (see ORVI_PARTY_RELEASE).
    bool partyRelease = ORVI_PARTY_RELEASE_AT_START;
    // Registered in this order.
    std::vector<ProductionFont> fonts = engineFonts();
    std::vector<ProductionScene> scenes;
    // Called once every resource is loaded and the scenes are registered, before the
    // scenes are initialised (optional).
    std::function<void(Demo&)> afterLoading;
    // Developer mode: saving the script, a shader or a picture reloads it.
    bool reloadOnSave = true;
    // Lists the shader programs never bound, at the end of the run.
    bool listUnusedShaders = true;

    // A production with a context of its own instead of the timeline demo (the poetry
    // disk): `createContext` constructs it (script, dialog, window, music) and
    // `loadResources` loads what it needs once it is initialised. `fonts`, `scenes` and
    // `afterLoading` are then left to it.
    std::function<std::unique_ptr<DemoContext>(const Production&)> createContext;
    std::function<void(DemoContext&)> loadResources;

    // dataFolder + "/" + script.
    std::string scriptPath() const;
};

// Runs the production to its end: opens the display, starts the services, shows the
// start-up dialog, loads the resources, registers and initialises the scenes, starts
// the music and runs the frame loop (with reload on save in developer mode) until
// the demo ends, Escape is pressed or the window is closed. Returns the exit code:
// 0, or 1 when the display or the window could not be opened.
int runProduction(const Production& production);

// Makes the engine's data tree (ORVI_ENGINE_DATA, else production.engineData) the one read
// behind the production's data/, when it is a folder.
void useEngineData(const Production& production);

// The start-up of a timeline production's resources, between the demo's construction
// (script, dialog, window, music) and initScenes: the render targets, every picture,
// the meshes, the fonts, the random generator seeded from the clock, the developer
// overlay, the scenes, the textures uploaded and the shader programs compiled; with the
// spline preview on, the preview is handed to the frame loop.
void loadProductionResources(Demo& demo, const Production& production);

} // namespace democore
