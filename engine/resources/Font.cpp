/*
 * Turns the text lines of a bitmap font description into glyphs and draws strings with them as
 * textured quads. parse fills the glyph map and then a table of pointers for the low codes;
 * measuring and drawing read both. Text is walked by nextCodePoint, which decodes UTF-8 and moves
 * the index itself, so the loops over text have no increment of their own. stringWidth and
 * drawText use the same advance and kerning rule, and the alignment relies on that.
 */
#include "resources/Font.h"

#include "base/EngineServices.h"
#include "base/FileHelpers.h"
#include "base/Log.h"
#include "resources/FontManager.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>

namespace democore {

namespace {

// The value at word position `i`, when the line has that many words.
bool valueAt(const std::vector<std::string>& words, size_t i, int& out) {
    if (i >= words.size()) return false;
    out = FontManager::parseNumberToken(words[i]);
    return true;
}

} // namespace

// Decodes the character at i and moves i past it; i must be inside the text. The bytes C3 A9 give
// (3 << 6) | 0x29 = 233 and move i by 2. It always moves by at least one byte, so a loop over any
// text ends.
int nextCodePoint(const std::string& text, size_t& i) {
    const auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    int length = 0;
    int code = 0;
    int lowest = 0; // smaller values in this length are overlong forms
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        lowest = 0x10000;
    }
    // Lead bytes outside the ranges above, such as a stray continuation byte, left length at 0 and
    // fail here. The length test also keeps the loop from reading past the end of a cut-off
    // sequence.
    bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
        const unsigned char next = byte(i + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80) valid = false;
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, values beyond Unicode and surrogates. E0 80 80 decodes to 0, below
    // 0x800, and is therefore refused.
    valid = valid && code >= lowest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (!valid) {
        // Only the lead byte is consumed, so the bytes after it are decoded afresh and a valid
        // character following a bad byte is not lost.
        ++i;
        return lead; // Latin-1
    }
    i += static_cast<size_t>(length);
    return code;
}

Font::Font(std::string name, std::string textureName)
    : name_(std::move(name)), textureName_(std::move(textureName)) {}

// Fields are taken by their position in the line, not by their key. Order matters: a common line
// must precede the chars it scales, and a char line must precede its kernings. Unknown kinds of
// line are ignored.
void Font::parse(const std::vector<std::string>& lines) {
    // Glyph coordinates are divided by the page size of the latest common line.
    int scaleW = 256;
    int scaleH = 256;
    std::vector<std::string> words;
    for (const std::string& line : lines) {
        words.clear();
        splitWords(line, words);
        if (words.empty()) continue;
        const std::string kind = toLowerAscii(words[0]);

        if (kind == "common") {
            int value = 0;
            if (valueAt(words, 2, value)) base_ = value;
            // A page size of zero or less would put every coordinate at infinity: keep the last good one.
            if (valueAt(words, 3, value) && value > 0) scaleW = value;
            if (valueAt(words, 4, value) && value > 0) scaleH = value;
            logMessage("  font dimensions: " + std::to_string(scaleW) + "x" + std::to_string(scaleH));
        } else if (kind == "chars") {
            int count = 0;
            if (valueAt(words, 1, count)) {
                logMessage("  font has " + std::to_string(count) + " chars\n");
                // Keeps the number the file announces; it neither limits nor reserves the glyphs
                // actually read.
                declaredChars_ = count;
            }
        } else if (kind == "char") {
            Glyph glyph;
            // A char line without an id has no key to be stored under and is dropped.
            if (!valueAt(words, 1, glyph.id)) continue;
            // Fields the line does not reach stay 0.
            valueAt(words, 2, glyph.x);
            valueAt(words, 3, glyph.y);
            valueAt(words, 4, glyph.width);
            valueAt(words, 5, glyph.height);
            valueAt(words, 6, glyph.xoffset);
            valueAt(words, 7, glyph.yoffset);
            valueAt(words, 8, glyph.xadvance);
            valueAt(words, 9, glyph.page);
            valueAt(words, 10, glyph.chnl);
            const float w = static_cast<float>(scaleW);
            const float h = static_cast<float>(scaleH);
            // Pixels become texture coordinates: on a page 256 wide, x 64 and width 32 give u0 =
            // 0.25 and u1 = 0.375.
            glyph.u0 = static_cast<float>(glyph.x) / w;
            glyph.v0 = static_cast<float>(glyph.y) / h;
            glyph.u1 = glyph.u0 + static_cast<float>(glyph.width) / w;
            glyph.v1 = glyph.v0 + static_cast<float>(glyph.height) / h;
            // A repeated id replaces the earlier glyph together with the kernings collected for
            // it.
            glyphs_[glyph.id] = std::move(glyph);
        } else if (kind == "kernings") {
            int count = 0;
            if (valueAt(words, 1, count)) {
                logMessage("  font has " + std::to_string(count) + " kerning pairs\n");
                declaredKernings_ = count;
            }
        } else if (kind == "kerning") {
            if (words.size() < 4) continue;
            ++kerningLines_;
            int first = 0, second = 0, amount = 0;
            valueAt(words, 1, first);
            valueAt(words, 2, second);
            valueAt(words, 3, amount);
            // The amount is stored with the first character of the pair. A pair whose first glyph
            // is not known yet is dropped, though kerningLines_ has counted it; a repeated pair
            // keeps the last amount.
            const auto it = glyphs_.find(first);
            if (it != glyphs_.end()) it->second.kernings[second] = amount;
        }
    }
    // Most text is ASCII: those codes skip the map (the scroller walks thousands of
    // characters per frame).
    for (int code = 0; code < static_cast<int>(asciiGlyphs_.size()); ++code)
        asciiGlyphs_[static_cast<size_t>(code)] = getGlyph(code);
}

const Glyph* Font::getGlyph(int id) const {
    const auto it = glyphs_.find(id);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// Codes outside the table, negative ones included, fall back to the map, so the result equals
// getGlyph's once parse has run.
const Glyph* Font::glyphFor(int code) const {
    if (code >= 0 && code < static_cast<int>(asciiGlyphs_.size())) return asciiGlyphs_[static_cast<size_t>(code)];
    return getGlyph(code);
}

int Font::kerning(int first, int second) const {
    const Glyph* glyph = getGlyph(first);
    return glyph ? glyph->kerning(second) : 0;
}

namespace {

// The kerning of a glyph before the character at `next` of `text`, 0 at the end.
float kerningBefore(const Glyph& glyph, const std::string& text, size_t next) {
    if (next >= text.size()) return 0.0f;
    return static_cast<float>(glyph.kerning(nextCodePoint(text, next)));
}

} // namespace

float Font::stringWidth(const std::string& text) const {
    // Summed in float: advances read from a file may be anything an int holds.
    float sum = 0.0f;
    for (size_t i = 0; i < text.size();) {
        const Glyph* glyph = glyphFor(nextCodePoint(text, i));
        // A character without a glyph takes no width; the index has already moved past it.
        if (!glyph) continue;
        sum += static_cast<float>(glyph->xadvance) + kerningBefore(*glyph, text, i);
    }
    // Advances of 10 and 12 with a kerning of -2 between them, at a font scale of 0.5, give (10 -
    // 2 + 12) * 0.5 = 10.
    return sum * scale_;
}

// Sets neither colour nor blending itself. It leaves the depth test and 2D texturing off and depth
// writes on, whatever they were before. With ownProjection the modelview matrix ends as identity,
// so a caller's own matrix is not kept.
void Font::drawText(float x, float y, const std::string& text, float scale, uint8_t flags,
                    bool ownProjection) const {
    EngineServices& system = engineServices();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    if (ownProjection) {
        system.setOrthoWindow();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    TextureManager& textures = TextureManager::instance();
    textures.resetTextureUnits();
    textures.bindTexture(textureName_, GL_TEXTURE0);

    // Alignment at the font's own scale; the call's scale only sizes the glyphs.
    const float w = stringWidth(text);
    const float h = getHeight();
    // x and y come in as the anchor and become the start corner: centring a text 200 wide on x =
    // 400 starts it at 300. The flags are tested one by one, so two on the same axis add their
    // shifts.
    if (flags & AlignRight) x -= w;
    if (flags & AlignHCenter) x -= w * 0.5f;
    if (flags & AlignBottom) y -= h;
    if (flags & AlignVCenter) y -= h * 0.5f;

    const float s = scale_ * scale;
    glBegin(GL_QUADS);
    for (size_t i = 0; i < text.size();) {
        const Glyph* g = glyphFor(nextCodePoint(text, i));
        if (!g) continue;
        const float k = kerningBefore(*g, text, i);
        // The offsets move only this quad; the pen position x is changed by the advance alone.
        const float left = x + static_cast<float>(g->xoffset) * s;
        const float top = y + static_cast<float>(g->yoffset) * s;
        const float right = left + static_cast<float>(g->width) * s;
        const float bottom = top + static_cast<float>(g->height) * s;
        glTexCoord2f(g->u0, g->v0);
        glVertex2f(left, top);
        glTexCoord2f(g->u1, g->v0);
        glVertex2f(right, top);
        glTexCoord2f(g->u1, g->v1);
        glVertex2f(right, bottom);
        glTexCoord2f(g->u0, g->v1);
        glVertex2f(left, bottom);
        // Kerning goes into the advance, so it shifts the next glyph and not the one just drawn.
        x += (static_cast<float>(g->xadvance) + k) * s;
    }
    glEnd();
    glDepthMask(GL_TRUE);

    if (ownProjection) {
        // Puts the engine's perspective back in place of the window projection set above, for the
        // 3D drawing that follows.
        system.applyPerspective();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    glDisable(GL_TEXTURE_2D);
}

} // namespace democore
