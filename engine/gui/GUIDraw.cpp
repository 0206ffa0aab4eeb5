/*
 * Draws the GUI's text, rectangles, lines and circles with immediate-mode OpenGL, and measures
 * text for the widget layout. The colour scheme and the font pointer are shared by the whole GUI
 * and live here. The font has to be set before widgets are built, because their sizes come from
 * textWidth and rowHeight. Each primitive sets its own colour, but line width is left to the
 * caller through setGUILineWidth.
 */
#include "gui/GUIDraw.h"

#include "gui/GUIInput.h"
#include "resources/Font.h"

#include <GL/glew.h>

#include <cmath>

namespace demogui {

namespace {

GUIColours colours;
democore::Font* font = nullptr;
constexpr float twoPi = 2.0f * 3.141592f;
// Lines go through pixel centres: a one-pixel line on a pixel's edge would light half of
// two columns (multisampled) or either of them.
constexpr float centre = 0.5f;

void setColour(const Color4& c) {
    glColor4f(c.r, c.g, c.b, c.a);
}

} // namespace

// Repeats the initial values given in GUIColours, so a change to the scheme has to be made in both
// places. The same holds for resetWindowColours.
void GUIColours::setWidgetColours() {
    buttonFace = Color4(1.0f, 1.0f, 1.0f, 1.0f);
    buttonHover = Color4(0.9f, 0.9f, 1.0f, 1.0f);
    disabledFace = Color4(0.9f, 0.9f, 0.9f, 0.9f);
    ink = Color4(0.0f, 0.0f, 0.0f, 1.0f);
    fadedInk = Color4(0.0f, 0.0f, 0.0f, 0.4f);
}

void GUIColours::resetWindowColours() {
    windowBackground = Color4(1.0f, 1.0f, 1.0f, 0.9f);
    black = Color4(0.0f, 0.0f, 0.0f, 1.0f);
    halfBlack = Color4(0.0f, 0.0f, 0.0f, 0.5f);
    quarterBlack = Color4(0.0f, 0.0f, 0.0f, 0.25f);
    white = Color4(1.0f, 1.0f, 1.0f, 1.0f);
}

GUIColours& guiColours() {
    return colours;
}

democore::Font* guiFont() {
    return font;
}

// Only the pointer is stored and nothing here frees it, so the font must stay alive while the GUI
// uses it.
void setGUIFont(democore::Font* f) {
    font = f;
}

int lineHeight() {
    // Cuts off the fraction: a height of 11.6 gives 11.
    return font ? static_cast<int>(font->getHeight()) : 0;
}

float textWidth(const std::string& text) {
    return font ? font->stringWidth(text) : 0.0f;
}

int rowHeight(int n) {
    // Three rows at a line height of 11 take 3 × 15 = 45 pixels; without a font each row is still
    // 4 high.
    return n * (lineHeight() + 4);
}

void drawText(float x, float y, const std::string& text, uint8_t flags) {
    drawColouredText(x, y, text, Color4(0.0f, 0.0f, 0.0f, 1.0f), flags);
}

void drawColouredText(float x, float y, const std::string& text, const Color4& colour, uint8_t flags) {
    // Returns before touching any GL state, so the current colour and depth mask stay as they
    // were.
    if (font == nullptr || text.empty()) return;
    setColour(colour);
    font->drawText(x, y, text, 1.0f, flags, false);
    // The font leaves depth writes on; the GUI draws without them.
    glDepthMask(GL_FALSE);
}

void fillRect(float x, float y, float w, float h, const Color4& colour) {
    setColour(colour);
    // Fills need no half-pixel shift, as their edges lie between pixels: x 10 with width 20 covers
    // columns 10 to 29.
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + w, y);
    glVertex2f(x + w, y + h);
    glVertex2f(x, y + h);
    glEnd();
}

void drawRectOutline(float x, float y, float w, float h, const Color4& colour) {
    const float sw = static_cast<float>(GUIInput::screenWidth());
    const float sh = static_cast<float>(GUIInput::screenHeight());
    // The minimum and maximum keep the screen test right for a negative width or height.
    const float left = std::fmin(x, x + w);
    const float right = std::fmax(x, x + w);
    const float top = std::fmin(y, y + h);
    const float bottom = std::fmax(y, y + h);
    // The comparisons are strict, so a rectangle that just touches the screen's edge is still
    // drawn.
    if (right < 0.0f || left > sw || bottom < 0.0f || top > sh) return;
    setColour(colour);
    glBegin(GL_LINE_LOOP);
    // The far sides fall on column x + w and row y + h: x 10 with width 20 gives lines in columns
    // 10 and 30, one past the last filled column.
    glVertex2f(x + centre, y + centre);
    glVertex2f(x + w + centre, y + centre);
    glVertex2f(x + w + centre, y + h + centre);
    glVertex2f(x + centre, y + h + centre);
    glEnd();
}

void drawLine(float x1, float y1, float x2, float y2, const Color4& colour) {
    setColour(colour);
    glBegin(GL_LINES);
    glVertex2f(x1 + centre, y1 + centre);
    glVertex2f(x2 + centre, y2 + centre);
    glEnd();
}

void drawCircle(float cx, float cy, float r, const Color4& colour) {
    setColour(colour);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < 32; ++i) {
        const float a = twoPi * static_cast<float>(i) / 32.0f;
        glVertex2f(cx + centre + r * std::cos(a), cy + centre + r * std::sin(a));
    }
    glEnd();
}

void fillCircle(float cx, float cy, float r, const Color4& colour) {
    setColour(colour);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(cx, cy);
    for (int i = 0; i < 32; ++i) {
        // Dividing by 31 brings the last of the 32 rim points back to the full turn, which closes
        // the fan with 31 triangles.
        const float a = twoPi * static_cast<float>(i) / 31.0f;
        glVertex2f(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    glEnd();
}

void setGUILineWidth(float width) {
    // The width is GL state and lasts until the next change, so set it before lines that depend on
    // it.
    glLineWidth(width);
}

} // namespace demogui
