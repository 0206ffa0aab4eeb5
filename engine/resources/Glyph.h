#pragma once
// One character of a bitmap font, in the font page's pixel units.

#include <map>

namespace democore {

struct Glyph {
    int id = 0;
    int x = 0; // top-left corner in the page
    int y = 0;
    int width = 0;
    int height = 0;
    int xoffset = 0; // where the rectangle sits relative to the pen (y grows down)
    int yoffset = 0;
    int xadvance = 0;
    int page = 0;
    int chnl = 0;
    // Extra advance when the character of the key follows this one.
    std::map<int, int> kernings;
    // Page texture coordinates; v0 is the top row of the glyph.
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;

    // The kerning amount before `next`, 0 when the pair has none.
    int kerning(int next) const {
        const auto it = kernings.find(next);
        return it == kernings.end() ? 0 : it->second;
    }
};

} // namespace democore
