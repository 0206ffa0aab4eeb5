/*
 * Keeps one table of fonts by name, owned through unique_ptr, and hands out raw pointers into it.
 * addFont reads a description, has Font parse it and compares the counts it declares with what was
 * read, so a file cut short shows up in the log. getFont returns the stored object itself, so its
 * pointer lasts only until a font of that name is registered again or the table is cleared.
 */
#include "resources/FontManager.h"

#include "base/FileHelpers.h"
#include "base/Log.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace democore {

FontManager& FontManager::instance() {
    static FontManager manager;
    return manager;
}

void FontManager::clearFonts() {
    fonts_.clear();
}

int FontManager::parseNumberToken(const std::string& token) {
    const size_t equals = token.find('=');
    const std::string_view text =
        equals == std::string::npos ? std::string_view(token) : std::string_view(token).substr(equals + 1);

    // A formatted stream read of an int: white space skipped, an optional sign, then
    // as many digits as follow; no digits or a value beyond int fails.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Wider than int, so that 2147483648 is still read and then refused by the range check, while
    // -2147483648 passes it.
    long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), magnitude);
    // from_chars takes a minus sign of its own, so "+-5" would be read as -5 after the plus was
    // consumed; demanding a digit at i refuses it.
    const bool digits = end != text.data() + i && text[i] >= '0' && text[i] <= '9';
    const long long value = negative ? -magnitude : magnitude;
    if (!digits || error != std::errc() || value < INT32_MIN || value > INT32_MAX) {
        logMessage("FontManager::parseNumberToken() - cannot parse token " + token);
        return -1;
    }
    return static_cast<int>(value);
}

void FontManager::addFont(const std::string& name, const std::string& file, const std::string& texture) {
    logMessage("adding font = " + name + " description file = " + file + " texture name = " + texture);
    std::vector<std::string> lines;
    // When the read fails, an earlier font of that name stays registered.
    if (!readLines(file, lines, true)) {
        logMessage("cannot open font description " + file);
        return;
    }
    auto font = std::make_unique<Font>(name, texture);
    font->parse(lines);
    // Kept all the same (text drawn with it shows nothing), but the user learns why.
    if (font->glyphs().empty())
        logMessage("font description " + file + " holds no characters: text in this font will not show");
    else if (font->declaredChars() > static_cast<int>(font->glyphs().size()))
        logMessage("font description " + file + " is missing characters (" + std::to_string(font->glyphs().size()) +
                   " of " + std::to_string(font->declaredChars()) + "): text using them will not show");
    // Tested apart from the glyph counts, so one file can log both; the -1 of a missing kernings
    // line never exceeds the lines read.
    if (font->declaredKernings() > font->kerningLines())
        logMessage("font description " + file + " is missing kerning pairs (" + std::to_string(font->kerningLines()) +
                   " of " + std::to_string(font->declaredKernings()) + "): text is spaced without them");
    fonts_[name] = std::move(font);
}

Font* FontManager::getFont(const std::string& name) {
    const auto it = fonts_.find(name);
    if (it == fonts_.end()) {
        logMessage("Cannot find font " + name + "!");
        return nullptr;
    }
    return it->second.get();
}

} // namespace democore
