#pragma once
// A bitmap font: one page texture and the BMFont text description of its glyphs.
// Measures strings and draws them as textured quads.

#include "resources/Glyph.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace democore {

// Alignment flags of Font::drawText: one horizontal and one vertical flag combined.
enum TextAlign : uint8_t {
    AlignLeft = 0x02,
    AlignRight = 0x04,
    AlignTop = 0x08,
    AlignBottom = 0x10,
    AlignHCenter = 0x20,
    AlignVCenter = 0x40,
};

// Text is UTF-8. Reads the character at `i` of `text` and moves `i` past it; a byte that
// does not start a valid UTF-8 sequence (a Latin-1 text, a broken sequence) is read on
// its own as the Latin-1 character of that value. `i` must be below text.size().
int nextCodePoint(const std::string& text, size_t& i);

class Font {
  public:
    Font(std::string name, std::string textureName);
    // The byte table points into the glyph map's nodes: a move takes the nodes along,
    // a copy would still point into the original.
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    Font(Font&&) = default;
    Font& operator=(Font&&) = default;

    // Reads the lines of a BMFont text description (any case). Values are taken by
    // their position on a line; short lines are read as far as they go.
    void parse(const std::vector<std::string>& lines);

    void setScale(float scale) { scale_ = scale; }
    float getScale() const { return scale_; }
    // base * scale: the height of one line of text.
    float getHeight() const { return static_cast<float>(base_) * scale_; }
    int base() const { return base_; }

    // The glyph of a character code, or null.
    const Glyph* getGlyph(int id) const;
    // The glyph of a character code (a Unicode code point, as BMFont's ids are), or null.
    // Same as getGlyph, with a table for the ASCII codes.
    const Glyph* glyphFor(int code) const;
    // Extra advance between two characters, 0 when the pair is not kerned.
    int kerning(int first, int second) const;
    const std::map<int, Glyph>& glyphs() const { return glyphs_; }
    // The count of the description's chars line (-1 without one), to tell a file cut short.
    int declaredChars() const { return declaredChars_; }
    // The same for the kernings line, and the kerning lines that were read.
    int declaredKernings() const { return declaredKernings_; }
    int kerningLines() const { return kerningLines_; }

    // Width of the text at the font's scale, kerning included.
    float stringWidth(const std::string& text) const;

    // Draws the text with its line box's top-left corner at (x, y) after alignment.
    // The alignment uses the font-scale width and height; `scale` only sizes the glyphs.
    // With `ownProjection` the text is drawn in window pixels (origin top left) and the
    // perspective projection is restored afterwards.
    void drawText(float x, float y, const std::string& text, float scale = 1.0f,
                  uint8_t flags = AlignLeft | AlignTop, bool ownProjection = true) const;

    const std::string& name() const { return name_; }
    const std::string& textureName() const { return textureName_; }

  private:
    int base_ = 0; // no common line: a line box of no height
    int declaredChars_ = -1;
    int declaredKernings_ = -1;
    int kerningLines_ = 0;
    float scale_ = 1.0f;
    std::string name_;
    std::string textureName_;
    std::map<int, Glyph> glyphs_;
    std::array<const Glyph*, 128> asciiGlyphs_{}; // glyphs of the codes 0-127, null where none
};

} // namespace democore
