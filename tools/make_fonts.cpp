// Makes the production's bitmap fonts from DejaVu Sans: BMFont text descriptions in
// data/fonts/ and their page pictures (white, coverage in alpha) in data/graphics/.
//
//   testi.fnt    + testi_0.png     DejaVu Sans 24 px: debug lines, and the GUI at half size
//   scroller.fnt + scroller_0.png  DejaVu Sans Bold 56 px with a soft glow for the scroller
//
// Every printable ASCII character (32..126) and every printable Latin-1 character
// (160..255: the letters of the greetings and poems such as "ä", "ö", "é") is on the
// page; kerning pairs come from the font's kerning table. The output depends only on the font files, so running the
// tool again gives the same bytes.
//
// Usage: make_fonts [repository root]   (default: the working directory)

#if !__has_include(<ft2build.h>)
// Without the FreeType headers (Debian package libfreetype-dev) the tool only says so,
// so that the rest of the build does not depend on them.
#include <cstdio>
int main() {
    std::fprintf(stderr, "make_fonts: built without FreeType (install libfreetype-dev)\n");
    return 1;
}
#else

#include <IL/il.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The character codes on every page: printable ASCII and printable Latin-1.
std::vector<int> characterCodes() {
    std::vector<int> codes;
    for (int c = 32; c <= 126; ++c)
        codes.push_back(c);
    for (int c = 160; c <= 255; ++c)
        codes.push_back(c);
    return codes;
}
constexpr int kSpacing = 2; // empty pixels between glyph rectangles on the page

struct FontStyle {
    const char* name;   // output base name
    const char* ttf;    // source font file
    const char* face;   // face name written into the description
    int pixelSize;      // nominal size (em) in pixels
    bool bold;          // written into the description only
    int glowRadius;     // 0: no glow; else the halo's reach in pixels
    float glowStrength; // peak alpha of the halo
};

struct RenderedGlyph {
    int id = 0;
    int width = 0; // including the glow padding
    int height = 0;
    int xoffset = 0;
    int yoffset = 0;
    int xadvance = 0;
    int x = 0; // place on the page
    int y = 0;
    std::vector<float> alpha; // width * height, rows top first
};

// One pass of a box blur of radius r along rows (horizontal) or columns.
std::vector<float> boxBlur(const std::vector<float>& in, int w, int h, int r, bool horizontal) {
    std::vector<float> out(in.size(), 0.0f);
    const float norm = 1.0f / static_cast<float>(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0.0f;
            for (int d = -r; d <= r; ++d) {
                const int sx = horizontal ? x + d : x;
                const int sy = horizontal ? y : y + d;
                if (sx >= 0 && sx < w && sy >= 0 && sy < h) sum += in[static_cast<size_t>(sy * w + sx)];
            }
            out[static_cast<size_t>(y * w + x)] = sum * norm;
        }
    }
    return out;
}

// A soft halo around the coverage: three box-blur passes each way (close to a Gaussian),
// laid under the glyph itself.
void addGlow(RenderedGlyph& g, int radius, float strength) {
    const int r = std::max(1, radius / 2);
    std::vector<float> blurred = g.alpha;
    for (int pass = 0; pass < 3; ++pass) {
        blurred = boxBlur(blurred, g.width, g.height, r, true);
        blurred = boxBlur(blurred, g.width, g.height, r, false);
    }
    for (size_t i = 0; i < g.alpha.size(); ++i) {
        const float halo = std::min(1.0f, blurred[i] * 2.0f) * strength;
        g.alpha[i] = g.alpha[i] + (1.0f - g.alpha[i]) * halo;
    }
}

bool renderGlyphs(FT_Face face, const FontStyle& style, std::vector<RenderedGlyph>& glyphs, int& base,
                  int& lineHeight) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(style.pixelSize)) != 0) return false;
    base = static_cast<int>(face->size->metrics.ascender >> 6);
    lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    const int pad = style.glowRadius;

    for (int c : characterCodes()) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            std::fprintf(stderr, "make_fonts: %s has no glyph for %d\n", style.ttf, c);
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        RenderedGlyph g;
        g.id = c;
        g.xadvance = static_cast<int>((slot->advance.x + 32) >> 6);
        const int bw = static_cast<int>(bitmap.width);
        const int bh = static_cast<int>(bitmap.rows);
        if (bw == 0 || bh == 0) { // the space: nothing to draw, only the advance
            glyphs.push_back(g);
            continue;
        }
        g.width = bw + 2 * pad;
        g.height = bh + 2 * pad;
        g.xoffset = slot->bitmap_left - pad;
        g.yoffset = base - slot->bitmap_top - pad;
        g.alpha.assign(static_cast<size_t>(g.width * g.height), 0.0f);
        for (int y = 0; y < bh; ++y) {
            const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            for (int x = 0; x < bw; ++x)
                g.alpha[static_cast<size_t>((y + pad) * g.width + x + pad)] =
                    static_cast<float>(row[x]) / 255.0f;
        }
        if (style.glowRadius > 0) addGlow(g, style.glowRadius, style.glowStrength);
        glyphs.push_back(std::move(g));
    }
    return true;
}

// Shelf packing, tallest glyphs first. True when everything fits a size x size page.
bool pack(std::vector<RenderedGlyph>& glyphs, int size) {
    std::vector<RenderedGlyph*> order;
    for (RenderedGlyph& g : glyphs)
        order.push_back(&g);
    std::stable_sort(order.begin(), order.end(),
                     [](const RenderedGlyph* a, const RenderedGlyph* b) { return a->height > b->height; });
    int x = kSpacing, y = kSpacing, shelf = 0;
    for (RenderedGlyph* g : order) {
        if (g->width == 0 || g->height == 0) {
            g->x = g->y = 0;
            continue;
        }
        if (x + g->width + kSpacing > size) {
            x = kSpacing;
            y += shelf + kSpacing;
            shelf = 0;
        }
        if (x + g->width + kSpacing > size || y + g->height + kSpacing > size) return false;
        g->x = x;
        g->y = y;
        x += g->width + kSpacing;
        shelf = std::max(shelf, g->height);
    }
    return true;
}

bool savePng(const std::string& path, int size, const std::vector<RenderedGlyph>& glyphs) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size) * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255; // white everywhere: colour comes from GL
    for (const RenderedGlyph& g : glyphs) {
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const float a = g.alpha[static_cast<size_t>(y * g.width + x)];
                pixels[static_cast<size_t>(((g.y + y) * size + g.x + x) * 4 + 3)] =
                    static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
            }
        }
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool ok = ilTexImage(size, size, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data()) == IL_TRUE;
    // Rows are top first here; an image whose origin is the lower left wants them reversed.
    if (ok && ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT) {
        const size_t row = static_cast<size_t>(size) * 4;
        std::vector<uint8_t> flipped(pixels.size());
        for (int y = 0; y < size; ++y)
            std::copy_n(&pixels[static_cast<size_t>(size - 1 - y) * row], row,
                        &flipped[static_cast<size_t>(y) * row]);
        ok = ilTexImage(size, size, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, flipped.data()) == IL_TRUE;
    }
    ok = ok && ilSave(IL_PNG, path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    return ok;
}

std::string description(FT_Face face, const FontStyle& style, const std::vector<RenderedGlyph>& glyphs,
                        int base, int lineHeight, int size) {
    std::ostringstream out;
    const int pad = style.glowRadius;
    out << "info face=\"" << style.face << "\" size=" << style.pixelSize << " bold=" << (style.bold ? 1 : 0)
        << " italic=0 charset=\"\" unicode=0 stretchH=100 smooth=1 aa=1 padding=" << pad << "," << pad << ","
        << pad << "," << pad << " spacing=" << kSpacing << "," << kSpacing << "\n";
    out << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << size << " scaleH=" << size
        << " pages=1 packed=0\n";
    out << "page id=0 file=\"" << style.name << "_0.png\"\n";
    out << "chars count=" << glyphs.size() << "\n";
    for (const RenderedGlyph& g : glyphs) {
        char line[160];
        std::snprintf(
            line, sizeof(line),
            "char id=%-4d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d xadvance=%-5d "
            "page=0  chnl=15\n",
            g.id, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance);
        out << line;
    }

    std::vector<std::string> kernings;
    if (FT_HAS_KERNING(face)) {
        const std::vector<int> codes = characterCodes();
        for (int a : codes) {
            const FT_UInt left = FT_Get_Char_Index(face, static_cast<FT_ULong>(a));
            for (int b : codes) {
                const FT_UInt right = FT_Get_Char_Index(face, static_cast<FT_ULong>(b));
                FT_Vector delta{0, 0};
                if (FT_Get_Kerning(face, left, right, FT_KERNING_UNFITTED, &delta) != 0) continue;
                // 26.6 fixed point, rounded half away from zero.
                const long amount = delta.x >= 0 ? (delta.x + 32) >> 6 : -((-delta.x + 32) >> 6);
                if (amount == 0) continue;
                char line[96];
                std::snprintf(line, sizeof(line), "kerning first=%-3d second=%-3d amount=%ld\n", a, b,
                              amount);
                kernings.push_back(line);
            }
        }
    }
    out << "kernings count=" << kernings.size() << "\n";
    for (const std::string& line : kernings)
        out << line;
    return out.str();
}

bool makeFont(FT_Library library, const FontStyle& style, const std::filesystem::path& root) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, style.ttf, 0, &face) != 0) {
        std::fprintf(stderr, "make_fonts: cannot open %s (Debian package fonts-dejavu-core)\n", style.ttf);
        return false;
    }
    std::vector<RenderedGlyph> glyphs;
    int base = 0, lineHeight = 0;
    bool ok = renderGlyphs(face, style, glyphs, base, lineHeight);
    int size = 0;
    for (int candidate : {128, 256, 512, 1024}) {
        if (ok && pack(glyphs, candidate)) {
            size = candidate;
            break;
        }
    }
    if (ok && size == 0) {
        std::fprintf(stderr, "make_fonts: %s does not fit a 1024 x 1024 page\n", style.name);
        ok = false;
    }
    if (ok) {
        const std::string text = description(face, style, glyphs, base, lineHeight, size);
        const std::filesystem::path fnt = root / "data/fonts" / (std::string(style.name) + ".fnt");
        const std::filesystem::path png = root / "data/graphics" / (std::string(style.name) + "_0.png");
        std::filesystem::create_directories(fnt.parent_path());
        std::filesystem::create_directories(png.parent_path());
        std::ofstream file(fnt, std::ios::binary | std::ios::trunc);
        file << text;
        ok = static_cast<bool>(file);
        file.close();
        if (!ok) std::fprintf(stderr, "make_fonts: cannot write %s\n", fnt.c_str());
        if (ok && !savePng(png.string(), size, glyphs)) {
            std::fprintf(stderr, "make_fonts: cannot write %s\n", png.c_str());
            ok = false;
        }
        if (ok)
            std::printf("%s: %zu glyphs, base %d, line height %d, page %dx%d\n", style.name, glyphs.size(),
                        base, lineHeight, size, size);
    }
    FT_Done_Face(face);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : ".";
    const FontStyle styles[] = {
        {"testi", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans", 24, false, 0, 0.0f},
        {"scroller", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans Bold", 56, true, 5,
         0.45f},
    };
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "make_fonts: cannot start FreeType\n");
        return 1;
    }
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    bool ok = true;
    for (const FontStyle& style : styles)
        ok = makeFont(library, style, root) && ok;
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}

#endif // FreeType
