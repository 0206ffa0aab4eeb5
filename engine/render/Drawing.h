#pragma once
// Small drawing helpers shared by effects, post-processing and the developer tools:
// full-screen quads, texture copies into render targets, colour fills, scaled lines
// and points. Fixed-function GL; every call runs on the GL thread.

#include "math/Color4.h"

#include <cstdint>
#include <string>

namespace democore {

// Line-width and point-size scales: 1.0 at start, 1.4 and 1.6 once initialised.
void initDrawingScales();
float lineWidthScale();
float pointSizeScale();
// Both scales back to 1.0 (tests).
void resetDrawingScales();

// One quad over the unit square, texture coordinates equal to the positions, in the
// current transform (with setOrtho(1, 1): the whole viewport).
void drawUnitQuad();

void setLineWidth(float width);
void setPointSize(float size);

// The named texture on unit 0 over the whole viewport, texture coordinates equal to
// the unit square; current colour, depth, blend and program as the caller set them.
void drawTextureFullscreen(const std::string& name);
// Draws `source` into the render target `destination` without blending, then
// renders into the window again.
void copyToTarget(const std::string& source, const std::string& destination);
// A square RGBA texture of its own (linear, clamped, no mipmaps), blank; 0 when the
// size has no framebuffer object. The caller deletes it with glDeleteTextures.
uint32_t makeSquareTexture(int size);
// Copies level 0 of the square texture `from` into `to` (both `size` wide) through the
// framebuffer object of that size, then renders into the window again. False when the
// size has none.
bool copySquareTexture(uint32_t from, uint32_t to, int size);
// The GL texture on unit 0 over the whole viewport, as drawTextureFullscreen does.
void drawGLTextureFullscreen(uint32_t texture);
// Fills the whole viewport with the colour, without textures or depth; depth testing
// stays off afterwards, blending stays as the caller set it.
void drawColourFullscreen(const Color4& colour);

} // namespace democore
