#pragma once
// Drawing for the developer GUI: the colour scheme, the GUI font and the primitives, all
// in screen pixels with the origin top left (the GUI projection of GUIManager::draw).

#include "math/Color4.h"

#include <cstdint>
#include <string>

namespace democore {
class Font;
}

namespace demogui {

using democore::Color4;

// Text flags of Font::drawText used by the GUI.
constexpr uint8_t TextTopLeft = 10;      // top-left corner at the point
constexpr uint8_t TextCentred = 96;      // centred both ways on the point
constexpr uint8_t TextLeftMiddle = 66;   // left edge at the point, centred vertically
constexpr uint8_t TextCentreBottom = 48; // centred horizontally, bottom edge on the point
constexpr uint8_t TextCentreTop = 40;    // centred horizontally, top edge on the point

struct GUIColours {
    Color4 buttonFace{1.0f, 1.0f, 1.0f, 1.0f};
    Color4 buttonHover{0.9f, 0.9f, 1.0f, 1.0f};
    Color4 disabledFace{0.9f, 0.9f, 0.9f, 0.9f};
    Color4 ink{0.0f, 0.0f, 0.0f, 1.0f};
    Color4 fadedInk{0.0f, 0.0f, 0.0f, 0.4f};
    Color4 windowBackground{1.0f, 1.0f, 1.0f, 0.9f};
    Color4 black{0.0f, 0.0f, 0.0f, 1.0f};
    Color4 halfBlack{0.0f, 0.0f, 0.0f, 0.5f};
    Color4 quarterBlack{0.0f, 0.0f, 0.0f, 0.25f};
    Color4 white{1.0f, 1.0f, 1.0f, 1.0f};
    Color4 mouseMark{1.0f, 0.0f, 0.0f, 1.0f};

    void setWidgetColours();   // the first five, set once by initGUI
    void resetWindowColours(); // background, black, half and quarter black, white
};
GUIColours& guiColours();

// The GUI font (the font registered as "guifont", at scale 0.5); null when there is none,
// and then every width is 0 and no text is drawn.
democore::Font* guiFont();
void setGUIFont(democore::Font* font);

// The GUI font's line height in whole pixels (11 for "guifont" at scale 0.5).
int lineHeight();
// Width of the text in the GUI font, at its scale.
float textWidth(const std::string& text);
// The height of n rows of widgets or list entries: n × (lineHeight + 4), whole pixels, so
// drawing and click mapping agree.
int rowHeight(int n);

void drawText(float x, float y, const std::string& text, uint8_t flags = TextTopLeft);
void drawColouredText(float x, float y, const std::string& text, const Color4& colour,
                      uint8_t flags = TextTopLeft);
void fillRect(float x, float y, float w, float h, const Color4& colour);
// Skipped when the rectangle lies wholly off the screen.
void drawRectOutline(float x, float y, float w, float h, const Color4& colour);
void drawLine(float x1, float y1, float x2, float y2, const Color4& colour);
void drawCircle(float cx, float cy, float r, const Color4& colour);
void fillCircle(float cx, float cy, float r, const Color4& colour);
void setGUILineWidth(float width);

} // namespace demogui
