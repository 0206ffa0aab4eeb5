/*
 * Describes the intro as a Production and passes it to the engine's resource loader.
 */
#include "IntroStartup.h"

#include "Flow.h"
#include "Orvi.h"

#include <memory>

namespace democore {

Production orviProduction() {
    Production p;
    p.title = "Orvi Velunor";
    p.program = "orvi";
    p.fonts = engineFonts();
    p.fonts.push_back({"testfont", "data/fonts/scroller.fnt", "scroller_0.png"});
    // Factories, not objects: each call builds a fresh scene that its caller owns.
    p.scenes = {
        {"orvi", [] { return std::make_unique<Orvi>(); }},
        {"flow", [] { return std::make_unique<Flow>(); }},
    };
    return p;
}

void loadIntroResources(Demo& demo) {
    loadProductionResources(demo, orviProduction());
}

} // namespace democore
