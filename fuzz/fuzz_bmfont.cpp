// Feeds arbitrary bytes to the BMFont text reader as a font description, split into
// lines the way the file reader does, then measures text with what it read.

#include "base/FileHelpers.h"
#include "base/Log.h"
#include "FuzzSupport.h"
#include "resources/Font.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace democore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzzing::quietLog();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = fuzzing::inputLines(data, size, true);

    Font font("fuzz", "fuzz_0.png");
    font.parse(lines);

    // Measure the input itself (every byte value, kerned pairs included) and each glyph.
    volatile float width = font.stringWidth(text.substr(0, 256));
    for (const auto& entry : font.glyphs()) {
        const Glyph* glyph = font.getGlyph(entry.first);
        width = width + static_cast<float>(glyph->xadvance) + glyph->u1 - glyph->u0 +
                static_cast<float>(font.kerning(entry.first, 'a'));
    }
    font.setScale(0.5f);
    width = width + font.stringWidth("AVAWAY Ta.,") + font.getHeight();
    (void)width;
    return 0;
}
